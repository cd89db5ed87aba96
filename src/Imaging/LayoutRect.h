#pragma once

#include <QRectF>

namespace Tessary {

// A rectangle of the framed canvas in layout coordinates: origin at the bottom left of the canvas,
// y growing upwards, in pixels (double precision, not rounded). toQt() is the one place where it
// becomes Qt's top-left, y-down rectangle.
struct LayoutRect
{
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double maxX() const { return x + width; }
    double midX() const { return x + width / 2; }
    double minY() const { return y; } // the bottom edge
    double maxY() const { return y + height; } // the top edge
    double midY() const { return y + height / 2; }

    // The same rectangle in the coordinates of a QPainter on a canvas `canvasHeight` pixels high.
    QRectF toQt(double canvasHeight) const { return QRectF(x, canvasHeight - y - height, width, height); }

    friend bool operator==(const LayoutRect &, const LayoutRect &) = default;
};

} // namespace Tessary
