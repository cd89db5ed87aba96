// Framed-image drawing at export and preview size, each beside its floor: the same canvas allocated
// as the product allocates it and every row written once (border fills and one copy of the
// photo's row), in the same bands on the same pool, fresh per iteration as a render's. And the colour conversion of a
// 24-megapixel photo beside Qt's own conversion.
#include "Imaging/ImageRenderer.h"
#include "Platform/ColorMatcher.h"

#include "CanvasFloor.h"
#include "FloorComparison.h"
#include "SyntheticPhoto.h"

#include <QColorSpace>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <vector>

using namespace Tessary;

namespace {

constexpr int photoWidth = 6000;
constexpr int photoHeight = 4000;
constexpr int previewWidth = 1600;
// 4000 * 1600 / 6000 is 1066.67, rounded up to whole rows, so the preview keeps the photo's 3:2
// shape to within a pixel.
constexpr int previewHeight = 1067;

// Built on the first call and kept until exit, so the benchmarks share one set of pixels; the
// fixed seed makes them the same in every run.
const PixelImage &fullPhoto()
{
    static const PixelImage photo(TessaryBench::makePhotographicImage(photoWidth, photoHeight, 42));
    return photo;
}

// Scaled once from the full photo, so the first call also builds that one if nothing has yet.
// Ignoring the aspect ratio gives exactly the size asked for.
const PixelImage &previewPhoto()
{
    static const PixelImage photo(
        fullPhoto().image().scaled(previewWidth, previewHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return photo;
}

PhotoMetadata metadata()
{
    PhotoMetadata result;
    result.filename = QStringLiteral("IMG_0001.JPG");
    result.cameraMake = QStringLiteral("Canon");
    result.cameraModel = QStringLiteral("EOS R5");
    result.lens = QStringLiteral("RF 50mm");
    return result;
}

// The size handed to the renderer is the original's 6000 x 4000 even when the source is the
// 1600-pixel preview; `kind` tells the renderer which of the two it has. The framed image dies at
// the end of each iteration, so its allocation and release are both timed.
void renderBenchmark(benchmark::State &state, const PixelImage &source, RenderSourceScale kind,
                     OutputColorProfile profile)
{
    RenderRecipe recipe;
    recipe.outputColorProfile = profile;
    const PhotoMetadata facts = metadata();
    for (auto _ : state) {
        const PixelImage framed
            = ImageRenderer::render(source, {photoWidth, photoHeight}, recipe, facts, std::nullopt, kind);
        benchmark::DoNotOptimize(framed.image().constBits());
    }
}

// One floor iteration per run (see CanvasFloor.h).
void floorBenchmark(benchmark::State &state, const PixelImage &source, double scale)
{
    // Worked out once before the loop, so the floor's time holds no layout work.
    const RenderLayout layout = RenderLayout::calculate({photoWidth, photoHeight}, RenderRecipe(), scale);
    for (auto _ : state)
        benchmark::DoNotOptimize(TessaryBench::floorCanvas(layout, source.image()).constBits());
}

void BM_RenderFullResolution(benchmark::State &state)
{
    renderBenchmark(state, fullPhoto(), RenderSourceScale::fullResolution, OutputColorProfile::sRGB);
}

void BM_RenderFullResolution_DisplayP3(benchmark::State &state)
{
    renderBenchmark(state, fullPhoto(), RenderSourceScale::fullResolution, OutputColorProfile::displayP3);
}

void BM_RenderFullResolution_Floor(benchmark::State &state)
{
    floorBenchmark(state, fullPhoto(), 1);
}

void BM_RenderPreview(benchmark::State &state)
{
    renderBenchmark(state, previewPhoto(), RenderSourceScale::preview, OutputColorProfile::sRGB);
}

void BM_RenderPreview_Floor(benchmark::State &state)
{
    // The cast keeps the division from truncating to 0: 1600 / 6000 gives 0.2667, and 4000 rows at
    // that scale are the preview's 1067.
    floorBenchmark(state, previewPhoto(), double(previewWidth) / photoWidth);
}

void BM_ColorConversion(benchmark::State &state)
{
    for (auto _ : state) {
        const auto converted = ColorMatcher::convert(fullPhoto(), ColorProfile::displayP3());
        benchmark::DoNotOptimize(converted->image().constBits());
    }
}

void BM_ColorConversion_QtConvertToColorSpace(benchmark::State &state)
{
    // The copy shares its pixels with the full photo until setColorSpace detaches it, so the tag
    // stays off the shared photo. Qt needs a valid source colour space to convert from.
    QImage tagged = fullPhoto().image();
    tagged.setColorSpace(QColorSpace::SRgb);
    // Read from the same ICC profile the product converts to, so both sides aim at one target, and
    // parsed outside the timed loop.
    const QColorSpace target = QColorSpace::fromIccProfile(ColorProfile::displayP3().icc());
    for (auto _ : state) {
        const QImage converted = tagged.convertedToColorSpace(target);
        benchmark::DoNotOptimize(converted.constBits());
    }
}

void configure(benchmark::internal::Benchmark *benchmark)
{
    // Wall-clock time, because CPU time of the calling thread would miss work done on pool
    // threads.
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
}

} // namespace

BENCHMARK(BM_RenderFullResolution)->Apply(configure);
BENCHMARK(BM_RenderFullResolution_DisplayP3)->Apply(configure);
BENCHMARK(BM_RenderFullResolution_Floor)->Apply(configure);
BENCHMARK(BM_RenderPreview)->Apply(configure);
BENCHMARK(BM_RenderPreview_Floor)->Apply(configure);
BENCHMARK(BM_ColorConversion)->Apply(configure);
BENCHMARK(BM_ColorConversion_QtConvertToColorSpace)->Apply(configure);

int main(int argc, char **argv)
{
    // Must precede the application object, which picks its platform plugin when constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the caption
    // Copied before Initialize, which strips the flags it recognises from argv; runWithFloors
    // below gets the full list.
    const std::vector<char *> arguments(argv, argv + argc);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Each pair names a benchmark and what it is compared with by registered name, so renaming a
    // function means changing its string here.
    TessaryBench::runWithFloors(int(arguments.size()), const_cast<char **>(arguments.data()),
                                {
                                    {"BM_RenderFullResolution", "BM_RenderFullResolution_Floor", 0},
                                    {"BM_RenderPreview", "BM_RenderPreview_Floor", 0},
                                    {"BM_ColorConversion", "BM_ColorConversion_QtConvertToColorSpace", 0},
                                });
    benchmark::Shutdown();
    return 0;
}
