#include "Platform/DecimalFormat.h"

#include <algorithm>
#include <cmath>

namespace Tessary {

namespace {

// Adds one unit in the last place of `integer` followed by `fraction` (ASCII digits), carrying into
// a new leading digit when every digit was 9.
void roundUp(QString &integer, QString &fraction)
{
    for (QString *digits : {&fraction, &integer}) {
        for (qsizetype i = digits->size() - 1; i >= 0; --i) {
            if ((*digits)[i] != u'9') {
                (*digits)[i] = QChar(char16_t((*digits)[i].unicode() + 1));
                return;
            }
            (*digits)[i] = u'0';
        }
    }
    integer.prepend(u'1');
}

bool allZeros(const QString &digits)
{
    return std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c == u'0'; });
}

} // namespace

QString formattedDecimal(double value, int fractionDigits, const QLocale &locale)
{
    if (!std::isfinite(value))
        return locale.toString(value);
    const qsizetype wanted = std::max(fractionDigits, 0);

    // The shortest form has no trailing zeros, so a rest of exactly "5" is a tie.
    const QString shortest = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype point = shortest.indexOf(u'.');
    QString integer = point < 0 ? shortest : shortest.left(point);
    QString fraction = point < 0 ? QString() : shortest.mid(point + 1);
    if (fraction.size() > wanted) {
        const QString rest = fraction.mid(wanted);
        fraction.truncate(wanted);
        const bool tie = rest == u"5";
        const bool above = !tie && rest.at(0) >= u'5';
        const QChar last = fraction.isEmpty() ? integer.back() : fraction.back();
        if (above || (tie && last.digitValue() % 2 != 0))
            roundUp(integer, fraction);
    } else {
        fraction += QString(wanted - fraction.size(), u'0');
    }

    QString text;
    if (value < 0 && !(allZeros(integer) && allZeros(fraction)))
        text += locale.negativeSign();
    bool fits = false;
    const qlonglong whole = integer.toLongLong(&fits);
    // Beyond 64 bits the digits are those of the nearest double; nothing the views show gets there.
    text += fits ? locale.toString(whole) : locale.toString(integer.toDouble(), 'f', 0);
    if (!fraction.isEmpty()) {
        text += locale.decimalPoint();
        for (const QChar digit : std::as_const(fraction))
            text += locale.toString(digit.digitValue());
    }
    return text;
}

std::optional<double> parsedDecimal(const QString &text, const QLocale &locale)
{
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value + 0.0; // −0 becomes 0
}

} // namespace Tessary
