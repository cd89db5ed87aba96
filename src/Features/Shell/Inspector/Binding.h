#pragma once

#include "Models/RecipeScope.h"
#include "Models/RenderRecipe.h"

#include <functional>
#include <utility>

namespace Tessary {

// The inspector's two-way bindings to the window's state. `get` reads the current value afresh
// (never a copy kept by a view); `set` writes a whole new value in one write. GUI thread only.
template<typename Value>
struct Binding
{
    std::function<Value()> get;
    std::function<void(const Value &)> set;

    // Reads the value afresh, lets `change` alter the copy and writes it back in one write, so
    // that a field changed elsewhere meanwhile (the export options' colour profile) is kept.
    template<typename Change>
    void edit(Change &&change) const
    {
        Value value = get();
        std::forward<Change>(change)(value);
        set(value);
    }
};

// The active recipe: read from and written through the photo session.
using RecipeBinding = Binding<RenderRecipe>;
// The recipe scope: written through the session's scope change, never as a recipe.
using RecipeScopeBinding = Binding<RecipeScope>;

} // namespace Tessary
