/*
 * Gives the short label of a border unit, without a blank before it.
 */
#include "Models/BorderUnit.h"

using namespace Qt::StringLiterals;

namespace Tessary {

QString suffix(BorderUnit unit)
{
    return unit == BorderUnit::pixels ? u"px"_s : u"%"_s;
}

} // namespace Tessary
