#include "Platform/ImageSource.h"

#include "Platform/HeifDecoder.h"
#include "Platform/ImageOrientation.h"
#include "Platform/ImageTransforms.h"
#include "Platform/JpegDecoder.h"
#include "Platform/PngDecoder.h"
#include "Platform/TiffDecoder.h"

#include <QFile>

#include <cstring>

namespace Tessary {

namespace {

// Enough for every signature, the brands of a HEIF file type box and the MIME database's magic
// rules for images.
constexpr qint64 s_headLength = 16 * 1024;

} // namespace

ImageSource::ImageSource(QString path, QByteArray bytes, std::optional<ImageTypeIdentifier> type)
    : m_path(std::move(path))
    , m_bytes(std::move(bytes))
    , m_type(std::move(type))
    , m_format(formatOf(m_type))
{ }

ImageSource::Format ImageSource::formatOf(const std::optional<ImageTypeIdentifier> &type)
{
    if (!type || !type->isImage())
        return Format::none;
    if (*type == ImageTypeIdentifier::jpeg())
        return Format::jpeg;
    if (*type == ImageTypeIdentifier::png())
        return Format::png;
    if (*type == ImageTypeIdentifier::tiff())
        return Format::tiff;
    if (type->conformsTo(ImageTypeIdentifier::heif()))
        return Format::heif;
    return Format::otherImage;
}

std::optional<ImageSource> ImageSource::create(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray head(s_headLength, Qt::Uninitialized);
    const qint64 headLength = file.read(head.data(), s_headLength);
    if (headLength < 0)
        return std::nullopt;
    head.truncate(headLength);
    std::optional<ImageTypeIdentifier> type = ImageTypeIdentifier::fromContent(head);
    const Format format = formatOf(type);
    if (format == Format::otherImage || format == Format::none || headLength < s_headLength)
        return ImageSource(path, std::move(head), std::move(type));

    // The rest of a file that is decoded, read once: the header, the metadata and the pixels all
    // come from these bytes.
    QByteArray bytes(qMax(file.size(), s_headLength), Qt::Uninitialized);
    std::memcpy(bytes.data(), head.constData(), size_t(headLength));
    qint64 length = headLength;
    while (length < bytes.size()) {
        const qint64 count = file.read(bytes.data() + length, bytes.size() - length);
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break; // shorter than it was when opened
        length += count;
    }
    bytes.truncate(length);
    if (!file.atEnd())
        bytes.append(file.readAll()); // longer than it was when opened
    return ImageSource(path, std::move(bytes), std::move(type));
}

int ImageSource::count() const
{
    switch (m_format) {
    case Format::jpeg:
    case Format::png:
    case Format::otherImage:
        return 1;
    case Format::tiff:
        return TiffDecoder::imageCount(m_bytes);
    case Format::heif:
        if (const auto &info = heifInfo())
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
        m_metadata = EmbeddedMetadata::read(m_bytes, m_format == Format::heif);
    return *m_metadata;
}

const std::optional<HeifDecoder::Info> &ImageSource::heifInfo() const
{
    if (!m_heifInfo)
        m_heifInfo = HeifDecoder::inspect(m_bytes);
    return *m_heifInfo;
}

std::optional<QSize> ImageSource::storedSize() const
{
    switch (m_format) {
    case Format::jpeg:
        return JpegDecoder::storedSize(m_bytes);
    case Format::png:
        return PngDecoder::storedSize(m_bytes);
    case Format::tiff:
        return TiffDecoder::storedSize(m_bytes);
    case Format::heif:
        if (const auto &info = heifInfo())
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
        if (const auto &info = heifInfo()) {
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

bool ImageSource::codedPicturesFit(HeifCodedSizeCheck::Limits limits) const
{
    if (m_format != Format::heif)
        return true;
    return HeifCodedSizeCheck::check(m_bytes, limits) == HeifCodedSizeCheck::Outcome::fits;
}

XmpValues ImageSource::xmpValues() const
{
    if (m_format == Format::otherImage || m_format == Format::none)
        return {};
    return metadata().xmp;
}

std::optional<StreamedDecode> ImageSource::streamedDecode() const
{
    if (m_format != Format::jpeg || imageOrientationOrUp(metadata().orientation) != ImageOrientation::up)
        return std::nullopt;
    const std::optional<QSize> size = storedSize();
    if (!size || size->isEmpty())
        return std::nullopt;
    return JpegDecoder::streamedDecode(m_bytes, *size);
}

std::optional<PixelImage> ImageSource::createOrientedImage(int maximumDimension) const
{
    if (maximumDimension < 1)
        return std::nullopt;
    if (m_format == Format::heif) {
        const auto &info = heifInfo();
        if (!info)
            return std::nullopt;
        return HeifDecoder::decode(m_bytes, info->size, maximumDimension);
    }

    const std::optional<QSize> size = storedSize();
    if (!size || size->isEmpty())
        return std::nullopt;
    std::optional<PixelImage> decoded;
    switch (m_format) {
    case Format::jpeg:
        decoded = JpegDecoder::decode(m_bytes, *size, maximumDimension);
        break;
    case Format::png:
        decoded = PngDecoder::decode(m_bytes, *size, maximumDimension);
        break;
    case Format::tiff:
        decoded = TiffDecoder::decode(m_bytes, *size, maximumDimension);
        break;
    case Format::heif:
    case Format::otherImage:
    case Format::none:
        return std::nullopt;
    }
    if (!decoded)
        return std::nullopt;
    const ImageOrientation orientation = imageOrientationOrUp(metadata().orientation);
    if (orientation == ImageOrientation::up)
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
