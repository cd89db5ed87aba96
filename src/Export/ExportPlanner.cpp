#include "Export/ExportPlanner.h"

#include "Export/BatchPlanningError.h"
#include "Imaging/ImagePipelineError.h"
#include "Models/FilenameTemplate.h"
#include "Models/SafePathComponent.h"
#include "Persistence/FileOperationError.h"
#include "Platform/FileUrl.h"
#include "Platform/NaturalOrder.h"
#include "Shared/UserFacingError.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

QUrl appending(const QUrl &folder, const QString &name)
{
    return QUrl::fromLocalFile(FileUrl::standardizedPath(folder) + u'/' + name);
}

QUrl parentFolder(const QUrl &url)
{
    const QString path = FileUrl::standardizedPath(url);
    const qsizetype slash = path.lastIndexOf(u'/');
    return QUrl::fromLocalFile(slash <= 0 ? u"/"_s : path.left(slash));
}

// The source files of the run and of the whole list, by path and by identity, each with the
// position of its photo in the run (or none for a photo of the list that is not in the run), so
// that a destination can be told apart from the photo's own source.
class RunSources
{
public:
    RunSources(const QList<ImportedPhoto> &photos, const QList<ImportedPhoto> &listPhotos,
               const BatchCollisionResolver::FileIdentityOf &fileIdentity)
        : m_fileIdentity(fileIdentity)
    {
        for (qsizetype i = 0; i < photos.size(); ++i)
            add(photos.at(i).url, i);
        QSet<QString> inRun;
        for (const ImportedPhoto &photo : photos)
            inRun.insert(FileUrl::standardizedPath(photo.url));
        for (const ImportedPhoto &photo : listPhotos) {
            if (!inRun.contains(FileUrl::standardizedPath(photo.url)))
                add(photo.url, s_notInRun);
        }
    }

    // Whether `destination`, an existing file, is the source of a photo other than `photoIndex`.
    bool isOtherSource(const QUrl &destination, qsizetype photoIndex)
    {
        const auto byPath = m_byPath.equal_range(FileUrl::standardizedPath(destination));
        for (auto it = byPath.first; it != byPath.second; ++it) {
            if (it.value() != photoIndex)
                return true;
        }
        const std::optional<BatchCollisionResolver::FileIdentity> identity = m_fileIdentity(destination);
        if (!identity)
            return false;
        ensureIdentities();
        const auto byIdentity = m_byIdentity.equal_range(*identity);
        for (auto it = byIdentity.first; it != byIdentity.second; ++it) {
            if (it.value() != photoIndex)
                return true;
        }
        return false;
    }

private:
    static constexpr qsizetype s_notInRun = -1;

    void add(const QUrl &url, qsizetype index)
    {
        m_urls.append({url, index});
        m_byPath.insert(FileUrl::standardizedPath(url), index);
    }

    // Only a "Replace Existing" run that meets an existing file needs them: asked for once.
    void ensureIdentities()
    {
        if (m_identitiesKnown)
            return;
        m_identitiesKnown = true;
        for (const auto &[url, index] : std::as_const(m_urls)) {
            if (const auto identity = m_fileIdentity(url))
                m_byIdentity.insert(*identity, index);
        }
    }

    const BatchCollisionResolver::FileIdentityOf &m_fileIdentity;
    QList<std::pair<QUrl, qsizetype>> m_urls;
    QMultiHash<QString, qsizetype> m_byPath;
    QMultiHash<BatchCollisionResolver::FileIdentity, qsizetype> m_byIdentity;
    bool m_identitiesKnown = false;
};

QUrl destinationFolder(const ImportedPhoto &photo, const BatchExportConfiguration &configuration,
                       const std::function<void(const QUrl &)> &createDirectory)
{
    switch (configuration.destinationMode) {
    case ExportDestinationMode::chosenFolder:
        // A folder URL that names no absolute local path would put files somewhere nobody chose.
        if (!configuration.chosenFolder || !configuration.chosenFolder->isLocalFile()
            || !QDir::isAbsolutePath(configuration.chosenFolder->toLocalFile()))
            throw BatchPlanningError::missingDestination();
        return *configuration.chosenFolder;
    case ExportDestinationMode::sourceSubfolder: {
        const QString name = configuration.sourceSubfolderName.trimmed();
        if (!SafePathComponent::isValid(name))
            throw BatchPlanningError::invalidSubfolder();
        const QUrl folder = appending(parentFolder(photo.url), name);
        // Made for every photo, before any collision check: later photos of the same source folder
        // find it there, and it stays even if all its photos are then skipped.
        createDirectory(folder);
        return folder;
    }
    }
    throw BatchPlanningError::missingDestination();
}

} // namespace

BatchExportPlan ExportPlanner::plan(const QList<ImportedPhoto> &photos, const BatchExportConfiguration &configuration,
                                    const ExportSettings &settings, RecipeScope recipeScope,
                                    const RenderRecipe &batchRecipe, const QHash<QUrl, RenderRecipe> &perPhotoRecipes,
                                    const QList<ImportedPhoto> &listPhotos) const
{
    BatchExportPlan result;
    BatchCollisionResolver::Reservations reserved;
    QList<QUrl> outputFolders;
    QSet<QUrl> knownFolders;
    RunSources sources(photos, listPhotos, fileIdentity);
    const QString extension = filenameExtension(settings.format);

    for (qsizetype i = 0; i < photos.size(); ++i) {
        const ImportedPhoto &photo = photos.at(i);
        QUrl folder;
        try {
            folder = FileUrl::standardized(destinationFolder(photo, configuration, createDirectory));
        } catch (...) {
            result.failures.append(
                BatchExportFailure(photo.filename(), UserFacingError::message(std::current_exception())));
            continue;
        }
        if (!knownFolders.contains(folder)) {
            knownFolders.insert(folder);
            outputFolders.append(folder);
        }

        const QString name = FilenameTemplate::filename(configuration.filenameTemplate, photo.url, i, extension);
        const std::optional<BatchCollisionResolver::Resolution> resolution = BatchCollisionResolver::destination(
            appending(folder, name), configuration.collisionRule, reserved, fileExists, fileIdentity);
        if (!resolution) {
            ++result.skipped;
            continue;
        }
        // The writer refuses a job's own source; the source of another photo, in the run or only
        // in the list, is only visible here.
        if (resolution->replaceExisting && sources.isOtherSource(resolution->destination, i)) {
            result.failures.append(BatchExportFailure(
                photo.filename(), UserFacingError::message(ImagePipelineError::destinationIsSource())));
            continue;
        }

        result.jobs.append(BatchExportJob{
            photo,
            RenderRecipe::resolve(recipeScope, photo.url, batchRecipe, perPhotoRecipes),
            settings,
            resolution->destination,
            resolution->replaceExisting,
        });
    }

    std::stable_sort(outputFolders.begin(), outputFolders.end(), naturalLessByPath);
    result.outputFolders = outputFolders;
    return result;
}

void ExportPlanner::defaultCreateDirectory(const QUrl &folder)
{
    const QString path = FileUrl::standardizedPath(folder);
    const std::filesystem::path nativePath(QFile::encodeName(path).toStdString());
    std::error_code error;
    std::filesystem::create_directories(nativePath, error);
    // An existing file of that name is no folder to write into.
    if (!error && !std::filesystem::is_directory(nativePath, error))
        error = std::make_error_code(std::errc::not_a_directory);
    if (error)
        throw FileOperationError(FileOperationError::Operation::createFolder, path,
                                 FileOperationError::reasonForErrno(error.value()));
}

bool ExportPlanner::defaultFileExists(const QUrl &url)
{
    struct stat status
    { };
    return ::stat(QFile::encodeName(FileUrl::standardizedPath(url)).constData(), &status) == 0;
}

std::optional<BatchCollisionResolver::FileIdentity> ExportPlanner::defaultFileIdentity(const QUrl &url)
{
    struct stat status
    { };
    if (::stat(QFile::encodeName(FileUrl::standardizedPath(url)).constData(), &status) != 0)
        return std::nullopt;
    return BatchCollisionResolver::FileIdentity{quint64(status.st_dev), quint64(status.st_ino)};
}

} // namespace Tessary
