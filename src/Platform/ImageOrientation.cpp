/*
 * Converts recorded EXIF orientation numbers and tells which orientations exchange width and
 * height.
 */
#include "Platform/ImageOrientation.h"

namespace Tessary {

std::optional<ImageOrientation> imageOrientationFromExif(qint64 value)
{
    if (value < 1 || value > 8)
        return std::nullopt;
    // The enumerators equal the EXIF numbers, so a value in range can be cast.
    return ImageOrientation(value);
}

ImageOrientation imageOrientationOrUp(std::optional<qint64> recorded)
{
    return recorded ? imageOrientationFromExif(*recorded).value_or(ImageOrientation::up) : ImageOrientation::up;
}

bool swapsDimensions(ImageOrientation orientation)
{
    // Relies on the enumerators' order: 4 gives false, 5 to 8 true.
    return orientation >= ImageOrientation::leftMirrored;
}

} // namespace Tessary
