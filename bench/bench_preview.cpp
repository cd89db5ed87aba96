// The preview render of a 24-megapixel photo (its 1600-pixel preview image framed with the default
// recipe, caption included) beside its floor: the same canvas with the preview image in the photo's
// place, every row written once (CanvasFloor.h). The product places a preview image that is within
// a pixel of its rectangle unscaled, so a copy is the plain way to the same pixels.
#include "Imaging/Preview/PreviewRenderer.h"
#include "Imaging/RenderLayout.h"
#include "Platform/ImageTransforms.h"

#include "CanvasFloor.h"
#include "FloorComparison.h"
#include "SyntheticPhoto.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <vector>

#include <algorithm>

using namespace Tessary;

namespace {

constexpr int photoWidth = 6000;
constexpr int photoHeight = 4000;
constexpr int previewLongSide = 1600;

// The photo as the preview loader hands it over: its full oriented size, its metadata and the
// upright image reduced to 1600 pixels on the longer side.
const ImportedPhoto &previewPhoto()
{
    static const ImportedPhoto photo = [] {
        ImportedPhoto result;
        result.url = QUrl::fromLocalFile(QStringLiteral("/photos/IMG_0001.JPG"));
        result.pixelSize = PixelSize{photoWidth, photoHeight};
        result.metadata.filename = QStringLiteral("IMG_0001.JPG");
        result.metadata.cameraMake = QStringLiteral("Canon");
        result.metadata.cameraModel = QStringLiteral("EOS R5");
        result.metadata.lens = QStringLiteral("RF 50mm");
        // The loader's size (1600 × 1067): Qt's KeepAspectRatio truncates to 1066 rows, a size
        // the product never stretches from.
        const QSize size = ImageTransforms::boundedSize(QSize(photoWidth, photoHeight), previewLongSide);
        result.previewSource = PixelImage(TessaryBench::makePhotographicImage(photoWidth, photoHeight, 7)
                                              .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        return result;
    }();
    return photo;
}

void BM_PreviewRender(benchmark::State &state)
{
    const ImportedPhoto &photo = previewPhoto();
    const RenderRecipe recipe;
    for (auto _ : state) {
        const PixelImage framed = PreviewRenderer::render(photo, recipe);
        benchmark::DoNotOptimize(framed.image().constBits());
    }
}

void BM_PreviewRender_Floor(benchmark::State &state)
{
    const ImportedPhoto &photo = previewPhoto();
    const QImage &source = photo.previewSource.image();
    const double scale = std::min(double(source.width()) / photoWidth, double(source.height()) / photoHeight);
    const RenderLayout layout = RenderLayout::calculate(photo.pixelSize, RenderRecipe(), scale);
    for (auto _ : state)
        benchmark::DoNotOptimize(TessaryBench::floorCanvas(layout, source).constBits());
}

void configure(benchmark::internal::Benchmark *benchmark)
{
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
}

} // namespace

BENCHMARK(BM_PreviewRender)->Apply(configure);
BENCHMARK(BM_PreviewRender_Floor)->Apply(configure);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the caption
    const std::vector<char *> arguments(argv, argv + argc);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TessaryBench::runWithFloors(int(arguments.size()), const_cast<char **>(arguments.data()),
                                {{"BM_PreviewRender", "BM_PreviewRender_Floor", 0}});
    benchmark::Shutdown();
    return 0;
}
