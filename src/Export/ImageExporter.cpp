#include "Export/ImageExporter.h"

#include "Imaging/ImageLoader.h"
#include "Imaging/ImagePipelineError.h"
#include "Imaging/ImageRenderer.h"
#include "Persistence/ManagedLogoStore.h"
#include "Platform/Cancellation.h"
#include "Platform/ImageEncodingError.h"
#include "Platform/ImageFileMetadata.h"
#include "Platform/StagedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <climits>
#include <cstdlib>

#include <sys/stat.h>

namespace Tessary::ImageExporter {

namespace {

ImageFileFormat fileFormat(ExportFormat format)
{
    switch (format) {
    case ExportFormat::jpeg:
        return ImageFileFormat::jpeg;
    case ExportFormat::png:
        return ImageFileFormat::png;
    case ExportFormat::tiff:
        return ImageFileFormat::tiff;
    case ExportFormat::heic:
        return ImageFileFormat::heic;
    }
    return ImageFileFormat::jpeg;
}

// The file's real path as the kernel resolves it (symbolic links, "." and ".."); empty when it
// cannot be resolved.
QString realPath(const QString &path)
{
    char resolved[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), resolved))
        return QString();
    return QFile::decodeName(resolved);
}

// An absolute path with "." and ".." removed as text. The export writes through this form, so
// the source check sees exactly the place that is written.
QString standardizedPath(const QString &path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

// A standardized path with its symbolic links resolved. Whatever does not exist yet is resolved
// through its nearest existing folder and the rest appended; a final dangling link stays as it
// is, since a move replaces the link, not what it names.
QString resolvedDestinationPath(const QString &standardized)
{
    QString existing = standardized;
    QStringList rest;
    while (true) {
        const QFileInfo info(existing);
        if (info.exists()) {
            const QString canonical = realPath(existing);
            if (canonical.isEmpty())
                break;
            return rest.isEmpty() ? canonical : QDir(canonical).filePath(rest.join(QLatin1Char('/')));
        }
        const QString parent = info.path();
        if (parent == existing)
            break;
        rest.prepend(info.fileName());
        existing = parent;
    }
    return standardized;
}

// Both paths name one existing file (device and inode): a name that differs only in case on a
// volume that ignores case, a bind mount, a hard link, a link to the source.
bool sameExistingFile(const QString &a, const QString &b)
{
    struct stat first = {};
    struct stat second = {};
    if (::stat(QFile::encodeName(a).constData(), &first) != 0 || ::stat(QFile::encodeName(b).constData(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void checkNotSource(const QUrl &source, const QString &destination)
{
    if (!source.isLocalFile())
        return; // not a file this export could write over; the decode refuses it
    const QString sourcePath = source.toLocalFile();
    const QString resolvedSource = realPath(sourcePath);
    const QString sourceText = resolvedSource.isEmpty() ? standardizedPath(sourcePath) : resolvedSource;
    if (sourceText == resolvedDestinationPath(destination) || sameExistingFile(sourcePath, destination))
        throw ImagePipelineError::destinationIsSource();
}

// Only the fields an export may carry.
ImageFileMetadata safeMetadata(const PhotoMetadata &metadata)
{
    ImageFileMetadata result;
    result.cameraMake = metadata.cameraMake;
    result.cameraModel = metadata.cameraModel;
    result.artist = metadata.artist;
    result.copyright = metadata.copyright;
    result.captureDate = metadata.captureDate;
    return result;
}

// The extensions of every format: a stale staged file of any of them is ours.
QStringList stagedExtensions()
{
    QStringList extensions;
    for (const ExportFormat format : {ExportFormat::jpeg, ExportFormat::png, ExportFormat::tiff, ExportFormat::heic})
        extensions.append(filenameExtension(format));
    return extensions;
}

void place(StagedFile &staged, bool replaceExisting, ExportFormat format)
{
    switch (staged.place(replaceExisting)) {
    case FilePlacement::Result::placed:
        return;
    case FilePlacement::Result::destinationExists:
        throw ImagePipelineError::destinationExists();
    case FilePlacement::Result::failed:
        break;
    }
    throw ImagePipelineError::outputWriteFailed(format);
}

} // namespace

std::optional<PixelImage> loadStoredLogo(const std::optional<LogoConfiguration> &configuration,
                                         std::stop_token stopToken)
{
    return ManagedLogoStore::loadIfEnabled(configuration, std::nullopt, std::move(stopToken));
}

void exportImage(const ImportedPhoto &photo, const RenderRecipe &recipe, const ExportSettings &settings,
                 const QUrl &destination, bool replaceExisting, std::stop_token stopToken, const Operations &operations)
{
    Cancellation::throwIfRequested(stopToken);

    if (!destination.isLocalFile() || destination.toLocalFile().isEmpty())
        throw ImagePipelineError::outputWriteFailed(QString());
    const QString destinationPath = standardizedPath(destination.toLocalFile());
    checkNotSource(photo.url, destinationPath);
    if (!replaceExisting && QFileInfo::exists(destinationPath))
        throw ImagePipelineError::destinationExists();

    // Made before anything is decoded: a folder that cannot be written fails the job at once.
    // From here on the staged file goes on every way out; after placing, only its final name is
    // left.
    StagedFile::removeStale(QFileInfo(destinationPath).path(), stagedExtensions(), operations.fileSystem);
    StagedFile staged(destinationPath, filenameExtension(settings.format), operations.fileSystem);
    if (staged.error() != 0)
        throw ImagePipelineError::encodingFailed(settings.format);

    PixelImage framed;
    {
        // The decode is let go before encoding: only one full-size bitmap is held from then on.
        const PixelImage decoded = ImageLoader::loadFullResolution(photo.url);
        const std::optional<PixelImage> logo = operations.loadLogo(recipe.logo, stopToken);
        framed = ImageRenderer::render(decoded, photo.pixelSize, recipe, photo.metadata, logo,
                                       RenderSourceScale::fullResolution, stopToken);
    }

    ImageEncodingOptions options;
    options.quality = settings.quality; // clamped by the encoder, and used for JPEG and HEIC only
    options.metadata = safeMetadata(photo.metadata);
    try {
        operations.encode(framed, staged.descriptor(), fileFormat(settings.format), options, operations.fileSystem);
    } catch (const ImageEncodingError &) {
        throw ImagePipelineError::encodingFailed(settings.format);
    }

    place(staged, replaceExisting, settings.format);
}

} // namespace Tessary::ImageExporter
