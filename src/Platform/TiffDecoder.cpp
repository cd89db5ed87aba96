#include "Platform/TiffDecoder.h"

#include "Platform/ImageTransforms.h"

#include <cstdio>
#include <cstring>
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

// The file's bytes as libtiff's input: reads and seeks as on a file that cannot be written.
struct MemoryStream
{
    QByteArrayView bytes;
    toff_t position = 0;
};

tmsize_t readStream(thandle_t handle, void *data, tmsize_t length)
{
    auto *stream = static_cast<MemoryStream *>(handle);
    const auto size = toff_t(stream->bytes.size());
    if (length <= 0 || stream->position >= size)
        return 0;
    const tmsize_t count = tmsize_t(qMin<toff_t>(toff_t(length), size - stream->position));
    std::memcpy(data, stream->bytes.data() + stream->position, size_t(count));
    stream->position += toff_t(count);
    return count;
}

tmsize_t writeStream(thandle_t, void *, tmsize_t)
{
    return -1;
}

toff_t seekStream(thandle_t handle, toff_t offset, int whence)
{
    auto *stream = static_cast<MemoryStream *>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = stream->position;
    else if (whence == SEEK_END)
        base = toff_t(stream->bytes.size());
    else if (whence != SEEK_SET)
        return toff_t(-1);
    // libtiff passes negative offsets as their two's complement; wrapping below zero is an error.
    const toff_t target = base + offset;
    if (whence != SEEK_SET && int64_t(offset) < 0 && target > base)
        return toff_t(-1);
    stream->position = target;
    return target;
}

int closeStream(thandle_t)
{
    return 0;
}

toff_t streamSize(thandle_t handle)
{
    return toff_t(static_cast<MemoryStream *>(handle)->bytes.size());
}

// The bytes are already in memory: libtiff reads strips and tiles in place, as from a mapped file
// (it never writes to a map). Unmapped, libtiff 4.5 refuses uncompressed tiles whose size is no
// multiple of its read buffer's 1 KB steps.
int mapStream(thandle_t handle, void **base, toff_t *size)
{
    const auto *stream = static_cast<MemoryStream *>(handle);
    *base = const_cast<char *>(stream->bytes.data());
    *size = toff_t(stream->bytes.size());
    return 1;
}

void unmapStream(thandle_t, void *, toff_t) { }

// The stream outlives the TIFF that reads from it.
struct OpenedTiff
{
    std::unique_ptr<MemoryStream> stream;
    std::unique_ptr<TIFF, TiffCloser> tiff;

    TIFF *get() const { return tiff.get(); }
    explicit operator bool() const { return bool(tiff); }
};

OpenedTiff openTiff(QByteArrayView bytes)
{
    // Codecs inside libtiff may still report through the process-wide handlers.
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });

    OpenedTiff opened;
    opened.stream = std::make_unique<MemoryStream>(MemoryStream{bytes, 0});
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (!options)
        return opened;
    TIFFOpenOptionsSetErrorHandlerExtR(options, dropMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, dropMessage, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, s_maximumSingleAllocation);
    opened.tiff.reset(TIFFClientOpenExt("image.tif", "r", opened.stream.get(), readStream, writeStream, seekStream,
                                        closeStream, streamSize, mapStream, unmapStream, options));
    TIFFOpenOptionsFree(options);
    return opened;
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

std::optional<PixelImage> decodeBytes(QByteArrayView bytes, QSize expectedSize, int maximumDimension)
{
    const OpenedTiff tiff = openTiff(bytes);
    if (!tiff || sizeOf(tiff.get()) != expectedSize || expectedSize.isEmpty())
        return std::nullopt;

    // A file cut short loses strips or tiles from its end: refuse it before allocating the image.
    const qint64 fileSize = bytes.size();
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

int imageCount(QByteArrayView bytes)
{
    const OpenedTiff tiff = openTiff(bytes);
    return tiff ? int(TIFFNumberOfDirectories(tiff.get())) : 0;
}

std::optional<QSize> storedSize(QByteArrayView bytes)
{
    const OpenedTiff tiff = openTiff(bytes);
    if (!tiff)
        return std::nullopt;
    return sizeOf(tiff.get());
}

std::optional<PixelImage> decode(QByteArrayView bytes, QSize expectedSize, int maximumDimension)
{
    try {
        return decodeBytes(bytes, expectedSize, maximumDimension);
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}

} // namespace Tessary::TiffDecoder
