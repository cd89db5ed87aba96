#pragma once

#include "Models/EnumerationTable.h"

#include <QString>

#include <array>
#include <optional>

// Follows the enumeration pattern described in Models/CaptionPosition.h.

namespace Tessary {

// Alignment of the caption's lines.
enum class CaptionAlignment {
    left,
    center,
    right,
};

// The cases in their listed order with their stored strings.
inline constexpr auto captionAlignmentTable = enumerationTable<CaptionAlignment, "CaptionAlignment">({
    {CaptionAlignment::left, QT_TRANSLATE_NOOP("CaptionAlignment", "Left")},
    {CaptionAlignment::center, QT_TRANSLATE_NOOP("CaptionAlignment", "Center")},
    {CaptionAlignment::right, QT_TRANSLATE_NOOP("CaptionAlignment", "Right")},
});

inline QString storedString(CaptionAlignment value)
{
    return captionAlignmentTable.storedString(value);
}

// A picker's label, in the user's language.
inline QString displayName(CaptionAlignment value)
{
    return captionAlignmentTable.displayName(value);
}

inline std::optional<CaptionAlignment> captionAlignmentFromStoredString(const QString &text)
{
    return captionAlignmentTable.fromStoredString(text);
}

constexpr std::array<CaptionAlignment, 3> allCaptionAlignments()
{
    return captionAlignmentTable.values();
}

inline size_t qHash(CaptionAlignment value, size_t seed = 0) noexcept
{
    return captionAlignmentTable.hash(value, seed);
}

} // namespace Tessary
