/*
 * Lays buttons out in one centred row and shrinks them in stages when room runs short. Both size
 * queries and the placement measure the items that are not empty through the same helper.
 * Placement takes the gaps off the inner width, has the static width calculation share out the
 * rest, and then sets each item's rectangle from the leading edge onwards. The width calculation
 * touches no widgets, so it can be worked through with plain numbers.
 */
#include "Shared/UI/ButtonRowLayout.h"

#include "Shared/UI/ElidingPushButton.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <numeric>

namespace Tessary {

ButtonRowLayout::ButtonRowLayout(QWidget *parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

ButtonRowLayout::~ButtonRowLayout()
{
    // The layout owns its items; takeAt gives each one up and returns null once the list is empty,
    // which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

QList<int> ButtonRowLayout::sharedWidths(const QList<Widths> &items, int available)
{
    QList<int> widths;
    const auto total = [&widths] { return std::accumulate(widths.cbegin(), widths.cend(), 0); };
    for (const Widths &item : items)
        widths.append(item.hint);
    if (total() <= available)
        return widths;

    // Down from the hints towards the whole texts, each by its share of the slack.
    QList<int> whole;
    int slack = 0;
    for (const Widths &item : items) {
        // The lower bound is capped at the hint because std::clamp needs its bounds in order, even
        // when a minimum exceeds the hint.
        whole.append(std::clamp(item.whole, std::min(item.minimum, item.hint), item.hint));
        slack += item.hint - whole.last();
    }
    const int wholeTotal = std::accumulate(whole.cbegin(), whole.cend(), 0);
    if (wholeTotal <= available) {
        // The slack cannot be zero here: the hints exceed the available width while the whole
        // widths fit in it. With hints 100 and 100, whole widths 60 and 80 and 170 available, the
        // deficit is 30 and the slack 60, so the shares are 20 and 10 and the widths 80 and 90.
        const int deficit = total() - available;
        // Running sums, so that the rounded shares add up to the deficit exactly.
        qint64 given = 0;
        int taken = 0;
        for (qsizetype index = 0; index < items.size(); ++index) {
            given += qint64(items[index].hint - whole[index]) * deficit;
            const int share = int(given / slack) - taken;
            taken += share;
            widths[index] -= share;
        }
        return widths;
    }

    // Below the whole texts: the same amount off each, none below its minimum.
    widths = whole;
    QList<bool> atMinimum(items.size(), false);
    // Each further round needs an item newly stopped at its floor, so the loop ends. With whole
    // widths 50 and 50, minimums 45 and 20 and 80 available, the first round gives 45 and 40; the
    // second takes the missing 5 from the other item, giving 45 and 35.
    for (;;) {
        const int deficit = total() - available;
        const auto open = qsizetype(std::count(atMinimum.cbegin(), atMinimum.cend(), false));
        if (deficit <= 0 || open == 0)
            return widths;
        int remaining = deficit;
        qsizetype left = open;
        bool stopped = false;
        for (qsizetype index = 0; index < items.size(); ++index) {
            if (atMinimum[index])
                continue;
            // Rounded up, so the shares add up to the deficit exactly: 5 over two items is 3, then
            // 2.
            const int share = (remaining + int(left) - 1) / int(left);
            remaining -= share;
            --left;
            const int floor = std::min(items[index].minimum, whole[index]);
            if (widths[index] - share <= floor) {
                widths[index] = floor;
                atMinimum[index] = true;
                stopped = true;
            } else {
                widths[index] -= share;
            }
        }
        // With no item stopped, every share was taken in full and the deficit is gone.
        if (!stopped)
            return widths;
    }
}

int ButtonRowLayout::buttonSpacing() const
{
    const QWidget *widget = parentWidget();
    const QStyle *style = widget ? widget->style() : nullptr;
    if (style == nullptr)
        return 0;
    const int metric = style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, widget);
    if (metric >= 0)
        return metric;
    // A negative metric means that the style has no single spacing, so it is asked for the one
    // between two push buttons.
    return std::max(
        0, style->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal, nullptr, widget));
}

void ButtonRowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int ButtonRowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *ButtonRowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem *ButtonRowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations ButtonRowLayout::expandingDirections() const
{
    return {};
}

QList<QLayoutItem *> ButtonRowLayout::shownItems() const
{
    QList<QLayoutItem *> shown;
    for (QLayoutItem *item : m_items) {
        // An item whose widget is hidden counts as empty, so it gets neither width nor gap.
        if (!item->isEmpty())
            shown.append(item);
    }
    return shown;
}

ButtonRowLayout::Widths ButtonRowLayout::widthsOf(QLayoutItem *item)
{
    Widths widths;
    widths.hint = item->sizeHint().width();
    widths.minimum = item->minimumSize().width();
    widths.whole = widths.hint;
    // The cast gives null for other widgets and for items without a widget, which leaves the whole
    // width at the hint.
    if (const auto *button = qobject_cast<const ElidingPushButton *>(item->widget()))
        widths.whole = button->wholeTextWidth();
    return widths;
}

// The member pointer picks which width is summed, so the hint and the minimum count gaps and
// margins alike.
QSize ButtonRowLayout::sumOf(int Widths::*width) const
{
    const QList<QLayoutItem *> shown = shownItems();
    int sum = 0;
    int height = 0;
    for (QLayoutItem *item : shown) {
        sum += widthsOf(item).*width;
        height = std::max(height, item->sizeHint().height());
    }
    if (shown.size() > 1)
        sum += buttonSpacing() * int(shown.size() - 1);
    const QMargins margins = contentsMargins();
    return {sum + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

QSize ButtonRowLayout::sizeHint() const
{
    return sumOf(&Widths::hint);
}

QSize ButtonRowLayout::minimumSize() const
{
    return sumOf(&Widths::minimum);
}

void ButtonRowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QList<QLayoutItem *> shown = shownItems();
    if (shown.isEmpty())
        return;
    const QRect inside = rect.marginsRemoved(contentsMargins());
    const int gap = buttonSpacing();
    QList<Widths> items;
    for (QLayoutItem *item : shown)
        items.append(widthsOf(item));
    const int gaps = gap * int(shown.size() - 1);
    const QList<int> widths = sharedWidths(items, inside.width() - gaps);
    const int total = std::accumulate(widths.cbegin(), widths.cend(), 0) + gaps;
    // A row wider than the rectangle starts at its leading edge instead of at a negative offset.
    // With 200 inside and a total of 140, the offset is 30.
    int x = inside.x() + std::max(0, (inside.width() - total) / 2);
    const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    for (qsizetype index = 0; index < shown.size(); ++index) {
        const int height = std::min(inside.height(), shown[index]->sizeHint().height());
        const QRect placed(x, inside.y() + (inside.height() - height) / 2, widths[index], height);
        // Positions are reckoned from left to right; visualRect mirrors them within the inner
        // rectangle for right-to-left layouts.
        shown[index]->setGeometry(QStyle::visualRect(direction, inside, placed));
        x += widths[index] + gap;
    }
}

} // namespace Tessary
