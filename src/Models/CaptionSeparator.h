#pragma once

#include <QString>

#include <array>
#include <optional>

// Follows the enumeration pattern described in Models/CaptionPosition.h.

namespace Tessary {

// A separator of a caption. The stored string is its text as written in templates and drawn in
// the caption. No JSON form of its own.
enum class CaptionSeparator {
    middleDot,
    verticalBar,
    emDash,
    lineBreak,
};

QString storedString(CaptionSeparator value);
std::optional<CaptionSeparator> captionSeparatorFromStoredString(const QString &text);

constexpr std::array<CaptionSeparator, 4> allCaptionSeparators()
{
    return {CaptionSeparator::middleDot, CaptionSeparator::verticalBar, CaptionSeparator::emDash,
            CaptionSeparator::lineBreak};
}

// The name in menus and spoken labels ("Middle dot  ·", two blanks before the symbol).
QString displayName(CaptionSeparator separator);
// The short label on its chip ("·", "|", "—", "↵").
QString chipLabel(CaptionSeparator separator);

size_t qHash(CaptionSeparator value, size_t seed = 0) noexcept;

} // namespace Tessary
