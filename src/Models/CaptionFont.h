#pragma once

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

QString storedString(CaptionFont value);
std::optional<CaptionFont> captionFontFromStoredString(const QString &text);

constexpr std::array<CaptionFont, 5> allCaptionFonts()
{
    return {CaptionFont::system, CaptionFont::rounded, CaptionFont::serif, CaptionFont::monospaced,
            CaptionFont::avenirNext};
}

size_t qHash(CaptionFont value, size_t seed = 0) noexcept;

} // namespace Tessary
