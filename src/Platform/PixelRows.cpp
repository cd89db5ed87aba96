/*
 * Turns single rows of premultiplied RGBA into the layouts an encoder needs, and scans a whole
 * image for translucency.
 */
#include "Platform/PixelRows.h"

#include "Platform/RowBands.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace Tessary {

void unpremultiplyRow(const uchar *source, uchar *target, int width)
{
    for (int x = 0; x < width; ++x, source += 4, target += 4) {
        const unsigned alpha = source[3];
        if (alpha == 0xff) {
            std::memcpy(target, source, 4);
        } else if (alpha == 0) {
            std::memset(target, 0, 4);
        } else {
            // Half of alpha is added so that the division rounds to nearest: colour 64 at alpha
            // 128 gives (16320 + 64) / 128 = 128. The cap holds a colour larger than its alpha at
            // 255.
            for (int c = 0; c < 3; ++c)
                target[c] = static_cast<uchar>(std::min(255u, (source[c] * 255u + alpha / 2) / alpha));
            target[3] = static_cast<uchar>(alpha);
        }
    }
}

void stripAlphaRow(const uchar *source, uchar *target, int width)
{
    for (int x = 0; x < width; ++x, source += 4, target += 3)
        std::memcpy(target, source, 3);
}

bool isOpaque(const QImage &image)
{
    const qsizetype width = image.width();
    const uchar *bits = image.constBits();
    const qsizetype stride = image.bytesPerLine();
    std::atomic<bool> translucent = false;
    RowBands::run(
        width, image.height(), 64,
        [&](int first, int end) {
            // The flag is shared by the bands and read before each row, so a translucent row found
            // in one stops the others early.
            for (int y = first; y < end && !translucent; ++y) {
                const uchar *line = bits + y * stride;
                // ANDing keeps 255 only if each alpha in the row is 255; a single 254 clears a
                // bit.
                uchar all = 255;
                for (qsizetype x = 0; x < width; ++x)
                    all &= line[x * 4 + 3];
                if (all != 255)
                    translucent = true;
            }
            return true;
        },
        RowBands::memoryBoundParallelFromPixels);
    return !translucent;
}

} // namespace Tessary
