#pragma once

#include "Platform/PixelImage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSize>

#include <optional>

namespace Tessary::HeifDecoder {

// What the container of a HEIF file says about its primary image, read without decoding.
struct Info
{
    int imageCount = 0; // top-level images
    QSize size; // the primary image as decoded: after its rotation, mirroring and crop boxes
    QSize codedSize; // the primary image as coded (ispe), which the decoder allocates first
};

// The container facts of the HEIF file `bytes`; nullopt when libheif cannot read it or it has
// no primary image. Sizes of any magnitude are reported, so that callers can apply their own
// limits and name the size they refuse; decode() itself accepts sides below 65,535 pixels.
std::optional<Info> inspect(QByteArrayView bytes);

// Decodes the primary image of the HEIF file `bytes` (the whole file) upright: libheif applies
// the file's rotation, mirroring and crop boxes (an EXIF orientation inside the file is not
// applied).
// Reduced so that neither side exceeds `maximumDimension` (see ImageTransforms::boundedSize);
// HDR images are reduced to 8 bits. The image carries the embedded ICC profile, or sRGB or
// Display P3 when the file describes its colours by those primaries instead. nullopt when the
// decoded size differs from `expectedSize`, when the file is damaged, when its streams code more
// than it declares (HeifCodedSizeCheck, checked before libheif decodes anything), or when memory
// runs out.
// Decoding runs on the calling thread (plus libheif's own tile threads). Any thread.
std::optional<PixelImage> decode(QByteArrayView bytes, QSize expectedSize, int maximumDimension);

// The TIFF-structured EXIF block of the primary image (the bytes after libheif's 4-byte offset
// header, starting at the byte order mark), or empty when there is none. exiv2 0.27 misses the
// EXIF of files written by libheif, so the metadata reader asks here as well. Any thread.
QByteArray exifBlock(QByteArrayView bytes);

} // namespace Tessary::HeifDecoder
