/*
 * Hashes the same fields that the defaulted equality compares, so equal configurations hash alike.
 */
#include "Models/BatchExportConfiguration.h"

#include <QHashFunctions>

namespace Tessary {

size_t qHash(const BatchExportConfiguration &configuration, size_t seed)
{
    // The flag lets the hash tell an unset folder from one set to an empty URL.
    const bool hasFolder = configuration.chosenFolder.has_value();
    return qHashMulti(seed, configuration.destinationMode, hasFolder, hasFolder ? *configuration.chosenFolder : QUrl(),
                      configuration.sourceSubfolderName, configuration.filenameTemplate, configuration.collisionRule,
                      configuration.maximumConcurrentExports);
}

} // namespace Tessary
