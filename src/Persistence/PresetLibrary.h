#pragma once

#include "Persistence/PhotoPreset.h"
#include "Persistence/PresetPayload.h"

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
// read once, when the library is made, and written whole after every change; the list is kept in
// natural order of the names (stable: equal names keep their order). The process makes one
// library and every main window shares it, so that no window's save drops another's presets.
//
// After creation the library is in one of three states for its whole lifetime:
//  - read: the file was read, or there was none (loadErrorMessage() none);
//  - newer version: the file's schema version is above the current one; the list is empty, and
//    save() and deletePreset() throw unsupportedVersion before doing anything: that file is
//    never written;
//  - unreadable: any other failure of the read; the list starts empty. Before the first write
//    the unreadable file is moved aside to a free name beside it ("presets (unreadable).json",
//    "presets (unreadable) 2.json", …) without replacing anything, so its presets are never lost;
//    if that move fails the change fails with its error and nothing is written.
//
// A change that cannot be written stays in the list (and reaches the file with the next
// successful write); the error is thrown to the caller. GUI thread only; every operation is
// synchronous, file access included.
class PresetLibrary : public QObject
{
    Q_OBJECT

public:
    // The file-system calls the library makes, replaceable so that tests can make them fail.
    // Paths are local paths. The throwing ones throw FileOperationError.
    struct FileOperations
    {
        // Whether a file exists at the path (links followed).
        std::function<bool(const QString &path)> fileExists;
        std::function<QByteArray(const QString &path)> readFile;
        // Makes the folder and every missing folder above it; an existing folder is no error.
        std::function<void(const QString &path)> createFolder;
        // Replaces the file's content atomically: a failed write leaves the old content whole.
        std::function<void(const QString &path, const QByteArray &bytes)> writeFile;
        // Moves `from` to `to` without ever replacing anything at `to`: 0 when moved, else the
        // errno of the failure (EEXIST when `to` is taken, ENOENT when `from` is gone).
        std::function<int(const QString &from, const QString &to)> moveItem;

        // The real calls: QFileInfo, QFile, QDir::mkpath, QSaveFile and
        // renameat2(RENAME_NOREPLACE).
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

    // Writes the whole list to the file. Throws FileOperationError or PresetCodingError.
    void persist();

signals:
    // After every change of the list, also one that leaves it as it was.
    void presetsChanged(const QList<PhotoPreset> &presets);
    void loadErrorMessageChanged(const std::optional<QString> &message);

private:
    enum class State { read, newerVersion, unreadable };

    void load();
    void setPresets(QList<PhotoPreset> presets);
    void sort();
    void throwIfNewerVersion() const;
    void moveUnreadableFileAside();
    QString uniqueCopyName(const QString &name) const;
    static QString validated(const QString &name);
    static QUrl defaultFileURL();

    QList<PhotoPreset> m_presets;
    std::optional<QString> m_loadErrorMessage;
    const QUrl m_fileURL;
    const FileOperations m_fileOperations;
    State m_state = State::read;
    qint64 m_newerVersion = 0;
    // Whether the unreadable file has been moved out of the way of the first write.
    bool m_unreadableFileSetAside = false;
};

} // namespace Tessary
