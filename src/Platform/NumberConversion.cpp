/*
 * Tells numbers from other variants by the stored type alone, without trying a conversion, so the
 * text "12" is no number.
 */
#include "Platform/NumberConversion.h"

namespace Tessary {

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    // An invalid variant ends up here too, as its type is unknown.
    default:
        return false;
    }
}

} // namespace Tessary
