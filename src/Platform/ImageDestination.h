#pragma once

#include "Platform/FileSystemCalls.h"
#include "Platform/ImageFileFormat.h"
#include "Platform/ImageFileMetadata.h"
#include "Platform/PixelImage.h"

#include <QString>

namespace Tessary {

// What one write carries besides the pixels.
struct ImageEncodingOptions
{
    // 0...1; values outside are clamped and NaN counts as 1. Used by JPEG and HEIC only.
    double quality = 0.9;
    ImageFileMetadata metadata;
    // Worker threads of the HEVC encoder; 0 chooses half the machine's threads (two exports run
    // at once by default), never fewer than 1. JPEG spreads over the global pool by itself.
    int heicEncoderThreads = 0;
};

// The encoders of exported images. Every file says orientation 1 (the pixels are upright), embeds
// the image's colour profile (sRGB's when the image has none) and carries exactly the metadata of
// ExifBlock: make, model, artist, copyright and the original date and time, each when known.
//
// Per format:
// - JPEG (libjpeg-turbo, straight from the RGBA rows): quality mapped onto 1–100; chroma 4:2:0
//   below quality 0.95, 4:4:4 from there up (where colour detail is what the user pays for); the
//   EXIF block in APP1, the ICC profile in APP2, split into chunks when larger than one marker.
//   A large image is encoded in horizontal bands on the global thread pool and joined into one
//   file with restart markers (JpegEncoder): the same pixels as a one-thread encode.
//   JPEG has no alpha: the colour channels are written as they are, which for premultiplied
//   pixels is the image over black. Framed canvases are opaque, so exports never show this.
// - PNG (libpng): zlib level 1 with the Sub and Paeth filters, several times faster than the
//   default level for files a few per cent larger; the profile in iCCP, the EXIF block in the
//   standard eXIf chunk. A large image is filtered and deflated in bands on the global thread pool
//   and joined into one zlib stream (PngEncoder).
// - TIFF (libtiff): uncompressed strips; Make, Model, Artist and Copyright as TIFF fields, the
//   profile in the ICC field, Orientation 1, an EXIF sub-directory with DateTimeOriginal when the
//   date is known. Alpha is stored premultiplied ("associated"), exactly as held.
// - HEIC (libheif with x265): quality mapped onto 0–100; x265's "ultrafast" preset (the default
//   preset takes several seconds a photo for files ~10 % smaller); the profile as the colour
//   profile, the EXIF block as the image's EXIF item. No nclx box is written beside the profile:
//   the YCbCr matrix and range travel in the HEVC stream, and some decoders ignore the ICC
//   profile when both boxes are present.
// PNG and HEIC store straight alpha (un-premultiplied on the way out). An image whose pixels are
// all opaque is written without an alpha channel in PNG, TIFF and HEIC.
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
