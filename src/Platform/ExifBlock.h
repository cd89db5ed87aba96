#pragma once

#include "Platform/ImageFileFormat.h"
#include "Platform/ImageFileMetadata.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace Tessary::ExifBlock {

// The EXIF block of an exported image: a little-endian TIFF structure ("II*\0" ...) holding
// Orientation 1, Make, Model, Artist and Copyright in IFD0 when known, and DateTimeOriginal in
// the EXIF sub-directory when the capture date is known. Nothing else. Empty texts are left out.
// Throws ImageEncodingError (with `format`) when exiv2 fails. Any thread.
QByteArray build(const ImageFileMetadata &metadata, ImageFileFormat format);

// The EXIF date and time of an instant in the machine's local time zone, "yyyy:MM:dd HH:mm:ss",
// whatever the user's locale; empty for an invalid date.
QString dateTimeText(const QDateTime &date);

} // namespace Tessary::ExifBlock
