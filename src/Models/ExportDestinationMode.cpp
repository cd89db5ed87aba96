/*
 * Converts export destination modes to and from their stored strings and hashes them, with each
 * function passing its argument to exportDestinationModeTable.
 */
#include "Models/ExportDestinationMode.h"

namespace Tessary {

QString storedString(ExportDestinationMode mode)
{
    return exportDestinationModeTable.storedString(mode);
}

std::optional<ExportDestinationMode> exportDestinationModeFromStoredString(const QString &text)
{
    return exportDestinationModeTable.fromStoredString(text);
}

size_t qHash(ExportDestinationMode mode, size_t seed) noexcept
{
    return exportDestinationModeTable.hash(mode, seed);
}

} // namespace Tessary
