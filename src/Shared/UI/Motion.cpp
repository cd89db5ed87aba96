/*
 * Pairs a one-segment spline curve with its duration; running the animation is the caller's part.
 */
#include "Shared/UI/Motion.h"

#include <QPointF>

namespace Tessary::Motion {

Animation chipReorder()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return {curve, 120};
}

} // namespace Tessary::Motion
