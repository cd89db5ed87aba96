// The photo loader's three decodes (280-pixel sidebar image, 1600-pixel preview, full size) of a
// 24-megapixel JPEG, each beside its floor in the same run: libjpeg-turbo alone (tjDecompress2)
// at the scale the loader decodes at, 1/8, 1/2 and 1/1, the file read and a fresh output bitmap
// included, nothing else. The bitmap is allocated as the product allocates it (huge pages for a
// full-size one) in its pixel format. And the same three decodes of a 12-megapixel HEIC beside libheif's own
// full decode, the only size it has.
#include "Imaging/ImageLoader.h"
#include "Platform/ImageAllocator.h"
#include "SyntheticPhoto.h"

#include "FloorComparison.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <benchmark/benchmark.h>
#include <libheif/heif.h>
#include <turbojpeg.h>

using namespace Tessary;

namespace {

// The loader benchmarks take the longer side of a full-size result from these widths, so both
// photos have to stay landscape.
constexpr int jpegWidth = 6000;
constexpr int jpegHeight = 4000;
constexpr int jpegQuality = 90;
constexpr int heicWidth = 4032;
constexpr int heicHeight = 3024;
constexpr int heicQuality = 60; // about the bit rate of a detailed phone photo

struct Fixtures
{
    QTemporaryDir folder;
    QString jpegPath;
    QString heicPath;
};

// Set by makeFixtures before a benchmark runs and deleted by main afterwards, which also removes
// the temporary folder. The loads are lambdas without captures and reach the paths through it.
Fixtures *s_fixtures = nullptr;

// Encodes the pixels as HEVC with Exif and returns whether the file was written. The Exif block
// must be longer than 6 bytes, since its first 6 are skipped.
bool writeHeic(const QString &path, const TessaryBench::RgbImage &rgb, const QByteArray &exif)
{
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    heif_image *image = nullptr;
    heif_image_handle *handle = nullptr;
    // The chain stops at the first failing call, so pointers not yet filled stay null. The cleanup
    // at the end depends on that to release just what exists.
    bool ok = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok
        && heif_encoder_set_lossy_quality(encoder, heicQuality).code == heif_error_Ok
        && heif_encoder_set_parameter_string(encoder, "preset", "fast").code == heif_error_Ok
        && heif_image_create(rgb.width, rgb.height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code
            == heif_error_Ok
        && heif_image_add_plane(image, heif_channel_interleaved, rgb.width, rgb.height, 8).code == heif_error_Ok;
    if (ok) {
        int stride = 0;
        uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        // Copied row by row because libheif may pad its rows: the source has 4032 * 3 = 12096
        // bytes a row, and the stride can be larger.
        for (int y = 0; y < rgb.height; ++y)
            std::memcpy(plane + qsizetype(y) * stride, rgb.pixels.data() + size_t(y) * size_t(rgb.width) * 3,
                        size_t(rgb.width) * 3);
        // The order is fixed: encoding yields the handle that the Exif data is attached to, and
        // the file is written once both are in the context.
        ok = heif_context_encode_image(context, image, encoder, nullptr, &handle).code == heif_error_Ok
            // libheif wants the TIFF structure, without APP1's "Exif\0\0".
            && heif_context_add_exif_metadata(context, handle, exif.constData() + 6, int(exif.size() - 6)).code
                == heif_error_Ok
            && heif_context_write_to_file(context, QFile::encodeName(path).constData()).code == heif_error_Ok;
    }
    if (handle)
        heif_image_handle_release(handle);
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return ok;
}

bool makeFixtures()
{
    s_fixtures = new Fixtures;
    if (!s_fixtures->folder.isValid())
        return false;
    const QDir folder(s_fixtures->folder.path());
    s_fixtures->jpegPath = folder.filePath(QStringLiteral("photo-24mp.jpg"));
    s_fixtures->heicPath = folder.filePath(QStringLiteral("photo-12mp.heic"));
    if (!TessaryBench::writePhotographicJpeg(s_fixtures->jpegPath, jpegWidth, jpegHeight, jpegQuality, 1))
        return false;
    // Another seed than the JPEG's, so the two files do not show the same picture.
    const TessaryBench::RgbImage heicPixels = TessaryBench::makePhotographicRgb(heicWidth, heicHeight, 2);
    if (!writeHeic(s_fixtures->heicPath, heicPixels, TessaryBench::cameraExif()))
        return false;
    std::fprintf(stderr, "Fixtures: %dx%d JPEG q%d, %.1f MB; %dx%d HEIC q%d, %.1f MB\n", jpegWidth, jpegHeight,
                 jpegQuality, double(QFileInfo(s_fixtures->jpegPath).size()) / 1e6, heicWidth, heicHeight, heicQuality,
                 double(QFileInfo(s_fixtures->heicPath).size()) / 1e6);
    return true;
}

QUrl jpegUrl()
{
    return QUrl::fromLocalFile(s_fixtures->jpegPath);
}

QUrl heicUrl()
{
    return QUrl::fromLocalFile(s_fixtures->heicPath);
}

// CPU time of the whole process, summed over its threads. It can therefore grow faster than the
// wall clock.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Reports how many cores a benchmark kept busy on average (the CPU column counts the calling
// thread only; libheif and Qt's scaling work on threads of their own).
class CoreCounter
{
public:
    explicit CoreCounter(benchmark::State &state)
        : m_state(state)
    { }
    // Runs when the benchmark function returns, after the timed loop. If the process used 2.0 CPU
    // seconds in 0.5 seconds of wall time, the counter shows 4.
    ~CoreCounter()
    {
        const double wall
            = double(std::chrono::nanoseconds(std::chrono::steady_clock::now() - m_wallStart).count()) / 1e9;
        // Guards the division when the clock has not advanced; the counter is then left out.
        if (wall > 0)
            m_state.counters["cores"] = (processCpuSeconds() - m_cpuStart) / wall;
    }
    // A copy would have a destructor of its own and set the same counter a second time.
    CoreCounter(const CoreCounter &) = delete;
    CoreCounter &operator=(const CoreCounter &) = delete;

private:
    benchmark::State &m_state;
    // Both clocks are read while the object is constructed, so it has to be declared right before
    // the loop. Work done earlier in the function stays out of the figure.
    double m_cpuStart = processCpuSeconds();
    std::chrono::steady_clock::time_point m_wallStart = std::chrono::steady_clock::now();
};

// Turns a failed load into a benchmark error carrying the message, so that a broken decode does
// not pass for a fast one. The text must describe the failure, as it is reported as it stands.
void check(benchmark::State &state, bool ok, const char *what)
{
    if (!ok)
        state.SkipWithError(what);
}

// Read the file, decode at 1/denominator into a fresh RGBA bitmap: the least any JPEG load of
// that size can do.
void turboJpegFloor(benchmark::State &state, int denominator)
{
    // Encoded once, outside the loop, so the conversion is not part of the floor.
    const QByteArray path = QFile::encodeName(s_fixtures->jpegPath);
    const CoreCounter cores(state);
    for (auto _ : state) {
        const QByteArray bytes = TessaryBench::readFile(path.constData());
        const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
        const auto size = static_cast<unsigned long>(bytes.size());
        // Created and destroyed in the loop, so the floor includes the decoder's setup, as a
        // single load from scratch would.
        tjhandle decompressor = tjInitDecompress();
        int width = 0;
        int height = 0;
        int subsampling = 0;
        int colorspace = 0;
        // The header has to be read first: it supplies the width and height from which the bitmap
        // is sized.
        bool ok = tjDecompressHeader3(decompressor, data, size, &width, &height, &subsampling, &colorspace) == 0;
        // 6000x4000 becomes 750x500 at 1/8 and 3000x2000 at 1/2. A quarter would give 1500 pixels
        // on the longer side, too few for the 1600-pixel preview.
        const tjscalingfactor factor{1, denominator};
        QImage pixels = ImageAllocator::allocate(TJSCALED(width, factor), TJSCALED(height, factor),
                                                 QImage::Format_RGBA8888_Premultiplied);
        // A failed header or allocation skips the decode through the short circuit, and the handle
        // is still destroyed below.
        ok = ok && !pixels.isNull()
            && tjDecompress2(decompressor, data, size, pixels.bits(), pixels.width(), int(pixels.bytesPerLine()),
                             pixels.height(), TJPF_RGBA, 0)
                == 0;
        tjDestroy(decompressor);
        benchmark::DoNotOptimize(pixels.constBits());
        check(state, ok, "tjDecompress2 failed");
    }
}

// Open the container and decode the primary image to interleaved RGBA: all libheif offers.
void BM_Heic_Floor_LibheifDecode(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(s_fixtures->heicPath);
    const CoreCounter cores(state);
    for (auto _ : state) {
        heif_context *context = heif_context_alloc();
        heif_image_handle *handle = nullptr;
        heif_image *image = nullptr;
        // Each call needs what the one before it produced: the file's contents, then the handle,
        // then the pixels. After a failure the remaining pointers stay null and are not released.
        const bool ok = heif_context_read_from_file(context, path.constData(), nullptr).code == heif_error_Ok
            && heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok
            && heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code
                == heif_error_Ok;
        if (image) {
            int stride = 0;
            // The plane belongs to the image, so it is touched before the release. Handing the
            // pointer to DoNotOptimize keeps the result in use.
            benchmark::DoNotOptimize(heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride));
            heif_image_release(image);
        }
        if (handle)
            heif_image_handle_release(handle);
        heif_context_free(context);
        check(state, ok, "libheif decode failed");
    }
}

// Times a load given as a callable that returns the size of its image. The size is compared with
// the expected longer side, so a loader that decodes to the wrong scale is reported and not timed
// as if it had done the job.
template<typename Load>
void loaderBenchmark(benchmark::State &state, Load load, int expectedLongerSide)
{
    const CoreCounter cores(state);
    for (auto _ : state) {
        // An exception from a load becomes a benchmark error. Left uncaught, it would end the
        // program and lose the results of the other benchmarks.
        try {
            const QSize size = load();
            check(state, qMax(size.width(), size.height()) == expectedLongerSide, "unexpected size");
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
        }
    }
}

void BM_Jpeg280_Loader(benchmark::State &state)
{
    // The lambda returns just the size. The loaded photo is a temporary that dies at the end of
    // the expression, so freeing it falls within the timed iteration.
    loaderBenchmark(
        state, [] { return ImageLoader::loadBatchThumbnail(jpegUrl()).previewSource.image().size(); },
        ImageLoader::sidebarMaximumDimension);
}

void BM_Jpeg280_Floor_TurboJpeg_1_8(benchmark::State &state)
{
    // The smallest scale of the three floors: 750 pixels on the longer side still cover the 280
    // needed.
    turboJpegFloor(state, 8);
}

void BM_Jpeg1600_Loader(benchmark::State &state)
{
    loaderBenchmark(
        state, [] { return ImageLoader::load(jpegUrl()).previewSource.image().size(); },
        ImageLoader::previewMaximumDimension);
}

void BM_Jpeg1600_Floor_TurboJpeg_1_2(benchmark::State &state)
{
    turboJpegFloor(state, 2);
}

// The full-size bitmap is large: 6000 * 4000 pixels at 4 bytes come to 96 MB, so allocation weighs
// more here than in the smaller loads.
void BM_JpegFull_Loader(benchmark::State &state)
{
    loaderBenchmark(
        state, [] { return ImageLoader::loadFullResolution(jpegUrl()).image().size(); }, jpegWidth);
}

void BM_JpegFull_Floor_TurboJpeg_1_1(benchmark::State &state)
{
    turboJpegFloor(state, 1);
}

// Measured against the full libheif decode, so reducing the image to 280 pixels comes on top of
// the floor's work.
void BM_Heic280_Loader(benchmark::State &state)
{
    loaderBenchmark(
        state, [] { return ImageLoader::loadBatchThumbnail(heicUrl()).previewSource.image().size(); },
        ImageLoader::sidebarMaximumDimension);
}

void BM_Heic1600_Loader(benchmark::State &state)
{
    loaderBenchmark(
        state, [] { return ImageLoader::load(heicUrl()).previewSource.image().size(); },
        ImageLoader::previewMaximumDimension);
}

void BM_HeicFull_Loader(benchmark::State &state)
{
    loaderBenchmark(
        state, [] { return ImageLoader::loadFullResolution(heicUrl()).image().size(); }, heicWidth);
}

void configure(benchmark::internal::Benchmark *benchmark)
{
    // No iteration count is given, so the library picks one that fills its minimum time. The nine
    // repetitions are reported as aggregates such as mean and median.
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
}

void configureHeic(benchmark::internal::Benchmark *benchmark)
{
    // One decode per repetition, so the aggregates are taken over seven single loads.
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);
}

} // namespace

// Each load next to its floor, so that both see the same state of the machine.
BENCHMARK(BM_Jpeg280_Loader)->Apply(configure);
BENCHMARK(BM_Jpeg280_Floor_TurboJpeg_1_8)->Apply(configure);
BENCHMARK(BM_Jpeg1600_Loader)->Apply(configure);
BENCHMARK(BM_Jpeg1600_Floor_TurboJpeg_1_2)->Apply(configure);
BENCHMARK(BM_JpegFull_Loader)->Apply(configure);
BENCHMARK(BM_JpegFull_Floor_TurboJpeg_1_1)->Apply(configure);
BENCHMARK(BM_Heic280_Loader)->Apply(configureHeic);
BENCHMARK(BM_Heic1600_Loader)->Apply(configureHeic);
BENCHMARK(BM_HeicFull_Loader)->Apply(configureHeic);
// Registered once although three loaders are compared with it, as the floor is the same full
// decode for the three sizes.
BENCHMARK(BM_Heic_Floor_LibheifDecode)->Apply(configureHeic);

int main(int argc, char **argv)
{
    // Has to precede the QGuiApplication, which picks its platform plugin on construction;
    // offscreen lets the program run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Kept for runWithFloors, because Initialize removes the flags it understands from argv and
    // lowers argc.
    const std::vector<char *> arguments(argv, argv + argc);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Both files are written up front, outside the timed loops, and a failure ends the program
    // before a benchmark starts.
    if (!makeFixtures()) {
        std::fprintf(stderr, "Could not write the test photos.\n");
        return 1;
    }
    // The names must match the registered functions exactly. The HEIC floor appears in three
    // pairs, the JPEG floors in one each.
    TessaryBench::runWithFloors(int(arguments.size()), const_cast<char **>(arguments.data()),
                                {
                                    {"BM_Jpeg280_Loader", "BM_Jpeg280_Floor_TurboJpeg_1_8", 1.15},
                                    {"BM_Jpeg1600_Loader", "BM_Jpeg1600_Floor_TurboJpeg_1_2", 1.15},
                                    {"BM_JpegFull_Loader", "BM_JpegFull_Floor_TurboJpeg_1_1", 1.15},
                                    {"BM_Heic280_Loader", "BM_Heic_Floor_LibheifDecode", 1.25},
                                    {"BM_Heic1600_Loader", "BM_Heic_Floor_LibheifDecode", 1.25},
                                    {"BM_HeicFull_Loader", "BM_Heic_Floor_LibheifDecode", 1.25},
                                });
    // Deleted after the last benchmark has read the files, since the folder disappears with it.
    delete s_fixtures;
    benchmark::Shutdown();
    return 0;
}
