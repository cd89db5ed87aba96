/*
 * Flattens a widget tree into a list by recursion and moves the keyboard focus along it. The list
 * is rebuilt on each call, so no state is kept and changes to the tree count at once.
 */
#include "Shared/UI/TabOrder.h"

#include <QApplication>
#include <QLayout>
#include <QScrollArea>
#include <QSplitter>
#include <QWidget>

namespace Tessary::TabOrder {

namespace {

void appendLayoutWidgets(const QLayout *layout, const QWidget *parent, QList<QWidget *> &children)
{
    for (int index = 0; index < layout->count(); ++index) {
        QLayoutItem *item = layout->itemAt(index);
        if (QWidget *widget = item->widget()) {
            // Skips widgets that belong to another parent, and a widget already collected, so that
            // none is listed twice.
            if (widget->parentWidget() == parent && !children.contains(widget))
                children.append(widget);
        } else if (const QLayout *nested = item->layout()) {
            appendLayoutWidgets(nested, parent, children);
        }
    }
}

void appendSubtree(const QWidget *parent, QList<QWidget *> &order)
{
    QList<QWidget *> children;
    if (const auto *splitter = qobject_cast<const QSplitter *>(parent)) {
        for (int index = 0; index < splitter->count(); ++index)
            children.append(splitter->widget(index));
    } else if (const QLayout *layout = parent->layout()) {
        appendLayoutWidgets(layout, parent, children);
    }
    // Picks up what the layout or splitter didn't name, such as a splitter's handles.
    for (QObject *object : parent->children()) {
        auto *widget = qobject_cast<QWidget *>(object);
        if (widget && !children.contains(widget))
            children.append(widget);
    }
    for (QWidget *child : std::as_const(children)) {
        // Skipping a window also skips everything inside it.
        if (child->isWindow())
            continue;
        order.append(child);
        appendSubtree(child, order);
    }
}

} // namespace

QList<QWidget *> readingOrder(const QWidget *root)
{
    QList<QWidget *> order;
    if (root)
        appendSubtree(root, order);
    return order;
}

bool isTabStop(const QWidget *widget)
{
    // The policy is a set of bits, so StrongFocus, which includes TabFocus, passes too.
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isVisible() && widget->isEnabled()
        && !widget->focusProxy();
}

QList<QWidget *> tabStops(const QWidget *root)
{
    QList<QWidget *> stops = readingOrder(root);
    stops.removeIf([](const QWidget *widget) { return !isTabStop(widget); });
    return stops;
}

bool moveFocus(QWidget *root, bool forward)
{
    const QList<QWidget *> order = readingOrder(root);
    const qsizetype count = order.size();
    QWidget *current = QApplication::focusWidget();
    qsizetype at = current ? order.indexOf(current) : -1;
    // Starts just outside the list, so that the first step lands on index 0 going forward or count
    // - 1 going backward.
    if (at < 0)
        at = forward ? -1 : count;
    for (qsizetype step = 1; step <= count; ++step) {
        // Adding count before the second remainder keeps the index non-negative: with 5 widgets,
        // going back from 0 gives -1, then 4. The last step returns to the starting widget, so a
        // sole tab stop keeps the focus.
        const qsizetype index = ((forward ? at + step : at - step) % count + count) % count;
        QWidget *candidate = order.at(index);
        if (!isTabStop(candidate))
            continue;
        candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        // Goes on through all ancestors below root, since scroll areas can be nested and each must
        // scroll.
        for (QWidget *around = candidate->parentWidget(); around && around != root; around = around->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(around))
                area->ensureWidgetVisible(candidate);
        }
        return true;
    }
    return false;
}

} // namespace Tessary::TabOrder
