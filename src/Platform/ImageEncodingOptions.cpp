/*
 * Converts the quality fraction to the codecs' whole-number scale.
 */
#include "Platform/ImageEncodingOptions.h"

#include <algorithm>
#include <cmath>

namespace Tessary {

int ImageEncodingOptions::codecQuality() const
{
    // std::clamp would let NaN through, and lround has no defined result for it.
    if (std::isnan(quality))
        return 100;
    return static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100.0));
}

} // namespace Tessary
