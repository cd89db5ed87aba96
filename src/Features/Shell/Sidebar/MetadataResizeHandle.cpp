/*
 * Turns mouse drags, arrow keys and assistive-technology actions into signals that ask for another
 * panel height; the strip resizes nothing itself. Keys and accessibility emit adjustmentRequested
 * with an absolute, clamped height, while a drag emits dragMoved with the vertical travel since
 * the press and then dragFinished. Whoever owns the height hands the result back through
 * setHeightValue, and the next step and the announced value start from there. Press, move, release
 * and hide share the two flags m_pressed and m_dragging, which endDrag clears together.
 */
#include "Features/Shell/Sidebar/MetadataResizeHandle.h"

#include "Shared/UI/AccessibleFactory.h"
#include "Shared/UI/AccessibleValueWidget.h"
#include "Shared/UI/Palette.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

// The handle as a slider: the height is its value, the drag strip has no other meaning.
class AccessibleMetadataResizeHandle : public AccessibleValueWidget
{
public:
    explicit AccessibleMetadataResizeHandle(MetadataResizeHandle *handle)
        : AccessibleValueWidget(handle, QAccessible::Slider)
    { }

    QString text(QAccessible::Text kind) const override
    {
        // The spoken value is the worded height; name, description and the other kinds come from
        // the base class.
        if (kind == QAccessible::Value)
            return MetadataResizeHandle::accessibleValueText(handle()->heightValue());
        return QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override { return handle()->heightValue(); }
    void setCurrentValue(const QVariant &value) override
    {
        // Text that is no number, infinity and NaN are dropped before the clamp, which would let
        // NaN through. The rest is a request: currentValue changes once setHeightValue is called.
        bool ok = false;
        const double wanted = value.toDouble(&ok);
        if (!ok || !std::isfinite(wanted))
            return;
        emit handle()->adjustmentRequested(
            std::clamp(wanted, MetadataResizeHandle::minimumHeight, MetadataResizeHandle::maximumHeight));
    }
    QVariant maximumValue() const override { return MetadataResizeHandle::maximumHeight; }
    QVariant minimumValue() const override { return MetadataResizeHandle::minimumHeight; }
    QVariant minimumStepSize() const override { return MetadataResizeHandle::accessibilityStep; }

    QStringList actionNames() const override
    {
        return QStringList{increaseAction(), decreaseAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (name == increaseAction())
            emit handle()->adjustmentRequested(MetadataResizeHandle::steppedHeight(handle()->heightValue(), 1));
        else if (name == decreaseAction())
            emit handle()->adjustmentRequested(MetadataResizeHandle::steppedHeight(handle()->heightValue(), -1));
        else
            QAccessibleWidget::doAction(name);
    }

private:
    MetadataResizeHandle *handle() const { return static_cast<MetadataResizeHandle *>(widget()); }
};

// Returns null for other objects, so Qt goes on to ask the remaining factories.
QAccessibleInterface *metadataResizeHandleAccessible(const QString &, QObject *object)
{
    if (auto *handle = qobject_cast<MetadataResizeHandle *>(object))
        return new AccessibleMetadataResizeHandle(handle);
    return nullptr;
}

} // namespace

MetadataResizeHandle::MetadataResizeHandle(QWidget *parent)
    : QWidget(parent)
{
    installAccessibleFactoryOnce<&metadataResizeHandleAccessible>();
    setObjectName(u"metadataResizeHandle"_s);
    setToolTip(tr("Drag to resize the metadata panel"));
    setAccessibleName(tr("Resize metadata panel"));
    setFixedHeight(stripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Reachable with Tab, adjustable with the arrow keys, like the slider it stands for.
    setFocusPolicy(Qt::TabFocus);
}

MetadataResizeHandle::~MetadataResizeHandle() = default;

void MetadataResizeHandle::setHeightValue(double height)
{
    if (height == m_heightValue)
        return;
    const QString before = accessibleValueText(m_heightValue);
    m_heightValue = height;
    // Listeners hear of a change only when the spoken text differs: going from 240.2 to 240.9
    // stores the new height but stays silent, since both read as 240.
    if (QAccessible::isActive() && accessibleValueText(height) != before) {
        QAccessibleValueChangeEvent event(this, height);
        QAccessible::updateAccessibility(&event);
    }
}

QString MetadataResizeHandle::accessibleValueText(double height)
{
    // The fraction is cut off, not rounded, so 240.9 reads as 240. Infinity and NaN become 0,
    // because converting them to an integer is undefined.
    const double whole = std::isfinite(height) ? std::trunc(height) : 0.0;
    return tr("%1 points high").arg(QString::number(qint64(whole)));
}

// At a limit the result is the height passed in, so a step there still emits a request, with an
// unchanged value.
double MetadataResizeHandle::steppedHeight(double height, int steps)
{
    return std::clamp(height + steps * accessibilityStep, minimumHeight, maximumHeight);
}

QSize MetadataResizeHandle::sizeHint() const
{
    return QSize(gripWidth, stripHeight);
}

void MetadataResizeHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colors = palette();
    QColor separator = colors.color(QPalette::WindowText);
    separator.setAlphaF(0.14f);
    const qreal middle = height() / 2.0;
    // The floor puts the one-pixel line on a whole row, so antialiasing doesn't smear it: a height
    // of 9 gives floor(4.5 - 0.5) = 4, the middle row.
    painter.fillRect(QRectF(0, std::floor(middle - 0.5), width(), 1.0), separator);

    QColor grip = Palette::Text::secondary(colors);
    // Multiplied rather than set, so that translucency already in the palette's colour is kept.
    grip.setAlphaF(grip.alphaF() * gripOpacity);
    const QRectF gripRect((width() - gripWidth) / 2.0, middle - gripHeight / 2.0, gripWidth, gripHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(grip);
    painter.drawRoundedRect(gripRect, gripHeight / 2.0, gripHeight / 2.0);

    if (hasFocus()) {
        QColor ring = colors.color(QPalette::Highlight);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ring, 1.5));
        painter.drawRoundedRect(gripRect.adjusted(-3, -3, 3, 3), 3.5, 3.5);
    }
}

void MetadataResizeHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Travel is measured on the screen: the strip itself moves while the panel grows.
    m_pressed = true;
    m_dragging = false;
    m_pressPosition = event->globalPosition();
    event->accept();
}

void MetadataResizeHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !event->buttons().testFlag(Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF travel = event->globalPosition() - m_pressPosition;
    // The distance counts in both directions and is tested until the drag starts; after that,
    // small travel is reported too, so the pointer can come back to 0.
    if (!m_dragging && std::hypot(travel.x(), travel.y()) < minimumDragDistance)
        return;
    m_dragging = true;
    // Travel is the total since the press, not the change since the last move: 10 px up and then
    // 10 more emit -10 and -20.
    emit dragMoved(travel.y());
    event->accept();
}

void MetadataResizeHandle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    endDrag();
    event->accept();
}

void MetadataResizeHandle::endDrag()
{
    // Remembered and cleared before the signal, so a slot that hides the strip re-enters here
    // without a second dragFinished. A plain click never set m_dragging and ends silently.
    const bool wasDragging = m_dragging;
    m_pressed = false;
    m_dragging = false;
    if (wasDragging)
        emit dragFinished();
}

void MetadataResizeHandle::hideEvent(QHideEvent *event)
{
    // A strip hidden mid-drag (the selection went away) gets no release: the drag ends here.
    endDrag();
    QWidget::hideEvent(event);
}

void MetadataResizeHandle::keyPressEvent(QKeyEvent *event)
{
    // Up makes the panel taller, as dragging up does.
    int steps = 0;
    if (event->key() == Qt::Key_Up)
        steps = 1;
    else if (event->key() == Qt::Key_Down)
        steps = -1;
    // An arrow with a modifier such as Shift goes to the base class, as other keys do.
    if (steps == 0 || event->modifiers() != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    emit adjustmentRequested(steppedHeight(m_heightValue, steps));
    event->accept();
}

void MetadataResizeHandle::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The ring is painted from hasFocus(), so a change of focus needs a repaint.
    update();
}

void MetadataResizeHandle::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

} // namespace Tessary
