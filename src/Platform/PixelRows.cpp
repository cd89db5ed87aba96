#include "Platform/PixelRows.h"

#include <algorithm>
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

} // namespace Tessary
