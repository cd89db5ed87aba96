#pragma once

#include "Platform/PixelImage.h"

#include <QByteArrayView>
#include <QSize>

#include <array>
#include <optional>

namespace Tessary::PngDecoder {

// What the colour chunks of a PNG state, for callers with colour rules of their own.
struct ColorChunks
{
    bool hasIccProfile = false; // an iCCP chunk, whether or not its profile could be read
    bool srgb = false; // an sRGB chunk
    std::optional<double> gamma; // gAMA: the file's encoding exponent (0.45455 for a 2.2 display gamma)
    std::optional<std::array<double, 8>> chromaticities; // cHRM: white, red, green, blue points, each (x, y)
};

// The width and height the header chunk (IHDR) of the PNG file `bytes` declares, read without
// decoding; nullopt when there is no header chunk. May be 0 (a malformed file).
std::optional<QSize> storedSize(QByteArrayView bytes);

// Decodes the PNG file `bytes` (the whole file) as stored (no orientation applied), reduced so
// that neither side exceeds `maximumDimension` (see ImageTransforms::boundedSize). Every colour type and depth
// becomes 8-bit premultiplied RGBA. The image carries the embedded ICC profile, or sRGB when the
// file has an sRGB chunk instead. nullopt when the file's size differs from `expectedSize`, when it
// is damaged or truncated, or when memory runs out. When `chunks` is given, it is set to what the
// file's colour chunks state. Any thread; writes nothing to stderr.
//
// Text, EXIF and other metadata chunks are read past unread, whatever length they declare: the
// decode costs no memory for them.
std::optional<PixelImage> decode(QByteArrayView bytes, QSize expectedSize, int maximumDimension,
                                 ColorChunks *chunks = nullptr);

} // namespace Tessary::PngDecoder
