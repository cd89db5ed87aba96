/*
 * Reads typed members out of JSON objects and checks the values found. The typed readers fetch
 * through requiredValue() or optionalValue(), directly or by way of another reader, and test the
 * JSON type before converting, because Qt's own conversions return a default value on a wrong type
 * instead of failing. The functions share no state and can be called in any order.
 */
#include "Platform/JsonReading.h"

#include <QJsonArray>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Tessary::Json {

namespace {

[[noreturn]] void throwWrongType(QLatin1String key, QLatin1String expected)
{
    throw JsonDecodingError(u"member \""_s + key + u"\" is not "_s + expected);
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

QJsonObject requireObject(const QJsonValue &value, QLatin1String what)
{
    if (!value.isObject())
        throw JsonDecodingError(QString(what) + u" is not an object"_s);
    return value.toObject();
}

QJsonValue requiredValue(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    // An absent key reads as undefined and a written null as null; both count as missing, so the
    // reason does not tell them apart.
    if (value.isUndefined() || value.isNull())
        throw JsonDecodingError(u"member \""_s + key + u"\" is missing"_s);
    return value;
}

std::optional<QJsonValue> optionalValue(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

QJsonObject requiredObject(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = requiredValue(object, key);
    if (!value.isObject())
        throwWrongType(key, "an object"_L1);
    return value.toObject();
}

double requiredDouble(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = requiredValue(object, key);
    if (!value.isDouble())
        throwWrongType(key, "a number"_L1);
    return value.toDouble();
}

std::optional<double> optionalDouble(const QJsonObject &object, QLatin1String key)
{
    const std::optional<QJsonValue> value = optionalValue(object, key);
    if (!value)
        return std::nullopt;
    // Only absence gives nullopt. A member that is present as the string "12" throws here, so a
    // malformed document is not mistaken for one without the member.
    if (!value->isDouble())
        throwWrongType(key, "a number"_L1);
    return value->toDouble();
}

bool requiredBool(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = requiredValue(object, key);
    if (!value.isBool())
        throwWrongType(key, "a boolean"_L1);
    return value.toBool();
}

std::optional<bool> optionalBool(const QJsonObject &object, QLatin1String key)
{
    const std::optional<QJsonValue> value = optionalValue(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isBool())
        throwWrongType(key, "a boolean"_L1);
    return value->toBool();
}

QString requiredString(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = requiredValue(object, key);
    if (!value.isString())
        throwWrongType(key, "a string"_L1);
    return value.toString();
}

std::optional<QString> optionalString(const QJsonObject &object, QLatin1String key)
{
    const std::optional<QJsonValue> value = optionalValue(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isString())
        throwWrongType(key, "a string"_L1);
    return value->toString();
}

std::optional<QUuid> parseUuid(QStringView text)
{
    // QUuid itself also takes braces and ignores what follows: check the fixed form first.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The hyphens follow groups of 8, 4, 4 and 4 digits: 8, then 8 + 1 + 4 = 13, then 18 and
        // 23.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != u'-' : !isHexDigit(text[i]))
            return std::nullopt;
    }
    const QUuid uuid = QUuid::fromString(text);
    // fromString() reports failure with the null UUID, which is also the correct result for the
    // all-zero text, so only that text may yield it.
    if (uuid.isNull() && text != u"00000000-0000-0000-0000-000000000000")
        return std::nullopt;
    return uuid;
}

QString uuidString(const QUuid &uuid)
{
    // Qt writes the digits in lower case. parseUuid() accepts both cases, so the result reads back
    // as the same UUID.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QUuid requiredUuid(const QJsonObject &object, QLatin1String key)
{
    // A missing member or one that is not a string already throws here; the error below is left
    // for text of the wrong form.
    const QString text = requiredString(object, key);
    if (const std::optional<QUuid> uuid = parseUuid(text))
        return *uuid;
    throw JsonDecodingError(u"member \""_s + key + u"\" is not a UUID"_s);
}

void throwUnknownValue(QLatin1String key, const QString &text)
{
    throw JsonDecodingError(u"member \""_s + key + u"\" holds the unknown value \""_s + text + u"\""_s);
}

// Walks the value depth first and stops at the first NaN or infinity. Empty arrays and objects
// pass.
bool allNumbersFinite(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return std::isfinite(value.toDouble());
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        for (const QJsonValue &element : array) {
            if (!allNumbersFinite(element))
                return false;
        }
        return true;
    }
    case QJsonValue::Object: {
        // Held in a variable because begin() and end() must come from the same object; each
        // toObject() call returns a separate one.
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!allNumbersFinite(it.value()))
                return false;
        }
        return true;
    }
    default:
        // Strings, booleans, null and undefined hold no number that could fail.
        return true;
    }
}

} // namespace Tessary::Json
