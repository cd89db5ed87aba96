#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace Tessary {

// The named accessibility actions of a caption chip, in this order: "Move Earlier",
// "Move Later" and "Remove". The chip puts them on the element that carries its spoken label.
// GUI thread only.
struct CaptionChipActions
{
    using Action = std::function<void()>;

    Action moveEarlier;
    Action moveLater;
    Action removeAction;

    static QString moveEarlierName();
    static QString moveLaterName();
    static QString removeName();
    // The three names, in order.
    static QStringList names();

    // Runs the action of that name; an unknown name or an empty action does nothing.
    void perform(const QString &name) const;
};

} // namespace Tessary
