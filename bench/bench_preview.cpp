// The preview render of a 24-megapixel photo (its 1600-pixel preview image framed with the default
// recipe, caption included) beside its floor: a fresh canvas of the same size, filled, with the
// preview image drawn smoothly scaled into the photo's place, as a plain Qt preview would do it.
#include "Imaging/Preview/PreviewRenderer.h"
#include "Imaging/RenderLayout.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace Tessary;

namespace {

constexpr int photoWidth = 6000;
constexpr int photoHeight = 4000;
constexpr int previewLongSide = 1600;

// Photographic content (gradients, noise and shapes), RGBA8888 premultiplied like a decode.
QImage makePhoto(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int noise = static_cast<int>(random.bounded(24u)) - 12;
            line[x * 4] = static_cast<uchar>(qBound(0, x * 255 / (width - 1) + noise, 255));
            line[x * 4 + 1] = static_cast<uchar>(qBound(0, y * 255 / (height - 1) + noise, 255));
            line[x * 4 + 2] = static_cast<uchar>(qBound(0, 128 + (x - y) * 127 / (width + height) + noise, 255));
            line[x * 4 + 3] = 255;
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(240, 200, 40));
    painter.drawEllipse(QRectF(width * 0.2, height * 0.2, width * 0.3, height * 0.4));
    painter.setBrush(QColor(20, 40, 160));
    painter.drawRect(QRectF(width * 0.55, height * 0.5, width * 0.3, height * 0.3));
    return image;
}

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
        result.previewSource
            = PixelImage(makePhoto(photoWidth, photoHeight)
                             .scaled(previewLongSide, previewLongSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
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
    const QRectF photoRect = layout.imageRect.toQt(layout.canvasSize.height);
    for (auto _ : state) {
        QImage canvas(int(layout.canvasSize.width), int(layout.canvasSize.height),
                      QImage::Format_RGBA8888_Premultiplied);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(photoRect, source);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
