#pragma once

#include "Models/EnumerationTable.h"

#include <QString>

#include <array>
#include <optional>

// Follows the enumeration pattern described in Models/CaptionPosition.h.

namespace Tessary {

// File format of exported images.
enum class ExportFormat {
    jpeg,
    png,
    tiff,
    heic,
};

// The cases in their listed order with their stored strings.
inline constexpr auto exportFormatTable = enumerationTable<ExportFormat>({
    {ExportFormat::jpeg, u"JPEG"},
    {ExportFormat::png, u"PNG"},
    {ExportFormat::tiff, u"TIFF"},
    {ExportFormat::heic, u"HEIC"},
});

inline QString storedString(ExportFormat value)
{
    return exportFormatTable.storedString(value);
}

inline std::optional<ExportFormat> exportFormatFromStoredString(const QString &text)
{
    return exportFormatTable.fromStoredString(text);
}

constexpr std::array<ExportFormat, 4> allExportFormats()
{
    return exportFormatTable.values();
}

inline size_t qHash(ExportFormat value, size_t seed = 0) noexcept
{
    return exportFormatTable.hash(value, seed);
}

// Extension of exported files, without the dot: "jpg", "png", "tiff", "heic".
QString filenameExtension(ExportFormat format);
// Names the output type for the encoder: the MIME type of the format ("image/jpeg", "image/png",
// "image/tiff", "image/heic").
QString contentType(ExportFormat format);
// Whether a quality setting applies (JPEG and HEIC).
constexpr bool supportsQuality(ExportFormat format)
{
    return format == ExportFormat::jpeg || format == ExportFormat::heic;
}

} // namespace Tessary
