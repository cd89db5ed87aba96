#include "Batch/BatchImporter.h"

#include "Platform/FileUrl.h"
#include "Platform/ImageFileFormat.h"
#include "Platform/ImageTypeIdentifier.h"
#include "Platform/NaturalOrder.h"
#include "Platform/WorkerPool.h"
#include "Shared/UserFacingError.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <QString>

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

// The extensions of the formats the loader decodes: "jpg", "jpeg", "png", "tif", "tiff", "heic", "heif".
bool isSupportedExtension(const QString &lowerCasedExtension)
{
    return decodedFormatOfExtension(lowerCasedExtension).has_value();
}

// The text after the last "." of a file name; a leading dot starts a hidden name, not an extension.
QString extensionOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot <= 0 ? QString() : fileName.mid(dot + 1);
}

// The last path component of a URL, trailing slashes ignored.
QString lastPathComponent(const QUrl &url)
{
    QString path = url.path(QUrl::FullyDecoded);
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'/');
    return (slash < 0 || path.size() == 1) ? path : path.mid(slash + 1);
}

// The MIME type the database registers for a file-name extension (lower-cased by the caller),
// judged by the name alone. Invalid when the database knows no type for it.
QMimeType mimeTypeForExtension(const QString &extension)
{
    if (extension.isEmpty())
        return {};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(u"file."_s + extension, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return {};
    return type;
}

bool isImageFile(const QString &fileName)
{
    const QMimeType type = mimeTypeForExtension(extensionOf(fileName).toLower());
    if (!type.isValid())
        return false;
    const auto identifier = ImageTypeIdentifier::fromIdentifier(type.name());
    return identifier && identifier->isImage();
}

QString fallbackTypeName(const QUrl &url)
{
    const QString extension = extensionOf(lastPathComponent(url));
    return extension.isEmpty() ? QCoreApplication::translate("BatchImporter", "This file type") : extension.toUpper();
}

QList<QUrl> deduplicated(const QList<QUrl> &urls)
{
    QList<QUrl> result;
    result.reserve(urls.size());
    QSet<QUrl> seen;
    for (const QUrl &url : urls) {
        QUrl standard = FileUrl::standardized(url);
        if (seen.contains(standard))
            continue;
        seen.insert(standard);
        result.append(std::move(standard));
    }
    // Names equal in the natural order keep the order in which the scan met them.
    std::stable_sort(result.begin(), result.end(), naturalLessByPath);
    return result;
}

// Device and inode of a folder, to enter each folder once; nullopt when it cannot be read.
std::optional<std::pair<dev_t, ino_t>> folderIdentity(const QString &path)
{
    struct stat status
    { };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return std::pair{status.st_dev, status.st_ino};
}

// Searches one root folder depth first, with an explicit stack so that no depth of folders can
// exhaust the call stack. Each folder's entries are taken in code-point order of their names, so
// the order of discovery (which decides between names the natural order holds equal) does not
// depend on the file system.
void searchFolder(const QString &rootPath, QList<QUrl> &candidates, QList<QUrl> &unsupported,
                  const std::stop_token &stopToken)
{
    struct Entry
    {
        QString name;
        QString path;
        bool enter = false;
    };

    std::set<std::pair<dev_t, ino_t>> entered;
    std::vector<QString> pending{rootPath};
    while (!pending.empty() && !stopToken.stop_requested()) {
        const QString folder = std::move(pending.back());
        pending.pop_back();
        if (const auto identity = folderIdentity(folder)) {
            if (!entered.insert(*identity).second)
                continue;
        }

        std::vector<Entry> entries;
        // System: broken links, sockets and the like are listed too; the loader refuses them.
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            QString name = info.fileName();
            if (name.startsWith(u'.'))
                continue;
            const bool enter = info.isDir() && !info.isSymLink();
            entries.push_back(Entry{std::move(name), info.filePath(), enter});
        }
        std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });

        std::vector<QString> subfolders;
        for (Entry &entry : entries) {
            const QString extension = extensionOf(entry.name).toLower();
            if (isSupportedExtension(extension))
                candidates.append(QUrl::fromLocalFile(entry.path));
            else if (isImageFile(entry.name))
                unsupported.append(QUrl::fromLocalFile(entry.path));
            if (entry.enter)
                subfolders.push_back(std::move(entry.path));
        }
        // Pushed in reverse so that the first subfolder is searched first.
        for (auto sub = subfolders.rbegin(); sub != subfolders.rend(); ++sub)
            pending.push_back(std::move(*sub));
    }
}

// The result of loading one file.
using BatchImportOutcome = std::variant<ImportedPhoto, BatchExportFailure>;

BatchImportOutcome loadOne(const QUrl &url, const BatchImporter::LoadOperation &loadPhoto)
{
    try {
        return loadPhoto(url);
    } catch (const std::exception &error) {
        return BatchExportFailure(lastPathComponent(url), UserFacingError::message(error));
    } catch (...) {
        return BatchExportFailure(lastPathComponent(url), UserFacingError::message(std::current_exception()));
    }
}

} // namespace

namespace BatchImporter {

BatchImportScan scan(const QList<QUrl> &roots, std::stop_token stopToken)
{
    QList<QUrl> candidates;
    QList<QUrl> unsupported;
    for (const QUrl &root : roots) {
        if (stopToken.stop_requested())
            break;
        const QUrl standardRoot = FileUrl::standardized(root);
        // A link to a folder given as a root is followed: the user chose what it points to.
        if (standardRoot.isLocalFile() && QFileInfo(standardRoot.toLocalFile()).isDir())
            searchFolder(standardRoot.toLocalFile(), candidates, unsupported, stopToken);
        else
            candidates.append(root);
    }
    return BatchImportScan{deduplicated(candidates), deduplicated(unsupported)};
}

BatchImportResult load(const QList<QUrl> &urls, int maximumConcurrency, const LoadOperation &loadPhoto,
                       std::stop_token stopToken)
{
    Q_ASSERT(maximumConcurrency >= 0);
    const qsizetype count = urls.size();
    const qsizetype workerCount = std::min<qsizetype>(count, maximumConcurrency);
    if (workerCount <= 0)
        return {};

    // Each worker takes the next file as soon as its previous load has finished, so exactly
    // workerCount loads run until the files run out. Every outcome goes to its own slot: no lock.
    std::vector<std::optional<BatchImportOutcome>> outcomes(static_cast<size_t>(count));
    std::atomic<qsizetype> next = 0;
    const auto work = [&urls, &loadPhoto, &outcomes, &next, &stopToken, count] {
        // A stop request lets the running loads finish but starts no other.
        for (qsizetype index = next++; index < count && !stopToken.stop_requested(); index = next++) {
            const QUrl url = urls.at(index);
            outcomes[static_cast<size_t>(index)].emplace(loadOne(url, loadPhoto));
        }
    };
    {
        // The import's own threads: the loads wait behind no other work, and no other work waits
        // behind them.
        const WorkerPool workers(static_cast<int>(workerCount));
        for (qsizetype i = 0; i < workerCount; ++i)
            workers.start(work);
        workers.waitForDone();
    }

    BatchImportResult result;
    for (std::optional<BatchImportOutcome> &outcome : outcomes) {
        if (!outcome)
            continue;
        if (auto *photo = std::get_if<ImportedPhoto>(&*outcome))
            result.photos.append(std::move(*photo));
        else
            result.failures.append(std::get<BatchExportFailure>(std::move(*outcome)));
    }
    std::stable_sort(result.photos.begin(), result.photos.end(), [](const ImportedPhoto &a, const ImportedPhoto &b) {
        return naturalLess(a.filename(), b.filename());
    });
    std::stable_sort(
        result.failures.begin(), result.failures.end(),
        [](const BatchExportFailure &a, const BatchExportFailure &b) { return naturalLess(a.filename, b.filename); });
    return result;
}

ImagePipelineError unsupportedTypeError(const QUrl &url)
{
    const QMimeType type = mimeTypeForExtension(extensionOf(lastPathComponent(url)).toLower());
    if (type.isValid()) {
        const QString description = type.comment();
        if (!description.isEmpty())
            return ImagePipelineError::unsupportedType(description);
    }
    return ImagePipelineError::unsupportedType(fallbackTypeName(url));
}

} // namespace BatchImporter

} // namespace Tessary
