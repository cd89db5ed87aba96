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

QString storedString(CaptionAlignment value);
std::optional<CaptionAlignment> captionAlignmentFromStoredString(const QString &text);

constexpr std::array<CaptionAlignment, 3> allCaptionAlignments()
{
    return captionAlignmentTable.values();
}

size_t qHash(CaptionAlignment value, size_t seed = 0) noexcept;

} // namespace Tessary
