#pragma once

#include "Models/EnumerationTable.h"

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

// The cases in their listed order with their stored strings.
inline constexpr auto captionSeparatorTable = enumerationTable<CaptionSeparator>({
    {CaptionSeparator::middleDot, " · "},
    {CaptionSeparator::verticalBar, " | "},
    {CaptionSeparator::emDash, " — "},
    {CaptionSeparator::lineBreak, "\n"},
});

inline QString storedString(CaptionSeparator value)
{
    return captionSeparatorTable.storedString(value);
}

inline std::optional<CaptionSeparator> captionSeparatorFromStoredString(const QString &text)
{
    return captionSeparatorTable.fromStoredString(text);
}

constexpr std::array<CaptionSeparator, 4> allCaptionSeparators()
{
    return captionSeparatorTable.values();
}

inline size_t qHash(CaptionSeparator value, size_t seed = 0) noexcept
{
    return captionSeparatorTable.hash(value, seed);
}

// The name in menus and spoken labels ("Middle dot  ·", two blanks before the symbol).
QString displayName(CaptionSeparator separator);
// The short label on its chip ("·", "|", "—", "↵").
QString chipLabel(CaptionSeparator separator);

} // namespace Tessary
