/*
 * Lets assistive technology reach a widget's value: interface_cast returns the
 * QAccessibleValueInterface base itself, leaving other interface requests to QAccessibleWidget.
 */
#include "Shared/UI/AccessibleValueWidget.h"

namespace Tessary {

AccessibleValueWidget::AccessibleValueWidget(QWidget *widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role)
{ }

void *AccessibleValueWidget::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

} // namespace Tessary
