/*
 * Forwards the text, parsing and hash functions of RecipeScope to recipeScopeTable, keeping both
 * text directions on one table.
 */
#include "Models/RecipeScope.h"

namespace Tessary {

QString storedString(RecipeScope value)
{
    return recipeScopeTable.storedString(value);
}

std::optional<RecipeScope> recipeScopeFromStoredString(const QString &text)
{
    return recipeScopeTable.fromStoredString(text);
}

size_t qHash(RecipeScope value, size_t seed) noexcept
{
    return recipeScopeTable.hash(value, seed);
}

} // namespace Tessary
