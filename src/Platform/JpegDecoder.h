#pragma once

#include "Platform/PixelImage.h"
#include "Platform/StreamedDecode.h"

#include <QByteArray>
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

// The full-size decode of the RGB or grey JPEG file `bytes` into the caller's rows, decoding as
// decode() does at full size (the same pixels); the bytes are kept by the result. nullopt for a
// CMYK file (converted as a whole by decode()), or when the header cannot be read or declares a
// size other than `expectedSize`. Any thread.
std::optional<StreamedDecode> streamedDecode(const QByteArray &bytes, QSize expectedSize);

} // namespace Tessary::JpegDecoder
