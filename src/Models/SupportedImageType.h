#pragma once

#include "Models/EnumerationTable.h"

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

// The cases in their listed order with their stored strings.
inline constexpr auto supportedImageTypeTable = enumerationTable<SupportedImageType>({
    {SupportedImageType::jpeg, u"JPEG"},
    {SupportedImageType::png, u"PNG"},
    {SupportedImageType::tiff, u"TIFF"},
    {SupportedImageType::heic, u"HEIC"},
});

// "JPEG", "PNG", "TIFF", "HEIC".
inline QString storedString(SupportedImageType type)
{
    return supportedImageTypeTable.storedString(type);
}

inline std::optional<SupportedImageType> supportedImageTypeFromStoredString(const QString &text)
{
    return supportedImageTypeTable.fromStoredString(text);
}

constexpr std::array<SupportedImageType, 4> allSupportedImageTypes()
{
    return supportedImageTypeTable.values();
}

inline size_t qHash(SupportedImageType type, size_t seed = 0) noexcept
{
    return supportedImageTypeTable.hash(type, seed);
}

} // namespace Tessary
