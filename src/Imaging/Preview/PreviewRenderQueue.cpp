#include "Imaging/Preview/PreviewRenderQueue.h"

#include "Imaging/Preview/PreviewRenderer.h"
#include "Platform/CancellationError.h"
#include "Platform/StopForwarder.h"
#include "Shared/UserFacingError.h"

#include <QMetaObject>

#include <exception>

namespace Tessary {

namespace {

// Identity of the pixel data is as strict as any image equality needs to be: copies of one
// rendered image share it, every new render has its own.
bool isSameImage(const std::optional<PixelImage> &a, const std::optional<PixelImage> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    return a->image().cacheKey() == b->image().cacheKey() && a->profile() == b->profile();
}

// A render that stopped at a check is neither an image nor a failure.
bool isCancellation(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

PreviewRenderQueue::RenderOperation PreviewRenderQueue::defaultRenderOperation()
{
    return [](const ImportedPhoto &photo, const RenderRecipe &recipe, std::stop_token stopToken) {
        return PreviewRenderer::render(photo, recipe, std::nullopt, std::move(stopToken));
    };
}

PreviewRenderQueue::PreviewRenderQueue(RenderOperation render, Clock clock, QObject *parent)
    : QObject(parent)
    , m_render(std::move(render))
    , m_clock(std::move(clock))
{
    // A coarse timer may fire early; the throttle is checked again when it fires all the same.
    m_throttleTimer.setSingleShot(true);
    m_throttleTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_throttleTimer, &QTimer::timeout, this, &PreviewRenderQueue::throttleElapsed);
}

PreviewRenderQueue::~PreviewRenderQueue()
{
    // The render stops at its next check on the pool's thread (the pool going stops it too);
    // nobody waits for it, and what it hands back is dropped with the queue.
    if (m_inFlight)
        m_inFlight->stopSource.request_stop();
}

void PreviewRenderQueue::request(const std::optional<ImportedPhoto> &photo, const RenderRecipe &recipe)
{
    if (!photo) {
        cancel();
        m_lastPhotoID.reset();
        if (m_image)
            setImage(std::nullopt);
        if (m_errorMessage)
            setErrorMessage(std::nullopt);
        return;
    }
    if (!m_lastPhotoID || *m_lastPhotoID != photo->url) {
        // Another photo: the running render is of no use, and the new one need not wait for it.
        cancelRun();
        m_lastRenderStart.reset();
    }
    m_lastPhotoID = photo->url;
    setPending(Request{*photo, recipe});
    startIfIdle();
}

void PreviewRenderQueue::cancel()
{
    cancelRun();
    setPending(std::nullopt);
}

void PreviewRenderQueue::cancelRun()
{
    if (!m_inFlight)
        return;
    m_inFlight->stopSource.request_stop();
    // Cuts a throttle wait short; the run then ends at its cancellation check.
    if (m_inFlight->phase == Run::Phase::throttling)
        m_throttleTimer.start(0);
}

void PreviewRenderQueue::startIfIdle()
{
    if (m_inFlight)
        return;
    const qint64 generation = ++m_runGeneration;
    m_inFlight = Run{};
    m_inFlight->generation = generation;
    // The run begins after the caller's turn, so that requests of one turn coalesce.
    QMetaObject::invokeMethod(
        this, [this, generation] { drain(generation); }, Qt::QueuedConnection);
}

void PreviewRenderQueue::finishRun(qint64 generation)
{
    if (generation != m_runGeneration)
        return;
    m_inFlight.reset();
    if (m_pending)
        startIfIdle();
}

bool PreviewRenderQueue::isRunning(qint64 generation) const
{
    return m_inFlight && m_inFlight->generation == generation;
}

void PreviewRenderQueue::drain(qint64 generation)
{
    if (!isRunning(generation))
        return;
    // A cancelled run takes nothing: a request that came after the cancellation belongs to the
    // next run, which finishRun starts.
    if (m_inFlight->stopSource.stop_requested() || !m_pending) {
        finishRun(generation);
        return;
    }
    m_inFlight->taken = std::move(m_pending);
    setPending(std::nullopt);
    throttle(generation);
}

void PreviewRenderQueue::throttle(qint64 generation)
{
    if (m_lastRenderStart && !m_inFlight->stopSource.stop_requested()) {
        const auto elapsed = m_clock() - *m_lastRenderStart;
        if (elapsed < throttleInterval) {
            m_inFlight->phase = Run::Phase::throttling;
            m_throttleTimer.start(std::chrono::ceil<std::chrono::milliseconds>(throttleInterval - elapsed));
            return;
        }
    }
    beginRender(generation);
}

void PreviewRenderQueue::throttleElapsed()
{
    if (!m_inFlight || m_inFlight->phase != Run::Phase::throttling)
        return;
    m_inFlight->phase = Run::Phase::starting;
    throttle(m_inFlight->generation);
}

void PreviewRenderQueue::beginRender(qint64 generation)
{
    Run &run = *m_inFlight;
    if (run.stopSource.stop_requested()) {
        // The request taken is dropped: it was overtaken by another photo or by no photo.
        run.taken.reset();
        finishRun(generation);
        return;
    }
    m_lastRenderStart = m_clock();
    run.phase = Run::Phase::rendering;
    m_pool.start(
        this,
        [render = m_render, request = *run.taken, stop = run.stopSource](std::stop_token quit) {
            // The queue going, or the application quitting, stops the render too.
            const StopForwarding forward(quit, StopForwarder{stop});
            return render(request.photo, request.recipe, stop.get_token());
        },
        [this, generation](TaskResult<PixelImage> rendered) { renderFinished(generation, std::move(rendered)); });
}

void PreviewRenderQueue::renderFinished(qint64 generation, TaskResult<PixelImage> rendered)
{
    if (!isRunning(generation) || m_inFlight->phase != Run::Phase::rendering)
        return;
    m_inFlight->phase = Run::Phase::starting;
    m_inFlight->taken.reset();
    // Whatever the render produced, a run cancelled meanwhile shows none of it: neither a
    // superseded photo's image nor its failure (the waiting request is the next run's).
    if (m_inFlight->stopSource.stop_requested() || isCancellation(rendered.error)) {
        finishRun(generation);
        return;
    }
    if (rendered.value) {
        setImage(std::move(rendered.value));
        setErrorMessage(std::nullopt);
    } else {
        if (m_image)
            setImage(std::nullopt);
        setErrorMessage(UserFacingError::message(rendered.error));
    }
    drain(generation);
}

void PreviewRenderQueue::setImage(std::optional<PixelImage> image)
{
    const bool changed = !isSameImage(m_image, image);
    m_image = std::move(image);
    if (changed)
        emit imageChanged(m_image);
}

void PreviewRenderQueue::setErrorMessage(const std::optional<QString> &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorMessageChanged(m_errorMessage);
}

void PreviewRenderQueue::setPending(std::optional<Request> request)
{
    m_pending = std::move(request);
    emit pendingRequestChanged(m_pending.has_value());
}

} // namespace Tessary
