#pragma once

#include "Platform/PixelImage.h"

#include <QByteArrayView>
#include <QSize>

#include <optional>

namespace Tessary::TiffDecoder {

// The number of images (directories) of the TIFF file `bytes`; 0 when libtiff cannot open it.
int imageCount(QByteArrayView bytes);

// The width and height the first directory of the TIFF file `bytes` declares, read without
// decoding; nullopt when it cannot be read. May be 0 (a malformed file).
std::optional<QSize> storedSize(QByteArrayView bytes);

// Decodes the first image of the TIFF file `bytes` (the whole file) as stored (no orientation
// applied: rows and columns in file order, whatever its orientation tag says), reduced so that
// neither side exceeds `maximumDimension` (see ImageTransforms::boundedSize). Every photometric kind libtiff
// can render becomes 8-bit premultiplied RGBA. The image carries the embedded ICC profile unless
// the file was CMYK (converted to RGB by libtiff, without its profile). nullopt when the file's
// size differs from `expectedSize`, when it is damaged or truncated, or when memory runs out.
// Any thread; writes nothing to stderr.
std::optional<PixelImage> decode(QByteArrayView bytes, QSize expectedSize, int maximumDimension);

} // namespace Tessary::TiffDecoder
