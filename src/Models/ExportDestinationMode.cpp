#include "Models/ExportDestinationMode.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace Tessary {

QString storedString(ExportDestinationMode mode)
{
    switch (mode) {
    case ExportDestinationMode::chosenFolder:
        return u"Chosen Folder"_s;
    case ExportDestinationMode::sourceSubfolder:
        return u"Beside Each Source"_s;
    }
    return {};
}

std::optional<ExportDestinationMode> exportDestinationModeFromStoredString(const QString &text)
{
    for (ExportDestinationMode mode : allExportDestinationModes()) {
        if (storedString(mode) == text)
            return mode;
    }
    return std::nullopt;
}

size_t qHash(ExportDestinationMode mode, size_t seed) noexcept
{
    return ::qHash(static_cast<int>(mode), seed);
}

} // namespace Tessary
