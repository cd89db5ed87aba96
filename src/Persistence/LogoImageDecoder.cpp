#include "Persistence/LogoImageDecoder.h"

#include "Persistence/LogoAssetError.h"
#include "Platform/ColorProfile.h"

#include <QColorSpace>
#include <QFile>
#include <QMimeDatabase>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <png.h>
#include <poppler-qt6.h>
#include <tiffio.h>

using namespace Qt::StringLiterals;

namespace Tessary::LogoImageDecoder {

namespace {

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "libtiff's packed ABGR raster is read as RGBA bytes");

// Enough for the PDF header, which may follow up to 1 KB of other bytes, and for an SVG's root.
constexpr qint64 sniffLength = 4096;

bool startsWith(const QByteArray &bytes, const char *prefix, qsizetype length, qsizetype at = 0)
{
    return bytes.size() >= at + length && std::equal(prefix, prefix + length, bytes.constData() + at);
}

// Images of kinds the store does not take: told apart from files that hold no image at all.
bool isOtherImage(const QByteArray &head)
{
    if (startsWith(head, "\xFF\xD8\xFF", 3) // JPEG
        || startsWith(head, "GIF87a", 6) || startsWith(head, "GIF89a", 6)
        || (startsWith(head, "RIFF", 4) && startsWith(head, "WEBP", 4, 8)) || startsWith(head, "8BPS", 4) // Photoshop
        || startsWith(head, "\x00\x00\x00\x0CjP  \r\n\x87\n", 12) // JPEG 2000
        || startsWith(head, "\xFF\x4F\xFF\x51", 4) // JPEG 2000 code stream
        || startsWith(head, "\x00\x00\x00\x0CJXL \r\n\x87\n", 12) || startsWith(head, "\xFF\x0A", 2) // JPEG XL
        || startsWith(head, "\x76\x2F\x31\x01", 4) // OpenEXR
        || startsWith(head, "\x00\x00\x01\x00", 4) // icon
        || (startsWith(head, "BM", 2) && startsWith(head, "\x00\x00\x00\x00", 4, 6))) // bitmap
        return true;
    if (startsWith(head, "ftyp", 4, 4) && head.size() >= 12) {
        static constexpr const char *brands[]
            = {"heic", "heix", "hevc", "hevx", "heim", "heis", "hevm", "hevs", "mif1", "msf1", "avif", "avis"};
        for (const char *brand : brands) {
            if (startsWith(head, brand, 4, 8))
                return true;
        }
    }
    // SVG: an XML text whose root element is <svg>.
    QByteArray text = head;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    text = text.trimmed();
    return (text.startsWith("<svg") || text.startsWith("<?xml") || text.startsWith("<!DOCTYPE svg"))
        && text.contains("<svg");
}

qint64 clampedMaximum(qint64 requested)
{
    return std::clamp<qint64>(requested, 1, maximumSide);
}

void checkPixelSize(qint64 width, qint64 height)
{
    if (width < 1 || height < 1 || width > maximumSide || height > maximumSide || width * height > maximumPixelCount)
        throw LogoAssetError::unreasonableDimensions();
}

// A raster image made smaller, never larger, so that its longer side fits `maximum`.
QImage fitted(QImage image, qint64 maximum)
{
    const qint64 longer = std::max(image.width(), image.height());
    if (longer <= maximum)
        return image;
    const double scale = double(maximum) / double(longer);
    const int width = std::max(1, int(std::lround(image.width() * scale)));
    const int height = std::max(1, int(std::lround(image.height() * scale)));
    // Premultiplied for the area average (in place when the image is not shared: a large logo is
    // not copied once more), the format the smooth scaling works in.
    image.convertTo(QImage::Format_RGBA8888_Premultiplied);
    const QImage smaller = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (smaller.isNull())
        throw LogoAssetError::malformed(); // out of memory
    return smaller;
}

// Profiles an RGBA bitmap can carry; others are dropped and the pixels read as sRGB.
std::optional<ColorProfile> usableProfile(const QByteArray &icc)
{
    if (icc.isEmpty())
        return std::nullopt;
    std::optional<ColorProfile> profile = ColorProfile::fromIcc(icc);
    if (!profile || (profile->model() != ColorProfile::Model::rgb && profile->model() != ColorProfile::Model::gray))
        return std::nullopt;
    return profile;
}

// The stored pixels turned upright for an EXIF/TIFF orientation (1…8).
QImage oriented(QImage stored, int orientation)
{
    const QTransform quarterTurn = QTransform().rotate(90);
    switch (orientation) {
    case 2: // mirrored left to right
        return stored.mirrored(true, false);
    case 3: // turned by 180°
        return stored.mirrored(true, true);
    case 4: // mirrored top to bottom
        return stored.mirrored(false, true);
    case 5: // transposed
        return stored.transformed(quarterTurn).mirrored(true, false);
    case 6: // turned a quarter clockwise
        return stored.transformed(quarterTurn);
    case 7: // transversed
        return stored.transformed(quarterTurn).mirrored(false, true);
    case 8: // turned a quarter anticlockwise
        return stored.transformed(QTransform().rotate(270));
    default:
        return stored;
    }
}

// -- PNG ------------------------------------------------------------------------------------------

// The stated size from the IHDR chunk, which must come first; nullopt when the header is not there.
std::optional<std::pair<qint64, qint64>> pngPixelSize(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.read(24);
    if (head.size() < 24 || !startsWith(head, "IHDR", 4, 12))
        return std::nullopt;
    const auto bigEndian = [&head](int at) {
        return (qint64(uchar(head[at])) << 24) | (qint64(uchar(head[at + 1])) << 16)
            | (qint64(uchar(head[at + 2])) << 8) | qint64(uchar(head[at + 3]));
    };
    return std::make_pair(bigEndian(16), bigEndian(20));
}

// The orientation tag (0x0112) of IFD0 in an EXIF block; 1 when there is none.
int exifOrientation(QByteArray exif)
{
    if (exif.startsWith(QByteArray("Exif\0\0", 6)))
        exif.remove(0, 6);
    if (exif.size() < 8)
        return 1;
    const bool little = exif.startsWith("II");
    if (!little && !exif.startsWith("MM"))
        return 1;
    const auto read = [&exif, little](qsizetype at, int length) -> std::optional<quint32> {
        if (at < 0 || at + length > exif.size())
            return std::nullopt;
        quint32 value = 0;
        for (int i = 0; i < length; ++i) {
            const quint32 byte = uchar(exif[at + (little ? length - 1 - i : i)]);
            value = (value << 8) | byte;
        }
        return value;
    };
    const std::optional<quint32> ifd = read(4, 4);
    const std::optional<quint32> count = ifd ? read(*ifd, 2) : std::nullopt;
    if (!count)
        return 1;
    for (quint32 i = 0; i < *count; ++i) {
        const qsizetype entry = qsizetype(*ifd) + 2 + qsizetype(i) * 12;
        const std::optional<quint32> tag = read(entry, 2);
        const std::optional<quint32> type = read(entry + 2, 2);
        if (!tag || !type)
            return 1;
        if (*tag == 0x0112 && *type == 3) {
            const std::optional<quint32> value = read(entry + 8, 2);
            return value && *value >= 1 && *value <= 8 ? int(*value) : 1;
        }
    }
    return 1;
}

// What libpng reads of a PNG: the pixels as 8-bit RGBA (straight alpha) and the chunks that say
// how to show them. Built before libpng runs, so that a longjmp out of libpng skips no object's
// construction or destruction.
struct PngContent
{
    QImage image;
    std::vector<png_bytep> rows;
    QByteArray icc;
    QByteArray exif;
    bool srgb = false;
    double gamma = 0; // the file's gAMA (encoding exponent), 0 when absent
    std::optional<std::array<double, 8>> chromaticities; // white, red, green, blue (x, y)
};

// libpng's own handlers print to stderr; these stay silent (the error handler must not return).
[[noreturn]] void pngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) { }

// The libpng part of the decode, with nothing in it that has a destructor. False on any error.
bool readPng(png_structp png, png_infop info, FILE *file, PngContent &content)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_init_io(png, file);
    png_set_user_limits(png, png_uint_32(maximumSide), png_uint_32(maximumSide));
    // libpng buffers each of these chunks whole at the length it declares (over its limit it only
    // warns): gigabytes for a file of a few bytes. Nothing of them is used; skipped chunks are read
    // past in small pieces. eXIf stays: it is read byte by byte, never ahead of the file.
    static const png_byte skipped[] = "tEXt\0zTXt\0iTXt\0sPLT\0pCAL\0sCAL";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, skipped, int(sizeof skipped / 5));
    png_read_info(png, info);

    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &length) && profile && length > 0)
        content.icc = QByteArray(reinterpret_cast<const char *>(profile), qsizetype(length));
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(png, info, &length, &exif) && exif && length > 0)
        content.exif = QByteArray(reinterpret_cast<const char *>(exif), qsizetype(length));
    int intent = 0;
    content.srgb = png_get_sRGB(png, info, &intent) != 0;
    double gamma = 0;
    if (png_get_gAMA(png, info, &gamma))
        content.gamma = gamma;
    std::array<double, 8> xy{};
    if (png_get_cHRM(png, info, &xy[0], &xy[1], &xy[2], &xy[3], &xy[4], &xy[5], &xy[6], &xy[7]))
        content.chromaticities = xy;

    // Everything to 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != png_size_t(width) * 4)
        return false;
    content.image = QImage(int(width), int(height), QImage::Format_RGBA8888);
    if (content.image.isNull())
        return false;
    content.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        content.rows[y] = content.image.scanLine(int(y));
    png_read_image(png, content.rows.data());
    return true;
}

// The colour space a PNG without an ICC profile describes with its gAMA and cHRM chunks, as ICC
// bytes; empty for sRGB (an sRGB chunk, or no colour chunk at all).
QByteArray pngChunkProfile(const PngContent &content)
{
    if (content.srgb || (content.gamma <= 0 && !content.chromaticities))
        return {};
    const std::array<double, 8> xy
        = content.chromaticities.value_or(std::array<double, 8>{0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06});
    const double gamma = content.gamma > 0 ? 1.0 / content.gamma : 2.2;
    const QColorSpace space(QPointF(xy[0], xy[1]), QPointF(xy[2], xy[3]), QPointF(xy[4], xy[5]), QPointF(xy[6], xy[7]),
                            QColorSpace::TransferFunction::Gamma, float(gamma));
    return space.isValid() ? space.iccProfile() : QByteArray();
}

PixelImage decodePng(const QString &path, qint64 maximum)
{
    if (const auto size = pngPixelSize(path))
        checkPixelSize(size->first, size->second);

    FILE *file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        throw LogoAssetError::malformed();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    PngContent content;
    const bool ok = png && info && readPng(png, info, file, content);
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    std::fclose(file);
    if (!ok)
        throw LogoAssetError::malformed();

    const QByteArray icc = content.icc.isEmpty() ? pngChunkProfile(content) : content.icc;
    QImage upright = oriented(std::move(content.image), exifOrientation(content.exif));
    if (upright.isNull())
        throw LogoAssetError::malformed();
    return PixelImage(fitted(std::move(upright), maximum), usableProfile(icc));
}

// -- TIFF -----------------------------------------------------------------------------------------

int tiffSilent(TIFF *, void *, const char *, const char *, va_list)
{
    return 1; // handled: libtiff prints nothing
}

struct TiffCloser
{
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};

PixelImage decodeTiff(const QString &path, qint64 maximum)
{
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions *)> options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
    if (!options)
        throw LogoAssetError::malformed();
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), tiffSilent, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), tiffSilent, nullptr);
    const std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpenExt(QFile::encodeName(path).constData(), "r", options.get()));
    if (!tiff)
        throw LogoAssetError::malformed();

    uint32_t width = 0;
    uint32_t height = 0;
    if (TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) == 1
        && TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height) == 1)
        checkPixelSize(width, height);
    else
        throw LogoAssetError::malformed();

    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
    if (orientation < ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT)
        orientation = ORIENTATION_TOPLEFT;

    QByteArray icc;
    uint32_t iccLength = 0;
    void *iccData = nullptr;
    if (TIFFGetField(tiff.get(), TIFFTAG_ICCPROFILE, &iccLength, &iccData) == 1 && iccData && iccLength > 0)
        icc = QByteArray(static_cast<const char *>(iccData), qsizetype(iccLength));

    char message[1024] = {};
    if (TIFFRGBAImageOK(tiff.get(), message) != 1)
        throw LogoAssetError::malformed();
    // libtiff writes premultiplied packed ABGR, which on a little-endian machine are RGBA bytes.
    QImage stored(int(width), int(height), QImage::Format_RGBA8888_Premultiplied);
    if (stored.isNull() || stored.bytesPerLine() != qsizetype(width) * 4)
        throw LogoAssetError::malformed();
    // Asking for the file's own orientation makes libtiff flip nothing: rows come in stored order,
    // and the turn is applied below for all eight orientations alike.
    if (TIFFReadRGBAImageOriented(tiff.get(), width, height, reinterpret_cast<uint32_t *>(stored.bits()), orientation,
                                  0)
        != 1)
        throw LogoAssetError::malformed();
    QImage upright = oriented(std::move(stored), orientation);
    if (upright.isNull())
        throw LogoAssetError::malformed();
    return PixelImage(fitted(std::move(upright), maximum), usableProfile(icc));
}

// -- PDF ------------------------------------------------------------------------------------------

void quietPoppler()
{
    static std::once_flag s_once;
    std::call_once(s_once,
                   [] { Poppler::setDebugErrorFunction([](const QString &, const QVariant &) {}, QVariant()); });
}

PixelImage decodePdf(const QString &path, qint64 maximum)
{
    quietPoppler();
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (!document || document->isLocked() || document->numPages() < 1)
        throw LogoAssetError::malformed();
    const std::unique_ptr<Poppler::Page> page(document->page(0));
    if (!page)
        throw LogoAssetError::malformed();
    const QSizeF points = page->pageSizeF();
    if (!(points.width() > 0 && points.height() > 0) || !std::isfinite(points.width())
        || !std::isfinite(points.height()))
        throw LogoAssetError::malformed();

    // Pixels per point: the longer side at the requested maximum, within the pixel-count limit.
    double scale = double(maximum) / std::max(points.width(), points.height());
    const double pixelCount = points.width() * scale * points.height() * scale;
    if (pixelCount > double(maximumPixelCount))
        scale *= std::sqrt(double(maximumPixelCount) / pixelCount);

    document->setRenderHint(Poppler::Document::Antialiasing, true);
    document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    document->setRenderHint(Poppler::Document::IgnorePaperColor, true);
    const double dpi = scale * 72.0;
    QImage image = page->renderToImage(dpi, dpi);
    if (image.isNull())
        throw LogoAssetError::malformed();
    // Rounding inside the renderer may add a pixel.
    return PixelImage(fitted(std::move(image), maximum));
}

} // namespace

LogoFileType fileType(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw LogoAssetError::malformed();
    const QByteArray head = file.read(sniffLength);
    if (startsWith(head, "\x89PNG\r\n\x1A\n", 8))
        return LogoFileType::png;
    if (startsWith(head, "II*\0", 4) || startsWith(head, "MM\0*", 4) || startsWith(head, "II+\0", 4)
        || startsWith(head, "MM\0+", 4))
        return LogoFileType::tiff;
    if (head.left(1024).contains("%PDF-"))
        return LogoFileType::pdf;
    if (head.isEmpty())
        throw LogoAssetError::malformed();
    if (isOtherImage(head) || QMimeDatabase().mimeTypeForData(head).name().startsWith(u"image/"_s))
        throw LogoAssetError::unsupportedType();
    throw LogoAssetError::malformed();
}

QString filenameExtension(LogoFileType type)
{
    switch (type) {
    case LogoFileType::png:
        return u"png"_s;
    case LogoFileType::tiff:
        return u"tiff"_s;
    case LogoFileType::pdf:
        return u"pdf"_s;
    }
    return QString();
}

PixelImage decode(const QString &path, LogoFileType type, qint64 maximumDimension)
{
    const qint64 maximum = clampedMaximum(maximumDimension);
    try {
        switch (type) {
        case LogoFileType::png:
            return decodePng(path, maximum);
        case LogoFileType::tiff:
            return decodeTiff(path, maximum);
        case LogoFileType::pdf:
            return decodePdf(path, maximum);
        }
    } catch (const std::bad_alloc &) {
        throw LogoAssetError::malformed();
    }
    throw LogoAssetError::malformed();
}

} // namespace Tessary::LogoImageDecoder
