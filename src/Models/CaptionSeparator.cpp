/*
 * Supplies the texts that present a caption separator to the user: a translated name and an
 * untranslated chip symbol. Neither is the stored string, which for middleDot is " · " with its
 * blanks.
 */
#include "Models/CaptionSeparator.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace Tessary {

QString displayName(CaptionSeparator value)
{
    switch (value) {
    case CaptionSeparator::middleDot:
        return QCoreApplication::translate("CaptionSeparator", "Middle dot  ·");
    case CaptionSeparator::verticalBar:
        return QCoreApplication::translate("CaptionSeparator", "Vertical bar  |");
    case CaptionSeparator::emDash:
        return QCoreApplication::translate("CaptionSeparator", "Em dash  —");
    case CaptionSeparator::lineBreak:
        return QCoreApplication::translate("CaptionSeparator", "Line break");
    }
    return {};
}

QString chipLabel(CaptionSeparator value)
{
    switch (value) {
    case CaptionSeparator::middleDot:
        return u"·"_s;
    case CaptionSeparator::verticalBar:
        return u"|"_s;
    case CaptionSeparator::emDash:
        return u"—"_s;
    case CaptionSeparator::lineBreak:
        // The stored string is a bare newline, which would be invisible on a chip.
        return u"↵"_s;
    }
    return {};
}

} // namespace Tessary
