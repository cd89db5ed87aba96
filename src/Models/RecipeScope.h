#pragma once

#include "Models/EnumerationTable.h"

#include <QString>

#include <array>
#include <optional>

// Follows the enumeration pattern described in Models/CaptionPosition.h.

namespace Tessary {

// Whether edits and the export use the batch recipe (batch) or each photo's own recipe where it
// has one (selected). Not stored in JSON; RenderRecipe::resolve applies it.
enum class RecipeScope {
    batch,
    selected,
};

// The cases in their listed order with their stored strings.
inline constexpr auto recipeScopeTable = enumerationTable<RecipeScope, "RecipeScope">({
    {RecipeScope::batch, QT_TRANSLATE_NOOP("RecipeScope", "Entire Batch")},
    {RecipeScope::selected, QT_TRANSLATE_NOOP("RecipeScope", "Selected Photo")},
});

inline QString storedString(RecipeScope value)
{
    return recipeScopeTable.storedString(value);
}

// A picker's label, in the user's language.
inline QString displayName(RecipeScope value)
{
    return recipeScopeTable.displayName(value);
}

inline std::optional<RecipeScope> recipeScopeFromStoredString(const QString &text)
{
    return recipeScopeTable.fromStoredString(text);
}

constexpr std::array<RecipeScope, 2> allRecipeScopes()
{
    return recipeScopeTable.values();
}

inline size_t qHash(RecipeScope value, size_t seed = 0) noexcept
{
    return recipeScopeTable.hash(value, seed);
}

} // namespace Tessary
