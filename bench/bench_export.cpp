// One export of a 24-megapixel JPEG (photographic content, quality 92, with EXIF) to a framed JPEG
// at quality 0.9 with the default recipe, beside its floor: the same file decoded and its canvas
// (border filled, photo copied in) encoded with TurboJPEG alone, no drawing, written to disk. Both
// run whole jobs per iteration, allocations included. And a batch of two such jobs, one at a time
// and two at once, for the throughput that concurrency buys.
#include "Batch/BatchExportCoordinator.h"
#include "Export/ImageExporter.h"
#include "Imaging/ImageLoader.h"
#include "Models/BatchExportJob.h"
#include "Platform/ImageDestination.h"
#include "Platform/ImageFileMetadata.h"
#include "Platform/PixelImage.h"
#include "Platform/QuietMessages.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include <turbojpeg.h>

using namespace Tessary;

namespace {

constexpr int photoWidth = 6000;
constexpr int photoHeight = 4000;
constexpr int floorBorder = 120; // the default recipe's border

// Gradients, noise and shapes: the entropy coder has real work, as with a photo.
QImage makePhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(24);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = static_cast<int>(random.bounded(24u)) - 12;
            line[x]
                = qRgb(qBound(0, x * 255 / (width - 1) + noise, 255), qBound(0, y * 255 / (height - 1) + noise, 255),
                       qBound(0, 128 + (x - y) * 127 / (width + height) + noise, 255));
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(240, 200, 40));
    painter.drawEllipse(QRectF(width * 0.2, height * 0.2, width * 0.3, height * 0.4));
    painter.setBrush(QColor(20, 40, 160));
    painter.drawRect(QRectF(width * 0.55, height * 0.5, width * 0.3, height * 0.3));
    painter.setPen(QPen(QColor(250, 250, 250), 18));
    for (int i = 0; i < 12; ++i)
        painter.drawLine(QPointF(width * i / 12.0, 0), QPointF(width * (12 - i) / 12.0, height));
    return image;
}

// The source photo, written once per run, and the folder the exports go to.
struct Fixture
{
    QTemporaryDir dir;
    ImportedPhoto photo;

    Fixture()
    {
        const QString source = dir.filePath(QStringLiteral("IMG_0001.jpg"));
        ImageEncodingOptions options;
        options.quality = 0.92;
        options.metadata.cameraMake = QStringLiteral("Canon");
        options.metadata.cameraModel = QStringLiteral("EOS R5");
        options.metadata.artist = QStringLiteral("Bench");
        options.metadata.captureDate = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
        ImageDestination::write(PixelImage(makePhoto(photoWidth, photoHeight)), source, ImageFileFormat::jpeg, options);
        photo = ImageLoader::loadBatchThumbnail(QUrl::fromLocalFile(source));
    }

    QString output(const QString &name) const { return dir.filePath(name); }
};

const Fixture &fixture()
{
    static const Fixture instance;
    return instance;
}

void BM_ExportJpeg24MP(benchmark::State &state)
{
    const Fixture &f = fixture();
    const QUrl destination = QUrl::fromLocalFile(f.output(QStringLiteral("framed.jpg")));
    const RenderRecipe recipe = RenderRecipe::defaultRecipe();
    const ExportSettings settings{ExportFormat::jpeg, 0.9};
    for (auto _ : state)
        ImageExporter::exportImage(f.photo, recipe, settings, destination, true);
}

void BM_ExportJpeg24MP_Floor(benchmark::State &state)
{
    const Fixture &f = fixture();
    const QString source = f.photo.url.toLocalFile();
    const QString destination = f.output(QStringLiteral("floor.jpg"));
    tjhandle decoder = tjInitDecompress();
    tjhandle encoder = tjInitCompress();
    for (auto _ : state) {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot read the photo");
            break;
        }
        const QByteArray compressed = in.readAll();
        const auto *bytes = reinterpret_cast<const unsigned char *>(compressed.constData());
        int width = 0, height = 0, subsampling = 0, colorspace = 0;
        tjDecompressHeader3(decoder, bytes, static_cast<unsigned long>(compressed.size()), &width, &height,
                            &subsampling, &colorspace);
        const std::unique_ptr<unsigned char[]> pixels(new unsigned char[size_t(width) * size_t(height) * 4]);
        tjDecompress2(decoder, bytes, static_cast<unsigned long>(compressed.size()), pixels.get(), width, width * 4,
                      height, TJPF_RGBX, 0);

        const int canvasWidth = width + 2 * floorBorder;
        const int canvasHeight = height + 2 * floorBorder;
        const size_t canvasStride = size_t(canvasWidth) * 4;
        const std::unique_ptr<unsigned char[]> canvas(new unsigned char[canvasStride * size_t(canvasHeight)]);
        std::memset(canvas.get(), 255, canvasStride * size_t(canvasHeight));
        for (int y = 0; y < height; ++y)
            std::memcpy(canvas.get() + size_t(y + floorBorder) * canvasStride + size_t(floorBorder) * 4,
                        pixels.get() + size_t(y) * size_t(width) * 4, size_t(width) * 4);

        unsigned char *encoded = nullptr;
        unsigned long encodedSize = 0;
        tjCompress2(encoder, canvas.get(), canvasWidth, int(canvasStride), canvasHeight, TJPF_RGBX, &encoded,
                    &encodedSize, TJSAMP_420, 90, 0);
        QFile out(destination);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(reinterpret_cast<const char *>(encoded), qint64(encodedSize));
        tjFree(encoded);
    }
    tjDestroy(encoder);
    tjDestroy(decoder);
}

// Two jobs of the same photo into two files; the argument is the concurrency.
void BM_ExportJpeg24MP_Batch2(benchmark::State &state)
{
    const Fixture &f = fixture();
    QList<BatchExportJob> jobs;
    for (int index = 1; index <= 2; ++index) {
        BatchExportJob job;
        job.photo = f.photo;
        job.settings = ExportSettings{ExportFormat::jpeg, 0.9};
        job.destination = QUrl::fromLocalFile(f.output(QStringLiteral("batch-%1.jpg").arg(index)));
        job.replaceExisting = true;
        jobs.append(job);
    }
    const BatchExportCoordinator::Operation operation = [](const BatchExportJob &job, std::stop_token token) {
        ImageExporter::exportImage(job.photo, job.recipe, job.settings, job.destination, job.replaceExisting,
                                   std::move(token));
    };
    for (auto _ : state) {
        const QList<BatchExportOutcome> outcomes
            = BatchExportCoordinator::run(jobs, state.range(0), operation, [](const BatchExportOutcome &) {});
        benchmark::DoNotOptimize(outcomes.size());
    }
    state.SetItemsProcessed(state.iterations() * jobs.size());
}

void configure(benchmark::internal::Benchmark *benchmark)
{
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
}

} // namespace

BENCHMARK(BM_ExportJpeg24MP)->Apply(configure);
BENCHMARK(BM_ExportJpeg24MP_Floor)->Apply(configure);
BENCHMARK(BM_ExportJpeg24MP_Batch2)->Arg(1)->Arg(2)->Apply(configure);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    installQuietMessageHandler();
    QGuiApplication app(argc, argv); // fonts for the caption
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
