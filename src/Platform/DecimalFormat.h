#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace Tessary {

// Numbers as the user reads and types them: in a locale's digits, decimal separator and digit
// grouping (as its number options say; QLocale::c() groups nothing).

// `value` with exactly `fractionDigits` digits after the separator (a negative count counts as 0).
// Rounds to that precision with ties to even, on the shortest decimal form that reads back as the
// value: 2.5 → "2", 3.5 → "4", 0.35 → "0.4", 0.25 → "0.2" (QLocale alone rounds halves away from
// zero, on the binary value). Never writes a negative zero: −0 and −0.04 at one digit are "0" and
// "0.0". NaN and infinities come out as QLocale writes them.
QString formattedDecimal(double value, int fractionDigits, const QLocale &locale);

// The number that `text` spells in `locale` (surrounding blanks allowed, grouping only where the
// locale puts it), or nullopt for anything else: empty or malformed text, and "nan", "inf" and
// overflowing exponents, which QLocale itself would read as numbers. −0 reads as 0.
std::optional<double> parsedDecimal(const QString &text, const QLocale &locale);

} // namespace Tessary
