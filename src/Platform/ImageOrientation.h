#pragma once

#include <QtGlobal>

#include <optional>

namespace Tessary {

// How the stored pixels of an image are turned to show it upright: the eight EXIF/TIFF
// orientation values, named by where the stored top row ends up.
enum class ImageOrientation {
    up = 1, // stored upright
    upMirrored = 2, // mirrored left to right
    down = 3, // turned by 180°
    downMirrored = 4, // mirrored top to bottom
    leftMirrored = 5, // transposed
    right = 6, // turned 90° clockwise to stand upright
    rightMirrored = 7, // transversed
    left = 8, // turned 90° counter-clockwise to stand upright
};

// The orientation an EXIF/TIFF orientation value names; nullopt for any number outside 1…8.
std::optional<ImageOrientation> imageOrientationFromExif(qint64 value);

// The orientation a recorded value names, `up` when none is recorded or it names none.
ImageOrientation imageOrientationOrUp(std::optional<qint64> recorded);

// True for the orientations that turn the image by 90° (5 to 8): upright, its width is the stored
// height.
bool swapsDimensions(ImageOrientation orientation);

} // namespace Tessary
