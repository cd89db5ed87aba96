// Importing a folder of photo-like 24-megapixel JPEGs (quality 90–92, with EXIF) through the
// batch importer (scan, then load four at a time into 280-pixel images with metadata), beside
// its floor in the same run: the same files read and decoded at 1/8 scale by libjpeg-turbo
// alone, four at a time. The folder holds 100 photos; set TESSARY_BENCH_IMPORT_COUNT (or pass
// --photos=N) for a quicker run.
#include "Batch/BatchImporter.h"
#include "SyntheticPhoto.h"

#include "FloorComparison.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

using namespace Tessary;

namespace {

constexpr int photoWidth = 6000;
constexpr int photoHeight = 4000;
// The importer and the floor share this limit, so the gap between them comes from the work per
// photo and not from how many run at once.
constexpr int concurrentLoads = 4;

struct Fixtures
{
    QTemporaryDir folder;
    int count = 100;
    std::vector<std::string> paths; // for the floor, in the folder's order
};

// A global because benchmark functions receive nothing but the state. It sits on the heap so that
// main decides when the temporary folder goes: deleting it removes the photos from disk.
Fixtures *s_fixtures = nullptr;

// Writes the photos on every core; each one differs (its own seed) and the quality cycles
// through 90, 91 and 92.
bool makeFixtures(int count)
{
    s_fixtures = new Fixtures;
    s_fixtures->count = count;
    if (!s_fixtures->folder.isValid())
        return false;
    const QDir folder(s_fixtures->folder.path());
    // The list is complete before a worker starts, because the workers read it without a lock and
    // a growing vector could move its strings. Index 0 becomes IMG_0001.JPG and index 99
    // IMG_0100.JPG.
    for (int i = 0; i < count; ++i) {
        s_fixtures->paths.push_back(
            QFile::encodeName(folder.filePath(QStringLiteral("IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0'))))
                .toStdString());
    }

    const auto started = std::chrono::steady_clock::now();
    std::atomic<int> next = 0;
    std::atomic<bool> failed = false;
    std::vector<std::thread> workers;
    // hardware_concurrency may return 0 when the core count is unknown; the maximum keeps one
    // worker in that case.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&next, &failed, count] {
            // The atomic post-increment hands out an index once. With 3 photos and 2 workers, 0, 1
            // and 2 are claimed, and the draws of 3 and 4 end the two loops.
            for (int i = next++; i < count; i = next++) {
                const QString path = QFile::decodeName(QByteArray::fromStdString(s_fixtures->paths[size_t(i)]));
                // Index 4 gets quality 91 and seed 1004. A failed write sets the flag and the
                // worker carries on, so the failure is acted on after the join.
                if (!TessaryBench::writePhotographicJpeg(path, photoWidth, photoHeight, 90 + i % 3, quint32(1000 + i)))
                    failed = true;
            }
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    if (failed)
        return false;

    qint64 bytes = 0;
    for (const std::string &path : s_fixtures->paths)
        bytes += QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).size();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "Fixtures: %d photos of %dx%d, q90-92, %.0f MB in all, written in %.1f s\n", count, photoWidth,
                 photoHeight, double(bytes) / 1e6, seconds);
    return true;
}

void BM_Import_BatchImporter(benchmark::State &state)
{
    // Built outside the loop, so making the list is not timed.
    const QList<QUrl> roots{QUrl::fromLocalFile(s_fixtures->folder.path())};
    for (auto _ : state) {
        const BatchImportScan scan = BatchImporter::scan(roots);
        const BatchImportResult result = BatchImporter::load(scan.candidates, concurrentLoads);
        // The size comparison catches a photo that the scan passed over, which need not appear
        // among the failures.
        if (result.photos.size() != s_fixtures->count || !result.failures.isEmpty())
            state.SkipWithError("not every photo was imported");
    }
    // kIsRate divides the total by the elapsed time, wall time here: 100 photos in one 4-second
    // iteration show as 25 photos/s.
    state.counters["photos/s"]
        = benchmark::Counter(double(s_fixtures->count) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Reads one file and decodes it at 1/8 into a fresh RGBA bitmap, as a sidebar image needs.
bool decodeEighth(tjhandle decompressor, const std::string &path)
{
    // The bytes have to stay alive until the decode is over, since data points into them.
    const QByteArray bytes = TessaryBench::readFile(path.c_str());
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (bytes.isEmpty()
        || tjDecompressHeader3(decompressor, data, size, &width, &height, &subsampling, &colorspace) != 0)
        return false;
    // TJSCALED rounds up; a 6000x4000 photo gives 750x500.
    const tjscalingfactor factor{1, 8};
    QImage pixels(TJSCALED(width, factor), TJSCALED(height, factor), QImage::Format_RGBA8888_Premultiplied);
    // The null test comes first because a failed allocation has no bits to write to. The row
    // length is passed in bytes, as the image defines it.
    const bool ok = !pixels.isNull()
        && tjDecompress2(decompressor, data, size, pixels.bits(), pixels.width(), int(pixels.bytesPerLine()),
                         pixels.height(), TJPF_RGBA, 0)
            == 0;
    benchmark::DoNotOptimize(pixels.constBits());
    return ok;
}

void BM_Import_Floor_TurboJpeg_1_8_FourAtATime(benchmark::State &state)
{
    for (auto _ : state) {
        // Declared inside the loop so that an iteration starts again at the first photo. Starting
        // and joining the threads is part of the measured time.
        std::atomic<size_t> next = 0;
        std::atomic<bool> failed = false;
        std::vector<std::thread> workers;
        for (int t = 0; t < concurrentLoads; ++t) {
            workers.emplace_back([&next, &failed] {
                // A TurboJPEG handle must not be used by two threads at once, so a worker has its
                // own and reuses it for the photos it claims.
                tjhandle decompressor = tjInitDecompress();
                for (size_t i = next++; i < s_fixtures->paths.size(); i = next++) {
                    if (!decodeEighth(decompressor, s_fixtures->paths[i]))
                        failed = true;
                }
                tjDestroy(decompressor);
            });
        }
        for (std::thread &worker : workers)
            worker.join();
        if (failed)
            state.SkipWithError("tjDecompress2 failed");
    }
    state.counters["photos/s"]
        = benchmark::Counter(double(s_fixtures->count) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void configure(benchmark::internal::Benchmark *benchmark)
{
    // One iteration is a pass over the whole folder. Wall time is needed because the decoding
    // happens on other threads, which the calling thread's CPU time would miss.
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
}

// The photo count: --photos=N (taken out of the arguments), else TESSARY_BENCH_IMPORT_COUNT, else
// 100. 0 when the value is not a positive number.
int photoCount(int &argc, char **argv)
{
    // An array and not a pointer, so that sizeof counts its characters: 10 with the terminator,
    // hence 9 to compare and to skip.
    const char flag[] = "--photos=";
    const char *text = std::getenv("TESSARY_BENCH_IMPORT_COUNT");
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], flag, sizeof flag - 1) == 0) {
            text = argv[i] + sizeof flag - 1;
            // Closes the gap, the final null pointer included: with argc 3 and the flag at 1, two
            // pointers move. Left in place, the flag would be rejected later as unrecognized.
            std::memmove(argv + i, argv + i + 1, sizeof(char *) * size_t(argc - i));
            --argc;
            break;
        }
    }
    // An empty --photos= also lands here, even if the environment variable holds a number, because
    // the flag has already replaced the text.
    if (!text || !*text)
        return 100;
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // "20" gives 20, while "20x", "0", "-5" and "200000" give 0. An overflowing number is clamped
    // by strtol and fails the upper bound.
    return *end == '\0' && value > 0 && value <= 100'000 ? int(value) : 0;
}

} // namespace

BENCHMARK(BM_Import_BatchImporter)->Apply(configure);
BENCHMARK(BM_Import_Floor_TurboJpeg_1_8_FourAtATime)->Apply(configure);

int main(int argc, char **argv)
{
    const int count = photoCount(argc, argv);
    if (count == 0) {
        std::fprintf(stderr, "The photo count must be a positive number.\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Copied before Initialize, which strips the flags it recognizes from argv. The copy holds
    // pointers, so the strings still belong to argv.
    const std::vector<char *> arguments(argv, argv + argc);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Comes after the argument check, so a mistyped flag ends the program before the photos are
    // written.
    if (!makeFixtures(count)) {
        std::fprintf(stderr, "Could not write the test photos.\n");
        return 1;
    }
    // The pair is given by name, so renaming either benchmark function means changing these
    // strings too.
    TessaryBench::runWithFloors(int(arguments.size()), const_cast<char **>(arguments.data()),
                                {{"BM_Import_BatchImporter", "BM_Import_Floor_TurboJpeg_1_8_FourAtATime", 1.15}});
    delete s_fixtures;
    benchmark::Shutdown();
    return 0;
}
