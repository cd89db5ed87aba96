/*
 * Reads, searches and fills images of four bytes per pixel, comparing components just as they are
 * stored, with no conversion between premultiplied and straight alpha.
 */
#include "Support/PixelProbe.h"

#include <algorithm>
#include <cstdlib>

namespace Tessary::Test {

Rgba rgbaAt(const QImage &image, int x, int y)
{
    // Nothing is range-checked here: x and y must lie inside the image, and its pixels must be
    // four bytes wide.
    const uchar *pixel = image.constScanLine(y) + x * 4;
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

QRect boundsOfPixelsUnlike(const QImage &image, const QRect &region, const Rgba &background, int tolerance)
{
    const QRect area = region.intersected(image.rect());
    // The bounds start inside out, so the first differing pixel sets all four, and they stay that
    // way when nothing differs or the area is empty.
    int left = area.right() + 1;
    int top = area.bottom() + 1;
    int right = area.left() - 1;
    int bottom = area.top() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const Rgba pixel = rgbaAt(image, x, y);
            bool differs = false;
            // One component is enough, alpha included. With a tolerance of 2, 102 still matches
            // 100 but 103 differs.
            for (size_t c = 0; c < 4; ++c)
                differs = differs || std::abs(pixel[c] - background[c]) > tolerance;
            if (!differs)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    if (right < left)
        return {};
    // Both corners are inclusive: left 3 and right 5 give a width of 3.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage filledImage(int width, int height, const Rgba &color)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < height; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < width; ++x)
            for (size_t c = 0; c < 4; ++c)
                line[x * 4 + static_cast<int>(c)] = static_cast<uchar>(color[c]);
    }
    return image;
}

} // namespace Tessary::Test
