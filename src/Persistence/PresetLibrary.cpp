/*
 * Keeps a list of presets in memory in step with one JSON file that other processes may also
 * write. An edit is checked, queued in m_pendingChanges, applied to m_presets and announced, then
 * persist() replays the queue on the file's current list under a lock and writes the result.
 * m_filePresets and m_fileIdentity record the file as last read or written, so an unchanged file
 * is not parsed again. The queue is emptied only by a successful write or by the switch to the
 * newer-version state, which blocks all later writes. Disk access to the preset file goes through
 * m_fileOperations, whose real calls are the free functions at the top.
 */
#include "Persistence/PresetLibrary.h"

#include "Persistence/FileOperationError.h"
#include "Persistence/KelvraStorage.h"
#include "Persistence/PresetDocument.h"
#include "Persistence/PresetPersistenceError.h"
#include "Platform/AdvisoryFileLock.h"
#include "Platform/DurableFileWrite.h"
#include "Platform/NaturalOrder.h"
#include "Shared/UserFacingError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

// lstat does not follow links, so a dangling link counts as existing. load() then tries to read it
// and reports a failure instead of taking the library for a new, empty one.
bool standardFileExists(const QString &path)
{
    struct stat status
    { };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

QByteArray standardReadFile(const QString &path)
{
    // Takes the error number as an argument, so errno is read before building the exception can
    // change it.
    const auto failure = [&path](int error) {
        return FileOperationError(FileOperationError::Operation::read, path, FileOperationError::reasonForErrno(error));
    };
    // Not blocking: a named pipe in the file's place must not hang the window.
    int descriptor = -1;
    do {
        descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        throw failure(errno);
    // Closes the descriptor on every way out, the throws below included. It points at the local
    // variable, which is declared earlier and so outlives it.
    const std::unique_ptr<int, void (*)(int *)> closer(&descriptor, [](int *open) { ::close(*open); });

    struct stat status
    { };
    // Asks the open descriptor, not the path, so the type checked is that of the very object read
    // below, even if the path is replaced meanwhile.
    if (::fstat(descriptor, &status) != 0)
        throw failure(errno);
    // Opening a folder read-only succeeds on Linux, so it has to be turned away here.
    if (S_ISDIR(status.st_mode))
        throw failure(EISDIR);
    if (!S_ISREG(status.st_mode))
        throw failure(EINVAL);

    QByteArray bytes;
    char buffer[65536];
    // One read may return less than the buffer holds, so only 0 means the end. With full reads,
    // 150,000 bytes arrive as 65,536, 65,536 and 18,928, and a fourth call returns 0.
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw failure(errno);
        if (got == 0)
            return bytes;
        bytes.append(buffer, qsizetype(got));
    }
}

void standardCreateFolder(const QString &path)
{
    // An existing folder, or a link to one, is settled here, before errno comes into play.
    if (QFileInfo(path).isDir())
        return;
    if (!QDir().mkpath(path)) {
        const int error = errno;
        throw FileOperationError(FileOperationError::Operation::createFolder, path,
                                 FileOperationError::reasonForErrno(error));
    }
}

void standardWriteFile(const QString &path, const QByteArray &bytes)
{
    // A symbolic link in the file's place stays: the file it names is replaced.
    QString target = path;
    // isFile() follows the link, so this holds only for a link that leads to a regular file. With
    // a dangling link the target stays the path itself.
    if (const QFileInfo item(path); item.isSymLink() && item.isFile())
        target = item.canonicalFilePath();
    // What a write of this file left when its process died: a hidden copy that takes room.
    const QFileInfo targetFile(target);
    // The predicate accepts only this file's own name, so leftovers of other files in the folder
    // are kept.
    DurableFileWrite::removeStale(
        targetFile.path(), [name = targetFile.fileName()](const QString &targetName) { return targetName == name; });
    const DurableFileWrite::Outcome outcome
        = DurableFileWrite::writeFile(target, bytes, DurableFileWrite::Placement::replace);
    if (!outcome.succeeded())
        throw FileOperationError(FileOperationError::Operation::write, path,
                                 FileOperationError::reasonForErrno(outcome.error));
}

// RENAME_NOREPLACE makes the check for a free name and the move one step in the kernel. A separate
// test beforehand would let another process take the name in between.
int standardMoveItem(const QString &from, const QString &to)
{
    if (::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                    RENAME_NOREPLACE)
        == 0)
        return 0;
    return errno;
}

// "presets (unreadable).json", then "presets (unreadable) 2.json", … beside the file.
QString setAsideName(const QFileInfo &file, int number)
{
    // The number goes before the last extension: "a.b.json" with number 2 gives "a.b (unreadable)
    // 2.json". A name such as ".json" has an empty base, so the whole name serves as base and no
    // suffix is added: ".json (unreadable)".
    const QString suffix = file.suffix();
    const QString base = file.completeBaseName().isEmpty() ? file.fileName() : file.completeBaseName();
    QString name = base + u" (unreadable)"_s;
    if (number > 1)
        name += u' ' + QString::number(number);
    if (!suffix.isEmpty() && !file.completeBaseName().isEmpty())
        name += u'.' + suffix;
    return file.dir().filePath(name);
}

// Exact equality, canonically equivalent spellings counting as equal.
bool sameName(const QString &a, const QString &b)
{
    // An "é" stored as one character equals an "e" followed by a combining accent. Letter case
    // still counts, so "Sea" and "sea" differ.
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace

const PresetLibrary::FileOperations &PresetLibrary::FileOperations::standard()
{
    // The initialisers are matched by position, so they must keep the order in which
    // FileOperations declares its members.
    static const FileOperations s_standard{standardFileExists, standardReadFile, standardCreateFolder,
                                           standardWriteFile,  standardMoveItem, FileIdentity::of};
    return s_standard;
}

PresetLibrary::PresetLibrary(const std::optional<QUrl> &fileURL, FileOperations fileOperations, QObject *parent)
    : QObject(parent)
    , m_fileURL(fileURL ? *fileURL : defaultFileURL())
    , m_fileOperations(std::move(fileOperations))
{
    try {
        load();
    } catch (const PresetPersistenceError &error) {
        // Later code tests only for newerVersion. In the unreadable state edits go on, and as no
        // identity was kept, the next write reads the file again before deciding to move it aside.
        m_state = error.kind() == PresetPersistenceError::Kind::unsupportedVersion ? State::newerVersion
                                                                                   : State::unreadable;
        m_newerVersion = error.version();
        setPresets({});
        m_loadErrorMessage = UserFacingError::message(error);
    } catch (const std::exception &error) {
        m_state = State::unreadable;
        setPresets({});
        m_loadErrorMessage = UserFacingError::message(error);
    }
}

PresetLibrary::~PresetLibrary() = default;

QUrl PresetLibrary::defaultFileURL()
{
    return QUrl::fromLocalFile(
        QDir(KelvraStorage::applicationSupportDirectory().toLocalFile()).filePath(u"presets.json"_s));
}

void PresetLibrary::load()
{
    const QString path = m_fileURL.toLocalFile();
    if (!m_fileOperations.fileExists(path)) {
        setPresets({});
        m_loadErrorMessage.reset();
        return;
    }
    // Asked before reading: a file replaced in between is only read once more at the next write.
    const std::optional<FileIdentity> identity = m_fileOperations.fileIdentity(path);
    const QByteArray bytes = m_fileOperations.readFile(path);
    PresetDocument document = PresetDocument::fromJson(bytes);
    // Reached only when the whole document has decoded, so a failed read leaves the members
    // untouched.
    m_presets = std::move(document.presets);
    m_loadErrorMessage.reset();
    sort();
    // Copied after sorting, so the base for later merges has the same order as the visible list.
    m_filePresets = m_presets;
    m_fileIdentity = identity;
}

void PresetLibrary::setPresets(QList<PhotoPreset> presets)
{
    // An equal list sends no signal. After an ordinary write the merged list usually matches what
    // commit() has already announced, so observers are not called twice.
    if (presets == m_presets)
        return;
    m_presets = std::move(presets);
    emit presetsChanged(m_presets);
}

void PresetLibrary::sort(QList<PhotoPreset> &presets)
{
    std::stable_sort(presets.begin(), presets.end(),
                     [](const PhotoPreset &a, const PhotoPreset &b) { return naturalLess(a.name, b.name); });
}

void PresetLibrary::sort()
{
    sort(m_presets);
    emit presetsChanged(m_presets);
}

void PresetLibrary::throwIfNewerVersion() const
{
    if (m_state == State::newerVersion)
        throw PresetPersistenceError::unsupportedVersion(m_newerVersion);
}

PhotoPreset PresetLibrary::save(const QString &name, const PresetPayload &payload)
{
    // Comes before anything is queued, so a refused call leaves no pending change behind.
    throwIfNewerVersion();
    const QString trimmed = validated(name);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const PhotoPreset preset{QUuid::createUuid(), trimmed, payload, now, now};
    commit(Change{Change::Kind::add, preset});
    return preset;
}

void PresetLibrary::rename(const QUuid &id, const QString &name)
{
    const auto it = std::find_if(m_presets.cbegin(), m_presets.cend(),
                                 [&id](const PhotoPreset &preset) { return preset.id == id; });
    // In the newer-version state the list is empty, so every id ends here and rename() returns
    // without throwing.
    if (it == m_presets.cend())
        return;
    PhotoPreset renamed = *it;
    // Works on a copy: a blank name throws here while the list and the queue are still unchanged.
    renamed.name = validated(name);
    renamed.modifiedAt = QDateTime::currentDateTimeUtc();
    commit(Change{Change::Kind::rename, renamed});
}

std::optional<PhotoPreset> PresetLibrary::duplicate(const QUuid &id)
{
    const auto it = std::find_if(m_presets.cbegin(), m_presets.cend(),
                                 [&id](const PhotoPreset &preset) { return preset.id == id; });
    if (it == m_presets.cend())
        return std::nullopt;
    // A copy, because save() changes m_presets and would leave the iterator and references into
    // the list dangling.
    const PhotoPreset source = *it;
    return save(uniqueCopyName(source.name), source.payload);
}

void PresetLibrary::deletePreset(const QUuid &id)
{
    throwIfNewerVersion();
    // Only the id is filled in, since apply() reads nothing else for a removal. The id is not
    // looked up first, so a preset that only the file holds can be removed too.
    PhotoPreset removed;
    removed.id = id;
    commit(Change{Change::Kind::remove, removed});
}

void PresetLibrary::commit(const Change &change)
{
    // Queued before the write, so persist() finds it and a failed write leaves it for the next
    // attempt.
    m_pendingChanges.append(change);
    apply(m_presets, change);
    emit presetsChanged(m_presets);
    persist();
}

// Serves both the visible list and the merge with the file, so one change has the same effect on
// each. Changes find their preset by id, never by position, because the two lists may differ.
void PresetLibrary::apply(QList<PhotoPreset> &presets, const Change &change)
{
    const QUuid &id = change.preset.id;
    const auto hasId = [&id](const PhotoPreset &preset) { return preset.id == id; };
    switch (change.kind) {
    case Change::Kind::add:
        // A write reported as failed may still have reached the file: never add a preset twice.
        if (std::none_of(presets.cbegin(), presets.cend(), hasId))
            presets.append(change.preset);
        sort(presets);
        break;
    case Change::Kind::rename:
        // A preset no longer in the list is not brought back by its rename. Otherwise only the
        // name and modification date are set, and the payload and creation date stay as the list
        // has them.
        if (const auto it = std::find_if(presets.begin(), presets.end(), hasId); it != presets.end()) {
            it->name = change.preset.name;
            it->modifiedAt = change.preset.modifiedAt;
            sort(presets);
        }
        break;
    case Change::Kind::remove:
        presets.removeIf(hasId);
        break;
    }
}

void PresetLibrary::persist()
{
    // The newer file is never replaced, whoever asks.
    throwIfNewerVersion();
    const QString path = m_fileURL.toLocalFile();
    // Must precede the lock, whose file lies in this folder.
    m_fileOperations.createFolder(QFileInfo(path).path());

    // Stays empty when the refresh fails, and then the visible list is left as commit() made it.
    // When only the encoding or the write fails it is set, and the list still shows the merge.
    std::optional<QList<PhotoPreset>> merged;
    std::exception_ptr failure;
    {
        // Taken once per write and never again while held: a second open of the lock file
        // conflicts with the first even inside this process.
        const AdvisoryFileLock lock(path + u".lock"_s);
        if (!lock.isLocked())
            throw FileOperationError(FileOperationError::Operation::write, path,
                                     FileOperationError::reasonForErrno(lock.error()));
        try {
            refreshFromFile();
            // Starts from the file's list, not the visible one. If the file held A, another
            // process added B and A is deleted here, the refresh gives A and B, the replay removes
            // A, and B is written.
            merged = m_filePresets;
            for (const Change &change : std::as_const(m_pendingChanges))
                apply(*merged, change);
            const QByteArray bytes = PresetDocument(*merged).toJson();
            m_fileOperations.writeFile(path, bytes);
            // The bookkeeping moves on only after the write has succeeded. Earlier, a failed write
            // would count as done and its changes would be dropped.
            m_filePresets = *merged;
            m_fileIdentity = m_fileOperations.fileIdentity(path);
            m_pendingChanges.clear();
        } catch (...) {
            failure = std::current_exception();
        }
    }

    // Observers hear of the outcome only once the lock is released, since one of them may
    // write again at once.
    if (m_state == State::newerVersion)
        showNewerVersionState();
    else if (merged)
        setPresets(*std::move(merged));
    // Thrown last, so the caller gets the error when the lock is free and the list is already up
    // to date.
    if (failure)
        std::rethrow_exception(failure);
}

void PresetLibrary::refreshFromFile()
{
    const QString path = m_fileURL.toLocalFile();
    if (!m_fileOperations.fileExists(path)) {
        // Never written, or removed meanwhile: the file holds no preset.
        m_filePresets.clear();
        m_fileIdentity.reset();
        return;
    }
    const std::optional<FileIdentity> identity = m_fileOperations.fileIdentity(path);
    // A missing identity never counts as unchanged, so the file is read again in that case.
    if (identity && identity == m_fileIdentity)
        return;
    // Set only for a file of a newer version. Any other failure leaves it empty and leads to the
    // move below, with m_filePresets kept as the base for the merge.
    std::optional<qint64> newerVersion;
    try {
        PresetDocument document = PresetDocument::fromJson(m_fileOperations.readFile(path));
        sort(document.presets);
        m_filePresets = std::move(document.presets);
        m_fileIdentity = identity;
        return;
    } catch (const PresetPersistenceError &error) {
        if (error.kind() == PresetPersistenceError::Kind::unsupportedVersion)
            newerVersion = error.version();
    } catch (const std::exception &) { }
    if (newerVersion) {
        // Written by a newer version meanwhile: from now on as if it had been there at start-up.
        m_state = State::newerVersion;
        m_newerVersion = *newerVersion;
        // Dropped because this file will not be written again; kept changes could never reach it.
        m_pendingChanges.clear();
        m_filePresets.clear();
        m_fileIdentity.reset();
        throw PresetPersistenceError::unsupportedVersion(*newerVersion);
    }
    // Unreadable (also when it was so at start-up): kept aside, and the changes go to the list
    // last read.
    moveUnreadableFileAside();
    m_fileIdentity.reset();
}

void PresetLibrary::showNewerVersionState()
{
    setPresets({});
    const QString message = UserFacingError::message(PresetPersistenceError::unsupportedVersion(m_newerVersion));
    // Sends the signal only when the text differs, so a repeated failure does not announce the
    // same message again.
    if (m_loadErrorMessage != message) {
        m_loadErrorMessage = message;
        emit loadErrorMessageChanged(m_loadErrorMessage);
    }
}

void PresetLibrary::moveUnreadableFileAside()
{
    const QString path = m_fileURL.toLocalFile();
    const QFileInfo file(path);
    // Numbered names are tried until one is free; the move itself claims it, so a name taken
    // meanwhile is never replaced.
    constexpr int attempts = 10000;
    // If the first two names are taken, both moves return EEXIST and the third try uses "presets
    // (unreadable) 3.json".
    for (int number = 1; number <= attempts; ++number) {
        const QString target = setAsideName(file, number);
        const int error = m_fileOperations.moveItem(path, target);
        // Moved, or gone already: nothing of it can be overwritten any more.
        if (error == 0 || error == ENOENT)
            return;
        if (error != EEXIST)
            throw FileOperationError(FileOperationError::Operation::move, path,
                                     FileOperationError::reasonForErrno(error), target);
    }
    // With every name taken the change fails here, before anything is written, and the unreadable
    // file stays where it is.
    throw FileOperationError(FileOperationError::Operation::move, path, FileOperationError::reasonForErrno(EEXIST),
                             setAsideName(file, attempts));
}

QString PresetLibrary::validated(const QString &name)
{
    // "  Sea " becomes "Sea", while a name of spaces alone becomes empty and is refused.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw PresetPersistenceError::invalidName();
    return trimmed;
}

QString PresetLibrary::uniqueCopyName(const QString &name) const
{
    const auto taken = [this](const QString &candidate) {
        return std::any_of(m_presets.cbegin(), m_presets.cend(),
                           [&candidate](const PhotoPreset &preset) { return sameName(preset.name, candidate); });
    };
    const QString base = tr("%1 Copy").arg(name);
    if (!taken(base))
        return base;
    // Ends because the list is finite. With "Sea Copy" and "Sea Copy 2" present, a copy of "Sea"
    // becomes "Sea Copy 3".
    for (qint64 number = 2;; ++number) {
        const QString candidate = base + u' ' + QString::number(number);
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace Tessary
