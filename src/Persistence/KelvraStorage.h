#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace Tessary::KelvraStorage {

// The file-system calls the data folder needs, replaceable so that tests can make the legacy
// move fail. Paths are absolute local paths.
struct FileManager
{
    // The user's generic data folder ($XDG_DATA_HOME, else ~/.local/share); nullopt when the
    // system reports none.
    std::function<std::optional<QString>()> userDataDirectory;
    // Whether anything (a file, a folder, even a dangling link) exists at the path.
    std::function<bool(const QString &path)> itemExists;
    // Moves `from` to `to` in one step, never replacing anything at `to`; false on any failure.
    std::function<bool(const QString &from, const QString &to)> moveItem;

    // The real calls: QStandardPaths::GenericDataLocation, lstat and renameat2(RENAME_NOREPLACE).
    static const FileManager &standard();
};

// The URL of the data folder "Kelvra" inside the user's data folder (no trailing slash). When it
// does not exist yet, the first legacy folder found ("Ostrevan", else "Tessary", beside it) is
// moved into its place; the move never
// replaces anything, and when it fails the legacy folder itself is returned so that its files
// keep being used. Never creates the folder and never fails. Safe to call on any thread.
QUrl applicationSupportDirectory(const FileManager &fileManager = FileManager::standard());

} // namespace Tessary::KelvraStorage
