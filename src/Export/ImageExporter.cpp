#include "Export/ImageExporter.h"

#include "Imaging/ImageLoader.h"
#include "Imaging/ImagePipelineError.h"
#include "Imaging/ImageRenderer.h"
#include "Persistence/ManagedLogoStore.h"
#include "Platform/Cancellation.h"
#include "Platform/ColorMatcher.h"
#include "Platform/ImageEncodingError.h"
#include "Platform/ImageFileMetadata.h"
#include "Platform/JpegBandEncoder.h"
#include "Platform/JpegEncoder.h"
#include "Platform/OutputFile.h"
#include "Platform/StagedFile.h"
#include "Platform/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <climits>
#include <cstdlib>
#include <exception>
#include <memory>

#include <sys/stat.h>

namespace Tessary::ImageExporter {

namespace {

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
    for (const ExportFormat format : allExportFormats())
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
    throw ImagePipelineError::outputWriteFailed(format, systemErrorText(staged.placeError()));
}

// The encoder's failure as the user reads it: with the system's reason when a system call failed
// (a full volume, the file size limit), which says more than "could not be encoded".
ImagePipelineError encodingFailure(ExportFormat format, const ImageEncodingError &error)
{
    return ImagePipelineError::encodingFailed(format, systemErrorText(error.systemError()));
}

// Encodes the canvas of a streamed render into the staged file band by band while it is drawn.
class StreamedJpeg final : public RenderRowSink
{
public:
    StreamedJpeg(const ImageEncodingOptions &options, int descriptor, const FileSystemCalls &calls)
        : m_options(options)
        , m_file(descriptor, calls)
    { }

    void canvasReady(const QImage &canvas, const ColorProfile &profile) override
    {
        const JpegEncodingJob job = JpegEncoder::jobFor(canvas, profile, m_options);
        m_encoder = std::make_unique<JpegBandEncoder>(
            job, JpegBandEncoder::streamingBandRows(job.width, job.fullChroma), JpegEncoder::fileSink(m_file));
    }

    void rowsFinished(int firstRow, int endRow) override
    {
        if (m_encoder)
            m_encoder->rowsFinished(firstRow, endRow);
    }

    void abandon() override { m_encoder.reset(); }

    // Waits for the last bands and flushes the file. Throws ImageEncodingError.
    void finish()
    {
        constexpr ImageFileFormat format = ImageFileFormat::jpeg;
        QByteArray message = QByteArrayLiteral("nothing was drawn");
        if (!m_encoder || !m_encoder->finish(&message))
            throw m_file.failure(format, QString::fromLocal8Bit(message));
        m_encoder.reset();
        m_file.close(format);
    }

private:
    const ImageEncodingOptions &m_options;
    OutputFile m_file;
    std::unique_ptr<JpegBandEncoder> m_encoder; // last: it writes to m_file until destroyed
};

// Whether the photo can be decoded, drawn and encoded in one pass of bands: a large upright
// JPEG into a JPEG whose drawing would not fail before its decode (those keep the order of
// failures of one step after another).
std::optional<StreamedDecode> streamableDecode(const ImageSource &source, const ImportedPhoto &photo,
                                               const RenderRecipe &recipe, const ExportSettings &settings,
                                               const ImageEncodingOptions &options, qint64 streamFromPixels)
{
    if (settings.format != ExportFormat::jpeg || photo.pixelSize.width * photo.pixelSize.height < streamFromPixels)
        return std::nullopt;
    std::optional<StreamedDecode> streamed = source.streamedDecode();
    if (!streamed || PixelSize{streamed->size.width(), streamed->size.height()} != photo.pixelSize)
        return std::nullopt;
    try {
        ImageRenderer::validateRenderBounds(photo.pixelSize, recipe, 1);
        JpegEncoder::jobFor(QImage(), ColorProfile::sRGB(), options); // the EXIF block fits
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (!ColorMatcher::canHoldRgba(ImageRenderer::outputColorSpace(streamed->profile, recipe.outputColorProfile)))
        return std::nullopt;
    return streamed;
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
        throw ImagePipelineError::encodingFailed(settings.format, systemErrorText(staged.error()));

    ImageEncodingOptions options;
    options.quality = settings.quality; // clamped by the encoder, and used for JPEG and HEIC only
    options.metadata = safeMetadata(photo.metadata);

    // Let go once decoded: the file's bytes are not held while the canvas is encoded.
    std::optional<ImageSource> source = ImageLoader::openFullResolution(photo.url);
    const std::optional<StreamedDecode> streamed
        = streamableDecode(*source, photo, recipe, settings, options, operations.streamFromPixels);
    if (streamed) {
        std::optional<PixelImage> logo;
        try {
            logo = operations.loadLogo(recipe.logo, stopToken);
        } catch (...) {
            // A photo that cannot be decoded fails as such before its logo is looked at.
            const std::exception_ptr logoFailure = std::current_exception();
            ImageLoader::decodeFullResolution(*source);
            std::rethrow_exception(logoFailure);
        }
        StreamedJpeg encoder(options, staged.descriptor(), operations.fileSystem);
        try {
            // Held until the last band is encoded.
            const PixelImage framed = ImageRenderer::renderStreamed(*streamed, photo.pixelSize, recipe, photo.metadata,
                                                                    logo, encoder, stopToken);
            encoder.finish();
        } catch (const ImageEncodingError &error) {
            throw encodingFailure(settings.format, error);
        }
    } else {
        PixelImage framed;
        {
            // The decode is let go before encoding: only one full-size bitmap is held from then on.
            const PixelImage decoded = ImageLoader::decodeFullResolution(*source);
            source.reset();
            const std::optional<PixelImage> logo = operations.loadLogo(recipe.logo, stopToken);
            framed = ImageRenderer::render(decoded, photo.pixelSize, recipe, photo.metadata, logo,
                                           RenderSourceScale::fullResolution, stopToken);
        }
        try {
            operations.encode(framed, staged.descriptor(), imageFileFormat(settings.format), options,
                              operations.fileSystem);
        } catch (const ImageEncodingError &error) {
            throw encodingFailure(settings.format, error);
        }
    }

    place(staged, replaceExisting, settings.format);
}

} // namespace Tessary::ImageExporter
