#include "Features/Caption/CaptionChipActions.h"

using namespace Qt::StringLiterals;

namespace Tessary {

QString CaptionChipActions::moveEarlierName()
{
    return u"Move Earlier"_s;
}

QString CaptionChipActions::moveLaterName()
{
    return u"Move Later"_s;
}

QString CaptionChipActions::removeName()
{
    return u"Remove"_s;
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
    if (action && *action)
        (*action)();
}

} // namespace Tessary
