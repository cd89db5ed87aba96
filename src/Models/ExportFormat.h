#pragma once

#include "Models/FileFormatEntry.h"
#include "Platform/ImageFileFormat.h"

#include <QString>

#include <array>
#include <optional>

// Follows the enumeration pattern described in Models/CaptionPosition.h, with the stored strings
// and further members taken from the format table (Models/FileFormatEntry.h).

namespace Tessary {

// File format of exported images.
enum class ExportFormat {
    jpeg,
    png,
    tiff,
    heic,
};

// The cases in their listed order with the formats they write and the picker's labels.
inline constexpr auto exportFormatTable = fileFormatTable<ExportFormat, "ExportFormat">({
    {ExportFormat::jpeg, ImageFileFormat::jpeg, QT_TRANSLATE_NOOP("ExportFormat", "JPEG")},
    {ExportFormat::png, ImageFileFormat::png, QT_TRANSLATE_NOOP("ExportFormat", "PNG")},
    {ExportFormat::tiff, ImageFileFormat::tiff, QT_TRANSLATE_NOOP("ExportFormat", "TIFF")},
    {ExportFormat::heic, ImageFileFormat::heic, QT_TRANSLATE_NOOP("ExportFormat", "HEIC")},
});

// The format's name: "JPEG", "PNG", "TIFF", "HEIC".
inline QString storedString(ExportFormat value)
{
    return exportFormatTable.storedString(value);
}

// A picker's label, in the user's language; untranslated, the format's name.
inline QString displayName(ExportFormat value)
{
    return exportFormatTable.displayName(value);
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

// The file format written, whose row of the format table answers the members below.
constexpr ImageFileFormat imageFileFormat(ExportFormat format)
{
    return formatOf(exportFormatTable, format).value_or(ImageFileFormat::jpeg);
}

// Extension of exported files, without the dot: "jpg", "png", "tiff", "heic".
QString filenameExtension(ExportFormat format);
// Names the output type for the encoder: the MIME type of the format ("image/jpeg", "image/png",
// "image/tiff", "image/heic").
QString contentType(ExportFormat format);
// Whether a quality setting applies (JPEG and HEIC).
bool supportsQuality(ExportFormat format);

} // namespace Tessary
