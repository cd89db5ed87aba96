/*
 * Runs one of a chip's three callbacks by its translated name, which is both what assistive
 * technology is offered and the key that perform() compares.
 */
#include "Features/Caption/CaptionChipActions.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace Tessary {

QString CaptionChipActions::moveEarlierName()
{
    return QCoreApplication::translate("CaptionChipActions", "Move Earlier");
}

QString CaptionChipActions::moveLaterName()
{
    return QCoreApplication::translate("CaptionChipActions", "Move Later");
}

QString CaptionChipActions::removeName()
{
    return QCoreApplication::translate("CaptionChipActions", "Remove");
}

QStringList CaptionChipActions::names()
{
    return {moveEarlierName(), moveLaterName(), removeName()};
}

void CaptionChipActions::perform(const QString &name) const
{
    const Action *action = nullptr;
    if (name == moveEarlierName())
        action = &moveEarlier;
    else if (name == moveLaterName())
        action = &moveLater;
    else if (name == removeName())
        action = &removeAction;
    // The pointer is null for an unknown name; the function it points to may be unset, and calling
    // an unset std::function throws std::bad_function_call.
    if (action && *action)
        (*action)();
}

} // namespace Tessary
