/*
 * Turns raw image properties and XMP values into the texts and the capture date of a photo's
 * metadata. extract first pulls out the TIFF, EXIF and IPTC groups, then fills the fields along
 * three paths: firstString picks a text from sources listed by preference, number feeds the format
 * functions, and captureDate parses a text into a UTC time. A helper that finds nothing usable
 * returns none, so one bad value does not affect the other fields. The helpers keep no state, but
 * number texts depend on the default locale and dates without an offset on the system's time zone.
 */
#include "Metadata/MetadataExtractor.h"

#include "Platform/DecimalFormat.h"
#include "Platform/NumberConversion.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QTime>
#include <QVariantHash>
#include <QVariantList>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace Qt::StringLiterals;

namespace Tessary::MetadataExtractor {

namespace {

namespace Key = ImagePropertyKey;

// The candidates themselves are depth 0, so dictionaries nested up to four deep are still
// searched; the limit bounds the recursion of firstString.
constexpr int maxSearchDepth = 4;
constexpr int maxTextLength = 4096; // user-perceived characters

// Accepts a group stored as a map or as a hash. A missing group, or one of another type, becomes
// an empty map, so callers can look up keys without checking first.
QVariantMap dictionary(const QVariantMap &properties, const QString &key)
{
    const QVariant value = properties.value(key);
    if (value.typeId() == QMetaType::QVariantMap)
        return value.toMap();
    if (value.typeId() == QMetaType::QVariantHash) {
        const QVariantHash hash = value.toHash();
        QVariantMap map;
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    return {};
}

QString cutToMaxLength(const QString &text)
{
    // Fewer code units than the limit means fewer characters too.
    if (text.size() <= maxTextLength)
        return text;
    // Cutting at grapheme boundaries keeps a letter together with its combining accent, and
    // surrogate pairs whole. A text of 2500 such two-unit pairs has 5000 code units but only 2500
    // characters, so it runs out of boundaries in the loop and is returned uncut; 5000 plain
    // letters are cut to 4096.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (int count = 0; count < maxTextLength; ++count) {
        if (finder.toNextBoundary() < 0)
            return text;
    }
    return text.left(finder.position());
}

// Only a list whose elements are all texts counts; its first element is taken as it stands.
std::optional<QString> firstOfTextList(const QVariant &value)
{
    QStringList texts;
    if (value.typeId() == QMetaType::QStringList) {
        texts = value.toStringList();
    } else {
        const QVariantList list = value.toList();
        // One element of another type disqualifies the whole list: "a" followed by 5 gives none,
        // although the first element is a text.
        for (const QVariant &element : list) {
            if (element.typeId() != QMetaType::QString)
                return std::nullopt;
        }
        if (list.isEmpty())
            return std::nullopt;
        return list.first().toString();
    }
    if (texts.isEmpty())
        return std::nullopt;
    return texts.first();
}

// Returns the first candidate that yields a text, so the order of the list is the order of
// preference. Blank texts, unsuitable lists and other types, numbers included, are passed over. A
// plain text is trimmed before it is tested and returned; a list's text is only tested for being
// empty and keeps its spaces.
std::optional<QString> firstString(const QVariantList &candidates, int depth)
{
    if (depth > maxSearchDepth)
        return std::nullopt;
    for (const QVariant &candidate : candidates) {
        switch (candidate.typeId()) {
        case QMetaType::QString: {
            const QString trimmed = candidate.toString().trimmed();
            if (!trimmed.isEmpty())
                return cutToMaxLength(trimmed);
            break;
        }
        case QMetaType::QStringList:
        case QMetaType::QVariantList: {
            const std::optional<QString> first = firstOfTextList(candidate);
            if (first && !first->isEmpty())
                return cutToMaxLength(*first);
            break;
        }
        // QVariantMap hands out its values in ascending key order, so with several texts inside,
        // the one with the smallest key wins.
        case QMetaType::QVariantMap:
            // A dictionary ends the search, found or not.
            return firstString(candidate.toMap().values(), depth + 1);
        case QMetaType::QVariantHash:
            return firstString(candidate.toHash().values(), depth + 1);
        default:
            break;
        }
    }
    return std::nullopt;
}

std::optional<QString> firstString(const QVariantList &candidates)
{
    return firstString(candidates, 0);
}

std::optional<double> number(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (!isNumber(value))
        return std::nullopt;
    return value.toDouble();
}

// The value in the current locale: no fraction digit when whole, exactly one otherwise.
QString format(double value, QStringView suffix)
{
    // Wholeness is tested on the exact value, so a focal length of 50 gets no fraction digit and
    // 2.8 gets one.
    return formattedDecimal(value, value == std::floor(value) ? 0 : 1, QLocale()) + suffix;
}

std::optional<QString> formatFinite(std::optional<double> value, const QString &prefix, QStringView suffix)
{
    // An unreadable rational (NaN, infinity) is no measurement.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return prefix + format(*value, suffix);
}

std::optional<QString> formatExposureTime(double seconds)
{
    // Written as a negation so that NaN is caught along with zero and negative values. All of
    // these, and infinity, show as zero seconds here, whereas formatFinite gives none for a value
    // that is not finite.
    if (!(seconds > 0) || std::isinf(seconds))
        return u"0 s"_s;
    if (seconds >= 1)
        return format(seconds, u" s");
    // Times below one second become a fraction with a whole denominator: 0.008 gives 125 and so
    // "1/125 s", and 0.0166 gives 60.24, rounded to "1/60 s".
    const double denominator = std::round(1.0 / seconds);
    // A minute exposure can push the reciprocal past qint64 or to infinity, where the cast below
    // would be undefined.
    if (!(denominator < int64Limit))
        return std::nullopt;
    // QString::number ignores the locale, so the denominator carries no group separators: "1/8000
    // s".
    return u"1/"_s + QString::number(static_cast<qint64>(denominator)) + u" s";
}

std::optional<QString> formatExposureBias(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // Only a positive value needs its sign added, since a negative one brings its own: 0.3333
    // becomes "+0.3 EV" and 0 becomes "0 EV".
    return (value > 0 ? u"+"_s : QString()) + format(value, u"") + u" EV";
}

// Integer types are read directly because a double cannot hold every 64-bit integer exactly. An
// unsigned value above the signed maximum gives none instead of wrapping to a negative number.
std::optional<qint64> truncatedInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return value.toLongLong();
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar: {
        const qulonglong unsignedValue = value.toULongLong();
        if (unsignedValue > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(unsignedValue);
    }
    default: {
        const double truncated = std::trunc(value.toDouble());
        // The negated range test also rejects NaN, for which both comparisons are false. Within
        // range the fraction is dropped towards zero, so 100.9 gives 100.
        if (!(truncated >= -int64Limit && truncated < int64Limit))
            return std::nullopt;
        return static_cast<qint64>(truncated);
    }
    }
}

std::optional<QString> isoValue(const QVariantMap &exif)
{
    const QVariant value = exif.value(Key::exifISOSpeedRatings);
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = value.toList();
    if (list.isEmpty())
        return std::nullopt;
    // Every element must be a number, yet only the first is used: 400 and 800 give "400", while
    // 400 followed by a text gives none.
    for (const QVariant &element : list) {
        if (!isNumber(element))
            return std::nullopt;
    }
    const std::optional<qint64> iso = truncatedInteger(list.first());
    if (!iso)
        return std::nullopt;
    return QString::number(*iso);
}

// Reads exactly `count` ASCII digits at `pos`.
std::optional<int> digits(QStringView text, qsizetype pos, int count)
{
    if (pos + count > text.size())
        return std::nullopt;
    // Digits are compared by hand so that signs, spaces and digits of other scripts are refused.
    // Callers ask for two or four digits, which cannot overflow an int.
    int value = 0;
    for (qsizetype i = pos; i < pos + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "yyyy<d>MM<d>dd<t>HH:mm:ss" at the start of `text` (19 characters).
std::optional<std::pair<QDate, QTime>> dateAndTime(QStringView text, char16_t dateSeparator, char16_t timeSeparator)
{
    constexpr qsizetype length = 19;
    // The length test must come first, as it makes the fixed positions below valid. Anything after
    // the nineteenth character is ignored here and left for parseDate to judge.
    if (text.size() < length || text.at(4) != dateSeparator || text.at(7) != dateSeparator
        || text.at(10) != timeSeparator || text.at(13) != u':' || text.at(16) != u':')
        return std::nullopt;
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    const auto second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    // Year 0 does not exist in the Gregorian calendar; QDate rejects it along with bad days.
    const QDate date(*year, *month, *day);
    if (*year == 0 || !date.isValid() || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    return std::pair{date, QTime(*hour, *minute, *second)};
}

std::optional<QDateTime> localDateTime(const std::pair<QDate, QTime> &parts)
{
    // The text names no zone, so it is read in the system's zone. For a skipped wall time Qt may
    // report an invalid or a shifted result, hence the check of both validity and the parts.
    const QDateTime local(parts.first, parts.second, Qt::LocalTime);
    // A wall time skipped by a daylight-saving change does not exist: no date, not a shifted one.
    if (!local.isValid() || local.date() != parts.first || local.time() != parts.second)
        return std::nullopt;
    return local.toUTC();
}

// "Z", "±HH:MM" or "±HH:MM:SS" filling all of `text`, in seconds east of UTC.
std::optional<int> utcOffset(QStringView text)
{
    if (text == u"Z")
        return 0;
    if ((text.size() != 6 && text.size() != 9) || (text.at(0) != u'+' && text.at(0) != u'-') || text.at(3) != u':')
        return std::nullopt;
    const auto hours = digits(text, 1, 2);
    const auto minutes = digits(text, 4, 2);
    // Starts at 0 so that the short form without seconds passes the checks below; in the long form
    // a wrong separator or a bad digit turns it into none.
    std::optional<int> seconds = 0;
    if (text.size() == 9)
        seconds = text.at(6) == u':' ? digits(text, 7, 2) : std::nullopt;
    if (!hours || !minutes || !seconds || *hours > 23 || *minutes > 59 || *seconds > 59)
        return std::nullopt;
    // "+05:30" gives 5 × 3600 + 30 × 60 = 19800, and "-05:30" gives -19800.
    const int offset = *hours * 3600 + *minutes * 60 + *seconds;
    return text.at(0) == u'-' ? -offset : offset;
}

// Takes the colon form with a space, exactly 19 characters long, or the hyphen form with a "T",
// which may carry an offset. Any other tail, such as fractional seconds, makes the whole date
// none.
std::optional<QDateTime> parseDate(QStringView text)
{
    if (text.size() == 19) {
        if (const auto parts = dateAndTime(text, u':', u' '))
            return localDateTime(*parts);
    }
    if (const auto parts = dateAndTime(text, u'-', u'T')) {
        if (text.size() > 19) {
            // An offset counts seconds east of UTC, so it is subtracted: 12:00:00+02:00 is 12:00
            // less 7200 seconds, 10:00 UTC. This path does not involve the system's zone.
            if (const auto offset = utcOffset(text.mid(19)))
                return QDateTime(parts->first, parts->second, Qt::UTC).addSecs(-*offset);
            return std::nullopt;
        }
        return localDateTime(*parts);
    }
    return std::nullopt;
}

std::optional<QDateTime> captureDate(const QVariantMap &exif, const QVariantMap &tiff, const QVariantMap &xmp)
{
    // Only the first text found is parsed: a later source never stands in for an unreadable one.
    const std::optional<QString> text
        = firstString({exif.value(Key::exifDateTimeOriginal), exif.value(Key::exifDateTimeDigitized),
                       tiff.value(Key::tiffDateTime), xmp.value(XmpKey::photoshopDateCreated)});
    if (!text)
        return std::nullopt;
    return parseDate(*text);
}

} // namespace

PhotoMetadata extract(const ImageProperties &properties, const XmpValues &xmp, const QString &filename)
{
    const QVariantMap tiff = dictionary(properties, Key::tiffGroup);
    const QVariantMap exif = dictionary(properties, Key::exifGroup);
    const QVariantMap iptc = dictionary(properties, Key::iptcGroup);

    PhotoMetadata metadata;
    metadata.filename = filename;
    metadata.captureDate = captureDate(exif, tiff, xmp);
    metadata.cameraMake = firstString({tiff.value(Key::tiffMake)});
    metadata.cameraModel = firstString({tiff.value(Key::tiffModel)});
    // A blank EXIF lens text does not block the XMP values, because firstString moves on to the
    // next candidate.
    metadata.lens
        = firstString({exif.value(Key::exifLensModel), xmp.value(XmpKey::auxLens), xmp.value(XmpKey::exifEXLensModel)});
    metadata.focalLength = formatFinite(number(exif, Key::exifFocalLength), QString(), u" mm");
    metadata.aperture = formatFinite(number(exif, Key::exifFNumber), u"f/"_s, u"");
    // The formatter takes a plain double, so a missing exposure has to be sorted out here; passing
    // 0 in its place would show as "0 s".
    if (const std::optional<double> exposure = number(exif, Key::exifExposureTime))
        metadata.shutterSpeed = formatExposureTime(*exposure);
    metadata.iso = isoValue(exif);
    if (const std::optional<double> bias = number(exif, Key::exifExposureBiasValue))
        metadata.exposureCompensation = formatExposureBias(*bias);
    metadata.artist = firstString({tiff.value(Key::tiffArtist), iptc.value(Key::iptcByline)});
    metadata.copyright = firstString({tiff.value(Key::tiffCopyright), iptc.value(Key::iptcCopyrightNotice)});
    metadata.title = firstString({iptc.value(Key::iptcObjectName), xmp.value(XmpKey::dcTitle)});
    // IPTC outranks TIFF and TIFF outranks XMP; reordering this list changes which caption is
    // shown when several are present.
    metadata.caption = firstString({iptc.value(Key::iptcCaptionAbstract), tiff.value(Key::tiffImageDescription),
                                    xmp.value(XmpKey::dcDescription)});
    return metadata;
}

} // namespace Tessary::MetadataExtractor
