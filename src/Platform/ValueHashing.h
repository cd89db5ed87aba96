#pragma once

#include <QHashFunctions>
#include <QtGlobal>

#include <optional>

namespace Tessary {

// Hash input for a double that agrees with numeric equality: 0 and −0 compare equal, so both
// hash as +0. (A NaN equals nothing, so any hash of it is consistent.) Use it for every double
// field passed to qHashMulti:
//     return qHashMulti(seed, hashableDouble(value.width), value.unit);
constexpr double hashableDouble(double value) noexcept
{
    return value == 0.0 ? 0.0 : value;
}

// Chains the hash of an optional field onto `seed`. Presence is hashed too, so an absent field
// and an empty text hash apart as they compare apart.
template<typename T>
size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

} // namespace Tessary
