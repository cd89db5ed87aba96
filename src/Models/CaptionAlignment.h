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
inline constexpr auto captionAlignmentTable = enumerationTable<CaptionAlignment>({
    {CaptionAlignment::left, u"Left"},
    {CaptionAlignment::center, u"Center"},
    {CaptionAlignment::right, u"Right"},
});

inline QString storedString(CaptionAlignment value)
{
    return captionAlignmentTable.storedString(value);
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
