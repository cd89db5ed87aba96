#pragma once

#include "Platform/JsonDecodingError.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QString>
#include <QUuid>

#include <optional>

// Strict helpers for reading JSON documents, shared by every reader of the system.
//
// Reading rules, the same everywhere:
//  - "required" members must be present and not null, and of the named JSON type;
//  - "optional" members that are absent or null read as std::nullopt; present with another JSON
//    type they fail;
//  - numbers are taken as they stand: no range check, no clamping;
//  - every failure throws JsonDecodingError with a short English reason naming the member.
//
// Writing: the toJson functions of the value types write what they hold, including NaN or an
// infinity, which QJsonDocument would silently turn into null. The writer of a whole document
// checks allNumbersFinite() on what it is about to write and refuses a document that fails it.
namespace Tessary::Json {

// The value as an object; `what` names it in the failure reason.
QJsonObject requireObject(const QJsonValue &value, QLatin1String what);

// The member's value, present and not null.
QJsonValue requiredValue(const QJsonObject &object, QLatin1String key);
// The member's value, or nullopt when it is absent or null.
std::optional<QJsonValue> optionalValue(const QJsonObject &object, QLatin1String key);

QJsonObject requiredObject(const QJsonObject &object, QLatin1String key);

double requiredDouble(const QJsonObject &object, QLatin1String key);
std::optional<double> optionalDouble(const QJsonObject &object, QLatin1String key);

bool requiredBool(const QJsonObject &object, QLatin1String key);
std::optional<bool> optionalBool(const QJsonObject &object, QLatin1String key);

QString requiredString(const QJsonObject &object, QLatin1String key);
std::optional<QString> optionalString(const QJsonObject &object, QLatin1String key);

// A UUID in its 36-character hyphenated form (8-4-4-4-12 hexadecimal digits, either letter
// case), nothing before or after it, no braces. nullopt for any other text.
std::optional<QUuid> parseUuid(QStringView text);
// The 36-character hyphenated form in upper case, as every document of the system writes it.
QString uuidString(const QUuid &uuid);
// A required string member holding a UUID in the form parseUuid accepts.
QUuid requiredUuid(const QJsonObject &object, QLatin1String key);

// A stored enumeration value: a string member that must be exactly (case included) one of the
// stored strings, looked up with the enumeration's `<x>FromStoredString` function.
template<typename Enum>
Enum requiredEnum(const QJsonObject &object, QLatin1String key,
                  std::optional<Enum> (*fromStoredString)(const QString &));
template<typename Enum>
std::optional<Enum> optionalEnum(const QJsonObject &object, QLatin1String key,
                                 std::optional<Enum> (*fromStoredString)(const QString &));

// Throws the failure for a string member that is none of its enumeration's stored strings.
[[noreturn]] void throwUnknownValue(QLatin1String key, const QString &text);

// True when every number in the value (recursively through arrays and objects) is finite.
bool allNumbersFinite(const QJsonValue &value);

template<typename Enum>
Enum requiredEnum(const QJsonObject &object, QLatin1String key,
                  std::optional<Enum> (*fromStoredString)(const QString &))
{
    const QString text = requiredString(object, key);
    if (const std::optional<Enum> value = fromStoredString(text))
        return *value;
    throwUnknownValue(key, text);
}

template<typename Enum>
std::optional<Enum> optionalEnum(const QJsonObject &object, QLatin1String key,
                                 std::optional<Enum> (*fromStoredString)(const QString &))
{
    const std::optional<QString> text = optionalString(object, key);
    if (!text)
        return std::nullopt;
    if (const std::optional<Enum> value = fromStoredString(*text))
        return value;
    throwUnknownValue(key, *text);
}

} // namespace Tessary::Json
