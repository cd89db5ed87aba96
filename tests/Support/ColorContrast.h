#pragma once

#include <QColor>

#include <algorithm>
#include <cmath>

namespace Tessary::Test {

// The relative luminance of an opaque sRGB colour, 0 (black) to 1 (white).
inline double relativeLuminance(const QColor &color)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

// The contrast ratio of two opaque colours, 1 (equal) to 21 (black on white).
inline double contrast(const QColor &a, const QColor &b)
{
    const double lighter = std::max(relativeLuminance(a), relativeLuminance(b));
    const double darker = std::min(relativeLuminance(a), relativeLuminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

} // namespace Tessary::Test
