#pragma once

#include "Persistence/PresetPayload.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>

namespace Tessary {

// A named preset. Its identity in lists is `id`. Dates are points in time; as stored in the file
// they have whole seconds.
struct PhotoPreset
{
    // Fixed when the preset is made.
    QUuid id;
    // The library trims it whenever it sets it; read from a file as stored.
    QString name;
    // Never changed after the preset is made.
    PresetPayload payload;
    // When the preset was made; never changes.
    QDateTime createdAt;
    // The same moment as createdAt when made; the moment of the last rename.
    QDateTime modifiedAt;

    // {"createdAt", "id", "modifiedAt", "name", "payload"}, all required. The id is a UUID in its
    // 36-character hyphenated form (either letter case, no braces); dates are ISO 8601 with whole
    // seconds and a zone: "Z" or a numeric offset ("+02:00", "+0200"). Throws JsonDecodingError.
    static PhotoPreset fromJson(const QJsonValue &value);
    // The id in upper case; dates in UTC with whole seconds (a fraction is dropped) and "Z".
    // Throws PresetCodingError for a date that is not valid or has no four-digit year.
    QJsonObject toJson() const;

    // Field by field; dates as points in time.
    friend bool operator==(const PhotoPreset &, const PhotoPreset &) = default;
};

size_t qHash(const PhotoPreset &preset, size_t seed = 0) noexcept;

} // namespace Tessary
