#pragma once

#include "Platform/ImageProperties.h"

#include <QByteArrayView>
#include <QVariantMap>

#include <optional>

namespace Tessary {

// The EXIF, TIFF, IPTC and XMP values of an image file, as read with exiv2 and mapped to the
// property keys by Exiv2PropertyMap. A plain value.
struct EmbeddedMetadata
{
    QVariantMap tiff; // the {TIFF} group: tags of the first image directory
    QVariantMap exif; // the {Exif} group
    QVariantMap iptc; // the {IPTC} group
    XmpValues xmp;
    std::optional<int> orientation; // the recorded EXIF/TIFF orientation, any number (see ImageOrientation)

    // Reads the metadata of the file `bytes` (the whole of a JPEG, PNG, TIFF or HEIF file;
    // `isHeif` says which files may also carry their EXIF where only libheif finds it). Never
    // throws: a file exiv2 cannot read has no metadata. Any thread.
    static EmbeddedMetadata read(QByteArrayView bytes, bool isHeif = false);
};

} // namespace Tessary
