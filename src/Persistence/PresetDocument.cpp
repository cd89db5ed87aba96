/*
 * Turns the bytes of a preset file into a list of presets with a version number, and back. Reading
 * goes from JSON text to the top-level object, then through the decoder of each preset, and judges
 * the version last. Writing builds the complete object tree and checks its numbers before it
 * produces bytes. Both malformed JSON and a wrong member reported by the JSON readers leave as
 * PresetCodingError.
 */
#include "Persistence/PresetDocument.h"

#include "Persistence/PresetCodingError.h"
#include "Persistence/PresetPersistenceError.h"
#include "Platform/JsonDecodingError.h"
#include "Platform/JsonReading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

// An integral JSON number that a double holds exactly.
qint64 requiredInteger(const QJsonObject &object, QLatin1String key)
{
    const double number = Json::requiredDouble(object, key);
    constexpr double exactLimit = 9007199254740992.0; // 2^53
    // The negated comparison also rejects NaN, for which `<=` is false. The limit keeps the cast
    // to qint64 defined: 3.0 passes and becomes 3, 2.5 fails the truncation test and 1e300 fails
    // the limit.
    if (!(std::abs(number) <= exactLimit) || std::trunc(number) != number)
        throw JsonDecodingError(u"member \""_s + key + u"\" is not an integer"_s);
    return qint64(number);
}

} // namespace

PresetDocument::PresetDocument(QList<PhotoPreset> presetList)
    : presets(std::move(presetList))
{ }

PresetDocument PresetDocument::fromJson(const QByteArray &json)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw PresetCodingError(PresetCodingError::Direction::decoding, parseError.errorString());

    PresetDocument result;
    try {
        if (!document.isObject())
            throw JsonDecodingError(u"the document is not an object"_s);
        const QJsonObject object = document.object();
        const QJsonValue presets = Json::requiredValue(object, "presets"_L1);
        if (!presets.isArray())
            throw JsonDecodingError(u"member \"presets\" is not an array"_s);
        for (const QJsonValue &preset : presets.toArray())
            result.presets.append(PhotoPreset::fromJson(preset));
        result.schemaVersion = requiredInteger(object, "schemaVersion"_L1);
    } catch (const JsonDecodingError &error) {
        throw PresetCodingError(PresetCodingError::Direction::decoding, error.reason());
    }
    // With a current version of 2, a file of version 3 throws here, while 1 and 2 are returned
    // with their number unchanged.
    if (result.schemaVersion > currentSchemaVersion)
        throw PresetPersistenceError::unsupportedVersion(result.schemaVersion);
    return result;
}

QByteArray PresetDocument::toJson() const
{
    QJsonArray presetArray;
    for (const PhotoPreset &preset : presets)
        presetArray.append(preset.toJson());
    const QJsonObject object{
        {u"presets"_s, presetArray},
        {u"schemaVersion"_s, double(schemaVersion)},
    };
    // QJsonDocument would write NaN and infinities as null without a word.
    if (!Json::allNumbersFinite(object))
        throw PresetCodingError(PresetCodingError::Direction::encoding, u"a number is not finite"_s);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

} // namespace Tessary
