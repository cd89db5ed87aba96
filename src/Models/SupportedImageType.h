#pragma once

#include "Models/FileFormatEntry.h"
#include "Platform/ImageFileFormat.h"

#include <QString>

#include <array>
#include <optional>

// Follows the enumeration pattern described in Models/CaptionPosition.h, with the stored strings
// taken from the format table (Models/FileFormatEntry.h).

namespace Tessary {

// The kind of an imported photo, recognised from the file's content. A HEIF file of any coding
// counts as HEIC.
enum class SupportedImageType {
    jpeg,
    png,
    tiff,
    heic,
};

// The cases in their listed order with the formats whose decoders read them.
inline constexpr auto supportedImageTypeTable = fileFormatTable<SupportedImageType>({
    {SupportedImageType::jpeg, ImageFileFormat::jpeg},
    {SupportedImageType::png, ImageFileFormat::png},
    {SupportedImageType::tiff, ImageFileFormat::tiff},
    {SupportedImageType::heic, ImageFileFormat::heic},
});

// The format's name: "JPEG", "PNG", "TIFF", "HEIC".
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

// The type of a photo that the decoder of `format` reads; nullopt for a format that is no type.
constexpr std::optional<SupportedImageType> supportedImageType(ImageFileFormat format)
{
    return caseOf(supportedImageTypeTable, format);
}

} // namespace Tessary
