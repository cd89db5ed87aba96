#pragma once

#include "Platform/PixelImage.h"

#include <QByteArrayView>
#include <QSize>

#include <optional>

namespace Tessary::JpegDecoder {

// The width and height the first frame header (SOF) of the JPEG file `bytes` declares, read
// without decoding; nullopt when no frame header is found. May be 0 (a malformed file).
std::optional<QSize> storedSize(QByteArrayView bytes);

// Decodes the JPEG file `bytes` (the whole file) as stored (no orientation applied), reduced so
// that neither side exceeds `maximumDimension` (see ImageTransforms::boundedSize). Small sizes come from libjpeg's
// scaled inverse DCT (1/8, 1/4 or 1/2, the smallest that keeps the image at least as large as
// asked) and a resample to the exact size. The image carries the embedded ICC profile; CMYK data
// is converted to RGB (through its profile into sRGB when it has one). nullopt when the file's
// size differs from `expectedSize`, when it is damaged or truncated, or when memory runs out.
// Any thread; writes nothing to stderr.
std::optional<PixelImage> decode(QByteArrayView bytes, QSize expectedSize, int maximumDimension);

} // namespace Tessary::JpegDecoder
