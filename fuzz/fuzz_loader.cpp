// libFuzzer target: arbitrary bytes through the photo loader's decodes (sidebar image, preview
// with metadata, full size, and full size straight into a bitmap as an export decodes it). Built
// once per format (TESSARY_FUZZ_FORMAT); each build takes only inputs that begin with its format's
// signature, so that its corpus grows around one decoder and its metadata. A crash, a leak, an
// exception other than ImagePipelineError, an allocation above libFuzzer's -malloc_limit_mb, a
// hang, or a broken size or pixel promise is a finding.
#include "Imaging/ImageLoader.h"
#include "Imaging/ImagePipelineError.h"
#include "Platform/QuietMessages.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

using namespace Tessary;

namespace {

enum class Format { jpeg, png, tiff, heic };

constexpr Format s_format = Format::TESSARY_FUZZ_FORMAT;

bool startsWith(const uint8_t *data, size_t size, const char *signature, size_t length)
{
    return size >= length && std::memcmp(data, signature, length) == 0;
}

bool hasSignature(const uint8_t *data, size_t size)
{
    switch (s_format) {
    case Format::jpeg:
        return startsWith(data, size, "\xFF\xD8\xFF", 3);
    case Format::png:
        return startsWith(data, size, "\x89PNG\r\n\x1A\n", 8);
    case Format::tiff:
        return startsWith(data, size, "II*\0", 4) || startsWith(data, size, "MM\0*", 4)
            || startsWith(data, size, "II+\0", 4) || startsWith(data, size, "MM\0+", 4);
    case Format::heic:
        return size >= 12 && std::memcmp(data + 4, "ftyp", 4) == 0;
    }
    return false;
}

const char *extension()
{
    switch (s_format) {
    case Format::jpeg:
        return "jpg";
    case Format::png:
        return "png";
    case Format::tiff:
        return "tif";
    case Format::heic:
        return "heic";
    }
    return "bin";
}

// The loader reads files only: every input goes to the same file, on tmpfs when there is one.
const QString &inputPath()
{
    static QTemporaryDir *folder = [] {
        const QString shm = QStringLiteral("/dev/shm");
        auto *made = new QTemporaryDir(QDir(shm).exists() ? shm + QStringLiteral("/tessary-fuzz-XXXXXX")
                                                          : QDir::tempPath() + QStringLiteral("/tessary-fuzz-XXXXXX"));
        if (!made->isValid())
            std::abort();
        return made;
    }();
    static const QString path = folder->filePath(QStringLiteral("input.") + QLatin1String(extension()));
    return path;
}

[[noreturn]] void broken(const char *promise)
{
    std::fprintf(stderr, "Broken promise: %s\n", promise);
    std::abort();
}

int longerSide(const QImage &image)
{
    return qMax(image.width(), image.height());
}

// A reduced image keeps the photo's upright proportions and is never larger than the photo.
void checkReduction(const ImportedPhoto &photo, int maximumDimension, const char *promise)
{
    const QImage &image = photo.previewSource.image();
    const PixelSize size = photo.pixelSize;
    if (longerSide(image) > maximumDimension || image.width() > size.width || image.height() > size.height
        || (size.width > size.height && image.width() < image.height())
        || (size.width < size.height && image.width() > image.height()))
        broken(promise);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    installQuietMessageHandler();
    // Qt wants an application object for its file and MIME code; it lives for the whole run.
    static QCoreApplication *application = new QCoreApplication(*argc, *argv);
    (void)application;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!hasSignature(data, size))
        return -1; // not this target's format: keep it out of the corpus
    {
        QFile file(inputPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    const QUrl url = QUrl::fromLocalFile(inputPath());

    try {
        checkReduction(ImageLoader::loadBatchThumbnail(url), ImageLoader::sidebarMaximumDimension,
                       "the sidebar image is upright and at most 280 pixels on its longer side");
    } catch (const ImagePipelineError &) { }

    std::optional<PixelSize> recorded;
    try {
        const ImportedPhoto photo = ImageLoader::load(url);
        checkReduction(photo, ImageLoader::previewMaximumDimension,
                       "the preview image is upright and at most 1600 pixels on its longer side");
        recorded = photo.pixelSize;
    } catch (const ImagePipelineError &) { }

    std::optional<PixelImage> full;
    try {
        full = ImageLoader::loadFullResolution(url);
        if (recorded && (full->width() != recorded->width || full->height() != recorded->height))
            broken("the full decode measures the size recorded at import");
    } catch (const ImagePipelineError &) { }

    // The export's decode straight into a bitmap (in bands for a file with restart markers).
    try {
        const std::optional<StreamedDecode> streamed = ImageLoader::openFullResolution(url).streamedDecode();
        if (streamed) {
            QImage rows(streamed->size, QImage::Format_RGBA8888_Premultiplied);
            if (rows.isNull())
                return 0;
            const bool decoded = streamed->decodeInto(rows.bits(), rows.bytesPerLine(), {});
            if (decoded && full) {
                const QImage &expected = full->image();
                if (expected.size() != rows.size())
                    broken("the streamed decode has the size of the full decode");
                for (int y = 0; y < rows.height(); ++y)
                    if (std::memcmp(rows.constScanLine(y), expected.constScanLine(y), size_t(rows.width()) * 4) != 0)
                        broken("the streamed decode gives the pixels of the full decode");
            }
        }
    } catch (const ImagePipelineError &) { }
    return 0;
}
