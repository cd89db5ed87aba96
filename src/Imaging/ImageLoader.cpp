/*
 * Takes a photo file through a fixed series of gates, each of which either returns a checked value
 * or throws ImagePipelineError, so that a later step can rely on the earlier ones. The preview and
 * import decodes share loadPhoto and differ only in the longest side they ask for; the
 * full-resolution decode applies the same gates, split into opening and decoding. One ImageSource,
 * made first, is what the steps read from, and pixels are decoded only after type, declared size
 * and coded pictures have passed. Running out of memory along the way reaches the caller as
 * decodingFailed.
 */
#include "Imaging/ImageLoader.h"

#include "Imaging/ImagePipelineError.h"
#include "Metadata/MetadataExtractor.h"
#include "Platform/ImageOrientation.h"
#include "Platform/ImageSource.h"
#include "Platform/NumberConversion.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>
#include <new>

using namespace Qt::StringLiterals;

namespace Tessary::ImageLoader {

namespace {

// The size as the file declares it, before its orientation is applied. Loading turns it into an
// upright PixelSize only at the end.
struct StoredSize
{
    // 64 bits wide, so that a value saturated by integerValue still fits and can be reported in
    // the error.
    qint64 width = 0;
    qint64 height = 0;
};

// A number read as an integer: the fraction dropped, values beyond the 64-bit range saturated,
// so that no conversion is undefined. nullopt for what is no number, or NaN.
std::optional<qint64> integerValue(const QVariant &value)
{
    if (!isNumber(value))
        return std::nullopt;
    // Integers are taken before the double path because a double holds only 53 bits exactly:
    // 9007199254740993 would come back as 9007199254740992.
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int || value.typeId() == QMetaType::Short)
        return value.toLongLong();
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::UInt
        || value.typeId() == QMetaType::UShort) {
        // Above the signed maximum a plain cast would turn negative, and a huge size would then
        // look like one below the minimum.
        const qulonglong unsignedValue = value.toULongLong();
        return unsignedValue > qulonglong(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                              : qint64(unsignedValue);
    }
    const double number = value.toDouble();
    if (std::isnan(number))
        return std::nullopt;
    // 2^63 is exactly representable; anything at or above it saturates.
    if (number >= int64Limit)
        return std::numeric_limits<qint64>::max();
    if (number <= -int64Limit)
        return std::numeric_limits<qint64>::min();
    // The cast drops the fraction towards zero: 3.9 becomes 3, and 0.5 becomes 0, which the
    // minimum side then rejects.
    return qint64(number);
}

// Both limits are inclusive: 20000 × 10000 is exactly 200,000,000 pixels and passes, while 50000 ×
// 50000 passes the side test and fails on area. Sizes below the minimum are not noticed here;
// callers test for them first.
bool withinLimits(StoredSize size)
{
    if (size.width > maximumPixelSide || size.height > maximumPixelSide)
        return false;
    qint64 area = 0;
    if (__builtin_mul_overflow(size.width, size.height, &area))
        return false;
    return area <= maximumPixelArea;
}

// The tests run from cheap to costly, so a folder or an oversized file is refused before an
// ImageSource is created for it.
ImageSource makeSource(const QUrl &url)
{
    if (!url.isLocalFile())
        throw ImagePipelineError::unreadableFile();
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    if (!info.isFile())
        throw ImagePipelineError::unreadableFile();
    const qint64 bytes = info.size();
    if (bytes > maximumFileBytes)
        throw ImagePipelineError::fileTooLarge(bytes);

    // A file that exists but cannot be opened is unreadable, not damaged.
    std::optional<ImageSource> source = ImageSource::create(path);
    if (!source)
        throw ImagePipelineError::unreadableFile();
    // The file could be opened but holds no image, so the fault is in its content: malformed, not
    // unreadable.
    if (source->count() <= 0)
        throw ImagePipelineError::malformedImage();
    return std::move(*source);
}

// Tells two failures apart: a file with no recognisable type is malformed, one with a known type
// that is not accepted is unsupported and named in the error.
SupportedImageType supportedType(const ImageSource &source)
{
    const std::optional<ImageTypeIdentifier> &type = source.type();
    if (!type)
        throw ImagePipelineError::malformedImage();
    if (const std::optional<ImageFileFormat> &format = source.format()) {
        if (const std::optional<SupportedImageType> supported = supportedImageType(*format))
            return *supported;
    }
    // The identifier stands in for an empty description, because the error's text begins with this
    // name.
    const QString description = type->localizedDescription();
    throw ImagePipelineError::unsupportedType(description.isEmpty() ? type->identifier() : description);
}

ImageProperties properties(const ImageSource &source)
{
    std::optional<ImageProperties> properties = source.properties();
    if (!properties)
        throw ImagePipelineError::malformedImage();
    return std::move(*properties);
}

// Returns the stored size once the stored and the coded size have both passed. A size that is
// absent, not a number or below 1 is malformed; a readable but excessive one, such as 60000 × 10,
// is unreasonable and carries its numbers.
StoredSize validatedStoredSize(const ImageProperties &properties)
{
    const std::optional<qint64> width = integerValue(properties.value(ImagePropertyKey::pixelWidth));
    const std::optional<qint64> height = integerValue(properties.value(ImagePropertyKey::pixelHeight));
    if (!width || !height || *width < minimumPixelSide || *height < minimumPixelSide)
        throw ImagePipelineError::malformedImage();
    const StoredSize stored{*width, *height};
    if (!withinLimits(stored))
        throw ImagePipelineError::unreasonableDimensions(stored.width, stored.height);

    // HEIF: the decoder allocates the coded size before cropping it to the stored one.
    const std::optional<qint64> codedWidth = integerValue(properties.value(ImagePropertyKey::codedPixelWidth));
    // The coded size is optional: unless both sides are present and at least 1 it is ignored and
    // the stored size alone decides.
    const std::optional<qint64> codedHeight = integerValue(properties.value(ImagePropertyKey::codedPixelHeight));
    if (codedWidth && codedHeight && *codedWidth >= minimumPixelSide && *codedHeight >= minimumPixelSide
        && !withinLimits({*codedWidth, *codedHeight}))
        throw ImagePipelineError::unreasonableDimensions(*codedWidth, *codedHeight);
    return stored;
}

// HEIF: the decoder allocates what the HEVC streams code, which the sizes above do not bound;
// a file whose streams code more than it declares is refused before anything is decoded.
void validateCodedPictures(const ImageSource &source)
{
    if (!source.codedPicturesFit({maximumPixelSide, maximumPixelArea}))
        throw ImagePipelineError::malformedImage();
}

// An orientation that is absent or not a number is passed on as nullopt, so it does not fail the
// load.
ImageOrientation imageOrientation(const ImageProperties &properties)
{
    return imageOrientationOrUp(integerValue(properties.value(ImagePropertyKey::orientation)));
}

PixelImage makeOrientedImage(const ImageSource &source, qint64 maximumDimension)
{
    // The cap comes before the cast, which keeps the value within int.
    std::optional<PixelImage> image = source.createOrientedImage(int(qMin<qint64>(maximumDimension, maximumPixelSide)));
    if (!image || image->isNull())
        throw ImagePipelineError::decodingFailed();
    return std::move(*image);
}

XmpValues xmpMetadata(const ImageSource &source)
{
    return source.xmpValues();
}

// A missing profile and a profile without a name get different labels, since only the first means
// that sRGB is being assumed.
QString colorProfileName(const PixelImage &image)
{
    if (!image.profile())
        return QCoreApplication::translate("ImageLoader", "sRGB (assumed)");
    if (image.profile()->name().isEmpty())
        return QCoreApplication::translate("ImageLoader", "Embedded profile");
    return image.profile()->name();
}

ImportedPhoto loadPhoto(const QUrl &url, int previewMaximumDimension)
{
    const ImageSource source = makeSource(url);
    const SupportedImageType type = supportedType(source);
    const ImageProperties imageProperties = properties(source);
    const StoredSize stored = validatedStoredSize(imageProperties);
    validateCodedPictures(source);
    const ImageOrientation orientation = imageOrientation(imageProperties);
    // The decoded image is already upright, so the recorded size must be too: a stored 4000 × 3000
    // photo with a quarter turn is recorded as 3000 × 4000. The renderer compares and divides by
    // this size.
    const PixelSize orientedSize = swapsDimensions(orientation) ? PixelSize{stored.height, stored.width}
                                                                : PixelSize{stored.width, stored.height};
    PixelImage image = makeOrientedImage(source, previewMaximumDimension);
    const XmpValues xmp = xmpMetadata(source);
    PhotoMetadata metadata = MetadataExtractor::extract(imageProperties, xmp, url.fileName());
    // Read before the next statement moves the image away.
    QString profileName = colorProfileName(image);
    return ImportedPhoto{url, type, orientedSize, std::move(metadata), std::move(image), std::move(profileName)};
}

} // namespace

ImportedPhoto load(const QUrl &url)
{
    try {
        return loadPhoto(url, previewMaximumDimension);
    } catch (const std::bad_alloc &) {
        throw ImagePipelineError::decodingFailed();
    }
}

ImportedPhoto loadBatchThumbnail(const QUrl &url)
{
    try {
        return loadPhoto(url, sidebarMaximumDimension);
    } catch (const std::bad_alloc &) {
        throw ImagePipelineError::decodingFailed();
    }
}

// The temporary source lives until the decode returns, and the size checks run in both halves.
PixelImage loadFullResolution(const QUrl &url)
{
    return decodeFullResolution(openFullResolution(url));
}

ImageSource openFullResolution(const QUrl &url)
{
    try {
        ImageSource source = makeSource(url);
        // Called only for what it throws; the type itself is not needed here, and neither is the
        // size below.
        supportedType(source);
        validatedStoredSize(properties(source));
        validateCodedPictures(source);
        return source;
    } catch (const std::bad_alloc &) {
        throw ImagePipelineError::decodingFailed();
    }
}

PixelImage decodeFullResolution(const ImageSource &source)
{
    try {
        // The source comes from the caller, so the checks are repeated here rather than taken for
        // granted; the size is also needed below.
        const StoredSize stored = validatedStoredSize(properties(source));
        validateCodedPictures(source);
        // Asking for the longer side means no reduction: a 6000 × 4000 photo is requested at 6000.
        return makeOrientedImage(source, qMax(stored.width, stored.height));
    } catch (const std::bad_alloc &) {
        throw ImagePipelineError::decodingFailed();
    }
}

} // namespace Tessary::ImageLoader
