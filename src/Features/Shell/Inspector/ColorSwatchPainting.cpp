/*
 * Fills and outlines a rounded colour swatch with the caller's painter, which afterwards keeps the
 * antialiasing hint and the outline pen set here.
 */
#include "Features/Shell/Inspector/ColorSwatchPainting.h"

#include <QPainter>
#include <QPen>

namespace Tessary::ColorSwatchPainting {

namespace {

constexpr qreal cornerRadius = 8;
constexpr qreal outlineOpacity = 0.3;

} // namespace

QColor outlineColor(const QPalette &palette)
{
    QColor color = palette.color(QPalette::WindowText);
    // Scales the text colour's own alpha instead of replacing it: 0.5 becomes 0.15.
    color.setAlphaF(float(color.alphaF() * outlineOpacity));
    return color;
}

QPainterPath paintRoundedSwatch(QPainter &painter, const QRectF &bounds, const RGBAColor &color,
                                const QPalette &palette)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Inset by half the 1-wide pen, which straddles the path, so the outline stays within
    // `bounds`.
    path.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(path, color.toQColor());
    painter.setPen(QPen(outlineColor(palette), 1));
    painter.drawPath(path);
    return path;
}

} // namespace Tessary::ColorSwatchPainting
