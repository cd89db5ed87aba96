#pragma once

#include "Models/PhotoMetadata.h"
#include "Platform/ImageProperties.h"

#include <QString>

namespace Tessary {

// Builds a photo's PhotoMetadata from the properties of image 0 of its file (with the TIFF, EXIF
// and IPTC groups nested under ImagePropertyKey::tiffGroup, exifGroup, iptcGroup) and the XMP
// values the loader collected. Each field takes the first usable of a fixed list of sources.
//
// Texts are trimmed and cut to 4096 user-perceived characters; nested maps are searched up to
// four levels deep. Numbers are written once, here, in the current default QLocale (separators
// and digits of the locale; no fraction digit for whole values, one otherwise, ties to even);
// ISO values and exposure-time denominators are plain digits. Capture dates are parsed from the
// fixed forms "yyyy:MM:dd HH:mm:ss" and "yyyy-MM-ddTHH:mm:ss" (local time of the current time
// zone) and "yyyy-MM-ddTHH:mm:ss" followed by "Z" or "±HH:MM" (that offset); the result is in UTC.
//
// Stateless and reentrant: safe to call from any thread.
namespace MetadataExtractor {

// Never fails: whatever cannot be read stays absent. `filename` is stored unchanged.
PhotoMetadata extract(const ImageProperties &properties, const XmpValues &xmp, const QString &filename);

} // namespace MetadataExtractor

} // namespace Tessary
