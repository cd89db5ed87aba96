#pragma once

#include <QtGlobal>

namespace Tessary {

// Hash input for a double that agrees with numeric equality: 0 and −0 compare equal, so both
// hash as +0. (A NaN equals nothing, so any hash of it is consistent.) Use it for every double
// field passed to qHashMulti:
//     return qHashMulti(seed, hashableDouble(value.width), value.unit);
constexpr double hashableDouble(double value) noexcept
{
    return value == 0.0 ? 0.0 : value;
}

} // namespace Tessary
