/*
 * Paints a rounded, translucent card by filling and then stroking one path, taking the colours
 * from the palette at each paint.
 */
#include "Shared/UI/TranslucentCard.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace Tessary {

TranslucentCard::TranslucentCard(std::optional<qreal> cornerRadius, QWidget *parent)
    : QWidget(parent)
    , m_cornerRadius(cornerRadius)
{ }

TranslucentCard::~TranslucentCard() = default;

void TranslucentCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so the one-pixel edge falls on whole pixels.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Uses the inset height: a widget 40 high has a shape 39 high and a capsule radius of 19.5.
    const qreal radius = m_cornerRadius.value_or(shape.height() / 2);
    QPainterPath path;
    path.addRoundedRect(shape, radius, radius);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(fillOpacity);
    // Filled first, so the edge stays visible on top.
    painter.fillPath(path, fill);
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(edgeOpacity);
    painter.setPen(QPen(edge, 1.0));
    painter.drawPath(path);
}

} // namespace Tessary
