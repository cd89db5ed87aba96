#include "App/Window/WindowPlacement.h"

namespace Tessary::WindowPlacement {

QRect cascadedFrame(const QRect &from, const QRect &available, const QSize &size, const QSize &minimum,
                    const QMargins &margins)
{
    const QSize room = available.size().shrunkBy(margins);
    const QSize frameSize = size.boundedTo(room).expandedTo(minimum).grownBy(margins);
    QRect frame(from.topLeft() + QPoint(cascadeStep, cascadeStep), frameSize);
    // Past the area's edge the cascade starts again at its top-left; a window larger than the
    // area stands there too, its title bar on screen.
    if (!available.contains(frame))
        frame.moveTopLeft(available.topLeft());
    return frame;
}

} // namespace Tessary::WindowPlacement
