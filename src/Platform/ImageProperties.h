#pragma once

#include <QString>
#include <QVariantMap>

namespace Tessary {

// The properties of one image of a file, as the image source reports them: a map keyed by text
// whose values are QString, double, QDateTime, QVariantList or a nested QVariantMap. The TIFF,
// EXIF and IPTC groups are nested maps under the group keys below; inside them values carry the
// EXIF/TIFF/IPTC tag names.
using ImageProperties = QVariantMap;

// The XMP values the loader collects, keyed by XMP path ("dc:title", "aux:Lens", ...).
using XmpValues = QVariantMap;

namespace ImagePropertyKey {
// Top level.
inline const QString pixelWidth = QStringLiteral("PixelWidth"); // double, stored width
inline const QString pixelHeight = QStringLiteral("PixelHeight"); // double, stored height
inline const QString orientation = QStringLiteral("Orientation"); // double 1...8, when recorded
// HEIF only: the size as coded (ispe), before the file's rotation and crop boxes give PixelWidth
// and PixelHeight; the decoder allocates this size first. double.
inline const QString codedPixelWidth = QStringLiteral("CodedPixelWidth");
inline const QString codedPixelHeight = QStringLiteral("CodedPixelHeight");
inline const QString tiffGroup = QStringLiteral("{TIFF}");
inline const QString exifGroup = QStringLiteral("{Exif}");
inline const QString iptcGroup = QStringLiteral("{IPTC}");

// TIFF group.
inline const QString tiffMake = QStringLiteral("Make");
inline const QString tiffModel = QStringLiteral("Model");
inline const QString tiffArtist = QStringLiteral("Artist");
inline const QString tiffCopyright = QStringLiteral("Copyright");
inline const QString tiffImageDescription = QStringLiteral("ImageDescription");
inline const QString tiffDateTime = QStringLiteral("DateTime");
inline const QString tiffOrientation = QStringLiteral("Orientation");

// EXIF group.
inline const QString exifLensModel = QStringLiteral("LensModel");
inline const QString exifFocalLength = QStringLiteral("FocalLength");
inline const QString exifFNumber = QStringLiteral("FNumber");
inline const QString exifExposureTime = QStringLiteral("ExposureTime");
inline const QString exifISOSpeedRatings = QStringLiteral("ISOSpeedRatings"); // QVariantList of double
inline const QString exifExposureBiasValue = QStringLiteral("ExposureBiasValue");
inline const QString exifDateTimeOriginal = QStringLiteral("DateTimeOriginal");
inline const QString exifDateTimeDigitized = QStringLiteral("DateTimeDigitized");

// IPTC group.
inline const QString iptcByline = QStringLiteral("Byline"); // QVariantList of QString
inline const QString iptcCopyrightNotice = QStringLiteral("CopyrightNotice");
inline const QString iptcObjectName = QStringLiteral("ObjectName");
inline const QString iptcCaptionAbstract = QStringLiteral("Caption/Abstract");
} // namespace ImagePropertyKey

namespace XmpKey {
inline const QString dcTitle = QStringLiteral("dc:title");
inline const QString dcDescription = QStringLiteral("dc:description");
inline const QString photoshopDateCreated = QStringLiteral("photoshop:DateCreated");
inline const QString auxLens = QStringLiteral("aux:Lens");
inline const QString exifEXLensModel = QStringLiteral("exifEX:LensModel");
} // namespace XmpKey

} // namespace Tessary
