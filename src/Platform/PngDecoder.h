#pragma once

#include "Platform/PixelImage.h"

#include <QByteArrayView>
#include <QSize>

#include <optional>

namespace Tessary::PngDecoder {

// The width and height the header chunk (IHDR) of the PNG file `bytes` declares, read without
// decoding; nullopt when there is no header chunk. May be 0 (a malformed file).
std::optional<QSize> storedSize(QByteArrayView bytes);

// Decodes the PNG file `bytes` (the whole file) as stored (no orientation applied), reduced so
// that neither side exceeds `maximumDimension` (see ImageTransforms::boundedSize). Every colour type and depth
// becomes 8-bit premultiplied RGBA. The image carries the embedded ICC profile, or sRGB when the
// file has an sRGB chunk instead. nullopt when the file's size differs from `expectedSize`, when it
// is damaged or truncated, or when memory runs out. Any thread; writes nothing to stderr.
std::optional<PixelImage> decode(QByteArrayView bytes, QSize expectedSize, int maximumDimension);

} // namespace Tessary::PngDecoder
