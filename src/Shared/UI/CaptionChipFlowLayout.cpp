/*
 * Arranges child widgets in wrapping rows and can slide them to new places. The static rows()
 * decides which child goes on which row; sizeThatFits() sums those rows for the size queries, and
 * setGeometry() walks rows made the same way to place the children, so measured and real heights
 * rest on one rule. For a slide, animateNextPlacement() must come before the placement:
 * setGeometry() uses up the request, moveChild() prepares an animation for a widget that moves,
 * and setGeometry() then starts what was prepared.
 */
#include "Shared/UI/CaptionChipFlowLayout.h"

#include <QPropertyAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Tessary {

CaptionChipFlowLayout::CaptionChipFlowLayout(qreal spacing, QWidget *parent)
    : QLayout(parent)
    , m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

CaptionChipFlowLayout::~CaptionChipFlowLayout()
{
    // Each animation is a child of its widget, not of the layout, so without this stop a widget
    // could keep sliding after the layout is gone.
    for (const QPointer<QPropertyAnimation> &animation : std::as_const(m_animations)) {
        if (animation)
            animation->stop();
    }
    qDeleteAll(m_items);
}

QList<CaptionChipFlowLayout::Row> CaptionChipFlowLayout::rows(const QList<QSizeF> &sizes,
                                                              std::optional<qreal> availableWidth, qreal spacing)
{
    QList<Row> result;
    Row current;
    // With width 100 and spacing 8, children 40, 52 and 30 wide give two rows: 40 + 8 + 52 = 100
    // still fits, while 100 + 8 + 30 = 138 does not, so the third opens a row 30 wide.
    for (qsizetype index = 0; index < sizes.size(); ++index) {
        const QSizeF size = sizes[index];
        // The test only runs on a row that already holds a child, so an over-wide child is
        // never refused: it stands alone on its row.
        if (!current.items.isEmpty() && availableWidth && *availableWidth < current.width + spacing + size.width()) {
            result.append(current);
            current = Row();
        }
        if (!current.items.isEmpty())
            current.width += spacing;
        current.items.append(index);
        current.width += size.width();
        current.height = std::max(current.height, size.height());
    }
    if (!current.items.isEmpty())
        result.append(current);
    return result;
}

QSizeF CaptionChipFlowLayout::sizeThatFits(const QList<QSizeF> &sizes, std::optional<qreal> availableWidth,
                                           qreal spacing)
{
    const QList<Row> flow = rows(sizes, availableWidth, spacing);
    qreal height = 0;
    qreal widest = 0;
    for (const Row &row : flow) {
        height += row.height;
        widest = std::max(widest, row.width);
    }
    // Without the test an empty flow would count -1 gaps and get a negative height. Two rows 20
    // high with spacing 8 give 48.
    if (flow.size() > 1)
        height += spacing * qreal(flow.size() - 1);
    return {availableWidth ? *availableWidth : widest, height};
}

void CaptionChipFlowLayout::setFlowSpacing(qreal spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    invalidate();
}

int CaptionChipFlowLayout::spacing() const
{
    return int(std::lround(m_spacing));
}

void CaptionChipFlowLayout::setSpacing(int spacing)
{
    setFlowSpacing(spacing);
}

void CaptionChipFlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

int CaptionChipFlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *CaptionChipFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem *CaptionChipFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    // The caller owns the returned item. The widget's remembered rectangle and animation are
    // dropped with it, so a removed widget stops where it is instead of sliding on.
    QLayoutItem *item = m_items.takeAt(index);
    if (QWidget *widget = item->widget()) {
        m_placed.remove(widget);
        if (const QPointer<QPropertyAnimation> animation = m_animations.take(widget))
            animation->stop();
    }
    invalidate();
    return item;
}

void CaptionChipFlowLayout::moveWidget(QWidget *widget, int index)
{
    const int from = indexOf(widget);
    if (from < 0)
        return;
    const int to = std::clamp(index, 0, int(m_items.size()) - 1);
    if (from == to)
        return;
    m_items.move(from, to);
    invalidate();
}

Qt::Orientations CaptionChipFlowLayout::expandingDirections() const
{
    return {};
}

bool CaptionChipFlowLayout::hasHeightForWidth() const
{
    return true;
}

int CaptionChipFlowLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const qreal available = qreal(width - margins.left() - margins.right());
    const QSizeF size = sizeThatFits(idealSizes(nullptr), available, m_spacing);
    return int(std::ceil(size.height())) + margins.top() + margins.bottom();
}

QSize CaptionChipFlowLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const QSizeF size = sizeThatFits(idealSizes(nullptr), std::nullopt, m_spacing);
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())))
        + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize CaptionChipFlowLayout::minimumSize() const
{
    // As narrow as the widest child; the height follows the width (heightForWidth).
    const QMargins margins = contentsMargins();
    qreal widest = 0;
    for (const QSizeF &size : idealSizes(nullptr))
        widest = std::max(widest, size.width());
    return QSize(int(std::ceil(widest)) + margins.left() + margins.right(), margins.top() + margins.bottom());
}

void CaptionChipFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    // Taken out before any child is placed, so the request serves this one placement even if
    // nothing moves.
    const std::optional<Motion::Animation> animation = std::exchange(m_nextAnimation, std::nullopt);
    const QRect area = contentsRect();
    QList<QLayoutItem *> shown;
    const QList<QSizeF> sizes = idealSizes(&shown);
    qreal y = area.top();
    // x and y stay fractional and each target is rounded on its own, so errors do not add up: with
    // spacing 7.5 and children 40 wide, the offsets 0, 47.5 and 95 become 0, 48 and 95.
    for (const Row &row : rows(sizes, qreal(area.width()), m_spacing)) {
        qreal x = area.left();
        for (const qsizetype index : row.items) {
            const QSizeF size = sizes[index];
            const QRect target(int(std::lround(x)), int(std::lround(y)), int(std::lround(size.width())),
                               int(std::lround(size.height())));
            // Indices count the shown children, not m_items: with the second of three hidden,
            // index 1 is the third item.
            QLayoutItem *item = shown[index];
            if (QWidget *widget = item->widget()) {
                m_placed.insert(widget, target);
                moveChild(widget, target, animation.has_value());
            } else {
                item->setGeometry(target);
            }
            x += size.width() + m_spacing;
        }
        y += row.height + m_spacing;
    }
    if (animation) {
        // Starting waits until every child has its target. Animations still running towards an
        // unchanged target are left alone, so they neither restart nor change speed.
        for (const QPointer<QPropertyAnimation> &running : std::as_const(m_animations)) {
            if (running && running->state() != QAbstractAnimation::Running) {
                running->setDuration(animation->durationMilliseconds);
                running->setEasingCurve(animation->easing);
                running->start(QAbstractAnimation::DeleteWhenStopped);
            }
        }
    }
    emit placed();
}

void CaptionChipFlowLayout::moveChild(QWidget *widget, const QRect &target, bool animate)
{
    QPointer<QPropertyAnimation> running = m_animations.value(widget);
    if (running && running->endValue().toPoint() == target.topLeft()) {
        // Already on its way there: only the size may need to follow.
        widget->resize(target.size());
        return;
    }
    // An animation to another place is given up; if a new one follows, it begins at the position
    // reached so far, so the widget does not jump.
    if (running)
        running->stop();
    m_animations.remove(widget);
    if (!animate || !widget->isVisible() || widget->pos() == target.topLeft()) {
        widget->setGeometry(target);
        return;
    }
    widget->resize(target.size());
    // The widget owns the animation, so both die together and the QPointer in m_animations turns
    // null. It is not started here: setGeometry() supplies duration and curve and starts it.
    auto *move = new QPropertyAnimation(widget, "pos", widget);
    move->setStartValue(widget->pos());
    move->setEndValue(target.topLeft());
    m_animations.insert(widget, move);
}

void CaptionChipFlowLayout::animateNextPlacement(const Motion::Animation &animation)
{
    m_nextAnimation = animation;
}

QRect CaptionChipFlowLayout::placedGeometry(QWidget *widget) const
{
    return m_placed.value(widget);
}

QList<QSizeF> CaptionChipFlowLayout::idealSizes(QList<QLayoutItem *> *shown) const
{
    QList<QSizeF> sizes;
    for (QLayoutItem *item : m_items) {
        // A hidden widget normally reports itself empty, and so does a spacer item; skipping them
        // here keeps measuring and placing in agreement.
        if (item->isEmpty())
            continue;
        sizes.append(QSizeF(item->sizeHint()));
        if (shown)
            shown->append(item);
    }
    return sizes;
}

} // namespace Tessary
