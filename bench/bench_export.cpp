// Exports of a 24-megapixel JPEG (photographic content, quality 92, camera EXIF) with the default
// recipe, each beside what it is measured against, in one run:
// - to a framed JPEG at quality 0.9, beside its floor (the same file decoded and its canvas,
//   border filled and photo copied in, encoded with TurboJPEG alone, no drawing, written to disk;
//   its bitmaps in huge pages as the product's, and again in small pages) and beside ImageMagick
//   doing the same framing (border, caption, quality 90, 4:2:0);
// - the same photo written with a restart marker after every MCU row (as cameras and
//   `cjpeg -restart 1` write them), which decodes in bands at once on every core, beside its
//   one-core floor and beside the floor on the same cores (one floor job per core at once);
// - to HEIC and PNG, beside ImageMagick writing the same;
// - a batch of 20 such photos through the batch coordinator, one at a time and at the default
//   concurrency;
// - the peak resident size of a separate process that runs only that batch, beside the bitmaps
//   two jobs hold at once (decoded photo and canvas each).
// The floor and the product both run whole jobs per iteration, allocations included.
//
// The program re-executes itself with --run-batch-only for the memory figure; that mode is
// internal.
#include "Batch/BatchExportCoordinator.h"
#include "Export/ImageExporter.h"
#include "Imaging/ImageLoader.h"
#include "Imaging/ImageRenderer.h"
#include "Metadata/MetadataTemplateExpander.h"
#include "Models/BatchExportConfiguration.h"
#include "Models/BatchExportJob.h"
#include "Platform/ImageDestination.h"
#include "Platform/QuietMessages.h"

#include "ExportBenchSupport.h"
#include "SyntheticPhoto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <turbojpeg.h>
#include <unistd.h>

using namespace Tessary;

namespace {

constexpr int photoWidth = 6000;
constexpr int photoHeight = 4000;
constexpr int photoQuality = 92;
constexpr int batchSize = 20;
constexpr int border = 120; // the default recipe's, in pixels
const char batchOnlyFlag[] = "--run-batch-only";

const qint64 defaultConcurrency = BatchExportConfiguration{}.maximumConcurrentExports;

// The bitmaps one job holds at its peak: the decoded photo and the canvas, 4 bytes a pixel.
constexpr double jobBitmapBytes
    = 4.0 * (double(photoWidth) * photoHeight + double(photoWidth + 2 * border) * (photoHeight + 2 * border));

QString sourceName(int index)
{
    return QStringLiteral("IMG_%1.jpg").arg(index, 4, 10, QLatin1Char('0'));
}

// The sources of the batch, in name order, as the importer hands them on.
QList<ImportedPhoto> loadSources(const QString &folder)
{
    QList<ImportedPhoto> photos;
    const QStringList names = QDir(folder).entryList({QStringLiteral("IMG_*.jpg")}, QDir::Files, QDir::Name);
    for (const QString &name : names)
        photos.append(ImageLoader::loadBatchThumbnail(QUrl::fromLocalFile(QDir(folder).filePath(name))));
    return photos;
}

QList<BatchExportJob> batchJobs(const QList<ImportedPhoto> &photos, const QString &outputFolder)
{
    QList<BatchExportJob> jobs;
    for (const ImportedPhoto &photo : photos) {
        BatchExportJob job;
        job.photo = photo;
        job.settings = ExportSettings{ExportFormat::jpeg, 0.9};
        job.destination = QUrl::fromLocalFile(QDir(outputFolder).filePath(photo.filename()));
        job.replaceExisting = true;
        jobs.append(job);
    }
    return jobs;
}

// The real export as the batch's operation.
const BatchExportCoordinator::Operation exportOperation = [](const BatchExportJob &job, std::stop_token token) {
    ImageExporter::exportImage(job.photo, job.recipe, job.settings, job.destination, job.replaceExisting,
                               std::move(token));
};

bool allExported(const QList<BatchExportOutcome> &outcomes)
{
    return std::all_of(outcomes.begin(), outcomes.end(), [](const BatchExportOutcome &o) { return o.isExported(); });
}

// The file of the font the product draws the default caption with ("System" is pinned to Inter),
// so that ImageMagick draws the same face; empty leaves ImageMagick's default.
QString captionFontFile()
{
    QProcess match;
    match.start(QStringLiteral("fc-match"),
                {QStringLiteral("-f"), QStringLiteral("%{file}"), QStringLiteral("Inter:style=Regular")});
    if (!match.waitForFinished(10000) || match.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(match.readAllStandardOutput()).trimmed();
}

// The photos, written once per run, and the folders the exports and ImageMagick's policy go to.
struct Fixture
{
    QTemporaryDir dir;
    QString sourceFolder;
    QString outputFolder;
    QList<ImportedPhoto> photos;
    // The first photo again, with a restart marker after every MCU row.
    std::optional<ImportedPhoto> restartPhoto;
    std::string magickEnvironment;
    QString caption;
    QString fontFile;
    bool ready = false;

    Fixture()
    {
        sourceFolder = dir.filePath(QStringLiteral("sources"));
        outputFolder = dir.filePath(QStringLiteral("out"));
        const QString magickFolder = dir.filePath(QStringLiteral("magick"));
        if (!QDir().mkpath(sourceFolder) || !QDir().mkpath(outputFolder) || !QDir().mkpath(magickFolder))
            return;
        // Twenty distinct photos, so that no run profits from a file another one just read.
        for (int index = 1; index <= batchSize; ++index)
            if (!TessaryBench::writePhotographicJpeg(QDir(sourceFolder).filePath(sourceName(index)), photoWidth,
                                                     photoHeight, photoQuality, 23 + quint32(index)))
                return;
        // On disk before anything is timed, so that no writeback of the sources overlaps a run.
        for (int index = 1; index <= batchSize; ++index) {
            QFile file(QDir(sourceFolder).filePath(sourceName(index)));
            if (!file.open(QIODevice::ReadOnly) || ::fsync(file.handle()) != 0)
                return;
        }
        photos = loadSources(sourceFolder);
        const QString restartPath = dir.filePath(QStringLiteral("RESTART_0001.jpg"));
        if (!TessaryBench::writePhotographicJpeg(restartPath, photoWidth, photoHeight, photoQuality, 24, 1))
            return;
        restartPhoto = ImageLoader::loadBatchThumbnail(QUrl::fromLocalFile(restartPath));
        magickEnvironment = TessaryBench::writeImageMagickPolicy(magickFolder.toStdString());
        caption = MetadataTemplateExpander::expand(RenderRecipe::defaultRecipe().captionTemplate(),
                                                   photos.constFirst().metadata);
        fontFile = captionFontFile();
        ready = photos.size() == batchSize && restartPhoto;
    }

    const ImportedPhoto &photo() const { return photos.constFirst(); }
    QString output(const QString &name) const { return QDir(outputFolder).filePath(name); }
};

const Fixture &fixture()
{
    static const Fixture instance;
    return instance;
}

void exportOnce(benchmark::State &state, ExportFormat format, const QString &name, bool restartMarkers = false)
{
    const Fixture &f = fixture();
    const ImportedPhoto &photo = restartMarkers ? *f.restartPhoto : f.photo();
    const QUrl destination = QUrl::fromLocalFile(f.output(name));
    const RenderRecipe &recipe = RenderRecipe::defaultRecipe();
    const ExportSettings settings{format, 0.9};
    for (auto _ : state) {
        try {
            ImageExporter::exportImage(photo, recipe, settings, destination, true);
        } catch (const std::exception &) {
            state.SkipWithError("the export failed");
            break;
        }
    }
}

void BM_ExportJpeg24MP(benchmark::State &state)
{
    exportOnce(state, ExportFormat::jpeg, QStringLiteral("framed.jpg"));
}

// The same photo with restart markers: it decodes in bands at once.
void BM_ExportJpeg24MP_RestartMarkers(benchmark::State &state)
{
    exportOnce(state, ExportFormat::jpeg, QStringLiteral("framed-restart.jpg"), true);
}

void BM_ExportHeic24MP(benchmark::State &state)
{
    exportOnce(state, ExportFormat::heic, QStringLiteral("framed.heic"));
}

void BM_ExportPng24MP(benchmark::State &state)
{
    exportOnce(state, ExportFormat::png, QStringLiteral("framed.png"));
}

// One floor job: the file read, decoded with TurboJPEG, its canvas filled and the photo copied
// in, encoded and written, on the calling thread alone. `hugePages` chooses how its two bitmaps
// are allocated. False when the photo cannot be read or the bitmaps not allocated.
bool floorJob(tjhandle decoder, tjhandle encoder, const QString &source, const QString &destination, bool hugePages)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray compressed = in.readAll();
    const auto *bytes = reinterpret_cast<const unsigned char *>(compressed.constData());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    tjDecompressHeader3(decoder, bytes, static_cast<unsigned long>(compressed.size()), &width, &height, &subsampling,
                        &colorspace);
    const int canvasWidth = width + 2 * border;
    const int canvasHeight = height + 2 * border;
    const size_t canvasStride = size_t(canvasWidth) * 4;
    const TessaryBench::PixelBuffer pixels(size_t(width) * size_t(height) * 4, hugePages);
    const TessaryBench::PixelBuffer canvas(canvasStride * size_t(canvasHeight), hugePages);
    if (!pixels.data() || !canvas.data())
        return false;
    tjDecompress2(decoder, bytes, static_cast<unsigned long>(compressed.size()), pixels.data(), width, width * 4,
                  height, TJPF_RGBX, 0);

    std::memset(canvas.data(), 255, canvasStride * size_t(canvasHeight));
    for (int y = 0; y < height; ++y)
        std::memcpy(canvas.data() + size_t(y + border) * canvasStride + size_t(border) * 4,
                    pixels.data() + size_t(y) * size_t(width) * 4, size_t(width) * 4);

    unsigned char *encoded = nullptr;
    unsigned long encodedSize = 0;
    tjCompress2(encoder, canvas.data(), canvasWidth, int(canvasStride), canvasHeight, TJPF_RGBX, &encoded, &encodedSize,
                TJSAMP_420, 90, 0);
    QFile out(destination);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(reinterpret_cast<const char *>(encoded), qint64(encodedSize));
    tjFree(encoded);
    return true;
}

// The floor on one core; `hugePages` chooses how its two bitmaps are allocated.
void floorOnce(benchmark::State &state, bool hugePages, bool restartMarkers = false)
{
    const Fixture &f = fixture();
    const QString source = (restartMarkers ? *f.restartPhoto : f.photo()).url.toLocalFile();
    const QString destination = f.output(QStringLiteral("floor.jpg"));
    tjhandle decoder = tjInitDecompress();
    tjhandle encoder = tjInitCompress();
    for (auto _ : state) {
        if (!floorJob(decoder, encoder, source, destination, hugePages)) {
            state.SkipWithError("cannot read the photo or allocate its bitmaps");
            break;
        }
    }
    tjDestroy(encoder);
    tjDestroy(decoder);
}

// The floor on the cores the banded export uses (the global pool's threads and the caller): that
// many one-core floor jobs at once, one per thread, each iteration timed as its wall time divided
// by the jobs, so it is the time per photo when every core works.
void BM_ExportJpeg24MP_RestartMarkersFloorAllCores(benchmark::State &state)
{
    const Fixture &f = fixture();
    const QString source = f.restartPhoto->url.toLocalFile();
    const int jobs = QThreadPool::globalInstance()->maxThreadCount() + 1;
    for (auto _ : state) {
        std::atomic<bool> failed = false;
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int i = 0; i < jobs; ++i) {
            threads.emplace_back([&, i] {
                tjhandle decoder = tjInitDecompress();
                tjhandle encoder = tjInitCompress();
                if (!floorJob(decoder, encoder, source, f.output(QStringLiteral("floor-%1.jpg").arg(i)), true))
                    failed = true;
                tjDestroy(encoder);
                tjDestroy(decoder);
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (failed) {
            state.SkipWithError("cannot read the photo or allocate its bitmaps");
            break;
        }
        state.SetIterationTime(elapsed.count() / jobs);
    }
    state.counters["cores"] = jobs;
}

// Its bitmaps in huge pages, as the product's: the floor the product is held to.
void BM_ExportJpeg24MP_Floor(benchmark::State &state)
{
    floorOnce(state, true);
}

// The floor of the photo with restart markers.
void BM_ExportJpeg24MP_RestartMarkersFloor(benchmark::State &state)
{
    floorOnce(state, true, true);
}

// Its bitmaps in small pages, as operator new[] gives them: what the page faults of two fresh
// 100 MB bitmaps cost.
void BM_ExportJpeg24MP_FloorSmallPages(benchmark::State &state)
{
    floorOnce(state, false);
}

// The three steps of the JPEG export, each with its own allocations, for where the time goes.
void BM_ExportJpeg24MP_StepDecode(benchmark::State &state)
{
    const Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageLoader::loadFullResolution(f.photo().url).width());
}

void BM_ExportJpeg24MP_StepRender(benchmark::State &state)
{
    const Fixture &f = fixture();
    const PixelImage decoded = ImageLoader::loadFullResolution(f.photo().url);
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageRenderer::render(decoded, f.photo().pixelSize, RenderRecipe::defaultRecipe(),
                                                       f.photo().metadata, std::nullopt,
                                                       RenderSourceScale::fullResolution)
                                     .width());
}

void BM_ExportJpeg24MP_StepEncode(benchmark::State &state)
{
    const Fixture &f = fixture();
    const PixelImage canvas = ImageRenderer::render(ImageLoader::loadFullResolution(f.photo().url), f.photo().pixelSize,
                                                    RenderRecipe::defaultRecipe(), f.photo().metadata, std::nullopt,
                                                    RenderSourceScale::fullResolution);
    const QString path = f.output(QStringLiteral("step.jpg"));
    ImageEncodingOptions options;
    options.quality = 0.9;
    for (auto _ : state) {
        QFile::remove(path);
        ImageDestination::write(canvas, path, ImageFileFormat::jpeg, options);
    }
}

// ImageMagick's arguments for framing `source` as the default recipe does: white border, the
// caption at the bottom right of the lower band (48 px, 36 px from the side, 16 px off the outer
// edge, black at 90 %), written with `outputOptions` to `destination`.
std::vector<std::string> imageMagickArguments(const QString &source, const std::vector<std::string> &outputOptions,
                                              const QString &destination)
{
    const Fixture &f = fixture();
    std::vector<std::string> arguments = TessaryBench::imageMagickLimits();
    arguments.insert(
        arguments.end(),
        {source.toStdString(), "-bordercolor", "white", "-border", std::to_string(border), "-gravity", "SouthEast"});
    if (!f.fontFile.isEmpty())
        arguments.insert(arguments.end(), {"-font", f.fontFile.toStdString()});
    arguments.insert(arguments.end(),
                     {"-pointsize", "48", "-fill", "rgba(0,0,0,0.9)", "-annotate", "+36+16", f.caption.toStdString()});
    arguments.insert(arguments.end(), outputOptions.begin(), outputOptions.end());
    arguments.push_back(destination.toStdString());
    return arguments;
}

// ImageMagick framing the first photo into `name`: a new process per iteration, as a user runs it.
void imageMagickOnce(benchmark::State &state, const std::vector<std::string> &outputOptions, const QString &name)
{
    if (!TessaryBench::imageMagickAvailable()) {
        state.SkipWithError("/usr/bin/convert is missing: run scripts/bench-setup.sh");
        return;
    }
    const Fixture &f = fixture();
    const std::vector<std::string> arguments
        = imageMagickArguments(f.photo().url.toLocalFile(), outputOptions, f.output(name));
    const std::string log = f.output(name + QStringLiteral(".log")).toStdString();
    for (auto _ : state) {
        const TessaryBench::ChildRun run
            = TessaryBench::runChild(TessaryBench::imageMagickConvert(), arguments, {f.magickEnvironment}, log);
        if (run.exitCode != 0) {
            state.SkipWithError(("convert failed; see " + log).c_str());
            break;
        }
    }
}

void BM_ExportJpeg24MP_ImageMagick(benchmark::State &state)
{
    imageMagickOnce(state, {"-quality", "90", "-sampling-factor", "4:2:0"}, QStringLiteral("magick.jpg"));
}

// libheif's quality 90, as the product's; ImageMagick offers no choice of x265's preset.
void BM_ExportHeic24MP_ImageMagick(benchmark::State &state)
{
    imageMagickOnce(state, {"-quality", "90"}, QStringLiteral("magick.heic"));
}

// PNG quality 15: zlib level 1 with adaptive filters, the product's level (the default, level 7,
// takes several times longer for a file of about the same size).
void BM_ExportPng24MP_ImageMagick(benchmark::State &state)
{
    imageMagickOnce(state, {"-quality", "15"}, QStringLiteral("magick.png"));
}

// CPU seconds (user and system) of this process, or of its waited-for children.
double cpuSeconds(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Photos a second and the cores kept busy ((user + system) / wall) over the timed runs.
struct Throughput
{
    double wall = 0;
    double cpu = 0;
    qint64 photos = 0;

    void report(benchmark::State &state) const
    {
        state.counters["photos_per_s"] = wall > 0 ? double(photos) / wall : 0;
        state.counters["cores"] = wall > 0 ? cpu / wall : 0;
    }
};

// The batch of 20 through the coordinator; the argument is the concurrency.
void batchOf20(benchmark::State &state, ExportFormat format)
{
    const Fixture &f = fixture();
    QList<BatchExportJob> jobs = batchJobs(f.photos, f.outputFolder);
    for (BatchExportJob &job : jobs) {
        job.settings.format = format;
        job.destination = QUrl::fromLocalFile(QDir(f.outputFolder)
                                                  .filePath(QFileInfo(job.photo.filename()).completeBaseName()
                                                            + QLatin1Char('.') + filenameExtension(format)));
    }
    Throughput throughput;
    for (auto _ : state) {
        const double cpuBefore = cpuSeconds(RUSAGE_SELF);
        const auto start = std::chrono::steady_clock::now();
        const QList<BatchExportOutcome> outcomes
            = BatchExportCoordinator::run(jobs, state.range(0), exportOperation, [](const BatchExportOutcome &) {});
        throughput.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        throughput.cpu += cpuSeconds(RUSAGE_SELF) - cpuBefore;
        throughput.photos += jobs.size();
        if (!allExported(outcomes)) {
            state.SkipWithError("a job of the batch was not exported");
            break;
        }
    }
    throughput.report(state);
    state.SetItemsProcessed(state.iterations() * jobs.size());
}

void BM_ExportJpeg24MP_Batch20(benchmark::State &state)
{
    batchOf20(state, ExportFormat::jpeg);
}

void BM_ExportPng24MP_Batch20(benchmark::State &state)
{
    batchOf20(state, ExportFormat::png);
}

// The same 20 photos framed by ImageMagick with one process per core, each held to one thread
// (Debian's ImageMagick spreads over OpenMP threads otherwise): what a user gets from a shell loop
// that keeps the whole machine busy.
void imageMagickPerCore(benchmark::State &state, const std::vector<std::string> &outputOptions,
                        const QString &extension)
{
    if (!TessaryBench::imageMagickAvailable()) {
        state.SkipWithError("/usr/bin/convert is missing: run scripts/bench-setup.sh");
        return;
    }
    const Fixture &f = fixture();
    const int processes = std::max(1, int(std::thread::hardware_concurrency()));
    std::vector<std::vector<std::string>> runs;
    for (const ImportedPhoto &photo : f.photos)
        runs.push_back(imageMagickArguments(
            photo.url.toLocalFile(), outputOptions,
            f.output(QStringLiteral("magick-") + QFileInfo(photo.filename()).completeBaseName() + extension)));
    const std::vector<std::string> environment = {f.magickEnvironment, "MAGICK_THREAD_LIMIT=1", "OMP_NUM_THREADS=1"};
    const std::string log = f.output(QStringLiteral("magick-per-core.log")).toStdString();
    Throughput throughput;
    for (auto _ : state) {
        std::atomic<size_t> next{0};
        std::atomic<bool> failed{false};
        const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> workers;
        for (int i = 0; i < processes; ++i)
            workers.emplace_back([&] {
                for (size_t index = next++; index < runs.size(); index = next++)
                    if (TessaryBench::runChild(TessaryBench::imageMagickConvert(), runs[index], environment, log)
                            .exitCode
                        != 0)
                        failed = true;
            });
        for (std::thread &worker : workers)
            worker.join();
        throughput.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        throughput.cpu += cpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
        throughput.photos += qint64(runs.size());
        if (failed) {
            state.SkipWithError(("convert failed; see " + log).c_str());
            break;
        }
    }
    throughput.report(state);
    state.counters["processes"] = processes;
}

void BM_ExportJpeg24MP_Batch20_ImageMagickPerCore(benchmark::State &state)
{
    imageMagickPerCore(state, {"-quality", "90", "-sampling-factor", "4:2:0"}, QStringLiteral(".jpg"));
}

void BM_ExportPng24MP_Batch20_ImageMagickPerCore(benchmark::State &state)
{
    imageMagickPerCore(state, {"-quality", "15"}, QStringLiteral(".png"));
}

// The same batch at the default concurrency in a process of its own (this program with
// --run-batch-only), for its peak resident size beside the bitmaps of two jobs. The child reports
// its own VmHWM: its ru_maxrss would start from this process's peak, which posix_spawn's shared
// address space hands on through exec.
void BM_ExportJpeg24MP_Batch20PeakMemory(benchmark::State &state)
{
    const Fixture &f = fixture();
    const std::string program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).toStdString();
    const std::string report = f.output(QStringLiteral("batch-only.txt")).toStdString();
    const QString folder = f.output(QStringLiteral("batch-only"));
    QDir().mkpath(folder);
    const std::vector<std::string> arguments = {batchOnlyFlag, f.sourceFolder.toStdString(), folder.toStdString(),
                                                std::to_string(defaultConcurrency), report};
    constexpr double mebibyte = 1024.0 * 1024.0;
    double peakBytes = 0;
    double beforeBatchBytes = 0;
    for (auto _ : state) {
        const TessaryBench::ChildRun run = TessaryBench::runChild(program, arguments, {}, "/dev/null");
        long beforeKiB = 0;
        long peakKiB = 0;
        std::ifstream(report) >> beforeKiB >> peakKiB;
        if (run.exitCode != 0 || peakKiB <= 0) {
            state.SkipWithError("the batch-only process failed");
            break;
        }
        peakBytes = std::max(peakBytes, double(peakKiB) * 1024);
        beforeBatchBytes = std::max(beforeBatchBytes, double(beforeKiB) * 1024);
    }
    const double twoJobs = 2 * jobBitmapBytes;
    state.counters["peak_MiB"] = peakBytes / mebibyte;
    state.counters["two_jobs_bitmaps_MiB"] = twoJobs / mebibyte;
    state.counters["before_batch_MiB"] = beforeBatchBytes / mebibyte;
    state.counters["peak_per_bitmaps"] = peakBytes / twoJobs;
}

// The child of BM_ExportJpeg24MP_Batch20PeakMemory: imports the sources, runs the batch, and
// writes to the report file its peak resident size (VmHWM, KiB) before the batch and at its end.
// 0 when every job was exported.
int runBatchOnly(const QString &sourceFolder, const QString &outputFolder, qint64 concurrency, const QString &report)
{
    const QList<ImportedPhoto> photos = loadSources(sourceFolder);
    const long beforeKiB = TessaryBench::ownPeakResidentKiB();
    const QList<BatchExportOutcome> outcomes = BatchExportCoordinator::run(
        batchJobs(photos, outputFolder), concurrency, exportOperation, [](const BatchExportOutcome &) {});
    const long peakKiB = TessaryBench::ownPeakResidentKiB();
    std::ofstream(report.toStdString()) << beforeKiB << ' ' << peakKiB << '\n';
    return !photos.isEmpty() && allExported(outcomes) ? 0 : 1;
}

void single(benchmark::internal::Benchmark *benchmark)
{
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
}

// Runs of several seconds: one iteration each.
void longRuns(benchmark::internal::Benchmark *benchmark)
{
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
}

} // namespace

BENCHMARK(BM_ExportJpeg24MP)->Apply(single);
BENCHMARK(BM_ExportJpeg24MP_Floor)->Apply(single);
BENCHMARK(BM_ExportJpeg24MP_FloorSmallPages)->Apply(single);
BENCHMARK(BM_ExportJpeg24MP_RestartMarkers)->Apply(single);
BENCHMARK(BM_ExportJpeg24MP_RestartMarkersFloor)->Apply(single);
BENCHMARK(BM_ExportJpeg24MP_RestartMarkersFloorAllCores)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ExportJpeg24MP_StepDecode)->Apply(single);
BENCHMARK(BM_ExportJpeg24MP_StepRender)->Apply(single);
BENCHMARK(BM_ExportJpeg24MP_StepEncode)->Apply(single);
BENCHMARK(BM_ExportJpeg24MP_ImageMagick)->Apply(single);
BENCHMARK(BM_ExportHeic24MP)->Apply(single);
BENCHMARK(BM_ExportHeic24MP_ImageMagick)->Apply(longRuns);
BENCHMARK(BM_ExportPng24MP)->Apply(single);
BENCHMARK(BM_ExportPng24MP_ImageMagick)->Apply(longRuns);
BENCHMARK(BM_ExportJpeg24MP_Batch20)->Arg(1)->Arg(defaultConcurrency)->Apply(longRuns);
BENCHMARK(BM_ExportJpeg24MP_Batch20_ImageMagickPerCore)->Apply(longRuns);
BENCHMARK(BM_ExportPng24MP_Batch20)->Arg(defaultConcurrency)->Apply(longRuns);
BENCHMARK(BM_ExportPng24MP_Batch20_ImageMagickPerCore)->Apply(longRuns);
BENCHMARK(BM_ExportJpeg24MP_Batch20PeakMemory)->Apply(longRuns);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    installQuietMessageHandler();
    QGuiApplication app(argc, argv); // fonts for the caption
    if (argc == 6 && std::strcmp(argv[1], batchOnlyFlag) == 0)
        return runBatchOnly(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                            QByteArray(argv[4]).toLongLong(), QString::fromLocal8Bit(argv[5]));

    std::vector<char *> arguments(argv, argv + argc); // Initialize removes the flags it knows
    int count = argc;
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    if (!fixture().ready) {
        std::fprintf(stderr, "cannot write the photos of the benchmark\n");
        return 1;
    }
    const std::string batch = "BM_ExportJpeg24MP_Batch20";
    using Goal = TessaryBench::Comparison::Goal;
    using TessaryBench::counterOf;
    using TessaryBench::timeOf;
    const std::string atOnce = batch + "/" + std::to_string(defaultConcurrency);
    TessaryBench::runWithSummary(
        argc, argv,
        {
            {"JPEG export / one-core floor", timeOf("BM_ExportJpeg24MP"), timeOf("BM_ExportJpeg24MP_Floor"),
             Goal::atMost, 0.6},
            {"JPEG export / floor in small pages", timeOf("BM_ExportJpeg24MP"),
             timeOf("BM_ExportJpeg24MP_FloorSmallPages"), Goal::none, 0},
            {"JPEG export, restart markers / one-core floor", timeOf("BM_ExportJpeg24MP_RestartMarkers"),
             timeOf("BM_ExportJpeg24MP_RestartMarkersFloor"), Goal::none, 0},
            {"JPEG export, restart markers / all-core floor", timeOf("BM_ExportJpeg24MP_RestartMarkers"),
             timeOf("BM_ExportJpeg24MP_RestartMarkersFloorAllCores"), Goal::none, 0},
            {"JPEG export: restart markers / none", timeOf("BM_ExportJpeg24MP_RestartMarkers"),
             timeOf("BM_ExportJpeg24MP"), Goal::none, 0},
            {"ImageMagick JPEG / JPEG export", timeOf("BM_ExportJpeg24MP_ImageMagick"), timeOf("BM_ExportJpeg24MP"),
             Goal::atLeast, 2.5},
            {"batch of 20: one at a time / " + std::to_string(defaultConcurrency) + " at once", timeOf(batch + "/1"),
             timeOf(atOnce), Goal::atLeast, 1.8},
            {"JPEG batch of 20: " + std::to_string(defaultConcurrency) + " at once / ImageMagick per core",
             timeOf(atOnce), timeOf(batch + "_ImageMagickPerCore"), Goal::atMost, 1.0},
            {"PNG batch of 20: " + std::to_string(defaultConcurrency) + " at once / ImageMagick per core",
             timeOf("BM_ExportPng24MP_Batch20/" + std::to_string(defaultConcurrency)),
             timeOf("BM_ExportPng24MP_Batch20_ImageMagickPerCore"), Goal::atMost, 1.0},
            {"batch peak resident / two jobs' bitmaps", counterOf(batch + "PeakMemory", "peak_MiB"),
             counterOf(batch + "PeakMemory", "two_jobs_bitmaps_MiB"), Goal::atMost, 2.5},
            {"ImageMagick HEIC / HEIC export", timeOf("BM_ExportHeic24MP_ImageMagick"), timeOf("BM_ExportHeic24MP"),
             Goal::none, 0},
            {"ImageMagick PNG / PNG export", timeOf("BM_ExportPng24MP_ImageMagick"), timeOf("BM_ExportPng24MP"),
             Goal::none, 0},
        });
    benchmark::Shutdown();
    return 0;
}
