/*
 * Draws a horizontal slider by hand and turns pointer, keyboard and screen-reader input into
 * proposed values. Pointer positions are mapped through travel and keys through steppedValue;
 * these, like the accessible object's changes, end in propose, which stores the value, repaints,
 * notifies accessibility and emits valueEdited last. The one-argument setters bypass propose and
 * so emit nothing. Painting and pointer mapping rely on the same thumb diameter, travel and
 * leading edge, so a change to one has to be matched in the other.
 */
#include "Shared/UI/AlwaysVisibleSlider.h"

#include "Shared/UI/AccessibleFactory.h"
#include "Shared/UI/AccessibleValueWidget.h"
#include "Shared/UI/FocusRing.h"
#include "Shared/UI/Shade.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

constexpr qreal trackOpacity = 0.18;
constexpr qreal thumbOutlineOpacity = 0.55;
constexpr qreal thumbShadowBlur = 1.5;
constexpr qreal thumbShadowOffset = 1;

} // namespace

// The standard slider a screen reader sees in place of the drawing. Its changes go through the
// same write as a drag.
class AlwaysVisibleSliderAccessible : public AccessibleValueWidget
{
public:
    explicit AlwaysVisibleSliderAccessible(AlwaysVisibleSlider *slider)
        : AccessibleValueWidget(slider, QAccessible::Slider)
    { }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return slider()->title();
        if (kind == QAccessible::Value)
            return slider()->displayValue();
        return QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override { return slider()->value(); }
    void setCurrentValue(const QVariant &value) override
    {
        // Input that does not convert to a number leaves ok false and is dropped; a disabled
        // slider ignores the request, as in doAction.
        bool ok = false;
        const double proposed = value.toDouble(&ok);
        if (ok && slider()->isEnabled())
            slider()->propose(proposed);
    }
    QVariant maximumValue() const override { return slider()->representationRange().upper; }
    QVariant minimumValue() const override { return slider()->representationRange().lower; }
    QVariant minimumStepSize() const override { return slider()->representationStep(); }

    QStringList actionNames() const override
    {
        return QStringList{increaseAction(), decreaseAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (!slider()->isEnabled())
            return;
        if (actionName == increaseAction())
            slider()->propose(slider()->value() + slider()->representationStep());
        else if (actionName == decreaseAction())
            slider()->propose(slider()->value() - slider()->representationStep());
        else
            QAccessibleWidget::doAction(actionName);
    }

private:
    AlwaysVisibleSlider *slider() const { return static_cast<AlwaysVisibleSlider *>(widget()); }
};

namespace {

// The full class name, namespace included, has to match the meta-object's; null leaves the object
// to other factories. Qt takes ownership of the returned interface.
QAccessibleInterface *alwaysVisibleSliderAccessibleFactory(const QString &className, QObject *object)
{
    if (className == "Tessary::AlwaysVisibleSlider"_L1 && object != nullptr)
        return new AlwaysVisibleSliderAccessible(static_cast<AlwaysVisibleSlider *>(object));
    return nullptr;
}

} // namespace

AlwaysVisibleSlider::AlwaysVisibleSlider(const QString &title, double value, ClosedRange range,
                                         const QString &displayValue, qreal thumbDiameter, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_value(value)
    , m_range(range)
    , m_displayValue(displayValue)
    , m_thumbDiameter(thumbDiameter)
{
    installAccessibleFactoryOnce<&alwaysVisibleSliderAccessibleFactory>();

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(minimumAreaWidth);
    setFixedHeight(areaHeight);
    setFocusPolicy(Qt::StrongFocus);
}

void AlwaysVisibleSlider::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

// The sign check tells 0.0 from -0.0, which compare equal; without it such a change would be
// dropped. Emits nothing, so an owner can call it from a valueEdited slot without a loop.
void AlwaysVisibleSlider::setValue(double value)
{
    // Exact comparison: a NaN shown is replaced by whatever comes next.
    if (m_value == value && std::signbit(m_value) == std::signbit(value))
        return;
    m_value = value;
    update();
    notifyAccessibleValue();
}

void AlwaysVisibleSlider::setRange(ClosedRange range)
{
    if (m_range == range)
        return;
    // The value is kept even when it lies outside the new range; normalizedValue then holds the
    // thumb at the nearer end.
    m_range = range;
    update();
}

void AlwaysVisibleSlider::setDisplayValue(const QString &displayValue)
{
    if (m_displayValue == displayValue)
        return;
    m_displayValue = displayValue;
    notifyAccessibleValue();
}

void AlwaysVisibleSlider::setThumbDiameter(qreal diameter)
{
    if (m_thumbDiameter == diameter)
        return;
    m_thumbDiameter = diameter;
    update();
}

double AlwaysVisibleSlider::singleStep() const
{
    // A step of 0 or below falls back to the hundredth: for 0…50 that is 0.5.
    if (m_singleStep > 0)
        return m_singleStep;
    const ClosedRange range = representationRange();
    return (range.upper - range.lower) / 100;
}

void AlwaysVisibleSlider::setSingleStep(double step)
{
    m_singleStep = step;
}

double AlwaysVisibleSlider::pageStep() const
{
    // For 0…50 this is 2.5, unless singleStep was set higher, say to 10, so a page moves at least
    // as far as an arrow key.
    return std::max(representationStep(), singleStep());
}

double AlwaysVisibleSlider::normalizedValue() const
{
    const double span = m_range.upper - m_range.lower;
    // Written as a negation so that a NaN span is caught before the division, along with empty and
    // inverted ranges.
    if (!(span > 0))
        return 0;
    const double fraction = (m_value - m_range.lower) / span;
    if (fraction < 0)
        return 0;
    if (fraction > 1)
        return 1;
    // A NaN value (or an infinite span) has no place on the track.
    return std::isnan(fraction) ? 0 : fraction;
}

qreal AlwaysVisibleSlider::travel() const
{
    // A 200-pixel widget with a 16-pixel thumb gives 184. The floor keeps the travel positive when
    // the thumb is as wide as the widget or wider.
    return std::max(width() - m_thumbDiameter, qreal(1));
}

ClosedRange AlwaysVisibleSlider::representationRange() const
{
    if (m_range.lower < m_range.upper)
        return m_range;
    return {m_range.lower, m_range.lower + 1};
}

double AlwaysVisibleSlider::representationStep() const
{
    const ClosedRange range = representationRange();
    return (range.upper - range.lower) / 20;
}

void AlwaysVisibleSlider::setValue(qreal position, qreal travel)
{
    // Half a thumb is taken off because the thumb's centre follows the pointer. With a 16-pixel
    // thumb, a travel of 100 and the range 0…10, position 58 gives (58 - 8) / 100 = 0.5 and
    // proposes 5.
    double fraction = (position - m_thumbDiameter / 2) / std::max(travel, qreal(1));
    if (!(fraction > 0))
        fraction = 0;
    else if (fraction > 1)
        fraction = 1;
    propose(m_range.lower + (m_range.upper - m_range.lower) * fraction);
}

void AlwaysVisibleSlider::propose(double value)
{
    m_value = value;
    update();
    notifyAccessibleValue();
    // Emitted last, so a slot that calls setValue, to snap the value for example, has the final
    // word.
    emit valueEdited(value);
}

double AlwaysVisibleSlider::steppedValue(double delta) const
{
    if (!(m_range.lower < m_range.upper))
        return m_range.lower;
    // A value that has no place on the track moves from the thumb's place, the lower end.
    const double from = std::isfinite(m_value) ? m_value : m_range.lower;
    // An infinite delta, from Home or End, lands exactly on a bound; in 0…10, 9.8 plus 0.5 stops
    // at 10.
    return std::clamp(from + delta, m_range.lower, m_range.upper);
}

qreal AlwaysVisibleSlider::leadingPosition(qreal x) const
{
    // Mirrors the pointer the way paintEvent mirrors the drawing: in a right-to-left widget 200
    // pixels wide, x = 30 becomes 170.
    return isRightToLeft() ? width() - x : x;
}

void AlwaysVisibleSlider::notifyAccessibleValue()
{
    QAccessibleValueChangeEvent event(this, m_value);
    QAccessible::updateAccessibility(&event);
}

QSize AlwaysVisibleSlider::sizeHint() const
{
    return {minimumAreaWidth, areaHeight};
}

QSize AlwaysVisibleSlider::minimumSizeHint() const
{
    return {minimumAreaWidth, areaHeight};
}

void AlwaysVisibleSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isRightToLeft()) {
        // Drawn from the leading edge, mirrored.
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }
    const QPalette &colors = palette();
    const qreal d = m_thumbDiameter;
    const qreal w = width();
    const qreal t = travel();
    const qreal f = normalizedValue();
    const qreal rowCentre = d / 2;

    auto capsule = [&](qreal left, qreal length, const QColor &color) {
        if (length <= 0)
            return;
        QPainterPath path;
        path.addRoundedRect(QRectF(left, rowCentre - trackHeight / 2, length, trackHeight), trackHeight / 2,
                            trackHeight / 2);
        painter.fillPath(path, color);
    };
    QColor track = colors.color(QPalette::WindowText);
    track.setAlphaF(float(track.alphaF() * trackOpacity));
    capsule(d / 2, w - d, track);
    // Runs to the thumb's far edge, where the thumb is painted over its rounded end: with d = 16,
    // t = 100 and f = 0.5 it spans 8 to 66 and the thumb 50 to 66.
    capsule(d / 2, f * t + d / 2,
            colors.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Highlight));

    const QPointF centre(f * t + d / 2, rowCentre);
    // A soft shadow below the thumb: the shade fading out over the blur radius.
    const QPointF shadowCentre = centre + QPointF(0, thumbShadowOffset);
    const qreal shadowRadius = d / 2 + thumbShadowBlur;
    QRadialGradient shadow(shadowCentre, shadowRadius);
    const QColor shade = Shade::sliderThumbColor();
    QColor clear = shade;
    clear.setAlpha(0);
    shadow.setColorAt(0, shade);
    // For a 16-pixel thumb the radius is 9.5 and the fade starts at 6.5 / 9.5, about 0.68; the
    // floor keeps the stop from going negative for thumbs under 3 pixels.
    shadow.setColorAt(std::max(0.0, (d / 2 - thumbShadowBlur) / shadowRadius), shade);
    shadow.setColorAt(1, clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawEllipse(shadowCentre, shadowRadius, shadowRadius);

    QColor outline = colors.color(QPalette::WindowText);
    outline.setAlphaF(float(outline.alphaF() * thumbOutlineOpacity));
    painter.setPen(QPen(outline, 1));
    painter.setBrush(colors.color(QPalette::Window));
    painter.drawEllipse(centre, d / 2, d / 2);

    if (hasFocus()) {
        // On the thumb's edge, inside the thumb's row.
        const QRectF thumb(centre.x() - d / 2, centre.y() - d / 2, d, d);
        FocusRing::paint(painter, thumb, d / 2, FocusRing::color(colors, colors.color(QPalette::Window)));
    }
}

void AlwaysVisibleSlider::mousePressEvent(QMouseEvent *event)
{
    // Only the thumb's row takes the pointer, transparent parts included.
    if (event->button() != Qt::LeftButton || event->position().y() >= m_thumbDiameter) {
        // QWidget ignores the event, so the parent can have it, and m_dragging is not set, so such
        // a press starts no drag.
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    m_dragging = true;
    setValue(leadingPosition(event->position().x()), travel());
}

void AlwaysVisibleSlider::mouseMoveEvent(QMouseEvent *event)
{
    // The button state is checked as well, so a drag whose release did not arrive here does not go
    // on with the button up.
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    setValue(leadingPosition(event->position().x()), travel());
}

void AlwaysVisibleSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void AlwaysVisibleSlider::keyPressEvent(QKeyEvent *event)
{
    // Arrow keys can carry the keypad flag, which must not count as a modifier here; with Shift,
    // Ctrl or another one held the key goes to QWidget.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Towards the trailing end: right, or left in a right-to-left layout.
    const double forward = isRightToLeft() ? -1 : 1;
    std::optional<double> proposed;
    if (modifiers == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Right:
            proposed = steppedValue(forward * singleStep());
            break;
        case Qt::Key_Left:
            proposed = steppedValue(-forward * singleStep());
            break;
        case Qt::Key_Up:
            proposed = steppedValue(singleStep());
            break;
        case Qt::Key_Down:
            proposed = steppedValue(-singleStep());
            break;
        case Qt::Key_PageUp:
            proposed = steppedValue(pageStep());
            break;
        case Qt::Key_PageDown:
            proposed = steppedValue(-pageStep());
            break;
        case Qt::Key_Home:
            proposed = steppedValue(-std::numeric_limits<double>::infinity());
            break;
        case Qt::Key_End:
            proposed = steppedValue(std::numeric_limits<double>::infinity());
            break;
        default:
            break;
        }
    }
    if (!proposed) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Accepted even when the value is already at the end, so the key does not travel on to a
    // parent such as a scroll area. A NaN shown differs from every number, so the next handled key
    // replaces it.
    event->accept();
    if (*proposed != m_value)
        propose(*proposed);
}

void AlwaysVisibleSlider::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The ring is drawn from hasFocus, so it appears with this repaint and goes with the one in
    // focusOutEvent.
    update();
}

void AlwaysVisibleSlider::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

} // namespace Tessary
