#include "Models/BorderUnit.h"

using namespace Qt::StringLiterals;

namespace Tessary {

QString storedString(BorderUnit value)
{
    return borderUnitTable.storedString(value);
}

std::optional<BorderUnit> borderUnitFromStoredString(const QString &text)
{
    return borderUnitTable.fromStoredString(text);
}

QString suffix(BorderUnit unit)
{
    return unit == BorderUnit::pixels ? u"px"_s : u"%"_s;
}

size_t qHash(BorderUnit value, size_t seed) noexcept
{
    return borderUnitTable.hash(value, seed);
}

} // namespace Tessary
