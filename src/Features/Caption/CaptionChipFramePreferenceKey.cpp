/*
 * Folds one map of chip frames into another; QHash::insert replaces the value of an existing key.
 */
#include "Features/Caption/CaptionChipFramePreferenceKey.h"

namespace Tessary {

void CaptionChipFramePreferenceKey::reduce(Value &value, const Value &next)
{
    for (auto entry = next.cbegin(); entry != next.cend(); ++entry)
        value.insert(entry.key(), entry.value());
}

} // namespace Tessary
