#include "Persistence/ManagedLogoStore.h"

#include "Persistence/FileOperationError.h"
#include "Persistence/KelvraStorage.h"
#include "Persistence/LogoAssetError.h"
#include "Persistence/LogoImageDecoder.h"
#include "Platform/CancellationError.h"
#include "Platform/DurableFileWrite.h"
#include "Platform/JsonReading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace Tessary::ManagedLogoStore {

namespace {

// The decoded logos shared by preview renders and export jobs. First in, first out: a hit does not
// refresh an entry, so QCache (least recently used) does not fit. The one lock of the core; it is
// held for a lookup or a store, never while decoding.
class DecodeCache
{
public:
    struct Key
    {
        QString path;
        qint64 maximumDimension = 0;
        friend bool operator==(const Key &, const Key &) = default;
    };

    static constexpr qsizetype capacity = 4;

    static DecodeCache &shared()
    {
        static DecodeCache s_cache;
        return s_cache;
    }

    std::optional<PixelImage> image(const Key &key)
    {
        const QMutexLocker locker(&m_lock);
        const auto it = m_entries.constFind(key);
        if (it == m_entries.cend())
            return std::nullopt;
        return it.value();
    }

    // Keeps the image already stored for the key: when two decodes race, the first one wins.
    void store(const PixelImage &image, const Key &key)
    {
        const QMutexLocker locker(&m_lock);
        if (m_entries.contains(key))
            return;
        m_entries.insert(key, image);
        m_insertionOrder.append(key);
        while (m_insertionOrder.size() > capacity)
            m_entries.remove(m_insertionOrder.takeFirst());
    }

private:
    QMutex m_lock;
    QHash<Key, PixelImage> m_entries;
    QList<Key> m_insertionOrder;
};

size_t qHash(const DecodeCache::Key &key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.path, key.maximumDimension);
}

QString defaultDirectory()
{
    return QDir(KelvraStorage::applicationSupportDirectory().toLocalFile()).filePath(u"Logos"_s);
}

QString managedFolderPath(const std::optional<QUrl> &managedDirectory)
{
    return managedDirectory ? managedDirectory->toLocalFile() : defaultDirectory();
}

// The file name without its last extension; a leading dot does not start one (".logo" stays).
QString displayNameOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? fileName.left(dot) : fileName;
}

constexpr LogoImageDecoder::LogoFileType s_logoTypes[]
    = {LogoImageDecoder::LogoFileType::png, LogoImageDecoder::LogoFileType::tiff, LogoImageDecoder::LogoFileType::pdf};

// A name the store gives its copies: an upper-case UUID, "." and the extension of a logo type.
bool isManagedFilename(const QString &name)
{
    const qsizetype dot = name.indexOf(u'.');
    if (dot < 0)
        return false;
    const QString extension = name.mid(dot + 1);
    using LogoImageDecoder::LogoFileType;
    const bool logoExtension
        = std::any_of(std::begin(s_logoTypes), std::end(s_logoTypes), [&extension](LogoFileType type) {
              return LogoImageDecoder::filenameExtension(type) == extension;
          });
    if (!logoExtension)
        return false;
    const QString uuidText = name.left(dot);
    const QUuid uuid = QUuid::fromString(uuidText);
    return !uuid.isNull() && Json::uuidString(uuid) == uuidText;
}

// One plain name directly inside the folder: the guard against a reference pointing elsewhere.
bool isSinglePathComponent(const QString &name)
{
    return !name.isEmpty() && name != u"."_s && name != u".."_s && !name.contains(u'/') && !name.contains(QChar(0));
}

} // namespace

LogoAssetReference importAsset(const QUrl &source, const std::optional<QUrl> &managedDirectory,
                               std::chrono::milliseconds pdfBudget)
{
    const QString sourcePath = source.toLocalFile();
    struct stat status
    { };
    if (sourcePath.isEmpty() || ::stat(QFile::encodeName(sourcePath).constData(), &status) != 0) {
        const int error = sourcePath.isEmpty() ? ENOENT : errno;
        throw FileOperationError(FileOperationError::Operation::read, sourcePath,
                                 FileOperationError::reasonForErrno(error));
    }
    if (!S_ISREG(status.st_mode))
        throw LogoAssetError::malformed();
    if (qint64(status.st_size) > maximumFileSize)
        throw LogoAssetError::fileTooLarge(qint64(status.st_size));

    const LogoImageDecoder::LogoFileType type = LogoImageDecoder::fileType(sourcePath);
    LogoImageDecoder::decode(sourcePath, type, importTrialDimension, pdfBudget);

    const QUuid id = QUuid::createUuid();
    const QString managedFilename = Json::uuidString(id) + u'.' + LogoImageDecoder::filenameExtension(type);

    const QString folder = managedFolderPath(managedDirectory);
    if (!QDir().mkpath(folder)) {
        const int error = errno;
        throw FileOperationError(FileOperationError::Operation::createFolder, folder,
                                 FileOperationError::reasonForErrno(error));
    }
    // Copies that an import left half-made when its process died go first: no recipe refers to
    // them, and they take room.
    DurableFileWrite::removeStale(folder, isManagedFilename);
    // Never replaces a file of the store, and gives the copy its name only once all of it is on
    // the disk: a full volume or a power loss leaves no short logo behind.
    const QString destination = QDir(folder).filePath(managedFilename);
    const DurableFileWrite::Outcome outcome
        = DurableFileWrite::copyFile(sourcePath, destination, DurableFileWrite::Placement::neverReplace);
    if (!outcome.succeeded()) {
        // A copy whose name may not survive is no copy: nothing refers to it yet.
        if (outcome.step == DurableFileWrite::Step::syncFolder)
            QFile::remove(destination);
        throw FileOperationError(FileOperationError::Operation::copy, sourcePath,
                                 FileOperationError::reasonForErrno(outcome.error), folder);
    }

    return LogoAssetReference{id, displayNameOf(QFileInfo(sourcePath).fileName()), managedFilename};
}

std::optional<PixelImage> loadIfEnabled(const std::optional<LogoConfiguration> &configuration,
                                        const std::optional<QUrl> &managedDirectory, std::stop_token stopToken,
                                        std::chrono::milliseconds pdfBudget)
{
    if (!configuration || !configuration->isEnabled)
        return std::nullopt;
    return load(configuration->asset, drawingDimension, managedDirectory, std::move(stopToken), pdfBudget);
}

PixelImage load(const LogoAssetReference &reference, qint64 maximumDimension,
                const std::optional<QUrl> &managedDirectory, std::stop_token stopToken,
                std::chrono::milliseconds pdfBudget)
{
    if (!isSinglePathComponent(reference.managedFilename))
        throw LogoAssetError::missingManagedAsset();
    const QString path = QDir(managedFolderPath(managedDirectory)).filePath(reference.managedFilename);
    if (!QFileInfo::exists(path))
        throw LogoAssetError::missingManagedAsset();

    const DecodeCache::Key key{path, maximumDimension};
    DecodeCache &cache = DecodeCache::shared();
    if (std::optional<PixelImage> cached = cache.image(key))
        return *std::move(cached);

    if (stopToken.stop_requested())
        throw CancellationError();

    const PixelImage image
        = LogoImageDecoder::decode(path, LogoImageDecoder::fileType(path), maximumDimension, pdfBudget);
    cache.store(image, key);
    return image;
}

} // namespace Tessary::ManagedLogoStore
