#pragma once

#include <QString>

#include <array>
#include <optional>

// Follows the enumeration pattern described in Models/CaptionPosition.h.

namespace Tessary {

// The kind of an imported photo, recognised from the file's content. A HEIF file of any coding
// counts as HEIC.
enum class SupportedImageType {
    jpeg,
    png,
    tiff,
    heic,
};

// "JPEG", "PNG", "TIFF", "HEIC".
QString storedString(SupportedImageType type);
std::optional<SupportedImageType> supportedImageTypeFromStoredString(const QString &text);

constexpr std::array<SupportedImageType, 4> allSupportedImageTypes()
{
    return {SupportedImageType::jpeg, SupportedImageType::png, SupportedImageType::tiff, SupportedImageType::heic};
}

size_t qHash(SupportedImageType type, size_t seed = 0) noexcept;

} // namespace Tessary
