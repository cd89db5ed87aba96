#pragma once

#include "Platform/FileSystemCalls.h"
#include "Platform/ImageEncodingOptions.h"
#include "Platform/ImageFileFormat.h"
#include "Platform/PixelImage.h"

#include <QString>

namespace Tessary {

// Writes exported images, handing each format to the encoder of its row in the format table
// (JpegEncoder, PngEncoder, TiffEncoder, HeifEncoder), whose write() says what a file of that format
// holds. Every file says orientation 1
// (the pixels are upright), embeds the image's colour profile (sRGB's when the image has none) and
// carries exactly the metadata of ExifBlock: make, model, artist, copyright and the original date
// and time, each when known. PNG and HEIC store straight alpha (un-premultiplied on the way out);
// an image whose pixels are all opaque is written without an alpha channel in PNG, TIFF and HEIC.
class ImageDestination
{
public:
    // Encodes `image` into the open, empty file `descriptor` (opened for reading and writing),
    // writing through `calls.write` from its current position; every byte has been handed to the
    // system when it returns. The descriptor stays open and the data are not flushed to the
    // device: both are the caller's, and so is the file after a failure (it may hold part of the
    // image). Throws ImageEncodingError when the image cannot be encoded or written (a full
    // disk: ENOSPC, EFBIG). Never interrupted by cancellation. Any thread; calls may run at once.
    static void write(const PixelImage &image, int descriptor, ImageFileFormat format,
                      const ImageEncodingOptions &options, const FileSystemCalls &calls = {});

    // Encodes `image` into a new file at `path`, which must not exist yet (it is created
    // exclusively through `calls.open`, so nothing is ever written through a file or link someone
    // else put there). Throws ImageEncodingError when the file cannot be created or encoded; then
    // no file is left at `path`.
    static void write(const PixelImage &image, const QString &path, ImageFileFormat format,
                      const ImageEncodingOptions &options, const FileSystemCalls &calls = {});

    // The codecs' 0–100 scale for a quality 0...1 (clamped, NaN as 1), rounded to the nearest.
    static int codecQuality(double quality);
};

} // namespace Tessary
