#pragma once

#include "Models/EnumerationTable.h"

#include <QString>

#include <array>
#include <optional>

// Follows the enumeration pattern described in Models/CaptionPosition.h.

namespace Tessary {

// Unit of RenderRecipe::borderWidth: pixels of the full-resolution photo, or percent of the
// photo's shorter side.
enum class BorderUnit {
    pixels,
    percent,
};

// The cases in their listed order with their stored strings.
inline constexpr auto borderUnitTable = enumerationTable<BorderUnit, "BorderUnit">({
    {BorderUnit::pixels, QT_TRANSLATE_NOOP("BorderUnit", "Pixels")},
    {BorderUnit::percent, QT_TRANSLATE_NOOP("BorderUnit", "Percent")},
});

inline QString storedString(BorderUnit value)
{
    return borderUnitTable.storedString(value);
}

// A picker's label, in the user's language.
inline QString displayName(BorderUnit value)
{
    return borderUnitTable.displayName(value);
}

inline std::optional<BorderUnit> borderUnitFromStoredString(const QString &text)
{
    return borderUnitTable.fromStoredString(text);
}

constexpr std::array<BorderUnit, 2> allBorderUnits()
{
    return borderUnitTable.values();
}

inline size_t qHash(BorderUnit value, size_t seed = 0) noexcept
{
    return borderUnitTable.hash(value, seed);
}

// "px" for pixels, "%" for percent: the unit shown after the width.
QString suffix(BorderUnit unit);

} // namespace Tessary
