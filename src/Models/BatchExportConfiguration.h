#pragma once

#include "Models/CollisionRule.h"
#include "Models/ExportDestinationMode.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace Tessary {

// The export options of one window. No field is checked when it is set: the planner checks the
// folder fields when a run is planned, and the coordinator runs at least one job at a time
// whatever maximumConcurrentExports holds. Presets store destinationMode, sourceSubfolderName,
// filenameTemplate and collisionRule, never the chosen folder or the concurrency.
struct BatchExportConfiguration
{
    ExportDestinationMode destinationMode = ExportDestinationMode::chosenFolder;
    // The folder chosen in the export options (a local file URL), if any.
    std::optional<QUrl> chosenFolder;
    QString sourceSubfolderName = QStringLiteral("Kelvra Export");
    // "{filename}" and "{index}" are replaced (see FilenameTemplate).
    QString filenameTemplate = QStringLiteral("{filename}_framed");
    CollisionRule collisionRule = CollisionRule::appendNumber;
    qint64 maximumConcurrentExports = 2;

    friend bool operator==(const BatchExportConfiguration &, const BatchExportConfiguration &) = default;
};

size_t qHash(const BatchExportConfiguration &configuration, size_t seed = 0);

} // namespace Tessary
