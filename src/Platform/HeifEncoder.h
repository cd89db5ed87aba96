#pragma once

#include "Platform/ImageEncodingOptions.h"
#include "Platform/PixelImage.h"

namespace Tessary {

class OutputFile;

// HEIC encoding with libheif and its x265 encoder.
class HeifEncoder
{
public:
    // Writes `image` as a HEIC file (the part of ImageDestination::write for this format): quality
    // mapped onto 0–100; x265's "ultrafast" preset (the default preset takes several seconds a
    // photo for files ~10 % smaller) on options.heicEncoderThreads threads; the profile as the
    // colour profile, the EXIF block as the image's EXIF item. No nclx box is written beside the
    // profile: the YCbCr matrix and range travel in the HEVC stream, and some decoders ignore the
    // ICC profile when both boxes are present. Straight RGBA, or RGB when every pixel is opaque.
    // Throws ImageEncodingError.
    static void write(const PixelImage &image, OutputFile &file, const ImageEncodingOptions &options);
};

} // namespace Tessary
