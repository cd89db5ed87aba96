#pragma once

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

namespace Tessary {

// The accessible object of a widget that stands for a value (a slider, a progress bar): a
// QAccessibleWidget of `role` that also answers as its value interface, whose figures the
// subclass gives. GUI thread only.
class AccessibleValueWidget
    : public QAccessibleWidget
    , public QAccessibleValueInterface
{
public:
    AccessibleValueWidget(QWidget *widget, QAccessible::Role role);

    void *interface_cast(QAccessible::InterfaceType type) override;
};

} // namespace Tessary
