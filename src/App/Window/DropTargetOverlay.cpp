#include "App/Window/DropTargetOverlay.h"

#include "Shared/UI/Stroke.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace Tessary {

DropTargetOverlay::DropTargetOverlay(QWidget *parent)
    : QWidget(parent)
{
    // Also keeps the overlay out of QWidget::childAt, so drags and drops find the widget below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    setGeometry(parent->rect());
    parent->installEventFilter(this);
}

bool DropTargetOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void DropTargetOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);

    const QRectF shape = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(shape, cornerRadius, cornerRadius);
    QColor fill = accent;
    fill.setAlphaF(float(fillOpacity));
    painter.fillPath(path, fill);

    // Stroked inside the shape: the pen runs along a path inset by half its width.
    const qreal half = lineWidth / 2;
    QPainterPath outline;
    outline.addRoundedRect(shape.adjusted(half, half, -half, -half), cornerRadius - half, cornerRadius - half);
    QPen pen(accent, lineWidth, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setDashPattern(Stroke::penDashPattern(Stroke::dropTargetDash(), lineWidth));
    pen.setDashOffset(0);
    pen.setMiterLimit(10);
    painter.strokePath(outline, pen);
}

} // namespace Tessary
