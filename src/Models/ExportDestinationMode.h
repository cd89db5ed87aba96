#pragma once

#include "Models/EnumerationTable.h"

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

// The cases in their listed order with their stored strings.
inline constexpr auto exportDestinationModeTable = enumerationTable<ExportDestinationMode, "ExportDestinationMode">({
    {ExportDestinationMode::chosenFolder, QT_TRANSLATE_NOOP("ExportDestinationMode", "Chosen Folder")},
    {ExportDestinationMode::sourceSubfolder, QT_TRANSLATE_NOOP("ExportDestinationMode", "Beside Each Source")},
});

// "Chosen Folder", "Beside Each Source".
inline QString storedString(ExportDestinationMode mode)
{
    return exportDestinationModeTable.storedString(mode);
}

// A picker's label, in the user's language.
inline QString displayName(ExportDestinationMode mode)
{
    return exportDestinationModeTable.displayName(mode);
}

inline std::optional<ExportDestinationMode> exportDestinationModeFromStoredString(const QString &text)
{
    return exportDestinationModeTable.fromStoredString(text);
}

constexpr std::array<ExportDestinationMode, 2> allExportDestinationModes()
{
    return exportDestinationModeTable.values();
}

inline size_t qHash(ExportDestinationMode mode, size_t seed = 0) noexcept
{
    return exportDestinationModeTable.hash(mode, seed);
}

} // namespace Tessary
