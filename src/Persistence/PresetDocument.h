#pragma once

#include "Persistence/PhotoPreset.h"

#include <QByteArray>
#include <QList>

namespace Tessary {

// The top level of the preset file: one JSON object {"presets": [...], "schemaVersion": N} in
// UTF-8. No comparison.
struct PresetDocument
{
    // The layout version every write stores.
    static constexpr qint64 currentSchemaVersion = 2;

    PresetDocument() = default;
    // A document of the presets, in their order, at the current version.
    explicit PresetDocument(QList<PhotoPreset> presets);

    qint64 schemaVersion = currentSchemaVersion;
    QList<PhotoPreset> presets;

    // Decodes the whole document, every preset included, and only then compares the version:
    // above currentSchemaVersion throws PresetPersistenceError::unsupportedVersion carrying it;
    // any older version (also 0 or negative) is accepted as it is. A document that is not JSON or
    // does not have the form throws PresetCodingError (decoding), also when its version is newer.
    // Unknown members are ignored.
    static PresetDocument fromJson(const QByteArray &json);

    // Pretty-printed, the members of every object in ascending key order. Throws PresetCodingError
    // (encoding), writing nothing, when a number is not finite or a date cannot be written.
    QByteArray toJson() const;
};

} // namespace Tessary
