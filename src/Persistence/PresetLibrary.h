#pragma once

#include "Persistence/PhotoPreset.h"
#include "Persistence/PresetPayload.h"
#include "Platform/FileIdentity.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

namespace Tessary {

// The user's presets, backed by the preset file ("presets.json" in the data folder). The file is
// read when the library is made; the list is kept in natural order of the names (stable: equal
// names keep their order). The process makes one library and every main window shares it, so that
// no window's save drops another's presets.
//
// Other processes may share the data folder. Every write is therefore a read-modify-write under an
// advisory lock on "presets.json.lock" beside the file: when the file changed since the library
// last read or wrote it (another inode, size or modification time), it is read again, and the
// changes made here that are not in the file yet (save, rename, duplicate, delete, each by id) are
// applied to what is on disk. The list then shows that merged list. The lock is asked for without
// blocking and retried briefly (about half a second at most); a lock held longer fails the write.
//
// After creation the library is in one of three states:
//  - read: the file was read, or there was none (loadErrorMessage() none);
//  - newer version: the file's schema version is above the current one; the list is empty, and
//    save() and deletePreset() throw unsupportedVersion before doing anything: that file is
//    never written. A file that another process replaced by a newer one meanwhile puts the
//    library into this state at the next write (which throws unsupportedVersion);
//  - unreadable: any other failure of the read (a file that is not a preset file, a folder, a
//    dangling link); the list starts empty. Before the first write the unreadable file is moved
//    aside to a free name beside it ("presets (unreadable).json", "presets (unreadable) 2.json",
//    …) without replacing anything, so its presets are never lost; if that move fails the change
//    fails with its error and nothing is written. A file that became unreadable meanwhile is moved
//    aside the same way, and the changes are applied to the list last read.
//
// A change that cannot be written stays in the list (and reaches the file with the next
// successful write); the error is thrown to the caller and the file keeps its content byte for
// byte. A written file has its data on the disk before it takes the name "presets.json", and the
// folder is synced after that. GUI thread only; every operation is synchronous, file access
// included.
class PresetLibrary : public QObject
{
    Q_OBJECT

public:
    // The file-system calls the library makes, replaceable so that tests can make them fail.
    // Paths are local paths. The throwing ones throw FileOperationError.
    struct FileOperations
    {
        // Whether anything exists at the path: a file, a folder, a dangling link (lstat).
        std::function<bool(const QString &path)> fileExists;
        // The whole content of the regular file at the path (links followed); anything else at
        // the path (a folder, a dangling link, a device) throws.
        std::function<QByteArray(const QString &path)> readFile;
        // Makes the folder and every missing folder above it; an existing folder is no error.
        std::function<void(const QString &path)> createFolder;
        // Replaces the file's content atomically and durably: a failed write leaves the old
        // content whole. The real one first removes the hidden copies that writes of the file
        // left beside it when their process died.
        std::function<void(const QString &path, const QByteArray &bytes)> writeFile;
        // Moves `from` to `to` without ever replacing anything at `to`: 0 when moved, else the
        // errno of the failure (EEXIST when `to` is taken, ENOENT when `from` is gone).
        std::function<int(const QString &from, const QString &to)> moveItem;
        // What tells this version of the file from another one; none when there is no file.
        std::function<std::optional<FileIdentity>(const QString &path)> fileIdentity;

        // The real calls: lstat, open and read, QDir::mkpath, DurableFileWrite (symbolic links
        // followed to the file they name), renameat2(RENAME_NOREPLACE) and stat.
        static const FileOperations &standard();
    };

    // Reads the file (none: "presets.json" in the data folder). Never throws: a failed read
    // leaves the list empty and its user-facing text in loadErrorMessage().
    explicit PresetLibrary(const std::optional<QUrl> &fileURL = std::nullopt,
                           FileOperations fileOperations = FileOperations::standard(), QObject *parent = nullptr);
    ~PresetLibrary() override;

    // Always in natural order of the names.
    const QList<PhotoPreset> &presets() const { return m_presets; }
    // The text of the failure met when the file was read at creation; none when the read
    // succeeded or found no file.
    const std::optional<QString> &loadErrorMessage() const { return m_loadErrorMessage; }
    const QUrl &fileURL() const { return m_fileURL; }

    // Adds a preset with a new id, the trimmed name and the current moment as both dates, and
    // writes the file. Throws PresetPersistenceError (invalidName for a blank name, nothing
    // changed; unsupportedVersion in the newer-version state), FileOperationError or
    // PresetCodingError (the preset stays in the list).
    PhotoPreset save(const QString &name, const PresetPayload &payload);

    // Sets the trimmed name and the current moment as modifiedAt (also when the name is the same)
    // and writes the file. An unknown id does nothing. Throws like save().
    void rename(const QUuid &id, const QString &name);

    // Saves a copy of the preset under the first free name of "<name> Copy", "<name> Copy 2", …
    // with a new id and fresh dates; none for an unknown id. Throws like save().
    std::optional<PhotoPreset> duplicate(const QUuid &id);

    // Removes every preset with the id and writes the file, also when nothing was removed.
    // Throws like save().
    void deletePreset(const QUuid &id);

    // Writes the whole list to the file: the file's list (read again when it changed meanwhile)
    // with the changes made here that it does not hold yet; the list becomes that merged list.
    // Throws FileOperationError (also when another process keeps the lock), PresetCodingError, or
    // PresetPersistenceError (unsupportedVersion, the file is of a newer version).
    void persist();

signals:
    // After every change of the list, also one that leaves it as it was.
    void presetsChanged(const QList<PhotoPreset> &presets);
    void loadErrorMessageChanged(const std::optional<QString> &message);

private:
    enum class State { read, newerVersion, unreadable };

    // One change made here, kept until the file holds it.
    struct Change
    {
        enum class Kind { add, rename, remove };
        Kind kind = Kind::add;
        // add: the new preset; rename: its id, new name and modification date; remove: its id.
        PhotoPreset preset;
    };

    void load();
    void setPresets(QList<PhotoPreset> presets);
    void sort();
    void throwIfNewerVersion() const;
    // Shows the change at once and writes it.
    void commit(const Change &change);
    // Brings m_filePresets up to date with the file; called under the lock, so it emits
    // nothing. A file of a newer version switches the state and throws unsupportedVersion.
    void refreshFromFile();
    // Empties the list and shows the newer version's text, as at start-up.
    void showNewerVersionState();
    void moveUnreadableFileAside();
    QString uniqueCopyName(const QString &name) const;
    static void apply(QList<PhotoPreset> &presets, const Change &change);
    static void sort(QList<PhotoPreset> &presets);
    static QString validated(const QString &name);
    static QUrl defaultFileURL();

    QList<PhotoPreset> m_presets;
    std::optional<QString> m_loadErrorMessage;
    const QUrl m_fileURL;
    const FileOperations m_fileOperations;
    State m_state = State::read;
    qint64 m_newerVersion = 0;
    // The list as the file held it when the library last read or wrote it, and what told that
    // version of the file apart; no identity when there was no file or it could not be read.
    QList<PhotoPreset> m_filePresets;
    std::optional<FileIdentity> m_fileIdentity;
    // The changes not in the file yet, oldest first.
    QList<Change> m_pendingChanges;
};

} // namespace Tessary
