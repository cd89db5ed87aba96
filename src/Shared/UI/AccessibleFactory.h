#pragma once

#include <QAccessible>

namespace Tessary {

// Installs `Factory`, which makes the accessible objects of one of the application's own widget
// types, at the first call only: the widget's constructor calls it. GUI thread only.
template<QAccessible::InterfaceFactory Factory>
void installAccessibleFactoryOnce()
{
    static const bool s_installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    Q_UNUSED(s_installed);
}

} // namespace Tessary
