#pragma once

#include "Models/ImportedPhoto.h"
#include "Platform/ImageSource.h"
#include "Platform/PixelImage.h"

#include <QUrl>
#include <QtGlobal>

namespace Tessary {

// Turns a photo file into the values the system works with. Every call opens the file afresh and
// caches nothing; the same safety limits are checked, from the file size and the dimensions the
// file declares, before any pixel is decoded. Failures are thrown as ImagePipelineError, in the
// order the steps run: unreadableFile (not a local file, missing, a folder, cannot be opened),
// fileTooLarge, malformedImage (no image, no type, no usable size), unsupportedType,
// unreasonableDimensions, malformedImage again for a HEIF file whose HEVC streams code pictures
// larger than its container declares them (or whose boxes cannot be read to tell), decodingFailed
// (damaged, truncated, out of memory).
//
// Stateless: any number of calls may run at once on any threads. A call is not interruptible.
namespace ImageLoader {

// The limits, one set for all decodes. They apply to the stored (unoriented) size; for HEIF
// also to the coded size the decoder allocates before its rotation and crop boxes, and to every
// tile, alpha image and input image that a decode of the primary image decodes.
inline constexpr qint64 maximumFileBytes = 2'000'000'000; // a larger file fails
inline constexpr qint64 maximumPixelSide = 50'000; // a larger width or height fails
inline constexpr qint64 maximumPixelArea = 200'000'000; // a larger (or overflowing) area fails
inline constexpr qint64 minimumPixelSide = 1; // a smaller width or height is malformed
inline constexpr int sidebarMaximumDimension = 280; // longer side of an imported photo's image
inline constexpr int previewMaximumDimension = 1600; // longer side of the selected photo's image

// The preview decode: the photo with an upright image of at most 1600 px on its longer side.
ImportedPhoto load(const QUrl &url);

// The import decode: the photo with an upright image of at most 280 px on its longer side.
ImportedPhoto loadBatchThumbnail(const QUrl &url);

// The export decode: the whole image, upright; it measures the photo's pixelSize unless the file
// changed since. Reads no metadata.
PixelImage loadFullResolution(const QUrl &url);

// The export decode in two steps, for a caller that may decode straight into its own rows
// (ImageSource::streamedDecode): the file opened and checked as loadFullResolution checks it,
// throwing the same errors before decoding; then the whole image of that source, upright, or
// decodingFailed.
ImageSource openFullResolution(const QUrl &url);
PixelImage decodeFullResolution(const ImageSource &source);

} // namespace ImageLoader

} // namespace Tessary
