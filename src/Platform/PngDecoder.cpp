#include "Platform/PngDecoder.h"

#include "Platform/ImageTransforms.h"

#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

namespace Tessary::PngDecoder {

namespace {

[[noreturn]] void exitOnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void dropWarning(png_structp, png_const_charp) { }

struct Reader
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    QByteArrayView bytes;
    qsizetype position = 0;
    bool hasAlpha = false;

    ~Reader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// libpng's input: the file's bytes; reading past their end is an error, as at the end of a file.
void readBytes(png_structp png, png_bytep data, size_t length)
{
    auto *r = static_cast<Reader *>(png_get_io_ptr(png));
    if (length > size_t(r->bytes.size() - r->position))
        png_error(png, "Read past the end of the file");
    std::memcpy(data, r->bytes.data() + r->position, length);
    r->position += qsizetype(length);
}

// The two stages that call into libpng keep no C++ objects of their own, so that a longjmp out
// of libpng skips no destructor.
bool readHeader(Reader &r)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_set_read_fn(r.png, &r, readBytes);
    // Text and EXIF are read through exiv2, never here. libpng would buffer each such chunk whole
    // at the length it declares (it only warns when that exceeds its limit): gigabytes for a file
    // of a few bytes. Skipped chunks are read past in small pieces.
    static const png_byte skipped[] = "tEXt\0zTXt\0iTXt\0eXIf\0sPLT\0pCAL\0sCAL";
    png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, skipped, int(sizeof skipped / 5));
    png_read_info(r.png, r.info);

    const png_byte colorType = png_get_color_type(r.png, r.info);
    r.hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(r.png, r.info, PNG_INFO_tRNS);
    png_set_expand(r.png); // palette to RGB, low grey depths to 8 bits, tRNS to alpha
    png_set_scale_16(r.png);
    png_set_gray_to_rgb(r.png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(r.png, r.info, PNG_INFO_tRNS))
        png_set_add_alpha(r.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    return png_get_rowbytes(r.png, r.info) == png_get_image_width(r.png, r.info) * 4;
}

bool readPixels(Reader &r, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_read_image(r.png, rows);
    return true;
}

ColorChunks colorChunksOf(png_structp png, png_infop info)
{
    ColorChunks chunks;
    chunks.hasIccProfile = png_get_valid(png, info, PNG_INFO_iCCP) != 0;
    int intent = 0;
    chunks.srgb = png_get_sRGB(png, info, &intent) != 0;
    double gamma = 0;
    if (png_get_gAMA(png, info, &gamma))
        chunks.gamma = gamma;
    std::array<double, 8> xy{};
    if (png_get_cHRM(png, info, &xy[0], &xy[1], &xy[2], &xy[3], &xy[4], &xy[5], &xy[6], &xy[7]))
        chunks.chromaticities = xy;
    return chunks;
}

std::optional<PixelImage> decodeBytes(QByteArrayView bytes, QSize expectedSize, int maximumDimension,
                                      ColorChunks *chunks)
{
    Reader r;
    r.bytes = bytes;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, exitOnError, dropWarning);
    if (!r.png)
        return std::nullopt;
    r.info = png_create_info_struct(r.png);
    if (!r.info || !readHeader(r))
        return std::nullopt;

    const QSize stored(int(png_get_image_width(r.png, r.info)), int(png_get_image_height(r.png, r.info)));
    if (stored != expectedSize || stored.isEmpty())
        return std::nullopt;

    std::optional<ColorProfile> profile;
    png_charp name = nullptr;
    int compression = 0;
    png_bytep icc = nullptr;
    png_uint_32 iccLength = 0;
    int intent = 0;
    if (png_get_iCCP(r.png, r.info, &name, &compression, &icc, &iccLength) && icc && iccLength > 0)
        profile = ColorProfile::fromIcc(QByteArray(reinterpret_cast<const char *>(icc), qsizetype(iccLength)));
    else if (png_get_sRGB(r.png, r.info, &intent))
        profile = ColorProfile::sRGB();
    if (chunks)
        *chunks = colorChunksOf(r.png, r.info);

    QImage image(stored, r.hasAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    std::vector<png_bytep> rows(size_t(stored.height()));
    for (int y = 0; y < stored.height(); ++y)
        rows[size_t(y)] = image.scanLine(y);
    if (!readPixels(r, rows.data()))
        return std::nullopt;
    rows = {};

    // Premultiplied before resampling, so that transparent pixels lend no colour to their
    // neighbours.
    if (r.hasAlpha)
        image.convertTo(QImage::Format_RGBA8888_Premultiplied);
    image = ImageTransforms::resampled(image, ImageTransforms::boundedSize(stored, maximumDimension));
    if (image.isNull())
        return std::nullopt;
    return PixelImage(std::move(image), std::move(profile));
}

quint32 bigEndian32(const uchar *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

} // namespace

std::optional<QSize> storedSize(QByteArrayView bytes)
{
    if (bytes.size() < 24)
        return std::nullopt;
    const auto *head = reinterpret_cast<const uchar *>(bytes.data());
    if (std::memcmp(head, "\x89PNG\r\n\x1A\n", 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0
        || bigEndian32(head + 8) < 13)
        return std::nullopt;
    const quint32 width = bigEndian32(head + 16);
    const quint32 height = bigEndian32(head + 20);
    // PNG limits both to 2^31 - 1; anything above is a damaged header.
    if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return QSize(0, 0);
    return QSize(int(width), int(height));
}

std::optional<PixelImage> decode(QByteArrayView bytes, QSize expectedSize, int maximumDimension, ColorChunks *chunks)
{
    try {
        return decodeBytes(bytes, expectedSize, maximumDimension, chunks);
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}

} // namespace Tessary::PngDecoder
