#pragma once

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

QString storedString(CaptionAlignment value);
std::optional<CaptionAlignment> captionAlignmentFromStoredString(const QString &text);

constexpr std::array<CaptionAlignment, 3> allCaptionAlignments()
{
    return {CaptionAlignment::left, CaptionAlignment::center, CaptionAlignment::right};
}

size_t qHash(CaptionAlignment value, size_t seed = 0) noexcept;

} // namespace Tessary
