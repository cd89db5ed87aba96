#pragma once

#include "Models/EnumerationTable.h"

#include <QString>

#include <array>
#include <optional>

// Follows the enumeration pattern described in Models/CaptionPosition.h.

namespace Tessary {

// The five caption typefaces. The drawing maps each to an installed family.
enum class CaptionFont {
    system,
    rounded,
    serif,
    monospaced,
    avenirNext,
};

// The cases in their listed order with their stored strings.
inline constexpr auto captionFontTable = enumerationTable<CaptionFont, "CaptionFont">({
    {CaptionFont::system, QT_TRANSLATE_NOOP("CaptionFont", "System")},
    {CaptionFont::rounded, QT_TRANSLATE_NOOP("CaptionFont", "Rounded")},
    {CaptionFont::serif, QT_TRANSLATE_NOOP("CaptionFont", "New York")},
    {CaptionFont::monospaced, QT_TRANSLATE_NOOP("CaptionFont", "Monospaced")},
    {CaptionFont::avenirNext, QT_TRANSLATE_NOOP("CaptionFont", "Avenir Next")},
});

inline QString storedString(CaptionFont value)
{
    return captionFontTable.storedString(value);
}

// A picker's label, in the user's language.
inline QString displayName(CaptionFont value)
{
    return captionFontTable.displayName(value);
}

inline std::optional<CaptionFont> captionFontFromStoredString(const QString &text)
{
    return captionFontTable.fromStoredString(text);
}

constexpr std::array<CaptionFont, 5> allCaptionFonts()
{
    return captionFontTable.values();
}

inline size_t qHash(CaptionFont value, size_t seed = 0) noexcept
{
    return captionFontTable.hash(value, seed);
}

} // namespace Tessary
