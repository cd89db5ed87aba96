#pragma once

#include <QVariant>

namespace Tessary {

// 2^63, exactly representable: the first double that no longer fits a qint64. A double converts
// to qint64 without undefined behaviour only from −2^63 up to below this.
inline constexpr double int64Limit = 9223372036854775808.0;

// Whether `value` holds a number of any of Qt's arithmetic types (floating point, signed or
// unsigned integers of every width, the character types); bool, texts and lists are no numbers.
bool isNumber(const QVariant &value);

} // namespace Tessary
