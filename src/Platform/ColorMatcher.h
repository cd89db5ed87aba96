#pragma once

#include "Platform/ColorProfile.h"
#include "Platform/PixelImage.h"

#include <QColor>
#include <QImage>
#include <QPoint>

#include <optional>

namespace Tessary {

// Colour matching between ICC profiles (lcms2), which QPainter does not do. A missing profile
// means sRGB. Images are converted with straight alpha (lcms2's premultiplied 8-bit formats give
// wrong colours) and the perceptual intent; solid colours with the relative colorimetric intent.
// Transforms are cached behind a lock and used by several threads at once; every function may be
// called from any thread.
class ColorMatcher
{
public:
    // Whether an 8-bit RGBA bitmap can carry `profile`: an RGB profile lcms2 accepts. Grey, CMYK
    // and other models cannot.
    static bool canHoldRgba(const ColorProfile &profile);

    // Whether pixels in `from` (none = sRGB) need converting to be read in `to`.
    static bool needsConversion(const std::optional<ColorProfile> &from, const ColorProfile &to);

    // `image` in the `output` profile, tagged with it. The same pixels when no conversion is
    // needed. A grey source profile is read from the red channel. Returns nullopt when no
    // transform between the two profiles can be made (a CMYK source, say, or an output that
    // cannot hold RGBA), or memory runs out.
    static std::optional<PixelImage> convert(const PixelImage &image, const ColorProfile &output);

    // Converts `source` (RGBA8888 premultiplied, in `from`) into the rectangle of the same size at
    // `at` of `destination` (RGBA8888 premultiplied, in `to`), replacing what is there. The
    // rectangle must lie inside `destination`. Large images are converted in parallel over rows.
    // Returns false when no transform can be made (nothing written) or memory ran out (some rows
    // may be written).
    static bool convertInto(const QImage &source, const std::optional<ColorProfile> &from, QImage &destination,
                            QPoint at, const ColorProfile &to);

    // An sRGB colour in `output`. Components are clamped to 0...1 first (NaN becomes 0); the alpha
    // is kept. Returns nullopt when no transform can be made.
    static std::optional<QColor> convertColor(double red, double green, double blue, double alpha,
                                              const ColorProfile &output);
};

} // namespace Tessary
