#pragma once

#include <QString>

#include <array>
#include <optional>

namespace Tessary {

// Where the files of an export run go.
enum class ExportDestinationMode {
    // Every file goes into the configuration's chosen folder.
    chosenFolder,
    // Every file goes into a subfolder, named by the configuration, inside its source's folder.
    sourceSubfolder,
};

// "Chosen Folder", "Beside Each Source".
QString storedString(ExportDestinationMode mode);
std::optional<ExportDestinationMode> exportDestinationModeFromStoredString(const QString &text);

constexpr std::array<ExportDestinationMode, 2> allExportDestinationModes()
{
    return {ExportDestinationMode::chosenFolder, ExportDestinationMode::sourceSubfolder};
}

size_t qHash(ExportDestinationMode mode, size_t seed = 0) noexcept;

} // namespace Tessary
