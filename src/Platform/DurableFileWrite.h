#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace Tessary::DurableFileWrite {

// Writes a whole file so that a full disk, a failing disk or a power loss never leaves an empty or
// short file under its final name: the bytes go to a new hidden file beside the target
// (".<name>-<random>.tmp"), which is flushed to the disk (fdatasync) and closed, and only then
// gets its final name; the folder is synced after that, so the name itself survives a power loss.
// Any failure before the naming removes the hidden file and leaves the target as it was, byte for
// byte. Any thread.
//
// While the hidden file has its name, the write holds an exclusive flock on it (see
// StaleFileSweep), also after the file was closed; a process that dies while writing leaves its
// hidden file unlocked, for removeStale.

enum class Placement {
    // Atomically replaces whatever file is at the target (rename); the new file takes over the
    // permissions of the one it replaces.
    replace,
    // Fails with EEXIST when anything is at the target (renameat2 with RENAME_NOREPLACE).
    neverReplace,
};

// Where a write stopped.
enum class Step {
    // Nothing failed: the file has its name and its folder was synced.
    none,
    // Reading the source of a copy.
    readSource,
    // Making the hidden file.
    create,
    write,
    // Flushing the file's data to the disk.
    syncData,
    close,
    // Giving the file its final name.
    place,
    // Syncing the folder; the file already has its final name and its whole content.
    syncFolder,
};

struct Outcome
{
    Step step = Step::none;
    // The errno of the failure; 0 when nothing failed.
    int error = 0;

    bool succeeded() const { return step == Step::none; }
};

// The system calls of a write, as replaceable operations: each member starts as the real call and
// tests put fakes in its place. Each returns 0 or the errno of its failure. Paths are local paths.
struct Calls
{
    // Makes a new file for writing (O_CREAT | O_EXCL, mode 0666 less the umask); its descriptor
    // goes to `descriptor`.
    std::function<int(const QString &path, int *descriptor)> create = &Calls::systemCreate;
    // Writes up to `size` bytes (write(2)); how many were written goes to `written`.
    std::function<int(int descriptor, const char *data, qint64 size, qint64 *written)> write = &Calls::systemWrite;
    // fdatasync(2).
    std::function<int(int descriptor)> syncData = &Calls::systemSyncData;
    std::function<int(int descriptor)> close = &Calls::systemClose;
    // Moves `from` to `to` as the placement says.
    std::function<int(const QString &from, const QString &to, Placement placement)> place = &Calls::systemPlace;
    // Opens the folder and fsyncs it. A volume that cannot sync a folder (EINVAL) counts as
    // success: its names are then as safe as it makes them.
    std::function<int(const QString &folder)> syncFolder = &Calls::systemSyncFolder;

    static int systemCreate(const QString &path, int *descriptor);
    static int systemWrite(int descriptor, const char *data, qint64 size, qint64 *written);
    static int systemSyncData(int descriptor);
    static int systemClose(int descriptor);
    static int systemPlace(const QString &from, const QString &to, Placement placement);
    static int systemSyncFolder(const QString &folder);
};

// Writes `bytes` as the file at `path`.
Outcome writeFile(const QString &path, const QByteArray &bytes, Placement placement, const Calls &calls = {});

// Copies the regular file at `sourcePath` to `path`, in pieces (never whole in memory).
Outcome copyFile(const QString &sourcePath, const QString &path, Placement placement, const Calls &calls = {});

// The name of the target a hidden file of a write was made for: `name` is exactly "." + target +
// "-" + 12 lower-case hexadecimal digits + ".tmp" (target not empty); none for any other name.
std::optional<QString> targetOfHiddenName(const QString &name);

// Removes the hidden files in `folder` that writes to targets accepted by `isTarget` (given the
// target's file name) left behind when their process died: every regular file whose name has a
// targetOfHiddenName and that no live write holds. Errors are ignored. Costs one reading of the
// folder.
void removeStale(const QString &folder, const std::function<bool(const QString &targetName)> &isTarget);

} // namespace Tessary::DurableFileWrite
