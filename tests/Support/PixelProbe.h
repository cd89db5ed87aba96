#pragma once

#include <QImage>
#include <QRect>

#include <array>

namespace Tessary::Test {

// The four 8-bit components of one pixel of an RGBA8888 (premultiplied or not) image, as stored.
using Rgba = std::array<int, 4>;
Rgba rgbaAt(const QImage &image, int x, int y);

// The smallest rectangle holding every pixel of `region` whose components differ from
// `background` by more than `tolerance`; a null rectangle when there is none.
QRect boundsOfPixelsUnlike(const QImage &image, const QRect &region, const Rgba &background, int tolerance = 0);

// An RGBA8888 premultiplied image of one colour (components as stored).
QImage filledImage(int width, int height, const Rgba &color);

} // namespace Tessary::Test
