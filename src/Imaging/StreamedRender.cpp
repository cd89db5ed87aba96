#include "Imaging/StreamedRender.h"

#include "Imaging/ImagePipelineError.h"
#include "Imaging/RenderLayout.h"
#include "Imaging/RenderOverlay.h"
#include "Imaging/RenderSteps.h"
#include "Platform/ColorMatcher.h"
#include "Platform/ImageAllocator.h"
#include "Platform/PoolTasks.h"
#include "Platform/RowBands.h"

#include <QImage>
#include <QList>
#include <QRect>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <new>
#include <utility>

namespace Tessary {

namespace {

using RenderSteps::checkpoint;

// Hands the rows of a streamed canvas to its sink as they are finished, holding back the rows the
// overlay may still touch until it is drawn.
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

    // The overlay is drawn: the held rows are final too.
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

// A photo that does not land on whole pixels: decoded first and drawn as any photo (its checks
// run again), the whole canvas final at once.
PixelImage renderDecodedFirst(const StreamedDecode &photo, const PixelSize &originalSize, const RenderRecipe &recipe,
                              const PhotoMetadata &metadata, const std::optional<PixelImage> &logo, RenderRowSink &sink,
                              std::stop_token stopToken, const ImageRenderer::CheckpointObserver &checkpointObserver)
{
    QImage image
        = ImageAllocator::allocate(photo.size.width(), photo.size.height(), QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull() || !photo.decodeInto(image.bits(), image.bytesPerLine(), {}))
        throw ImagePipelineError::decodingFailed();
    PixelImage framed
        = ImageRenderer::render(PixelImage(std::move(image), photo.profile), originalSize, recipe, metadata, logo,
                                RenderSourceScale::fullResolution, std::move(stopToken), checkpointObserver);
    sink.canvasReady(framed.image(), framed.profileOrSRGB());
    sink.rowsFinished(0, framed.height());
    return framed;
}

// The canvas of a photo on whole pixels while the photo decodes into its place. The border is
// filled in bands on the pool (filling first touches the canvas's pages, which is most of its
// cost); once the last band is filled, an early overlay is drawn over it and the border's rows are
// final. The photo's rows are handed on only once their margins are filled: each chunk is then
// matched into the output profile on the pool, or is final at once when it needs no matching.
class CanvasPass
{
public:
    // `bits` are the canvas's, taken once before the sink saw it: the pool works on their rows.
    // `earlyOverlay`, when given, lies wholly in the border.
    CanvasPass(const StreamedDecode &photo, QImage &canvas, uchar *bits, QRect photoRect, const ColorProfile &output,
               const QColor &border, const RenderOverlay *earlyOverlay, const FinishedRows &finished)
        : m_photo(photo)
        , m_canvas(canvas)
        , m_bits(bits)
        , m_stride(canvas.bytesPerLine())
        , m_canvasWidth(canvas.width())
        , m_canvasRows(canvas.height())
        , m_photoRect(photoRect)
        , m_photoBits(bits + photoRect.top() * m_stride + qsizetype(photoRect.left()) * 4)
        , m_output(output)
        , m_borderPixel(RenderSteps::canvasPixel(canvas.format(), border))
        , m_matches(ColorMatcher::needsConversion(photo.profile, output))
        , m_chunkRows(streamedChunkRows(photoRect.width()))
        , m_earlyOverlay(earlyOverlay)
        , m_finished(finished)
        , m_bandsLeft((m_canvasRows + RenderSteps::bandRows - 1) / RenderSteps::bandRows)
    { }

    // Fills the border and decodes the photo into its place; returns once all the pool work has
    // ended, with whether the decode wrote every row.
    bool run()
    {
        for (int first = 0; first < m_canvasRows; first += RenderSteps::bandRows)
            m_filling.start([this, first] { fillBand(first); });
        const bool decodedWhole
            = m_photo.decodeInto(m_photoBits, m_stride, [this](int first, int end) { photoRowsDecoded(first, end); });
        // Filling hands rows on to matching: it is waited for first.
        m_filling.waitForDone();
        m_matching.waitForDone();
        return decodedWhole;
    }

    // Whether a chunk of the photo could not be matched into the output profile.
    bool matchFailed() const { return m_matchFailed; }
    // How the early overlay went; drawn when there was none.
    RenderOverlay::Outcome earlyOutcome() const { return m_earlyOutcome; }

private:
    // One band of the canvas's rows, but for the photo's pixels. On the pool.
    void fillBand(int first)
    {
        RenderSteps::fillRows(m_bits, m_stride, m_canvasWidth, m_borderPixel, m_photoRect, first,
                              std::min(m_canvasRows, first + RenderSteps::bandRows));
        if (m_bandsLeft.fetch_sub(1) == 1)
            borderFilled();
    }

    // The last band is filled: the early overlay is drawn, the border's rows are final, and the
    // photo's rows decoded meanwhile are handed on. On the pool.
    void borderFilled()
    {
        if (m_earlyOverlay)
            drawEarlyOverlay();
        m_finished.report(0, m_photoRect.top());
        m_finished.report(m_photoRect.bottom() + 1, m_canvasRows);
        QList<std::pair<int, int>> waiting;
        {
            const std::lock_guard lock(m_waitingMutex);
            m_borderReady = true;
            waiting.swap(m_waiting);
        }
        for (const auto &[first, end] : waiting)
            handOn(first, end);
    }

    void drawEarlyOverlay()
    {
        try {
            m_earlyOutcome = m_earlyOverlay->draw(m_canvas, m_output);
        } catch (const std::bad_alloc &) {
            m_earlyOutcome = RenderOverlay::Outcome::logoFailed;
        }
    }

    // Rows `first` to `end` of the photo are decoded: handed on, or kept until the border is
    // filled. On the decoder's threads.
    void photoRowsDecoded(int first, int end)
    {
        {
            const std::lock_guard lock(m_waitingMutex);
            if (!m_borderReady) {
                m_waiting.append({first, end});
                return;
            }
        }
        handOn(first, end);
    }

    // Rows `first` to `end` of the photo, their margins filled, in chunks: final, or matched first.
    void handOn(int first, int end)
    {
        for (int from = first; from < end; from += m_chunkRows) {
            const int to = std::min(end, from + m_chunkRows);
            if (m_matches)
                m_matching.start([this, from, to] { matchChunk(from, to); });
            else
                m_finished.report(m_photoRect.top() + from, m_photoRect.top() + to);
        }
    }

    // Rows `from` to `to` of the photo matched into the output profile in place. On the pool.
    void matchChunk(int from, int to)
    {
        uchar *rows = m_photoBits + from * m_stride;
        const QImage source(rows, m_photoRect.width(), to - from, m_stride, QImage::Format_RGBA8888_Premultiplied);
        QImage target(rows, m_photoRect.width(), to - from, m_stride, QImage::Format_RGBA8888_Premultiplied);
        if (!ColorMatcher::convertInto(source, m_photo.profile, target, QPoint(0, 0), m_output))
            m_matchFailed = true;
        m_finished.report(m_photoRect.top() + from, m_photoRect.top() + to);
    }

    const StreamedDecode &m_photo;
    QImage &m_canvas;
    uchar *const m_bits;
    const qsizetype m_stride;
    const int m_canvasWidth;
    const int m_canvasRows;
    const QRect m_photoRect;
    uchar *const m_photoBits;
    const ColorProfile &m_output;
    const quint32 m_borderPixel;
    const bool m_matches;
    const int m_chunkRows;
    const RenderOverlay *const m_earlyOverlay;
    const FinishedRows &m_finished;

    std::atomic<int> m_bandsLeft;
    std::atomic<bool> m_matchFailed = false;
    std::atomic<RenderOverlay::Outcome> m_earlyOutcome = RenderOverlay::Outcome::drawn;
    std::mutex m_waitingMutex; // `m_borderReady` and `m_waiting`
    bool m_borderReady = false;
    QList<std::pair<int, int>> m_waiting; // rows of the photo decoded before the border was filled

    // Last, so that their tasks have ended before the members above go; filling starts matching
    // tasks, so it goes first.
    PoolTasks m_matching;
    PoolTasks m_filling;
};

// Throws what an early overlay's outcome means, in the order of the stepped render: a logo that
// failed before the caption's checkpoint, a caption that failed after it.
void throwIfEarlyOverlayFailed(RenderOverlay::Outcome outcome, const std::function<void()> &beforeCaption)
{
    if (outcome == RenderOverlay::Outcome::logoFailed)
        throw ImagePipelineError::renderingFailed();
    beforeCaption();
    if (outcome == RenderOverlay::Outcome::captionFailed)
        throw ImagePipelineError::renderingFailed();
}

} // namespace

PixelImage StreamedRender::render(const StreamedDecode &photo, const PixelSize &originalSize,
                                  const RenderRecipe &recipe, const PhotoMetadata &metadata,
                                  const std::optional<PixelImage> &logo, RenderRowSink &sink, std::stop_token stopToken,
                                  const ImageRenderer::CheckpointObserver &checkpointObserver)
{
    try {
        const PixelSize decoded{photo.size.width(), photo.size.height()};
        if (decoded != originalSize)
            throw ImagePipelineError::fullResolutionMismatch(originalSize, decoded);
        checkpoint(RenderCheckpoint::afterScale, stopToken, checkpointObserver);
        ImageRenderer::validateRenderBounds(originalSize, recipe, 1);
        const RenderLayout layout = RenderLayout::calculate(originalSize, recipe, 1);
        const std::optional<QRect> placed = RenderSteps::unscaledPlacement(layout, photo.size);
        if (!placed || placed->size() != photo.size)
            return renderDecodedFirst(photo, originalSize, recipe, metadata, logo, sink, stopToken, checkpointObserver);

        const ColorProfile output = ImageRenderer::outputColorSpace(photo.profile, recipe.outputColorProfile);
        QImage canvas = RenderSteps::makeCanvas(layout, output, stopToken, checkpointObserver);
        const QColor border = RenderSteps::borderColor(recipe, output);
        // Placed before the decode, so that only the rows it may touch wait for the drawing.
        const RenderOverlay overlay = RenderOverlay::make(layout, recipe, metadata, logo, 1);
        const QList<QRect> overlayBounds = overlay.paintedBounds();

        uchar *bits = canvas.bits(); // the one call: pool threads work on rows of these bits
        const QRect photoRect = *placed;
        // An overlay wholly in the border is drawn over the border before the photo arrives;
        // otherwise it is drawn last, and the rows it may touch wait for it.
        const bool drawsEarly
            = std::none_of(overlayBounds.begin(), overlayBounds.end(),
                           [&photoRect](const QRect &bounds) { return bounds.intersects(photoRect); });
        sink.canvasReady(canvas, output);
        AbandonOnFailure abandonOnFailure{sink, true};
        const FinishedRows finished(sink, drawsEarly ? QList<QRect>() : overlayBounds, canvas.height());

        CanvasPass pass(photo, canvas, bits, photoRect, output, border,
                        drawsEarly && !overlay.isEmpty() ? &overlay : nullptr, finished);
        if (!pass.run())
            throw ImagePipelineError::decodingFailed();
        if (pass.matchFailed())
            throw ImagePipelineError::renderingFailed();

        const auto beforeCaption = [&] {
            if (recipe.captionEnabled)
                checkpoint(RenderCheckpoint::beforeCaption, stopToken, checkpointObserver);
        };
        if (drawsEarly)
            throwIfEarlyOverlayFailed(pass.earlyOutcome(), beforeCaption);
        else if (overlay.draw(canvas, output, beforeCaption) != RenderOverlay::Outcome::drawn)
            throw ImagePipelineError::renderingFailed();
        checkpoint(RenderCheckpoint::beforeImage, stopToken, checkpointObserver);
        finished.releaseHeld();
        abandonOnFailure.armed = false;
        return PixelImage(std::move(canvas), output);
    } catch (const std::bad_alloc &) {
        throw ImagePipelineError::renderingFailed();
    }
}

} // namespace Tessary
