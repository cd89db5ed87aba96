#pragma once

#include <QList>

class QWidget;

// Tab and Shift+Tab in reading order. Qt's own order is the order in which widgets joined their
// window, so a control made later (a colour picker made afresh, a card that appears, a button
// another part adds to the toolbar) would come after everything else. Here the order is the
// widget tree's, depth first, each widget before its children: a widget's children in the order
// of its layout's items (nested layouts in place), then the children outside the layout in the
// order they were added; a splitter's widgets in the splitter's order. Windows of their own
// (popups, dialogs) are not part of it. GUI thread only.
namespace Tessary::TabOrder {

// Every widget below `root` in reading order, hidden and disabled ones included.
QList<QWidget *> readingOrder(const QWidget *root);

// Whether Tab stops at `widget` now: it takes the focus by Tab, is visible and enabled and hands
// the focus to no proxy (a proxy below it is a stop of its own).
bool isTabStop(const QWidget *widget);

// The widgets below `root` that Tab stops at now, in reading order.
QList<QWidget *> tabStops(const QWidget *root);

// Moves the focus to the tab stop after (`forward`) or before the focus widget, wrapping around;
// from outside `root` (or no focus) to the first or the last stop. A focus widget that is no stop
// (just hidden, say) counts from its place in the order. The scroll areas around the new focus
// widget scroll it into view. False when `root` has no tab stop.
bool moveFocus(QWidget *root, bool forward);

} // namespace Tessary::TabOrder
