#include "Models/BorderUnit.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace Tessary {

QString storedString(BorderUnit value)
{
    switch (value) {
    case BorderUnit::pixels:
        return u"Pixels"_s;
    case BorderUnit::percent:
        return u"Percent"_s;
    }
    return {};
}

std::optional<BorderUnit> borderUnitFromStoredString(const QString &text)
{
    for (BorderUnit value : allBorderUnits()) {
        if (storedString(value) == text)
            return value;
    }
    return std::nullopt;
}

QString suffix(BorderUnit unit)
{
    return unit == BorderUnit::pixels ? u"px"_s : u"%"_s;
}

size_t qHash(BorderUnit value, size_t seed) noexcept
{
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace Tessary
