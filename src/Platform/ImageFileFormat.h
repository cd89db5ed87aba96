#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace Tessary {

class OutputFile;
class PixelImage;
struct ImageEncodingOptions;
struct ImageFileDecoder;

// The raster file formats the system reads or writes: the rows of the format table below.
enum class ImageFileFormat {
    jpeg,
    png,
    tiff,
    heic,
};

// Writes `image` as a file of one format into `file`: that format's part of ImageDestination::write.
// Throws ImageEncodingError.
using ImageFileEncoder = void (*)(const PixelImage &image, OutputFile &file, const ImageEncodingOptions &options);

// A row of the format table: what the system knows about one raster format, each fact written once.
// The model's formats (ExportFormat, SupportedImageType), the importer's extensions, the recognised
// content types and the codecs all read from here, so an output format is one row and one encoder.
// PDF logos have no row: the logo store reads them itself.
struct ImageFileFormatInfo
{
    ImageFileFormat format{};
    // "JPEG": the name errors show, and the stored string of the model's cases for this format,
    // which presets hold.
    std::u16string_view name;
    // File-name extensions, lower case, without the dot (unused places empty); the first is the
    // one files are written with, any of them marks a file of this format by its name.
    std::array<std::u16string_view, 2> extensions;
    // MIME types of its content (unused places empty); the first is the one written, content of
    // any of them is decoded.
    std::array<std::u16string_view, 2> contentTypes;
    // Whether its encoder uses ImageEncodingOptions::quality.
    bool takesQuality = false;
    const ImageFileDecoder *decoder = nullptr; // nullptr: not decoded
    ImageFileEncoder encoder = nullptr; // nullptr: not written
};

// The rows in the order of ImageFileFormat.
std::span<const ImageFileFormatInfo> imageFileFormats();

// The row of `format`; an empty row (no name, extension, type or codec) for a value that is no case.
const ImageFileFormatInfo &imageFileFormatInfo(ImageFileFormat format);

// "JPEG", "PNG", "TIFF", "HEIC".
QString imageFileFormatName(ImageFileFormat format);

// The extension files of the format are written with: "jpg", "png", "tiff", "heic".
QString imageFileExtension(ImageFileFormat format);

// The MIME type files of the format are written with: "image/jpeg", "image/png", "image/tiff",
// "image/heic".
QString imageFileContentType(ImageFileFormat format);

// The decoded format of content of the MIME type `contentType`, matched exactly ("image/heif" is
// HEIC's); nullopt when no format decodes it.
std::optional<ImageFileFormat> decodedFormatOfContentType(QStringView contentType);

// The decoded format whose files carry the lower-case `extension` (without the dot); nullopt when
// no format decodes such files.
std::optional<ImageFileFormat> decodedFormatOfExtension(QStringView extension);

} // namespace Tessary
