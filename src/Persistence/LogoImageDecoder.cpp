#include "Persistence/LogoImageDecoder.h"

#include "Persistence/LogoAssetError.h"
#include "Platform/ColorProfile.h"
#include "Platform/EmbeddedMetadata.h"
#include "Platform/ImageFileFormat.h"
#include "Platform/ImageOrientation.h"
#include "Platform/ImageTransforms.h"
#include "Platform/PngDecoder.h"
#include "Platform/TiffDecoder.h"

#include <QColorSpace>
#include <QFile>
#include <QMimeDatabase>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include <poppler-qt6.h>

using namespace Qt::StringLiterals;

namespace Tessary::LogoImageDecoder {

namespace {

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

// The pixel size a raster file states, checked against the limits before anything is decoded.
QSize checkedSize(const std::optional<QSize> &stated)
{
    if (!stated)
        throw LogoAssetError::malformed();
    const qint64 width = stated->width();
    const qint64 height = stated->height();
    if (width < 1 || height < 1 || width > maximumSide || height > maximumSide || width * height > maximumPixelCount)
        throw LogoAssetError::unreasonableDimensions();
    return *stated;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw LogoAssetError::malformed();
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw LogoAssetError::malformed();
    return bytes;
}

// Profiles an RGBA bitmap can carry; others are dropped and the pixels read as sRGB.
std::optional<ColorProfile> usableProfile(const std::optional<ColorProfile> &profile)
{
    if (!profile || (profile->model() != ColorProfile::Model::rgb && profile->model() != ColorProfile::Model::gray))
        return std::nullopt;
    return profile;
}

// The colour space a PNG without an ICC profile describes with its gAMA and cHRM chunks, the
// chunk missing taken as sRGB's; none for sRGB itself (an sRGB chunk, or no colour chunk at all).
std::optional<ColorProfile> chunkProfile(const PngDecoder::ColorChunks &chunks)
{
    if (chunks.srgb || (!chunks.gamma && !chunks.chromaticities))
        return std::nullopt;
    const std::array<double, 8> xy
        = chunks.chromaticities.value_or(std::array<double, 8>{0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06});
    const double gamma = chunks.gamma && *chunks.gamma > 0 ? 1.0 / *chunks.gamma : 2.2;
    const QColorSpace space(QPointF(xy[0], xy[1]), QPointF(xy[2], xy[3]), QPointF(xy[4], xy[5]), QPointF(xy[6], xy[7]),
                            QColorSpace::TransferFunction::Gamma, float(gamma));
    if (!space.isValid())
        return std::nullopt;
    return ColorProfile::fromIcc(space.iccProfile());
}

// The stored pixels of the raster logo `bytes` turned upright by the orientation its metadata
// records (EXIF in a PNG, the orientation tag of a TIFF), as a photo's are, carrying `profile`
// when an RGBA bitmap can.
PixelImage uprightLogo(const QImage &stored, QByteArrayView bytes, const std::optional<ColorProfile> &profile)
{
    const ImageOrientation orientation = imageOrientationOrUp(EmbeddedMetadata::read(bytes).orientation);
    QImage image = ImageTransforms::oriented(stored, orientation);
    if (image.isNull())
        throw LogoAssetError::malformed();
    return PixelImage(std::move(image), usableProfile(profile));
}

// -- PNG ------------------------------------------------------------------------------------------

PixelImage decodePng(const QString &path, qint64 maximum)
{
    const QByteArray bytes = fileBytes(path);
    const QSize size = checkedSize(PngDecoder::storedSize(bytes));

    PngDecoder::ColorChunks chunks;
    const std::optional<PixelImage> decoded = PngDecoder::decode(bytes, size, int(maximum), &chunks);
    if (!decoded)
        throw LogoAssetError::malformed();
    // The embedded profile when there is one (a grey one too), else what gAMA and cHRM describe.
    return uprightLogo(decoded->image(), bytes, chunks.hasIccProfile ? decoded->profile() : chunkProfile(chunks));
}

// -- TIFF -----------------------------------------------------------------------------------------

PixelImage decodeTiff(const QString &path, qint64 maximum)
{
    const QByteArray bytes = fileBytes(path);
    const QSize size = checkedSize(TiffDecoder::storedSize(bytes));

    const std::optional<PixelImage> decoded = TiffDecoder::decode(bytes, size, int(maximum));
    if (!decoded)
        throw LogoAssetError::malformed();
    return uprightLogo(decoded->image(), bytes, decoded->profile());
}

// -- PDF ------------------------------------------------------------------------------------------

void quietPoppler()
{
    static std::once_flag s_once;
    std::call_once(s_once,
                   [] { Poppler::setDebugErrorFunction([](const QString &, const QVariant &) {}, QVariant()); });
}

// Poppler corrupts the heap when several threads load and render documents at once (a preview and
// an export, or two exports, decoding PDF logos): one document at a time in the process. Decoded
// logos are cached, so the wait is rare and short.
std::mutex &popplerMutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}

// The moment a render must be done by, as Poppler's abort check sees it.
struct RenderDeadline
{
    std::chrono::steady_clock::time_point time;
};

bool renderIsOverdue(const QVariant &payload)
{
    const auto *deadline = reinterpret_cast<const RenderDeadline *>(payload.value<quintptr>());
    return std::chrono::steady_clock::now() >= deadline->time;
}

// The budget of a render whose longer side is `longerSide` pixels: `budget` up to 2000 pixels,
// growing with the area beyond.
std::chrono::steady_clock::duration renderBudget(std::chrono::milliseconds budget, double longerSide)
{
    const double factor = std::max(1.0, (longerSide / 2000.0) * (longerSide / 2000.0));
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double, std::milli>(double(budget.count()) * factor));
}

PixelImage decodePdf(const QString &path, qint64 maximum, std::chrono::milliseconds budget)
{
    quietPoppler();
    const std::lock_guard lock(popplerMutex());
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
    // Timed from here, after the wait for the lock and the parse: the drawing is what a hostile
    // page makes endless. An overdue render ends with a null image.
    const RenderDeadline deadline{std::chrono::steady_clock::now()
                                  + renderBudget(budget, std::max(points.width(), points.height()) * scale)};
    QImage image = page->renderToImage(dpi, dpi, -1, -1, -1, -1, Poppler::Page::Rotate0, nullptr, nullptr,
                                       renderIsOverdue, QVariant::fromValue(quintptr(&deadline)));
    if (image.isNull())
        throw LogoAssetError::malformed();
    // Rounding inside the renderer may add a pixel.
    image = ImageTransforms::resampled(image, ImageTransforms::boundedSize(image.size(), maximum));
    if (image.isNull())
        throw LogoAssetError::malformed();
    return PixelImage(std::move(image));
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
        return imageFileExtension(ImageFileFormat::png);
    case LogoFileType::tiff:
        return imageFileExtension(ImageFileFormat::tiff);
    case LogoFileType::pdf:
        return u"pdf"_s;
    }
    return QString();
}

PixelImage decode(const QString &path, LogoFileType type, qint64 maximumDimension, std::chrono::milliseconds pdfBudget)
{
    const qint64 maximum = clampedMaximum(maximumDimension);
    try {
        switch (type) {
        case LogoFileType::png:
            return decodePng(path, maximum);
        case LogoFileType::tiff:
            return decodeTiff(path, maximum);
        case LogoFileType::pdf:
            return decodePdf(path, maximum, pdfBudget);
        }
    } catch (const std::bad_alloc &) {
        throw LogoAssetError::malformed();
    }
    throw LogoAssetError::malformed();
}

} // namespace Tessary::LogoImageDecoder
