/*
 * Formats a byte count with decimal units (steps of 1000), rounding half away from zero. It picks
 * a unit by plain division, rounds to that unit's number of decimals, moves up a unit if rounding
 * reaches 1000, and drops trailing zeros.
 */
#include "Platform/ByteCountFormat.h"

#include <QCoreApplication>

#include <array>

using namespace Qt::StringLiterals;

namespace Tessary {

QString formattedByteCount(qint64 bytes)
{
    // Negated as an unsigned number, because the smallest qint64 has no positive counterpart.
    const quint64 magnitude = bytes < 0 ? quint64(0) - quint64(bytes) : quint64(bytes);
    const QString sign = bytes < 0 ? u"-"_s : QString();
    if (magnitude < 1000)
        return magnitude == 1 ? QCoreApplication::translate("ByteCountFormat", "%1 byte").arg(QString(sign + u'1'))
                              : QCoreApplication::translate("ByteCountFormat", "%1 bytes")
                                    .arg(QString(sign + QString::number(magnitude)));

    // "%1" is the number, e.g. "1.5".
    static constexpr std::array<const char *, 6> units
        = {QT_TRANSLATE_NOOP("ByteCountFormat", "%1 KB"), QT_TRANSLATE_NOOP("ByteCountFormat", "%1 MB"),
           QT_TRANSLATE_NOOP("ByteCountFormat", "%1 GB"), QT_TRANSLATE_NOOP("ByteCountFormat", "%1 TB"),
           QT_TRANSLATE_NOOP("ByteCountFormat", "%1 PB"), QT_TRANSLATE_NOOP("ByteCountFormat", "%1 EB")};
    static constexpr std::array<int, 6> decimals = {0, 1, 2, 2, 2, 2};
    std::size_t unit = 0;
    quint64 divisor = 1000;
    while (unit + 1 < units.size() && magnitude / divisor >= 1000) {
        divisor *= 1000;
        ++unit;
    }
    for (;;) {
        const quint64 factor = decimals[unit] == 0 ? 1 : (decimals[unit] == 1 ? 10 : 100);
        // The size of one step of the last decimal shown. For 1,550,000 bytes the divisor is
        // 1,000,000, the factor 10 and the step 100,000, so scaled is 10 + 6 = 16, shown as 1.6
        // MB.
        const quint64 step = divisor / factor;
        // In units of the last decimal shown; the divisor is a multiple of the factor, so nothing
        // overflows.
        const quint64 scaled = magnitude / divisor * factor + (magnitude % divisor + step / 2) / step;
        // 999,500 bytes round to 1000 KB; the next pass, in MB, gives scaled 10 with factor 10,
        // which is 1.
        if (scaled >= 1000 * factor && unit + 1 < units.size()) {
            // Rounded up to a full thousand: "1 MB", not "1000 KB".
            divisor *= 1000;
            ++unit;
            continue;
        }
        QString text = sign + QString::number(scaled / factor);
        if (factor > 1) {
            // Padding keeps the leading zero: 1,050,000,000 bytes give scaled 105 and the
            // remainder 5, which must read "05" for 1.05 GB.
            QString fraction = QString::number(scaled % factor).rightJustified(decimals[unit], u'0');
            while (fraction.endsWith(u'0'))
                fraction.chop(1);
            if (!fraction.isEmpty())
                text += u'.' + fraction;
        }
        return QCoreApplication::translate("ByteCountFormat", units[unit]).arg(text);
    }
}

} // namespace Tessary
