/*
 * Converts a named preset to and from its JSON object, with strict rules for the two dates.
 * Reading takes each date through requiredDate and parseDate, which accept one fixed layout and
 * normalise the result to UTC; writing goes through dateText, which emits that layout with "Z". A
 * missing or malformed member ends the conversion with an exception, so no partly filled preset is
 * returned.
 */
#include "Persistence/PhotoPreset.h"

#include "Persistence/PresetCodingError.h"
#include "Platform/JsonReading.h"

#include <QHashFunctions>

#include <optional>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

// The value of `count` ASCII digits at `at`, or -1. (QChar::isDigit also takes other scripts.)
int asciiNumber(QStringView text, qsizetype at, qsizetype count)
{
    // A field that would run past the end gives -1, so text[i] below stays in range.
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "YYYY-MM-DDTHH:MM:SS" followed by "Z", "±HH:MM" or "±HHMM", and nothing else: no fraction of a
// second, no missing zone, no lower-case separators. Qt's ISO parser takes more than this.
std::optional<QDateTime> parseDate(QStringView text)
{
    // Nineteen characters of date and time plus at least one of zone. The length is tested first
    // because the index checks after it rely on it.
    if (text.size() < 20 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':'
        || text[16] != u':')
        return std::nullopt;
    const int year = asciiNumber(text, 0, 4);
    const int month = asciiNumber(text, 5, 2);
    const int day = asciiNumber(text, 8, 2);
    const int hour = asciiNumber(text, 11, 2);
    const int minute = asciiNumber(text, 14, 2);
    const int second = asciiNumber(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;

    const QStringView zone = text.mid(19);
    int offsetSeconds = 0;
    if (zone != u"Z") {
        // Two numeric forms pass: six characters with a colon at index 3, or five without one. The
        // minutes therefore start at index 4 or 3.
        const bool colon = zone.size() == 6 && zone[3] == u':';
        if ((zone.size() != 5 && !colon) || (zone[0] != u'+' && zone[0] != u'-'))
            return std::nullopt;
        const int offsetHours = asciiNumber(zone, 1, 2);
        const int offsetMinutes = asciiNumber(zone, colon ? 4 : 3, 2);
        if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59)
            return std::nullopt;
        // The sign covers hours and minutes together: "-0530" gives -(5 * 3600 + 30 * 60) = -19800
        // seconds.
        offsetSeconds = (zone[0] == u'-' ? -1 : 1) * (offsetHours * 3600 + offsetMinutes * 60);
    }

    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // The digits may still name no real day, such as 30 February, which QDate reports as invalid.
    if (!date.isValid() || !time.isValid() || hour > 23 || second > 59)
        return std::nullopt;
    // The offset is folded into the instant and not kept: 12:00:00 at "+02:00" becomes 10:00:00
    // UTC.
    return QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds).toUTC();
}

QDateTime requiredDate(const QJsonObject &object, QLatin1String key)
{
    const QString text = Json::requiredString(object, key);
    if (std::optional<QDateTime> date = parseDate(text))
        return *date;
    throw JsonDecodingError(u"member \""_s + key + u"\" is not an ISO 8601 date and time"_s);
}

QString dateText(const QDateTime &date, QLatin1String key)
{
    const QDateTime utc = date.toUTC();
    // The year is tested after conversion, since the offset can move it: 23:30 on 31 December 9999
    // at -01:00 is already year 10000 in UTC.
    if (!date.isValid() || utc.date().year() < 0 || utc.date().year() > 9999)
        throw PresetCodingError(PresetCodingError::Direction::encoding,
                                u"member \""_s + key + u"\" is not a date with a four-digit year"_s);
    return utc.toString(u"yyyy-MM-dd'T'HH:mm:ss'Z'"_s);
}

} // namespace

PhotoPreset PhotoPreset::fromJson(const QJsonValue &value)
{
    const QJsonObject object = Json::requireObject(value, "preset"_L1);
    PhotoPreset preset;
    preset.id = Json::requiredUuid(object, "id"_L1);
    preset.name = Json::requiredString(object, "name"_L1);
    preset.payload = PresetPayload::fromJson(Json::requiredValue(object, "payload"_L1));
    preset.createdAt = requiredDate(object, "createdAt"_L1);
    preset.modifiedAt = requiredDate(object, "modifiedAt"_L1);
    return preset;
}

QJsonObject PhotoPreset::toJson() const
{
    return {
        {u"id"_s, Json::uuidString(id)},
        {u"name"_s, name},
        {u"payload"_s, payload.toJson()},
        {u"createdAt"_s, dateText(createdAt, "createdAt"_L1)},
        {u"modifiedAt"_s, dateText(modifiedAt, "modifiedAt"_L1)},
    };
}

size_t qHash(const PhotoPreset &preset, size_t seed) noexcept
{
    // Hashes the same fields that operator== compares; a field added to one must be considered in
    // the other, or equal presets could hash differently.
    return qHashMulti(seed, preset.id, preset.name, preset.payload, preset.createdAt, preset.modifiedAt);
}

} // namespace Tessary
