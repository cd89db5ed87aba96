/*
 * Draws a focus ring as an overlay widget and keeps it in step with the control it marks. The ring
 * filters its control's events; changes of focus, geometry or visibility lead to follow(), which
 * places the ring first and then shows or hides it. The paint event takes its colours from the
 * control's palette at that moment and strokes through the static paint(), which needs no attached
 * ring.
 */
#include "Shared/UI/FocusRing.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace Tessary {

namespace {

// How far the ring's outer edge lies outside the control.
constexpr int aroundMargin = FocusRing::gap + int(FocusRing::width);

} // namespace

QColor FocusRing::color(const QPalette &palette, const QColor &fill)
{
    const QColor accent = palette.color(QPalette::Active, QPalette::Highlight);
    // rgb() leaves out alpha, so a translucent fill of the accent's red, green and blue also
    // counts as the accent.
    if (fill.rgb() == accent.rgb())
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    return accent;
}

void FocusRing::paint(QPainter &painter, const QRectF &bounds, qreal radius, const QColor &color)
{
    // The pen straddles its path, so the path is inset by half the pen: bounds 20 wide give a path
    // 18 wide whose stroke ends on the bounds.
    const QRectF path = bounds.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    if (path.width() <= 0 || path.height() <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    // A corner is at most half the shorter side: radius 4 on a path 6 high becomes 3.
    const qreal corner = std::min({radius, path.width() / 2, path.height() / 2});
    painter.drawRoundedRect(path, corner, corner);
    painter.restore();
}

bool FocusRing::showsKeyboardFocus(const QWidget *control)
{
    return control->isVisible() && control->hasFocus() && control->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

FocusRing *FocusRing::attach(QWidget *control, Placement placement)
{
    return new FocusRing(control, placement);
}

FocusRing::FocusRing(QWidget *control, Placement placement)
    : QWidget(placement == Placement::around ? control->parentWidget() : control)
    , m_control(control)
    , m_placement(placement)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    control->installEventFilter(this);
    follow();
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_control) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::follow()
{
    // A sibling is placed in the parent's coordinates, a child in the control's own. The margin is
    // 3, so a control 100 by 20 gets a ring widget 106 by 26.
    if (m_placement == Placement::around)
        setGeometry(m_control->geometry().adjusted(-aroundMargin, -aroundMargin, aroundMargin, aroundMargin));
    else
        setGeometry(m_control->rect());
    const bool shown = showsKeyboardFocus(m_control);
    if (shown) {
        // Above everything the control holds (a scroll area's viewport and bars), or above the
        // control and its neighbours.
        raise();
        update();
    }
    setVisible(shown);
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &colors = m_control->palette();
    const QColor fill = colors.color(QPalette::Active, m_control->backgroundRole());
    // Inside, the stroke covers pixels 1 to 3 from the edge. Around, the widget is already 3
    // larger on each side, so a stroke 2 wide on its rim leaves the gap of 1.
    const QRectF bounds = m_placement == Placement::inside ? QRectF(rect()).adjusted(gap, gap, -gap, -gap) : rect();
    paint(painter, bounds, cornerRadius, color(colors, fill));
}

} // namespace Tessary
