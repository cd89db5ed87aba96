#pragma once

#include "Platform/ImageProperties.h"

#include <QList>
#include <QString>

namespace Tessary::Exiv2PropertyMap {

// How a value is stored in the properties. `asStored`: a text for text tags, a double for one
// number, a QVariantList of doubles for several. `list`: always a QVariantList, even of one
// element (ISO speeds, repeatable IPTC fields).
enum class Shape { asStored, list };

struct Entry
{
    QString exiv2Key; // exiv2's key ("Exif.Image.Make")
    QString group; // the property group it lands in (ImagePropertyKey::tiffGroup, ...)
    QString propertyKey; // its key inside that group
    Shape shape = Shape::asStored;
};

// Every TIFF, EXIF and IPTC value the image source copies into the properties of an image, in the
// groups the metadata reader reads. Tags not listed here are not copied.
inline const QList<Entry> &entries()
{
    namespace K = ImagePropertyKey;
    static const QList<Entry> s_entries = {
        {QStringLiteral("Exif.Image.Make"), K::tiffGroup, K::tiffMake},
        {QStringLiteral("Exif.Image.Model"), K::tiffGroup, K::tiffModel},
        {QStringLiteral("Exif.Image.Artist"), K::tiffGroup, K::tiffArtist},
        {QStringLiteral("Exif.Image.Copyright"), K::tiffGroup, K::tiffCopyright},
        {QStringLiteral("Exif.Image.ImageDescription"), K::tiffGroup, K::tiffImageDescription},
        {QStringLiteral("Exif.Image.DateTime"), K::tiffGroup, K::tiffDateTime},
        {QStringLiteral("Exif.Image.Orientation"), K::tiffGroup, K::tiffOrientation},

        {QStringLiteral("Exif.Photo.LensModel"), K::exifGroup, K::exifLensModel},
        {QStringLiteral("Exif.Photo.FocalLength"), K::exifGroup, K::exifFocalLength},
        {QStringLiteral("Exif.Photo.FNumber"), K::exifGroup, K::exifFNumber},
        {QStringLiteral("Exif.Photo.ExposureTime"), K::exifGroup, K::exifExposureTime},
        {QStringLiteral("Exif.Photo.ISOSpeedRatings"), K::exifGroup, K::exifISOSpeedRatings, Shape::list},
        {QStringLiteral("Exif.Photo.ExposureBiasValue"), K::exifGroup, K::exifExposureBiasValue},
        {QStringLiteral("Exif.Photo.DateTimeOriginal"), K::exifGroup, K::exifDateTimeOriginal},
        {QStringLiteral("Exif.Photo.DateTimeDigitized"), K::exifGroup, K::exifDateTimeDigitized},

        {QStringLiteral("Iptc.Application2.Byline"), K::iptcGroup, K::iptcByline, Shape::list},
        {QStringLiteral("Iptc.Application2.Copyright"), K::iptcGroup, K::iptcCopyrightNotice},
        {QStringLiteral("Iptc.Application2.ObjectName"), K::iptcGroup, K::iptcObjectName},
        {QStringLiteral("Iptc.Application2.Caption"), K::iptcGroup, K::iptcCaptionAbstract},
    };
    return s_entries;
}

// The XMP values collected beside the properties: exiv2's key and the XMP path they are stored
// under. A language alternative (dc:title, dc:description) gives its default-language text, an
// array a QVariantList of texts, anything else its text.
inline const QList<std::pair<QString, QString>> &xmpEntries()
{
    static const QList<std::pair<QString, QString>> s_entries = {
        {QStringLiteral("Xmp.dc.title"), XmpKey::dcTitle},
        {QStringLiteral("Xmp.dc.description"), XmpKey::dcDescription},
        {QStringLiteral("Xmp.photoshop.DateCreated"), XmpKey::photoshopDateCreated},
        {QStringLiteral("Xmp.aux.Lens"), XmpKey::auxLens},
        {QStringLiteral("Xmp.exifEX.LensModel"), XmpKey::exifEXLensModel},
    };
    return s_entries;
}

} // namespace Tessary::Exiv2PropertyMap
