#include "Persistence/PresetLibrary.h"

#include "Persistence/FileOperationError.h"
#include "Persistence/KelvraStorage.h"
#include "Persistence/PresetDocument.h"
#include "Persistence/PresetPersistenceError.h"
#include "Platform/NaturalOrder.h"
#include "Shared/UserFacingError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

bool standardFileExists(const QString &path)
{
    return QFileInfo(path).isFile();
}

QByteArray standardReadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileOperationError(FileOperationError::Operation::read, path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileOperationError(FileOperationError::Operation::read, path, file.errorString());
    return bytes;
}

void standardCreateFolder(const QString &path)
{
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
    // QSaveFile writes a temporary file beside the target and renames it over the target only
    // after everything was written.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw FileOperationError(FileOperationError::Operation::write, path, reason);
    }
}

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
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace

const PresetLibrary::FileOperations &PresetLibrary::FileOperations::standard()
{
    static const FileOperations s_standard{standardFileExists, standardReadFile, standardCreateFolder,
                                           standardWriteFile, standardMoveItem};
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
    const QByteArray bytes = m_fileOperations.readFile(path);
    PresetDocument document = PresetDocument::fromJson(bytes);
    m_presets = std::move(document.presets);
    m_loadErrorMessage.reset();
    sort();
}

void PresetLibrary::setPresets(QList<PhotoPreset> presets)
{
    if (presets == m_presets)
        return;
    m_presets = std::move(presets);
    emit presetsChanged(m_presets);
}

void PresetLibrary::sort()
{
    std::stable_sort(m_presets.begin(), m_presets.end(),
                     [](const PhotoPreset &a, const PhotoPreset &b) { return naturalLess(a.name, b.name); });
    emit presetsChanged(m_presets);
}

void PresetLibrary::throwIfNewerVersion() const
{
    if (m_state == State::newerVersion)
        throw PresetPersistenceError::unsupportedVersion(m_newerVersion);
}

PhotoPreset PresetLibrary::save(const QString &name, const PresetPayload &payload)
{
    throwIfNewerVersion();
    const QString trimmed = validated(name);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const PhotoPreset preset{QUuid::createUuid(), trimmed, payload, now, now};
    m_presets.append(preset);
    sort();
    persist();
    return preset;
}

void PresetLibrary::rename(const QUuid &id, const QString &name)
{
    const auto it = std::find_if(m_presets.begin(), m_presets.end(),
                                 [&id](const PhotoPreset &preset) { return preset.id == id; });
    if (it == m_presets.end())
        return;
    const QString trimmed = validated(name);
    it->name = trimmed;
    it->modifiedAt = QDateTime::currentDateTimeUtc();
    sort();
    persist();
}

std::optional<PhotoPreset> PresetLibrary::duplicate(const QUuid &id)
{
    const auto it = std::find_if(m_presets.cbegin(), m_presets.cend(),
                                 [&id](const PhotoPreset &preset) { return preset.id == id; });
    if (it == m_presets.cend())
        return std::nullopt;
    const PhotoPreset source = *it;
    return save(uniqueCopyName(source.name), source.payload);
}

void PresetLibrary::deletePreset(const QUuid &id)
{
    throwIfNewerVersion();
    m_presets.removeIf([&id](const PhotoPreset &preset) { return preset.id == id; });
    emit presetsChanged(m_presets);
    persist();
}

void PresetLibrary::persist()
{
    // The newer file is never replaced, whoever asks.
    throwIfNewerVersion();
    const QString path = m_fileURL.toLocalFile();
    m_fileOperations.createFolder(QFileInfo(path).path());
    const QByteArray bytes = PresetDocument(m_presets).toJson();
    if (m_state == State::unreadable && !m_unreadableFileSetAside)
        moveUnreadableFileAside();
    m_fileOperations.writeFile(path, bytes);
}

void PresetLibrary::moveUnreadableFileAside()
{
    const QString path = m_fileURL.toLocalFile();
    const QFileInfo file(path);
    // Numbered names are tried until one is free; the move itself claims it, so a name taken
    // meanwhile is never replaced.
    constexpr int attempts = 10000;
    for (int number = 1; number <= attempts; ++number) {
        const QString target = setAsideName(file, number);
        const int error = m_fileOperations.moveItem(path, target);
        if (error == 0 || error == ENOENT) {
            // Moved, or gone already: nothing of it can be overwritten any more.
            m_unreadableFileSetAside = true;
            return;
        }
        if (error != EEXIST)
            throw FileOperationError(FileOperationError::Operation::move, path,
                                     FileOperationError::reasonForErrno(error), target);
    }
    throw FileOperationError(FileOperationError::Operation::move, path, FileOperationError::reasonForErrno(EEXIST),
                             setAsideName(file, attempts));
}

QString PresetLibrary::validated(const QString &name)
{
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
    const QString base = name + u" Copy"_s;
    if (!taken(base))
        return base;
    for (qint64 number = 2;; ++number) {
        const QString candidate = base + u' ' + QString::number(number);
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace Tessary
