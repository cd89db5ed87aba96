#include "Persistence/LogoAssetError.h"

#include <array>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

// A file size in decimal units as file managers show it: "999 bytes", "12 KB", "100.5 MB",
// "2.15 GB". Whole kilobytes, one decimal for megabytes, two from gigabytes on, trailing zeros
// dropped, halves rounded up; "." and no grouping whatever the locale, like every number in the
// system's error texts.
QString formattedByteCount(qint64 bytes)
{
    const quint64 magnitude = bytes < 0 ? quint64(0) - quint64(bytes) : quint64(bytes);
    const QString sign = bytes < 0 ? u"-"_s : QString();
    if (magnitude < 1000)
        return sign + QString::number(magnitude) + (magnitude == 1 ? u" byte"_s : u" bytes"_s);

    static constexpr std::array<QStringView, 6> units = {u"KB", u"MB", u"GB", u"TB", u"PB", u"EB"};
    static constexpr std::array<int, 6> decimals = {0, 1, 2, 2, 2, 2};
    std::size_t unit = 0;
    quint64 divisor = 1000;
    while (unit + 1 < units.size() && magnitude / divisor >= 1000) {
        divisor *= 1000;
        ++unit;
    }
    for (;;) {
        const quint64 factor = decimals[unit] == 0 ? 1 : (decimals[unit] == 1 ? 10 : 100);
        const quint64 step = divisor / factor;
        // In units of the last decimal shown; the divisor is a multiple of the factor, so nothing
        // overflows.
        const quint64 scaled = magnitude / divisor * factor + (magnitude % divisor + step / 2) / step;
        if (scaled >= 1000 * factor && unit + 1 < units.size()) {
            // Rounded up to a full thousand: "1 MB", not "1000 KB".
            divisor *= 1000;
            ++unit;
            continue;
        }
        QString text = sign + QString::number(scaled / factor);
        if (factor > 1) {
            QString fraction = QString::number(scaled % factor).rightJustified(decimals[unit], u'0');
            while (fraction.endsWith(u'0'))
                fraction.chop(1);
            if (!fraction.isEmpty())
                text += u'.' + fraction;
        }
        return text + u' ' + units[unit].toString();
    }
}

} // namespace

QString LogoAssetError::errorDescription() const
{
    switch (m_kind) {
    case Kind::fileTooLarge:
        return u"The logo file is too large to import safely ("_s + formattedByteCount(m_bytes) + u")."_s;
    case Kind::malformed:
        return u"The logo file could not be decoded."_s;
    case Kind::unsupportedType:
        return u"Choose a PNG, TIFF, or PDF logo. SVG is not supported yet."_s;
    case Kind::unreasonableDimensions:
        return u"The logo has unsafe or unreasonable dimensions."_s;
    case Kind::missingManagedAsset:
        return u"The saved logo asset is missing. Import it again."_s;
    }
    return QString();
}

std::optional<QString> LogoAssetError::recoverySuggestion() const
{
    switch (m_kind) {
    case Kind::fileTooLarge:
    case Kind::unreasonableDimensions:
        return u"Resize or simplify the logo, then import the smaller copy."_s;
    case Kind::malformed:
        return u"Open the asset in an image editor and export a fresh copy."_s;
    case Kind::unsupportedType:
        return u"Export a tightly cropped PNG, TIFF, or PDF copy."_s;
    case Kind::missingManagedAsset:
        return u"Use Replace Logo to select the asset again."_s;
    }
    return std::nullopt;
}

} // namespace Tessary
