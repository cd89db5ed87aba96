/*
 * Holds the constant table that ties each raster format to its names, extensions, content types
 * and codec entry points. Lookups by format index the table directly, while lookups by extension
 * or content type scan it in row order. Small adapters give the decoders' functions the common
 * signatures that the table's function pointers need. Everything is constant data, so lookups need
 * no setup or locking.
 */
#include "Platform/ImageFileFormat.h"

#include "Platform/HeifDecoder.h"
#include "Platform/HeifEncoder.h"
#include "Platform/ImageFileDecoder.h"
#include "Platform/JpegDecoder.h"
#include "Platform/JpegEncoder.h"
#include "Platform/PngDecoder.h"
#include "Platform/PngEncoder.h"
#include "Platform/TiffDecoder.h"
#include "Platform/TiffEncoder.h"

#include <algorithm>
#include <iterator>

namespace Tessary {

namespace {

ImageFileLayout jpegLayout(QByteArrayView bytes)
{
    // The count is fixed at 1; only the size comes from the bytes.
    return {1, JpegDecoder::storedSize(bytes), std::nullopt};
}

ImageFileLayout pngLayout(QByteArrayView bytes)
{
    return {1, PngDecoder::storedSize(bytes), std::nullopt};
}

std::optional<PixelImage> decodePng(QByteArrayView bytes, QSize expectedSize, int maximumDimension)
{
    return PngDecoder::decode(bytes, expectedSize, maximumDimension);
}

ImageFileLayout tiffLayout(QByteArrayView bytes)
{
    return {TiffDecoder::imageCount(bytes), TiffDecoder::storedSize(bytes), std::nullopt};
}

ImageFileLayout heifLayout(QByteArrayView bytes)
{
    const std::optional<HeifDecoder::Info> info = HeifDecoder::inspect(bytes);
    // An unreadable container gives the default layout: count 0 and no sizes.
    if (!info)
        return {};
    return {info->imageCount, info->size, info->codedSize};
}

constexpr ImageFileDecoder s_jpegDecoder{&jpegLayout, &JpegDecoder::decode, &JpegDecoder::streamedDecode};
constexpr ImageFileDecoder s_pngDecoder{&pngLayout, &decodePng};
constexpr ImageFileDecoder s_tiffDecoder{&tiffLayout, &TiffDecoder::decode};
// HEIF has no streamed decode, and the final true marks its container, which makes ImageSource
// leave EXIF orientations unapplied.
constexpr ImageFileDecoder s_heifDecoder{&heifLayout, &HeifDecoder::decode, nullptr, true};

constexpr ImageFileFormatInfo s_formats[] = {
    {ImageFileFormat::jpeg, u"JPEG", {u"jpg", u"jpeg"}, {u"image/jpeg"}, true, &s_jpegDecoder, &JpegEncoder::write},
    {ImageFileFormat::png, u"PNG", {u"png"}, {u"image/png"}, false, &s_pngDecoder, &PngEncoder::write},
    {ImageFileFormat::tiff, u"TIFF", {u"tiff", u"tif"}, {u"image/tiff"}, false, &s_tiffDecoder, &TiffEncoder::write},
    {ImageFileFormat::heic,
     u"HEIC",
     {u"heic", u"heif"},
     {u"image/heic", u"image/heif"},
     true,
     &s_heifDecoder,
     &HeifEncoder::write},
};

// Proves at compile time that row i holds the format with value i, which imageFileFormatInfo
// relies on when it indexes. With tiff listed before png, row 1 would hold value 2 and the build
// would stop.
constexpr bool inDeclarationOrder()
{
    for (std::size_t i = 0; i < std::size(s_formats); ++i) {
        if (static_cast<std::size_t>(s_formats[i].format) != i)
            return false;
    }
    return true;
}
static_assert(inDeclarationOrder(), "the format table lists the formats in the order of ImageFileFormat");

constexpr ImageFileFormatInfo s_noFormat{};

QString text(std::u16string_view view)
{
    // The string refers to the view's characters without copying them, so the view must outlive
    // it. The table's string literals last as long as the program.
    return QString::fromRawData(reinterpret_cast<const QChar *>(view.data()), qsizetype(view.size()));
}

bool listed(const std::array<std::u16string_view, 2> &texts, QStringView text)
{
    // Unused places in a row are empty views, so without the empty test an empty content type
    // would match JPEG's second place.
    return !text.isEmpty() && std::any_of(texts.begin(), texts.end(), [text](std::u16string_view listedText) {
        return QStringView(listedText.data(), qsizetype(listedText.size())) == text;
    });
}

} // namespace

std::span<const ImageFileFormatInfo> imageFileFormats()
{
    return s_formats;
}

const ImageFileFormatInfo &imageFileFormatInfo(ImageFileFormat format)
{
    const auto index = static_cast<std::size_t>(format);
    // The unsigned conversion turns a negative value into a huge index, so one comparison sends
    // values on either side of the table to the empty row.
    return index < std::size(s_formats) ? s_formats[index] : s_noFormat;
}

QString imageFileFormatName(ImageFileFormat format)
{
    return text(imageFileFormatInfo(format).name);
}

QString imageFileExtension(ImageFileFormat format)
{
    return text(imageFileFormatInfo(format).extensions.front());
}

QString imageFileContentType(ImageFileFormat format)
{
    return text(imageFileFormatInfo(format).contentTypes.front());
}

std::optional<ImageFileFormat> decodedFormatOfContentType(QStringView contentType)
{
    for (const ImageFileFormatInfo &info : s_formats) {
        // Rows without a decoder are passed over, so a result always has a decoder to call.
        if (info.decoder && listed(info.contentTypes, contentType))
            return info.format;
    }
    return std::nullopt;
}

std::optional<ImageFileFormat> decodedFormatOfExtension(QStringView extension)
{
    for (const ImageFileFormatInfo &info : s_formats) {
        if (info.decoder && listed(info.extensions, extension))
            return info.format;
    }
    return std::nullopt;
}

} // namespace Tessary
