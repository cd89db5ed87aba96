#include "Imaging/ImageRenderer.h"

#include "Imaging/ImageLoader.h"
#include "Imaging/ImagePipelineError.h"
#include "Metadata/MetadataTemplateExpander.h"
#include "Platform/CancellationError.h"
#include "Platform/ColorMatcher.h"
#include "Platform/ImageAllocator.h"
#include "Platform/NumberConversion.h"
#include "Platform/PixelRows.h"
#include "Platform/PoolTasks.h"
#include "Platform/RowBands.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>

namespace Tessary {

namespace {

using namespace Qt::StringLiterals;

enum class Column { left, center, right };
enum class Row { top, middle, bottom };

// Positions 0…8 are the image grid row by row; 9…11 the band above the photo, 12…14 the band below.
Column columnOf(CaptionPosition position)
{
    const int index = static_cast<int>(position);
    return static_cast<Column>(index < 9 ? index % 3 : (index - 9) % 3);
}

Row rowOf(CaptionPosition position)
{
    const int index = static_cast<int>(position);
    if (index < 9)
        return static_cast<Row>(index / 3);
    return index < 12 ? Row::top : Row::bottom;
}

bool allFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double value) { return std::isfinite(value); });
}

void checkpoint(RenderCheckpoint point, const std::stop_token &stopToken,
                const ImageRenderer::CheckpointObserver &observer)
{
    if (observer)
        observer(point);
    if (stopToken.stop_requested())
        throw CancellationError();
}

// The faces of the five caption fonts, in the order asked for: the named face, installed open
// faces of the same kind, then fontconfig's fallback for the style hint. "System" is pinned to
// one UI family so that previews and exports look alike on every machine.
struct CaptionFace
{
    QStringList families;
    QFont::StyleHint hint = QFont::SansSerif;
};

CaptionFace faceFor(CaptionFont font)
{
    switch (font) {
    case CaptionFont::system:
        return {{u"Inter"_s, u"Noto Sans"_s, u"DejaVu Sans"_s}, QFont::SansSerif};
    case CaptionFont::rounded:
        return {{u"Arial Rounded MT Bold"_s, u"Comfortaa"_s, u"Quicksand"_s}, QFont::SansSerif};
    case CaptionFont::serif:
        return {{u"New York"_s, u"Noto Serif"_s, u"DejaVu Serif"_s}, QFont::Serif};
    case CaptionFont::monospaced:
        return {{u"SF Mono"_s, u"JetBrains Mono"_s, u"DejaVu Sans Mono"_s}, QFont::Monospace};
    case CaptionFont::avenirNext:
        return {{u"Avenir Next"_s, u"League Spartan"_s, u"TeX Gyre Adventor"_s}, QFont::SansSerif};
    }
    return {{u"Inter"_s}, QFont::SansSerif};
}

// The first installed family of each face, looked up once (fonts do not change while running);
// the whole list when none is installed, for fontconfig to substitute.
const QStringList &resolvedFamilies(CaptionFont font)
{
    static const std::array<QStringList, 5> resolved = [] {
        std::array<QStringList, 5> families;
        for (const CaptionFont each : allCaptionFonts()) {
            const CaptionFace face = faceFor(each);
            QStringList chosen = face.families;
            for (const QString &family : face.families)
                if (QFontDatabase::hasFamily(family)) {
                    chosen = {family};
                    break;
                }
            families[static_cast<size_t>(each)] = chosen;
        }
        return families;
    }();
    return resolved[static_cast<size_t>(font)];
}

std::optional<QColor> matchedColor(const RGBAColor &color, double alpha, const ColorProfile &profile)
{
    return ColorMatcher::convertColor(color.red, color.green, color.blue, alpha, profile);
}

// Rows per band of the canvas work spread over the pool (see RowBands).
constexpr int s_bandRows = 64;

// `color` as one premultiplied pixel of `format`.
quint32 canvasPixel(QImage::Format format, const QColor &color)
{
    QImage one(1, 1, format);
    one.fill(color);
    quint32 pixel = 0;
    std::memcpy(&pixel, one.constBits(), 4);
    return pixel;
}

// Rows `first` to `end` of a canvas in one pixel, but for the pixels of `spared` (may be empty).
void fillRows(uchar *bits, qsizetype stride, int width, quint32 pixel, QRect spared, int first, int end)
{
    for (int y = first; y < end; ++y) {
        auto *row = reinterpret_cast<quint32 *>(bits + y * stride);
        if (spared.isEmpty() || y < spared.top() || y > spared.bottom()) {
            std::fill_n(row, width, pixel);
        } else {
            std::fill_n(row, spared.left(), pixel);
            std::fill_n(row + spared.right() + 1, width - spared.right() - 1, pixel);
        }
    }
}

// The whole canvas in one premultiplied colour, in bands.
void fillCanvas(QImage &canvas, const QColor &color)
{
    const quint32 pixel = canvasPixel(canvas.format(), color);
    uchar *bits = canvas.bits();
    const qsizetype stride = canvas.bytesPerLine();
    const int width = canvas.width();
    RowBands::run(
        width, canvas.height(), s_bandRows,
        [bits, stride, width, pixel](int first, int end) {
            fillRows(bits, stride, width, pixel, QRect(), first, end);
            return true;
        },
        RowBands::memoryBoundParallelFromPixels);
}

// The top-left `size` pixels of `photo` at `at` of the canvas: copied when opaque (over a border
// that is the same as replacing it), blended otherwise.
bool placeUnscaled(QImage &canvas, const QImage &photo, QPoint at, QSize size)
{
    if (isOpaque(photo)) {
        const auto rowBytes = static_cast<size_t>(size.width()) * 4;
        const qsizetype targetStride = canvas.bytesPerLine();
        uchar *target = canvas.bits() + at.y() * targetStride + qsizetype(at.x()) * 4;
        const uchar *source = photo.constBits();
        const qsizetype sourceStride = photo.bytesPerLine();
        return RowBands::run(
            size.width(), size.height(), s_bandRows,
            [=](int first, int end) {
                for (int y = first; y < end; ++y)
                    std::memcpy(target + y * targetStride, source + y * sourceStride, rowBytes);
                return true;
            },
            RowBands::memoryBoundParallelFromPixels);
    }
    QPainter painter(&canvas);
    if (!painter.isActive())
        return false;
    painter.drawImage(at, photo, QRect(QPoint(0, 0), size));
    return true;
}

// Where a photo of `sourceSize` lands on the canvas when it is placed unscaled (its top-left part
// of the returned size), or nullopt when it is to be stretched into drawRect: see drawPhoto.
std::optional<QRect> unscaledPlacement(const RenderLayout &layout, QSize sourceSize)
{
    const QRectF target = layout.drawRect.toQt(double(layout.canvasSize.height));
    const auto withinAPixel
        = [](double sourceSide, double targetSide) { return sourceSide >= targetSide && sourceSide - targetSide < 1; };
    if (!withinAPixel(sourceSize.width(), target.width()) || !withinAPixel(sourceSize.height(), target.height()))
        return std::nullopt;
    const QPoint topLeft(qRound(target.left()), qRound(target.top()));
    const QPoint end(qRound(target.right()), qRound(target.bottom()));
    return QRect(topLeft,
                 QSize(std::min(end.x() - topLeft.x(), sourceSize.width()),
                       std::min(end.y() - topLeft.y(), sourceSize.height())));
}

// The photo clipped to its rectangle and stretched into drawRect, after colour matching.
//
// At scale 1 the photo is its rectangle on whole pixels. A preview image is its rectangle too, but
// for the decoder's rounding of its size (less than a pixel larger on one side): stretching it by
// that fraction would resample every pixel for no visible change, so it is placed unscaled on the
// rectangle's pixels, its last row or column dropped where the rectangle ends. An opaque photo in
// another profile is then matched straight into the canvas, without an intermediate copy.
bool drawPhoto(QImage &canvas, const PixelImage &source, const RenderLayout &layout, const ColorProfile &output)
{
    if (source.isNull())
        return true;
    const double canvasHeight = double(layout.canvasSize.height);
    const QRectF target = layout.drawRect.toQt(canvasHeight);
    if (const std::optional<QRect> placement = unscaledPlacement(layout, source.image().size())) {
        const QPoint topLeft = placement->topLeft();
        const QSize size = placement->size();
        if (size.isEmpty())
            return true;
        if (!ColorMatcher::needsConversion(source.profile(), output))
            return placeUnscaled(canvas, source.image(), topLeft, size);
        // Only the pixels placed, as a view without copying.
        const QImage placed(source.image().constBits(), size.width(), size.height(), source.image().bytesPerLine(),
                            QImage::Format_RGBA8888_Premultiplied);
        if (isOpaque(placed))
            return ColorMatcher::convertInto(placed, source.profile(), canvas, topLeft, output);
        const std::optional<PixelImage> matched = ColorMatcher::convert(PixelImage(placed, source.profile()), output);
        return matched && placeUnscaled(canvas, matched->image(), topLeft, size);
    }

    const std::optional<PixelImage> matched = ColorMatcher::convert(source, output);
    if (!matched)
        return false;
    QPainter painter(&canvas);
    if (!painter.isActive())
        return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(layout.imageRect.toQt(canvasHeight));
    painter.drawImage(target, matched->image());
    return true;
}

// Where drawLogo() draws `logo`; nullopt when it draws nothing.
std::optional<LayoutRect> logoRect(const PixelImage &logo, const RenderLayout &layout,
                                   const LogoConfiguration &configuration, double scale)
{
    const double horizontalPadding = std::max(0.0, scale * configuration.horizontalPadding);
    const double verticalPadding = std::max(0.0, scale * configuration.verticalPadding);
    const LayoutRect area = ImageRenderer::captionArea(configuration.position, layout.imageRect, layout.canvasRect(),
                                                       horizontalPadding, verticalPadding);
    if (!(area.width > 0) || !(area.height > 0) || logo.width() < 1 || logo.height() < 1)
        return std::nullopt;

    const double fullWidth = layout.imageRect.width * std::clamp(configuration.widthPercent, 1.0, 100.0) / 100.0;
    const double fullHeight = fullWidth / (double(logo.width()) / double(logo.height()));
    const double fit = std::min({1.0, area.width / fullWidth, area.height / fullHeight});
    const double width = fullWidth * fit;
    const double height = fullHeight * fit;
    if (!(width >= 1) || !(height >= 1))
        return std::nullopt;
    return ImageRenderer::anchoredRect(QSizeF(width, height), area, configuration.position);
}

// Draws a laid-out caption as drawCaption() does.
bool drawCaptionLayout(const CaptionLayout &caption, const RenderCanvas &canvas, const RenderLayout &layout,
                       const RenderRecipe &recipe, double scale)
{
    if (caption.isEmpty())
        return true;
    // The caption colour's own alpha is never used: the caption opacity takes its place.
    const std::optional<QColor> color
        = matchedColor(recipe.captionColor, std::clamp(recipe.captionOpacity, 0.0, 1.0), canvas.profile);
    const std::optional<QColor> shadow = matchedColor(RGBAColor::black(), 0.55, canvas.profile);
    if (!color || !shadow)
        return false;
    caption.draw(canvas.painter, layout.canvasSize, *color, *shadow, scale);
    return true;
}

// The bitmap of a render: throws renderingFailed when `output` cannot be held in RGBA or memory
// runs out, CancellationError at the check after it.
QImage makeCanvas(const RenderLayout &layout, const ColorProfile &output, const std::stop_token &stopToken,
                  const ImageRenderer::CheckpointObserver &checkpointObserver)
{
    if (!ColorMatcher::canHoldRgba(output))
        throw ImagePipelineError::renderingFailed();
    QImage canvas
        = ImageAllocator::allocate(static_cast<int>(layout.canvasSize.width),
                                   static_cast<int>(layout.canvasSize.height), QImage::Format_RGBA8888_Premultiplied);
    if (canvas.isNull())
        throw ImagePipelineError::renderingFailed();
    checkpoint(RenderCheckpoint::afterBitmap, stopToken, checkpointObserver);
    return canvas;
}

// The recipe's border colour in `output`; renderingFailed when it cannot be matched.
QColor borderColor(const RenderRecipe &recipe, const ColorProfile &output)
{
    const std::optional<QColor> border = matchedColor(recipe.borderColor, recipe.borderColor.alpha, output);
    if (!border)
        throw ImagePipelineError::renderingFailed();
    return *border;
}

// Hands the rows of a streamed canvas to its sink as they are finished, holding back the rows the
// logo and the caption may still touch until they are drawn.
class FinishedRows
{
public:
    FinishedRows(RenderRowSink &sink, QList<QRect> overlays, int canvasHeight)
        : m_sink(sink)
    {
        std::sort(overlays.begin(), overlays.end(), [](const QRect &a, const QRect &b) { return a.top() < b.top(); });
        for (const QRect &overlay : overlays) {
            const int first = std::clamp(overlay.top(), 0, canvasHeight);
            const int end = std::clamp(overlay.bottom() + 1, 0, canvasHeight);
            if (end <= first)
                continue;
            if (!m_held.isEmpty() && first <= m_held.last().second)
                m_held.last().second = std::max(m_held.last().second, end);
            else
                m_held.append({first, end});
        }
    }

    // Rows `first` to `end` are final but for the held ones. Any thread.
    void report(int first, int end) const
    {
        int from = first;
        for (const auto &[heldFirst, heldEnd] : m_held) {
            if (heldEnd <= from)
                continue;
            if (heldFirst >= end)
                break;
            if (heldFirst > from)
                m_sink.rowsFinished(from, heldFirst);
            from = std::max(from, heldEnd);
        }
        if (from < end)
            m_sink.rowsFinished(from, end);
    }

    // The overlays are drawn: the held rows are final too.
    void releaseHeld() const
    {
        for (const auto &[first, end] : m_held)
            m_sink.rowsFinished(first, end);
    }

private:
    RenderRowSink &m_sink;
    QList<std::pair<int, int>> m_held; // sorted, apart
};

// Tells the sink to let go of the canvas when a streamed render ends by an exception.
struct AbandonOnFailure
{
    RenderRowSink &sink;
    bool armed = false;
    ~AbandonOnFailure()
    {
        if (armed)
            sink.abandon();
    }
};

// Rows of the photo colour-matched or reported at a time while it decodes: small enough for
// matching to run on the pool thread it was handed to (under RowBands' threshold, so it never
// waits for further pool threads), large enough to keep the hand-offs few.
int streamedChunkRows(int width)
{
    return int(std::clamp<qint64>((RowBands::parallelFromPixels - 1) / std::max(1, width), 1, 64));
}

} // namespace

PixelImage ImageRenderer::render(const PixelImage &source, const PixelSize &originalSize, const RenderRecipe &recipe,
                                 const PhotoMetadata &metadata, const std::optional<PixelImage> &logo,
                                 RenderSourceScale sourceScale, std::stop_token stopToken,
                                 const CheckpointObserver &checkpointObserver)
{
    try {
        const PixelSize decoded{source.width(), source.height()};
        double scale = 1;
        if (sourceScale == RenderSourceScale::fullResolution) {
            if (decoded != originalSize)
                throw ImagePipelineError::fullResolutionMismatch(originalSize, decoded);
        } else {
            scale = std::min(double(decoded.width) / double(originalSize.width),
                             double(decoded.height) / double(originalSize.height));
        }
        checkpoint(RenderCheckpoint::afterScale, stopToken, checkpointObserver);

        validateRenderBounds(originalSize, recipe, scale);
        const RenderLayout layout = RenderLayout::calculate(originalSize, recipe, scale);
        const ColorProfile output = outputColorSpace(source, recipe.outputColorProfile);

        QImage canvas = makeCanvas(layout, output, stopToken, checkpointObserver);
        // The border colour over the whole canvas. Drawn over a cleared canvas it leaves exactly the
        // colour (with its alpha), so one fill clears and paints: fresh memory is never left as is.
        const QColor border = borderColor(recipe, output);
        fillCanvas(canvas, border);

        if (!drawPhoto(canvas, source, layout, output))
            throw ImagePipelineError::renderingFailed();

        const bool drawsLogo = recipe.logo && recipe.logo->isEnabled && logo && !logo->isNull();
        if (drawsLogo || recipe.captionEnabled) {
            QPainter painter(&canvas);
            if (!painter.isActive())
                throw ImagePipelineError::renderingFailed();
            const RenderCanvas target{painter, output};
            if (drawsLogo && !drawLogo(*logo, target, layout, *recipe.logo, scale))
                throw ImagePipelineError::renderingFailed();
            if (recipe.captionEnabled) {
                checkpoint(RenderCheckpoint::beforeCaption, stopToken, checkpointObserver);
                const QString text = MetadataTemplateExpander::expand(recipe.captionTemplate(), metadata);
                if (!text.isEmpty() && !drawCaption(text, target, layout, recipe, scale))
                    throw ImagePipelineError::renderingFailed();
            }
        }
        checkpoint(RenderCheckpoint::beforeImage, stopToken, checkpointObserver);
        return PixelImage(std::move(canvas), output);
    } catch (const std::bad_alloc &) {
        throw ImagePipelineError::renderingFailed();
    }
}

PixelImage ImageRenderer::renderStreamed(const StreamedDecode &photo, const PixelSize &originalSize,
                                         const RenderRecipe &recipe, const PhotoMetadata &metadata,
                                         const std::optional<PixelImage> &logo, RenderRowSink &sink,
                                         std::stop_token stopToken, const CheckpointObserver &checkpointObserver)
{
    try {
        const PixelSize decoded{photo.size.width(), photo.size.height()};
        if (decoded != originalSize)
            throw ImagePipelineError::fullResolutionMismatch(originalSize, decoded);
        checkpoint(RenderCheckpoint::afterScale, stopToken, checkpointObserver);
        validateRenderBounds(originalSize, recipe, 1);
        const RenderLayout layout = RenderLayout::calculate(originalSize, recipe, 1);
        const std::optional<QRect> placed = unscaledPlacement(layout, photo.size);
        if (!placed || placed->size() != photo.size) {
            // Not on whole pixels: decoded first and drawn as any photo (its checks run again).
            QImage image = ImageAllocator::allocate(photo.size.width(), photo.size.height(),
                                                    QImage::Format_RGBA8888_Premultiplied);
            if (image.isNull() || !photo.decodeInto(image.bits(), image.bytesPerLine(), {}))
                throw ImagePipelineError::decodingFailed();
            PixelImage framed = render(PixelImage(std::move(image), photo.profile), originalSize, recipe, metadata,
                                       logo, RenderSourceScale::fullResolution, stopToken, checkpointObserver);
            sink.canvasReady(framed.image(), framed.profileOrSRGB());
            sink.rowsFinished(0, framed.height());
            return framed;
        }

        const ColorProfile output = outputColorSpace(photo.profile, recipe.outputColorProfile);
        QImage canvas = makeCanvas(layout, output, stopToken, checkpointObserver);
        const QColor border = borderColor(recipe, output);

        // Laid out before the decode, so that only the rows they may touch wait for the drawing.
        const bool drawsLogo = recipe.logo && recipe.logo->isEnabled && logo && !logo->isNull();
        const double canvasHeight = double(layout.canvasSize.height);
        QList<QRect> overlays;
        std::optional<LayoutRect> logoPlace;
        if (drawsLogo && (logoPlace = logoRect(*logo, layout, *recipe.logo, 1)))
            overlays.append(logoPlace->toQt(canvasHeight).toAlignedRect().adjusted(-1, -1, 1, 1));
        std::optional<CaptionLayout> caption;
        if (recipe.captionEnabled) {
            const QString text = MetadataTemplateExpander::expand(recipe.captionTemplate(), metadata);
            if (!text.isEmpty()) {
                caption = CaptionLayout::make(text, layout, recipe, 1);
                overlays.append(caption->paintedBounds(layout.canvasSize, 1));
            }
        }

        uchar *bits = canvas.bits(); // the one call: pool threads work on rows of these bits
        const qsizetype stride = canvas.bytesPerLine();
        const QRect photoRect = *placed;
        // Overlays wholly in the border are drawn over the border before the photo arrives;
        // otherwise they are drawn last, and the rows they may touch wait for them.
        const bool drawsEarly = std::none_of(overlays.begin(), overlays.end(), [&photoRect](const QRect &overlay) {
            return overlay.intersects(photoRect);
        });
        sink.canvasReady(canvas, output);
        AbandonOnFailure abandonOnFailure{sink, true};
        const FinishedRows finished(sink, drawsEarly ? QList<QRect>() : overlays, canvas.height());

        // The border is filled and the early overlays drawn on the pool while the photo decodes into
        // its place (filling first touches the canvas's pages, which is most of its cost). Rows of
        // the photo are handed on only once their margins are filled: each chunk of rows decoded is
        // then matched into the output profile on the pool, or is final at once when it needs no
        // matching.
        const quint32 borderPixel = canvasPixel(canvas.format(), border);
        const int canvasWidth = canvas.width();
        const int canvasRows = canvas.height();
        const bool matches = ColorMatcher::needsConversion(photo.profile, output);
        const int chunkRows = streamedChunkRows(photoRect.width());
        uchar *photoBits = bits + photoRect.top() * stride + qsizetype(photoRect.left()) * 4;
        std::atomic<int> fillsLeft = (canvasRows + s_bandRows - 1) / s_bandRows;
        std::atomic<bool> earlyLogoFailed = false;
        std::atomic<bool> earlyCaptionFailed = false;
        std::atomic<bool> matchFailed = false;
        std::mutex pendingMutex; // `prepared` and `pending`
        bool prepared = false;
        QList<std::pair<int, int>> pending; // rows of the photo decoded before the border was ready
        bool decodedWhole = false;
        {
            PoolTasks preparing;
            PoolTasks matching;
            const auto handOn = [&](int first, int end) {
                for (int from = first; from < end; from += chunkRows) {
                    const int to = std::min(end, from + chunkRows);
                    if (!matches) {
                        finished.report(photoRect.top() + from, photoRect.top() + to);
                        continue;
                    }
                    matching.start([&, from, to] {
                        uchar *rows = photoBits + from * stride;
                        const QImage source(rows, photoRect.width(), to - from, stride,
                                            QImage::Format_RGBA8888_Premultiplied);
                        QImage target(rows, photoRect.width(), to - from, stride,
                                      QImage::Format_RGBA8888_Premultiplied);
                        if (!ColorMatcher::convertInto(source, photo.profile, target, QPoint(0, 0), output))
                            matchFailed = true;
                        finished.report(photoRect.top() + from, photoRect.top() + to);
                    });
                }
            };
            const auto drawEarly = [&] {
                try {
                    QPainter painter(&canvas);
                    const RenderCanvas target{painter, output};
                    earlyLogoFailed
                        = !painter.isActive() || (drawsLogo && !drawLogo(*logo, target, layout, *recipe.logo, 1));
                    earlyCaptionFailed = caption && !drawCaptionLayout(*caption, target, layout, recipe, 1);
                } catch (const std::bad_alloc &) {
                    earlyLogoFailed = true;
                }
            };
            for (int first = 0; first < canvasRows; first += s_bandRows) {
                preparing.start([&, first] {
                    fillRows(bits, stride, canvasWidth, borderPixel, photoRect, first,
                             std::min(canvasRows, first + s_bandRows));
                    if (fillsLeft.fetch_sub(1) != 1)
                        return;
                    if (drawsEarly && (drawsLogo || caption))
                        drawEarly();
                    finished.report(0, photoRect.top());
                    finished.report(photoRect.bottom() + 1, canvasRows);
                    QList<std::pair<int, int>> waiting;
                    {
                        const std::lock_guard lock(pendingMutex);
                        prepared = true;
                        waiting.swap(pending);
                    }
                    for (const auto &[from, to] : waiting)
                        handOn(from, to);
                });
            }
            const auto rowsDone = [&](int first, int end) {
                {
                    const std::lock_guard lock(pendingMutex);
                    if (!prepared) {
                        pending.append({first, end});
                        return;
                    }
                }
                handOn(first, end);
            };
            decodedWhole = photo.decodeInto(photoBits, stride, rowsDone);
            preparing.waitForDone();
            matching.waitForDone();
        }
        if (!decodedWhole)
            throw ImagePipelineError::decodingFailed();
        if (matchFailed)
            throw ImagePipelineError::renderingFailed();

        if (drawsEarly) {
            if (earlyLogoFailed)
                throw ImagePipelineError::renderingFailed();
            if (recipe.captionEnabled)
                checkpoint(RenderCheckpoint::beforeCaption, stopToken, checkpointObserver);
            if (earlyCaptionFailed)
                throw ImagePipelineError::renderingFailed();
        } else {
            QPainter painter(&canvas);
            if (!painter.isActive())
                throw ImagePipelineError::renderingFailed();
            const RenderCanvas target{painter, output};
            if (drawsLogo && !drawLogo(*logo, target, layout, *recipe.logo, 1))
                throw ImagePipelineError::renderingFailed();
            if (recipe.captionEnabled) {
                checkpoint(RenderCheckpoint::beforeCaption, stopToken, checkpointObserver);
                if (caption && !drawCaptionLayout(*caption, target, layout, recipe, 1))
                    throw ImagePipelineError::renderingFailed();
            }
        }
        checkpoint(RenderCheckpoint::beforeImage, stopToken, checkpointObserver);
        finished.releaseHeld();
        abandonOnFailure.armed = false;
        return PixelImage(std::move(canvas), output);
    } catch (const std::bad_alloc &) {
        throw ImagePipelineError::renderingFailed();
    }
}

void ImageRenderer::validateRenderBounds(const PixelSize &originalSize, const RenderRecipe &recipe, double scale)
{
    if (!std::isfinite(recipe.borderWidth))
        throw ImagePipelineError::invalidRenderRecipe();
    if (!allFinite({recipe.captionFontSize, recipe.captionLineSpacing, recipe.captionPadding,
                    recipe.captionVerticalPadding, recipe.captionOpacity}))
        throw ImagePipelineError::invalidRenderRecipe();
    if (const auto &logo = recipe.logo;
        logo && !allFinite({logo->widthPercent, logo->horizontalPadding, logo->verticalPadding, logo->opacity}))
        throw ImagePipelineError::invalidRenderRecipe();
    if (!std::isfinite(scale) || scale <= 0)
        throw ImagePipelineError::invalidRenderRecipe();
    const double border = recipe.borderWidthFor(originalSize);
    if (!std::isfinite(border))
        throw ImagePipelineError::invalidRenderRecipe();

    const double width = scale * (double(originalSize.width) + 2 * border);
    const double height = scale * (double(originalSize.height) + 2 * border);
    // The output is held to the limits of the photos read.
    const auto sideIsReasonable
        = [](double side) { return std::isfinite(side) && side >= 1 && side <= double(ImageLoader::maximumPixelSide); };
    if (!sideIsReasonable(width) || !sideIsReasonable(height)
        || !(width * height <= double(ImageLoader::maximumPixelArea)))
        throw ImagePipelineError::unreasonableOutputDimensions(finiteInteger(width), finiteInteger(height));
}

qint64 ImageRenderer::finiteInteger(double value)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    if (!std::isfinite(value))
        return largest;
    const double rounded = std::round(value);
    if (rounded <= 0)
        return 0;
    if (rounded >= int64Limit)
        return largest;
    return static_cast<qint64>(rounded);
}

ColorProfile ImageRenderer::outputColorSpace(const PixelImage &source, OutputColorProfile policy)
{
    return outputColorSpace(source.profile(), policy);
}

ColorProfile ImageRenderer::outputColorSpace(const std::optional<ColorProfile> &sourceProfile,
                                             OutputColorProfile policy)
{
    switch (policy) {
    case OutputColorProfile::sRGB:
        return ColorProfile::sRGB();
    case OutputColorProfile::displayP3:
        return ColorProfile::displayP3();
    case OutputColorProfile::preserveSource:
        return sourceProfile ? *sourceProfile : ColorProfile::sRGB();
    }
    return ColorProfile::sRGB();
}

LayoutRect ImageRenderer::captionArea(CaptionPosition position, const LayoutRect &imageRect,
                                      const LayoutRect &canvasRect, double horizontalPadding, double verticalPadding)
{
    if (!isInBorder(position)) {
        const double width = imageRect.width - 2 * horizontalPadding;
        const double height = imageRect.height - 2 * verticalPadding;
        if (!(width >= 0) || !(height >= 0))
            return {};
        return {imageRect.x + horizontalPadding, imageRect.y + verticalPadding, width, height};
    }
    const double x = canvasRect.minX() + horizontalPadding;
    const double width = std::max(0.0, canvasRect.width - 2 * horizontalPadding);
    if (rowOf(position) == Row::top) {
        const double band = canvasRect.maxY() - imageRect.maxY();
        const double inset = band <= 0 ? 0 : std::min(band, verticalPadding);
        return {x, imageRect.maxY(), width, std::max(0.0, band - inset)};
    }
    const double band = imageRect.minY() - canvasRect.minY();
    const double inset = band <= 0 ? 0 : std::min(band, verticalPadding);
    return {x, canvasRect.minY() + inset, width, std::max(0.0, band - inset)};
}

LayoutRect ImageRenderer::anchoredRect(QSizeF size, const LayoutRect &area, CaptionPosition position)
{
    const double width = size.width();
    const double height = size.height();
    double x = area.minX();
    switch (columnOf(position)) {
    case Column::left:
        x = area.minX();
        break;
    case Column::center:
        x = area.midX() - width / 2;
        break;
    case Column::right:
        x = area.maxX() - width;
        break;
    }
    double y = area.minY();
    switch (rowOf(position)) {
    case Row::top:
        y = area.maxY() - height;
        break;
    case Row::middle:
        y = area.midY() - height / 2;
        break;
    case Row::bottom:
        y = area.minY();
        break;
    }
    return {x, y, width, height};
}

bool ImageRenderer::drawLogo(const PixelImage &logo, const RenderCanvas &canvas, const RenderLayout &layout,
                             const LogoConfiguration &configuration, double scale)
{
    const std::optional<LayoutRect> placed = logoRect(logo, layout, configuration, scale);
    if (!placed)
        return true;
    const LayoutRect &rect = *placed;
    const double width = rect.width;
    const double height = rect.height;

    // A logo much larger than its box is reduced first with an averaging filter (stretching alone
    // would skip pixels), and only what is drawn is colour-matched.
    PixelImage drawn = logo;
    const QSize boxPixels(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
    if (logo.width() > 2 * boxPixels.width() || logo.height() > 2 * boxPixels.height())
        drawn = PixelImage(logo.image().scaled(boxPixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                           logo.profile());
    const std::optional<PixelImage> matched = ColorMatcher::convert(drawn, canvas.profile);
    if (!matched)
        return false;

    QPainter &painter = canvas.painter;
    painter.save();
    painter.setOpacity(std::clamp(configuration.opacity, 0.0, 1.0));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(rect.toQt(double(layout.canvasSize.height)), matched->image());
    painter.restore();
    return true;
}

bool ImageRenderer::drawCaption(const QString &text, const RenderCanvas &canvas, const RenderLayout &layout,
                                const RenderRecipe &recipe, double scale)
{
    return drawCaptionLayout(CaptionLayout::make(text, layout, recipe, scale), canvas, layout, recipe, scale);
}

QFont ImageRenderer::captionFont(CaptionFont font, double size)
{
    QFont result;
    result.setFamilies(resolvedFamilies(font));
    result.setStyleHint(faceFor(font).hint);
    result.setHintingPreference(QFont::PreferNoHinting);
    // QFont refuses sizes ≤ 0; a caption is never drawn below 1 pixel anyway.
    result.setPointSizeF(std::isfinite(size) ? std::max(size, 1.0 / 64) : 1.0);
    return result;
}

CaptionParagraphStyle ImageRenderer::paragraphStyle(CaptionAlignment alignment, double lineSpacing)
{
    return {alignment, lineSpacing};
}

} // namespace Tessary
