/*
 * Reads a file's head to recognise its type, and goes on to the rest only when the format table
 * has a decoder for it. Header facts, metadata and pixels are then all taken from the bytes in
 * memory. Layout and metadata are parsed on first use and kept in mutable members, so even const
 * calls change shared state. The helpers that reach the decoder need m_format to be set, which the
 * public methods test first.
 */
#include "Platform/ImageSource.h"

#include "Platform/ImageOrientation.h"
#include "Platform/ImageTransforms.h"

#include <QFile>

#include <cstring>

namespace Tessary {

namespace {

// Enough for every signature, the brands of a HEIF file type box and the MIME database's magic
// rules for images.
constexpr qint64 s_headLength = 16 * 1024;

} // namespace

// Members are initialised in declaration order, so m_format is worked out from m_type after the
// type has been moved there; the parameter itself is spent by then.
ImageSource::ImageSource(QString path, QByteArray bytes, std::optional<ImageTypeIdentifier> type)
    : m_path(std::move(path))
    , m_bytes(std::move(bytes))
    , m_type(std::move(type))
    , m_format(formatOf(m_type))
{ }

std::optional<ImageFileFormat> ImageSource::formatOf(const std::optional<ImageTypeIdentifier> &type)
{
    if (!type || !type->isImage())
        return std::nullopt;
    return decodedFormatOfContentType(type->identifier());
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
    // A head shorter than 16384 bytes is already the whole file, so it can be kept as it is even
    // for a decoded type.
    if (!formatOf(type) || headLength < s_headLength)
        return ImageSource(path, std::move(head), std::move(type));

    // The rest of a file that is decoded, read once: the header, the metadata and the pixels all
    // come from these bytes.
    QByteArray bytes(qMax(file.size(), s_headLength), Qt::Uninitialized);
    // The buffer is at least as long as the head even if the file now reports a smaller size, so
    // this copy fits. For a 20000-byte file, the loop then reads the remaining 3616 bytes.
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
    // Drops the uninitialised tail left when the file ended early.
    bytes.truncate(length);
    if (!file.atEnd())
        bytes.append(file.readAll()); // longer than it was when opened
    return ImageSource(path, std::move(bytes), std::move(type));
}

int ImageSource::count() const
{
    // An image type without a decoder counts as one image, since there is no decoder to inspect
    // it.
    if (!m_format)
        return m_type && m_type->isImage() ? 1 : 0;
    return layout().imageCount;
}

const EmbeddedMetadata &ImageSource::metadata() const
{
    // Parsed once, then reused. decoder() dereferences m_format, so callers must have tested it.
    if (!m_metadata)
        m_metadata = EmbeddedMetadata::read(m_bytes, decoder().heifContainer);
    return *m_metadata;
}

const ImageFileLayout &ImageSource::layout() const
{
    if (!m_layout)
        m_layout = decoder().inspect(m_bytes);
    return *m_layout;
}

std::optional<ImageProperties> ImageSource::properties() const
{
    if (!m_format)
        return std::nullopt;

    ImageProperties properties;
    const ImageFileLayout &layout = this->layout();
    if (layout.size) {
        properties.insert(ImagePropertyKey::pixelWidth, double(layout.size->width()));
        properties.insert(ImagePropertyKey::pixelHeight, double(layout.size->height()));
    }
    if (layout.codedSize) {
        properties.insert(ImagePropertyKey::codedPixelWidth, double(layout.codedSize->width()));
        properties.insert(ImagePropertyKey::codedPixelHeight, double(layout.codedSize->height()));
    }
    // The decoder has already applied the container's rotation, so reporting a recorded EXIF
    // orientation here would have the image turned twice.
    if (decoder().heifContainer)
        properties.insert(ImagePropertyKey::orientation, 1.0);
    else if (metadata().orientation)
        properties.insert(ImagePropertyKey::orientation, double(*metadata().orientation));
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
    if (!m_format || !decoder().heifContainer)
        return true;
    return HeifCodedSizeCheck::check(m_bytes, limits) == HeifCodedSizeCheck::Outcome::fits;
}

XmpValues ImageSource::xmpValues() const
{
    if (!m_format)
        return {};
    return metadata().xmp;
}

std::optional<StreamedDecode> ImageSource::streamedDecode() const
{
    // Rows go straight to the caller, leaving no step in which to turn them, so only upright files
    // qualify. Metadata is parsed only if the format can stream at all.
    if (!m_format || !decoder().streamedDecode || imageOrientationOrUp(metadata().orientation) != ImageOrientation::up)
        return std::nullopt;
    const std::optional<QSize> &size = layout().size;
    if (!size || size->isEmpty())
        return std::nullopt;
    return decoder().streamedDecode(m_bytes, *size);
}

std::optional<PixelImage> ImageSource::createOrientedImage(int maximumDimension) const
{
    if (maximumDimension < 1 || !m_format)
        return std::nullopt;
    const std::optional<QSize> &size = layout().size;
    if (!size || size->isEmpty())
        return std::nullopt;
    std::optional<PixelImage> decoded = decoder().decode(m_bytes, *size, maximumDimension);
    // HEIF pixels come out upright, so they skip the orientation step.
    if (!decoded || decoder().heifContainer)
        return decoded;
    const ImageOrientation orientation = imageOrientationOrUp(metadata().orientation);
    if (orientation == ImageOrientation::up)
        return decoded;
    QImage upright;
    try {
        // Turning after the reduction handles fewer pixels and still keeps the bound: 1000×750
        // with orientation 6 becomes 750×1000, within a maximum of 1000.
        upright = ImageTransforms::oriented(decoded->image(), orientation);
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
    // Memory running out can show as a null image as well as an exception; both give an empty
    // result.
    if (upright.isNull())
        return std::nullopt;
    // The turned QImage is wrapped again with the decoded image's profile, so its colours keep
    // their meaning.
    return PixelImage(std::move(upright), decoded->profile());
}

} // namespace Tessary
