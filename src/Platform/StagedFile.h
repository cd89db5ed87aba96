#pragma once

#include "Platform/FilePlacement.h"
#include "Platform/FileSystemCalls.h"

#include <QString>
#include <QStringList>

namespace Tessary {

// The file an export is written into before it gets its final name, in the destination's own
// folder and open for reading and writing.
//
// Where the volume allows it, the file has no name at all (O_TMPFILE): a process that dies while
// writing leaves nothing behind, and the kernel frees its blocks. Where the volume refuses
// unnamed files (FAT and exFAT cards, EOPNOTSUPP; a kernel without them, EISDIR) it is the hidden
// FilePlacement::stagedPath name instead. Whatever way the scope is left (return, exception), the
// descriptor is closed and a staged name this object made is removed, errors ignored.
//
// While the object lives it holds an exclusive flock on the file, which tells removeStale that
// the file is still being written, by this process or another one.
//
// One object per file, used by one thread at a time; objects on different threads are
// independent.
class StagedFile
{
public:
    // Creates the staged file for `destination` (a local path) in its folder; `extension` (without
    // its dot) is used for a staged name. Check error() before use.
    StagedFile(const QString &destination, const QString &extension, FileSystemCalls calls = {});
    ~StagedFile();

    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    // 0 when the file was created, else the errno value of the failure (EACCES or EROFS for a
    // folder that cannot be written, ENOENT for a missing one, ...).
    int error() const { return m_error; }
    // The open file; -1 when creation failed.
    int descriptor() const { return m_descriptor; }
    // The staged name while the file has one (named staging); empty for an unnamed file.
    const QString &path() const { return m_path; }

    // Gives the complete file its final name at the destination, once: its data are flushed to
    // the device first (so no power loss leaves a short file under the final name), then
    // - replacing not allowed: an unnamed file is linked to the destination, which never replaces
    //   anything; a named one goes through FilePlacement::place with its fallbacks;
    // - replacing allowed: an unnamed file is linked to a new hidden staged name, which then
    //   replaces the destination by rename (that name exists only for that moment); a named one
    //   is renamed;
    // and last the folder is flushed, so the new name survives a power loss. destinationExists
    // when replacing was not allowed and an item is there; failed when a flush or a move failed
    // (then nothing changed at the destination, unless only the folder flush failed: the file is
    // then in place but may not survive a power loss; placeError() says why).
    FilePlacement::Result place(bool replaceExisting);
    // After a failed place: the errno value of the flush or move that failed (0 when none was
    // made, e.g. a second call).
    int placeError() const { return m_placeError; }

    // Whether `name` is exactly a staged name: ".Kelvra-", an upper-case UUID, "." and one of
    // `extensions`.
    static bool isStagedName(const QString &name, const QStringList &extensions);

    // Removes the staged files of `extensions` in `folder` that nobody is writing any more (left
    // by a process that died): every regular file whose name isStagedName and on which an
    // exclusive flock can be taken. Errors are ignored: an unreadable folder removes nothing.
    static void removeStale(const QString &folder, const QStringList &extensions, const FileSystemCalls &calls = {});

private:
    FilePlacement::Result placeUnnamed(bool replaceExisting);

    FileSystemCalls m_calls;
    QString m_destination;
    QString m_extension;
    QString m_path;
    int m_descriptor = -1;
    int m_error = 0;
    int m_placeError = 0;
    bool m_placed = false;
};

} // namespace Tessary
