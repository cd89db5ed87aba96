#pragma once

#include <QList>

// Dash patterns of dashed outlines, as lengths in device-independent pixels (dash, gap, …).

namespace Tessary::Stroke {

// The outline shown while files are dragged over the main window: 10, 6.
QList<qreal> dropTargetDash();
// The outline of a caption chip while it is dragged: 5, 3.
QList<qreal> dragOutlineDash();

// A pattern in pixels as QPen::setDashPattern wants it: in units of the pen's width (a width of
// 0, a cosmetic pen, counts as 1).
QList<qreal> penDashPattern(const QList<qreal> &lengths, qreal penWidth);

} // namespace Tessary::Stroke
