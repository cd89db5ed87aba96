#include "Platform/TiffDecoder.h"

#include "Platform/ImageTransforms.h"

#include <QFile>
#include <QFileInfo>

#include <memory>
#include <mutex>

#include <tiffio.h>

namespace Tessary::TiffDecoder {

namespace {

// The largest buffer libtiff may allocate for one strip or tile: above a 200-megapixel image
// at 16 bits per sample with alpha in one strip.
constexpr tmsize_t s_maximumSingleAllocation = tmsize_t(2'000'000'000);

int dropMessage(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

struct TiffCloser
{
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

TiffHandle openTiff(const QString &path)
{
    // Codecs inside libtiff may still report through the process-wide handlers.
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });

    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, dropMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, dropMessage, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, s_maximumSingleAllocation);
    // "m": read, not memory-map, so that a file truncated under us gives an error, not SIGBUS.
    TiffHandle tiff(TIFFOpenExt(QFile::encodeName(path).constData(), "rm", options));
    TIFFOpenOptionsFree(options);
    return tiff;
}

std::optional<QSize> sizeOf(TIFF *tiff)
{
    uint32_t width = 0;
    uint32_t height = 0;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height))
        return std::nullopt;
    if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return QSize(0, 0);
    return QSize(int(width), int(height));
}

std::optional<PixelImage> decodeFile(const QString &path, QSize expectedSize, int maximumDimension)
{
    const TiffHandle tiff = openTiff(path);
    if (!tiff || sizeOf(tiff.get()) != expectedSize || expectedSize.isEmpty())
        return std::nullopt;

    // A file cut short loses strips or tiles from its end: refuse it before allocating the image.
    const qint64 fileSize = QFileInfo(path).size();
    const uint32_t strileCount
        = TIFFIsTiled(tiff.get()) ? TIFFNumberOfTiles(tiff.get()) : TIFFNumberOfStrips(tiff.get());
    for (uint32_t strile = 0; strile < strileCount; ++strile) {
        const uint64_t offset = TIFFGetStrileOffset(tiff.get(), strile);
        const uint64_t length = TIFFGetStrileByteCount(tiff.get(), strile);
        if (offset > uint64_t(fileSize) || length > uint64_t(fileSize) - offset)
            return std::nullopt;
    }

    char message[1024] = {};
    if (!TIFFRGBAImageOK(tiff.get(), message))
        return std::nullopt;
    TIFFRGBAImage rgba{};
    if (!TIFFRGBAImageBegin(&rgba, tiff.get(), 1, message))
        return std::nullopt;
    struct RgbaEnd
    {
        TIFFRGBAImage *rgba;
        ~RgbaEnd() { TIFFRGBAImageEnd(rgba); }
    } end{&rgba};
    // Asking for the file's own orientation makes libtiff copy the rows as stored; the caller
    // applies the orientation once, for every format alike.
    rgba.req_orientation = rgba.orientation;

    std::optional<PixelImage> result;
    if (int(rgba.width) == expectedSize.width() && int(rgba.height) == expectedSize.height()) {
        // libtiff writes ABGR words, which on a little-endian machine are RGBA bytes, with
        // associated (premultiplied) alpha.
        static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
        QImage image(expectedSize, QImage::Format_RGBA8888_Premultiplied);
        if (!image.isNull() && image.bytesPerLine() == qsizetype(expectedSize.width()) * 4
            && TIFFRGBAImageGet(&rgba, reinterpret_cast<uint32_t *>(image.bits()), rgba.width, rgba.height)) {
            std::optional<ColorProfile> profile;
            uint32_t iccLength = 0;
            void *icc = nullptr;
            uint16_t photometric = 0;
            TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
            if (photometric != PHOTOMETRIC_SEPARATED && TIFFGetField(tiff.get(), TIFFTAG_ICCPROFILE, &iccLength, &icc)
                && icc && iccLength > 0)
                profile = ColorProfile::fromIcc(QByteArray(static_cast<const char *>(icc), qsizetype(iccLength)));
            image = ImageTransforms::resampled(image, ImageTransforms::boundedSize(expectedSize, maximumDimension));
            if (!image.isNull())
                result = PixelImage(std::move(image), std::move(profile));
        }
    }
    return result;
}

} // namespace

int imageCount(const QString &path)
{
    const TiffHandle tiff = openTiff(path);
    return tiff ? int(TIFFNumberOfDirectories(tiff.get())) : 0;
}

std::optional<QSize> storedSize(const QString &path)
{
    const TiffHandle tiff = openTiff(path);
    if (!tiff)
        return std::nullopt;
    return sizeOf(tiff.get());
}

std::optional<PixelImage> decode(const QString &path, QSize expectedSize, int maximumDimension)
{
    try {
        return decodeFile(path, expectedSize, maximumDimension);
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}

} // namespace Tessary::TiffDecoder
