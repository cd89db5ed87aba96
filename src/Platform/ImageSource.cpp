#include "Platform/ImageSource.h"

#include "Platform/HeifDecoder.h"
#include "Platform/ImageTransforms.h"
#include "Platform/JpegDecoder.h"
#include "Platform/PngDecoder.h"
#include "Platform/TiffDecoder.h"

#include <QFile>

namespace Tessary {

namespace {

// Enough for every signature, the brands of a HEIF file type box and the MIME database's magic
// rules for images.
constexpr qint64 s_headLength = 16 * 1024;

} // namespace

ImageSource::ImageSource(QString path, std::optional<ImageTypeIdentifier> type)
    : m_path(std::move(path))
    , m_type(std::move(type))
{
    if (!m_type || !m_type->isImage())
        m_format = Format::none;
    else if (*m_type == ImageTypeIdentifier::jpeg())
        m_format = Format::jpeg;
    else if (*m_type == ImageTypeIdentifier::png())
        m_format = Format::png;
    else if (*m_type == ImageTypeIdentifier::tiff())
        m_format = Format::tiff;
    else if (m_type->conformsTo(ImageTypeIdentifier::heif()))
        m_format = Format::heif;
    else
        m_format = Format::otherImage;
}

std::optional<ImageSource> ImageSource::create(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray head(s_headLength, Qt::Uninitialized);
    const qint64 length = file.read(head.data(), s_headLength);
    if (length < 0)
        return std::nullopt;
    head.truncate(length);
    return ImageSource(path, ImageTypeIdentifier::fromContent(head));
}

int ImageSource::count() const
{
    switch (m_format) {
    case Format::jpeg:
    case Format::png:
    case Format::otherImage:
        return 1;
    case Format::tiff:
        return TiffDecoder::imageCount(m_path);
    case Format::heif:
        if (const auto info = HeifDecoder::inspect(m_path))
            return info->imageCount;
        return 0;
    case Format::none:
        return 0;
    }
    return 0;
}

const EmbeddedMetadata &ImageSource::metadata() const
{
    if (!m_metadata)
        m_metadata = EmbeddedMetadata::read(m_path, m_format == Format::heif);
    return *m_metadata;
}

std::optional<QSize> ImageSource::storedSize() const
{
    switch (m_format) {
    case Format::jpeg:
        return JpegDecoder::storedSize(m_path);
    case Format::png:
        return PngDecoder::storedSize(m_path);
    case Format::tiff:
        return TiffDecoder::storedSize(m_path);
    case Format::heif:
        if (const auto info = HeifDecoder::inspect(m_path))
            return info->size;
        return std::nullopt;
    case Format::otherImage:
    case Format::none:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<ImageProperties> ImageSource::properties() const
{
    if (m_format == Format::otherImage || m_format == Format::none)
        return std::nullopt;

    ImageProperties properties;
    if (m_format == Format::heif) {
        if (const auto info = HeifDecoder::inspect(m_path)) {
            properties.insert(ImagePropertyKey::pixelWidth, double(info->size.width()));
            properties.insert(ImagePropertyKey::pixelHeight, double(info->size.height()));
            properties.insert(ImagePropertyKey::codedPixelWidth, double(info->codedSize.width()));
            properties.insert(ImagePropertyKey::codedPixelHeight, double(info->codedSize.height()));
        }
        properties.insert(ImagePropertyKey::orientation, 1.0);
    } else {
        if (const auto size = storedSize()) {
            properties.insert(ImagePropertyKey::pixelWidth, double(size->width()));
            properties.insert(ImagePropertyKey::pixelHeight, double(size->height()));
        }
        if (metadata().orientation)
            properties.insert(ImagePropertyKey::orientation, double(*metadata().orientation));
    }
    if (!metadata().tiff.isEmpty())
        properties.insert(ImagePropertyKey::tiffGroup, metadata().tiff);
    if (!metadata().exif.isEmpty())
        properties.insert(ImagePropertyKey::exifGroup, metadata().exif);
    if (!metadata().iptc.isEmpty())
        properties.insert(ImagePropertyKey::iptcGroup, metadata().iptc);
    return properties;
}

XmpValues ImageSource::xmpValues() const
{
    if (m_format == Format::otherImage || m_format == Format::none)
        return {};
    return metadata().xmp;
}

std::optional<PixelImage> ImageSource::createOrientedImage(int maximumDimension) const
{
    if (maximumDimension < 1)
        return std::nullopt;
    if (m_format == Format::heif) {
        const auto info = HeifDecoder::inspect(m_path);
        if (!info)
            return std::nullopt;
        return HeifDecoder::decode(m_path, info->size, maximumDimension);
    }

    const std::optional<QSize> size = storedSize();
    if (!size || size->isEmpty())
        return std::nullopt;
    std::optional<PixelImage> decoded;
    switch (m_format) {
    case Format::jpeg:
        decoded = JpegDecoder::decode(m_path, *size, maximumDimension);
        break;
    case Format::png:
        decoded = PngDecoder::decode(m_path, *size, maximumDimension);
        break;
    case Format::tiff:
        decoded = TiffDecoder::decode(m_path, *size, maximumDimension);
        break;
    case Format::heif:
    case Format::otherImage:
    case Format::none:
        return std::nullopt;
    }
    if (!decoded)
        return std::nullopt;
    const int orientation = metadata().orientation.value_or(1);
    if (orientation < 2 || orientation > 8)
        return decoded;
    QImage upright;
    try {
        upright = ImageTransforms::oriented(decoded->image(), orientation);
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
    if (upright.isNull())
        return std::nullopt;
    return PixelImage(std::move(upright), decoded->profile());
}

} // namespace Tessary
