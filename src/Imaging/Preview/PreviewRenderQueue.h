#pragma once

#include "Models/ImportedPhoto.h"
#include "Models/RenderRecipe.h"
#include "Platform/PixelImage.h"
#include "Platform/TaskResult.h"
#include "Platform/WorkerPool.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

namespace Tessary {

// Turns the stream of preview requests of the preview pane (the selected photo, decoded for the
// preview, with the active recipe) into one framed preview image or one error text.
//
// - Coalescing: one request waits at most; a newer one replaces it. At most one render runs at a
//   time, on the queue's WorkerPool; requests made while it runs give exactly one further render, of the
//   newest.
// - Throttle: consecutive renders of the same photo start at least throttleInterval apart, start
//   to start (a render that took longer is followed at once).
// - Another photo: its request cancels the running render (its result is never shown) and is
//   rendered without waiting. A request without a photo cancels everything and clears image and
//   errorMessage at once.
// - A failure other than cancellation shows as image none and errorMessage the error's
//   user-facing text; the next successful render clears it. Cancellation is never shown. A render
//   whose request was overtaken by another photo, or by a request without a photo, shows
//   nothing, whether it succeeded or failed.
//
// GUI thread only; never throws. Destroying the queue cancels the running render (it stops at its
// next check, its result is dropped) without waiting for it.
class PreviewRenderQueue : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<Tessary::PixelImage> image READ image NOTIFY imageChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(bool hasPendingRequest READ hasPendingRequest NOTIFY pendingRequestChanged)

public:
    // Draws the framed preview; called on a background thread, one call at a time per queue.
    // Throws CancellationError when it stops at a check of `stopToken`, anything else on failure.
    using RenderOperation
        = std::function<PixelImage(const ImportedPhoto &photo, const RenderRecipe &recipe, std::stop_token stopToken)>;
    // The monotonic clock of the throttle (replaceable so that tests control time).
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // The shortest time from the start of one render of a photo to the start of the next.
    static constexpr std::chrono::milliseconds throttleInterval{33};

    // PreviewRenderer::render with the managed logo store's default folder.
    static RenderOperation defaultRenderOperation();

    explicit PreviewRenderQueue(RenderOperation render = defaultRenderOperation(),
                                Clock clock = &std::chrono::steady_clock::now, QObject *parent = nullptr);
    ~PreviewRenderQueue() override;

    // The latest successful preview; none before the first, after a failure and after a request
    // without a photo.
    const std::optional<PixelImage> &image() const { return m_image; }
    // The user-facing text of the latest failure; none otherwise.
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    // Whether a request waits for the running render to end.
    bool hasPendingRequest() const { return m_pending.has_value(); }

    // Hands in the newest photo and recipe (photo none: nothing to show). Returns at once; a run
    // that has to start begins after the caller's current turn of the event loop, so two requests
    // made in one turn render only the second.
    void request(const std::optional<ImportedPhoto> &photo, const RenderRecipe &recipe);

    // Cancels the running render, if any, and drops the waiting request; image and errorMessage
    // stay as they are.
    void cancel();

signals:
    // Only when the image changes: a new image object that is the same image (by its pixel data's
    // identity) stores the new object without a signal.
    void imageChanged(const std::optional<Tessary::PixelImage> &image);
    void errorMessageChanged(const std::optional<QString> &message);
    // Every write of the waiting request, also one that leaves none as none.
    void pendingRequestChanged(bool hasPendingRequest);

private:
    struct Request
    {
        ImportedPhoto photo;
        RenderRecipe recipe;
    };

    // The run that drains the waiting requests; at most one exists.
    struct Run
    {
        enum class Phase { starting, throttling, rendering };

        qint64 generation = 0;
        std::stop_source stopSource;
        Phase phase = Phase::starting;
        std::optional<Request> taken; // the request being throttled or rendered
    };

    void startIfIdle();
    void finishRun(qint64 generation);
    void cancelRun();
    bool isRunning(qint64 generation) const;
    void drain(qint64 generation);
    void throttle(qint64 generation);
    void throttleElapsed();
    void beginRender(qint64 generation);
    void renderFinished(qint64 generation, TaskResult<PixelImage> rendered);

    void setImage(std::optional<PixelImage> image);
    void setErrorMessage(const std::optional<QString> &message);
    void setPending(std::optional<Request> request);

    std::optional<PixelImage> m_image;
    std::optional<QString> m_errorMessage;
    std::optional<Request> m_pending;
    std::optional<Run> m_inFlight;
    std::optional<std::chrono::steady_clock::time_point> m_lastRenderStart;
    std::optional<QUrl> m_lastPhotoID;
    qint64 m_runGeneration = 0;
    const RenderOperation m_render;
    const Clock m_clock;
    QTimer m_throttleTimer;
    // One render at a time.
    const WorkerPool m_pool{1};
};

} // namespace Tessary
