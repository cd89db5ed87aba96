#pragma once

#include "Platform/ImageEncodingOptions.h"
#include "Platform/PixelImage.h"

namespace Tessary {

class OutputFile;

// TIFF encoding with libtiff.
class TiffEncoder
{
public:
    // Writes `image` as a TIFF file (the part of ImageDestination::write for this format):
    // uncompressed strips; Make, Model, Artist and Copyright as TIFF fields, the profile in the ICC
    // field, Orientation 1, an EXIF sub-directory with DateTimeOriginal when the date is known.
    // RGB when every pixel is opaque; otherwise RGBA with the alpha stored premultiplied
    // ("associated"), exactly as held. libtiff reads its directory back, so the file must be open
    // for reading too. Throws ImageEncodingError.
    static void write(const PixelImage &image, OutputFile &file, const ImageEncodingOptions &options);
};

} // namespace Tessary
