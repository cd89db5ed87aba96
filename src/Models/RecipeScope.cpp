#include "Models/RecipeScope.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace Tessary {

QString storedString(RecipeScope value)
{
    switch (value) {
    case RecipeScope::batch:
        return u"Entire Batch"_s;
    case RecipeScope::selected:
        return u"Selected Photo"_s;
    }
    return {};
}

std::optional<RecipeScope> recipeScopeFromStoredString(const QString &text)
{
    for (RecipeScope value : allRecipeScopes()) {
        if (storedString(value) == text)
            return value;
    }
    return std::nullopt;
}

size_t qHash(RecipeScope value, size_t seed) noexcept
{
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace Tessary
