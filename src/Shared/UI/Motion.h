#pragma once

#include <QEasingCurve>

// Animations shared by the views. GUI thread.

namespace Tessary::Motion {

struct Animation
{
    QEasingCurve easing;
    int durationMilliseconds = 0;
};

// Caption chips moving while they are reordered: ease-out over 120 ms. The curve is the cubic
// Bézier (0, 0) (0.58, 1) (1, 1), the usual "ease-out" timing curve.
Animation chipReorder();

} // namespace Tessary::Motion
