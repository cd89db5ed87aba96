/*
 * Drives a preview render queue through a fake render that blocks until the test answers it and a
 * fake clock that the test moves by hand, so the order of requests, renders and results is fixed
 * by the test and not by timing. A request travels from the queue to the fake render on a pool
 * thread, which records its arguments and waits; the answer then comes back through the event loop
 * as a signal that the fixture stores. Tests therefore repeat one pattern: set the clock, request,
 * wait for the call to arrive, answer it, pump events, then check state and signal counts. Waiting
 * for the call before answering matters, because answers are addressed by the order in which calls
 * arrive, starting at 0. The last test runs a queue with its default render and clock instead.
 */
#include "Imaging/Preview/PreviewRenderQueue.h"
#include "Persistence/LogoAssetError.h"
#include "Platform/CancellationError.h"
#include "Platform/WorkerPool.h"
#include "Shared/UserFacingError.h"

#include "Support/HeldOperation.h"
#include "Support/PixelProbe.h"
#include "Support/QtTestPrinting.h"
#include "Support/ScopedDataHome.h"
#include "Support/TestSupport.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

using namespace Tessary;
using namespace std::chrono_literals;
using Tessary::Test::HeldOperation;
using Tessary::Test::pumpEventsUntil;

namespace {

// What the fake render saw of one call.
struct RenderCall
{
    QUrl url;
    double borderWidth = 0; // tells the requests apart
    // Holds the clock's time since its epoch, so a render begun after set(40ms) compares equal to
    // 40ms directly.
    std::chrono::steady_clock::duration startedAt{}; // on the fake clock
};

// A clock that moves only when the test moves it.
class FakeClock
{
public:
    std::chrono::steady_clock::time_point now() const
    {
        return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(m_now.load()));
    }
    void set(std::chrono::nanoseconds at) { m_now = at.count(); }
    void advance(std::chrono::nanoseconds by) { m_now += by.count(); }

private:
    // Atomic because the test thread moves the clock while the render function reads it on a pool
    // thread.
    std::atomic<std::chrono::nanoseconds::rep> m_now = 0;
};

using HeldRender = HeldOperation<PixelImage, RenderCall>;

ImportedPhoto photoNamed(const QString &name)
{
    ImportedPhoto photo;
    photo.url = QUrl::fromLocalFile(QStringLiteral("/photos/") + name);
    photo.pixelSize = PixelSize{600, 400};
    // The 60 by 40 preview keeps the 3:2 shape of the 600 by 400 photo. The fake render passes on
    // only the url, so these pixels never affect a fixture test.
    photo.previewSource = PixelImage(Tessary::Test::filledImage(60, 40, {90, 90, 90, 255}));
    return photo;
}

// The border width serves as the request's tag: it comes back in RenderCall::borderWidth, which
// shows which of several requests was rendered.
RenderRecipe recipeMarked(double borderWidth)
{
    RenderRecipe recipe;
    recipe.borderWidth = borderWidth;
    recipe.captionEnabled = false;
    return recipe;
}

// A new image object every call: each has pixel data of its own.
PixelImage newImage()
{
    return PixelImage(Tessary::Test::filledImage(4, 4, {200, 10, 10, 255}));
}

// Compares identity, not pixels. Copies of a QImage share a cacheKey until one is modified, while
// two results of newImage() look alike but have different keys, so a stale image cannot pass for
// the expected one.
bool isShown(const std::optional<PixelImage> &shown, const PixelImage &expected)
{
    return shown && shown->image().cacheKey() == expected.image().cacheKey();
}

// Builds the text from the same error that answerMissingLogo() throws, so the tests hold for any
// wording of the message.
QString missingLogoText()
{
    return UserFacingError::message(LogoAssetError::missingManagedAsset());
}

class PreviewRenderQueueTest : public ::testing::Test
{
protected:
    // The lambdas capture the shared pointers by value and not `this`, so a render still running
    // on a pool thread keeps the clock and the held operation alive after the queue is gone.
    // m_queue is initialised from m_held and m_clock, which works only because both are declared
    // before it.
    PreviewRenderQueueTest()
        : m_queue(std::make_unique<PreviewRenderQueue>(
            [held = m_held, clock = m_clock](const ImportedPhoto &photo, const RenderRecipe &recipe,
                                             std::stop_token stopToken) {
                // The clock is read before the call blocks, so startedAt is the time the render
                // began, however long the test then holds it.
                return held->call({photo.url, recipe.borderWidth, clock->now().time_since_epoch()},
                                  std::move(stopToken));
            },
            [clock = m_clock] { return clock->now(); }))
    {
        // The three connections record each notification in order. Tests compare the sizes of
        // these vectors to prove that a signal was not sent, which the queue's current state alone
        // could not show.
        QObject::connect(m_queue.get(), &PreviewRenderQueue::imageChanged,
                         [this](const std::optional<PixelImage> &image) { m_imageChanges.push_back(image); });
        QObject::connect(m_queue.get(), &PreviewRenderQueue::errorMessageChanged,
                         [this](const std::optional<QString> &message) { m_errorChanges.push_back(message); });
        QObject::connect(m_queue.get(), &PreviewRenderQueue::pendingRequestChanged,
                         [this](bool hasPending) { m_pendingWrites.push_back(hasPending); });
    }

    ~PreviewRenderQueueTest() override
    {
        // No render may stay held on a pool thread after the test.
        m_held->answerAllWith([]() -> PixelImage { throw CancellationError(); });
        // The queue must go before the vectors that its signals append to. They are declared after
        // m_queue, so without this reset they would be destroyed first.
        m_queue.reset();
        settle();
    }

    void answerImage(int index, const PixelImage &image)
    {
        // The image is captured by value because the answer is used on the render's side, possibly
        // after this function has returned.
        m_held->answer(index, [image] { return image; });
    }
    void answerMissingLogo(int index)
    {
        m_held->answer(index, []() -> PixelImage { throw LogoAssetError::missingManagedAsset(); });
    }
    void answerStoppedAtCheck(int index)
    {
        // Ends the render the way a cooperative stop does, by throwing CancellationError in place
        // of returning an image.
        m_held->answer(index, []() -> PixelImage { throw CancellationError(); });
    }

    // Waits until every render has returned and its result has been applied, and until a render
    // that this may have started (had one more been wrong) has arrived.
    bool settle()
    {
        for (int round = 0; round < 3; ++round) {
            const int calls = m_held->callCount();
            // A newly arrived call also ends the wait. An unwanted extra render would stay held
            // and never let the pool go idle, and this way it is noticed through callCount().
            if (!pumpEventsUntil([&] { return WorkerPool::allIdle() || m_held->callCount() > calls; }))
                return false;
            // A worker can be idle while its result is still a posted event. Delivering it may
            // start further work, which is why the check is repeated for three rounds.
            Tessary::Test::drainPostedEvents();
        }
        return true;
    }

    // Requests `photo`, renders it with a new image and waits until it is shown.
    PixelImage showFirstImage(const ImportedPhoto &photo)
    {
        const PixelImage image = newImage();
        // Both counts are taken before the request, so the helper also works when earlier calls or
        // image changes exist: with two earlier calls, the new one has index 2 and the wait is for
        // three.
        const int index = m_held->callCount();
        const size_t shown = m_imageChanges.size();
        m_queue->request(photo, recipeMarked(1));
        // EXPECT and not ASSERT, because the ASSERT macros can only be used in functions that
        // return void.
        EXPECT_TRUE(m_held->waitForCalls(index + 1));
        answerImage(index, image);
        EXPECT_TRUE(pumpEventsUntil([&] { return m_imageChanges.size() > shown; }));
        return image;
    }

    std::shared_ptr<FakeClock> m_clock = std::make_shared<FakeClock>();
    std::shared_ptr<HeldRender> m_held = std::make_shared<HeldRender>();
    std::unique_ptr<PreviewRenderQueue> m_queue;
    std::vector<std::optional<PixelImage>> m_imageChanges;
    std::vector<std::optional<QString>> m_errorChanges;
    std::vector<bool> m_pendingWrites;
    const ImportedPhoto m_photoA = photoNamed(QStringLiteral("A.jpg"));
    const ImportedPhoto m_photoB = photoNamed(QStringLiteral("B.jpg"));
};

TEST_F(PreviewRenderQueueTest, FirstRequestRendersAfterTheCurrentTurnAndShowsTheImage)
{
    const PixelImage image = newImage();
    m_queue->request(m_photoA, recipeMarked(7));
    // The request is still waiting here because request() returns before any render starts. It
    // stops being pending when the run takes it, not when the image arrives.
    EXPECT_TRUE(m_queue->hasPendingRequest());
    Tessary::Test::drainPostedEvents();
    ASSERT_TRUE(m_held->waitForCalls(1));
    EXPECT_EQ(m_held->argument(0).url, m_photoA.url);
    EXPECT_EQ(m_held->argument(0).borderWidth, 7);
    EXPECT_FALSE(m_queue->hasPendingRequest());

    answerImage(0, image);
    ASSERT_TRUE(pumpEventsUntil([&] { return !m_imageChanges.empty(); }));
    EXPECT_TRUE(isShown(m_queue->image(), image));
    EXPECT_EQ(m_queue->errorMessage(), std::nullopt);
    // Settling before the counts gives a second notification or a surplus render the chance to
    // show up.
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_imageChanges.size(), 1u);
    EXPECT_TRUE(m_errorChanges.empty());
    EXPECT_EQ(m_held->callCount(), 1);
}

TEST_F(PreviewRenderQueueTest, RequestsDuringARenderGiveExactlyOneFurtherRenderOfTheNewest)
{
    const PixelImage first = newImage();
    const PixelImage newest = newImage();
    m_clock->set(0ms);
    m_queue->request(m_photoA, recipeMarked(1));
    ASSERT_TRUE(m_held->waitForCalls(1));
    // Only one request can wait. The one marked 2 is replaced by the one marked 3, so the second
    // call must carry 3 and 2 is never rendered.
    m_queue->request(m_photoA, recipeMarked(2));
    m_queue->request(m_photoA, recipeMarked(3));
    m_clock->set(100ms); // the first render took longer than the throttle interval
    answerImage(0, first);
    ASSERT_TRUE(m_held->waitForCalls(2));
    EXPECT_EQ(m_held->argument(1).borderWidth, 3);
    // A newer request for the same photo does not stop the running render; only another photo, no
    // photo, cancel() or destruction does so in these tests.
    EXPECT_FALSE(m_held->stopRequested(0));
    // The running render was finished and shown before the next began.
    ASSERT_EQ(m_imageChanges.size(), 1u);
    EXPECT_TRUE(isShown(m_imageChanges[0], first));

    answerImage(1, newest);
    ASSERT_TRUE(pumpEventsUntil([&] { return m_imageChanges.size() == 2; }));
    EXPECT_TRUE(isShown(m_queue->image(), newest));
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_held->callCount(), 2);
    // Every write of the waiting request: the first request, its take, two replacements, the take.
    EXPECT_EQ(m_pendingWrites, (std::vector<bool>{true, false, true, true, false}));
}

struct SameTurnCase
{
    const char *name;
    bool samePhoto;
};

// GoogleTest finds this overload by argument lookup and prints the row's name in failure messages
// instead of its raw bytes.
void PrintTo(const SameTurnCase &row, std::ostream *os)
{
    *os << row.name;
}

class PreviewRenderQueueSameTurnTest
    : public PreviewRenderQueueTest
    , public ::testing::WithParamInterface<SameTurnCase>
{ };

TEST_P(PreviewRenderQueueSameTurnTest, TwoRequestsInOneTurnRenderOnlyTheSecond)
{
    const ImportedPhoto &second = GetParam().samePhoto ? m_photoA : m_photoB;
    m_queue->request(m_photoA, recipeMarked(1));
    // No event is processed between the two calls, so the first request is replaced before a run
    // can take it. With two photos the url shows this as well as the border width.
    m_queue->request(second, recipeMarked(2));
    ASSERT_TRUE(m_held->waitForCalls(1));
    EXPECT_EQ(m_held->argument(0).url, second.url);
    EXPECT_EQ(m_held->argument(0).borderWidth, 2);
    answerImage(0, newImage());
    ASSERT_TRUE(pumpEventsUntil([&] { return m_queue->image().has_value(); }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_held->callCount(), 1);
}

// The name becomes part of the test name, so each row needs a unique one made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Requests, PreviewRenderQueueSameTurnTest,
                         ::testing::Values(SameTurnCase{"OfTheSamePhoto", true}, SameTurnCase{"OfTwoPhotos", false}),
                         [](const ::testing::TestParamInfo<SameTurnCase> &row) { return std::string(row.param.name); });

TEST_F(PreviewRenderQueueTest, SecondRenderOfTheSamePhotoStartsNoSoonerThanTheThrottleInterval)
{
    m_clock->set(0ms);
    m_queue->request(m_photoA, recipeMarked(1));
    ASSERT_TRUE(m_held->waitForCalls(1));
    EXPECT_EQ(m_held->argument(0).startedAt, 0ms);
    m_queue->request(m_photoA, recipeMarked(2));
    m_clock->set(10ms); // the first render took 10 ms
    answerImage(0, newImage());
    // The fake clock moves on by a millisecond with every turn of the event loop, until the
    // second render begins.
    ASSERT_TRUE(m_held->waitForCalls(2, [&] { m_clock->advance(1ms); }));
    EXPECT_EQ(m_held->argument(1).borderWidth, 2);
    // The first render started at 0 ms, so this value is itself the gap between the two starts.
    // The interval counts from start to start: the 10 ms the first render took are part of it, not
    // added to it.
    EXPECT_GE(m_held->argument(1).startedAt, PreviewRenderQueue::throttleInterval);
}

TEST_F(PreviewRenderQueueTest, RenderThatTookLongerThanTheIntervalIsFollowedAtOnce)
{
    m_clock->set(0ms);
    m_queue->request(m_photoA, recipeMarked(1));
    ASSERT_TRUE(m_held->waitForCalls(1));
    m_queue->request(m_photoA, recipeMarked(2));
    // 40 ms after the first start the interval has already passed, so this test holds only while
    // throttleInterval is at most 40 ms.
    m_clock->set(40ms);
    answerImage(0, newImage());
    // The clock stands still: a queue that waited would never start the second render.
    ASSERT_TRUE(m_held->waitForCalls(2));
    EXPECT_EQ(m_held->argument(1).startedAt, 40ms);
}

TEST_F(PreviewRenderQueueTest, RequestWithoutPhotoThenTheSamePhotoAgainRendersWithoutWaiting)
{
    m_clock->set(0ms);
    showFirstImage(m_photoA);
    // Asking for no photo makes the queue forget when this photo's last render started. If it did
    // not, the next request would wait for a clock that never moves and waitForCalls(2) would
    // fail.
    m_queue->request(std::nullopt, recipeMarked(1));
    m_queue->request(m_photoA, recipeMarked(2));
    // The clock stands still, 0 ms after the previous start of this photo's render.
    ASSERT_TRUE(m_held->waitForCalls(2));
    EXPECT_EQ(m_held->argument(1).borderWidth, 2);
}

TEST_F(PreviewRenderQueueTest, AnotherPhotoCutsTheThrottleWaitShortAndIsRenderedAtOnce)
{
    m_clock->set(0ms);
    m_queue->request(m_photoA, recipeMarked(1));
    ASSERT_TRUE(m_held->waitForCalls(1));
    m_queue->request(m_photoA, recipeMarked(2));
    answerImage(0, newImage());
    // Shown; the run has taken the second request and waits for the (standing) clock.
    ASSERT_TRUE(pumpEventsUntil([&] { return m_imageChanges.size() == 1; }));
    // Taken does not mean rendered: the request marked 2 has left the waiting slot but is held
    // back by the throttle, as the clock still shows 0 ms. A new request must therefore end that
    // wait, not just replace a pending one.
    EXPECT_FALSE(m_queue->hasPendingRequest());

    m_queue->request(m_photoB, recipeMarked(3));
    ASSERT_TRUE(m_held->waitForCalls(2));
    EXPECT_EQ(m_held->argument(1).url, m_photoB.url);
    EXPECT_EQ(m_held->argument(1).borderWidth, 3);
    answerImage(1, newImage());
    ASSERT_TRUE(pumpEventsUntil([&] { return m_imageChanges.size() == 2; }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_held->callCount(), 2); // the request taken for photo A was dropped
}

// How the interrupted render of photo A ends, and what interrupts it.
enum class Interruption { anotherPhoto, noPhoto };
// An image is returned normally, a failure throws the missing logo error, and stopAtCheck throws
// CancellationError. The image case matters because a render may finish despite the stop request.
enum class Ending { image, failure, stopAtCheck };

struct InterruptionCase
{
    const char *name;
    Interruption interruption;
    Ending ending;
};

void PrintTo(const InterruptionCase &row, std::ostream *os)
{
    *os << row.name;
}

class PreviewRenderQueueInterruptionTest
    : public PreviewRenderQueueTest
    , public ::testing::WithParamInterface<InterruptionCase>
{ };

// Photo A shows an image; a second render of A runs, a third request of A waits; then photo B
// (or no photo) is requested. Whatever A's render does then, nothing of it is shown; B is rendered
// without waiting, and no photo leaves nothing at all.
TEST_P(PreviewRenderQueueInterruptionTest, InterruptedRenderShowsNothingOfItsOwn)
{
    const InterruptionCase &row = GetParam();
    const PixelImage first = showFirstImage(m_photoA);
    // Moves past the throttle interval, so the second render of photo A starts without further
    // clock changes.
    m_clock->set(100ms);
    m_queue->request(m_photoA, recipeMarked(2));
    ASSERT_TRUE(m_held->waitForCalls(2));
    // This request must not survive the interruption. If it did, a call with border width 3 would
    // arrive and the call counts below would be one too high.
    m_queue->request(m_photoA, recipeMarked(3));

    if (row.interruption == Interruption::anotherPhoto) {
        m_queue->request(m_photoB, recipeMarked(4));
    } else {
        m_queue->request(std::nullopt, recipeMarked(4));
        // Cleared at once, whatever the run is doing.
        EXPECT_EQ(m_queue->image(), std::nullopt);
        EXPECT_EQ(m_queue->errorMessage(), std::nullopt);
        EXPECT_FALSE(m_queue->hasPendingRequest());
    }
    // Checked before the render is answered and without pumping events, so the stop has to be
    // requested inside request() itself.
    EXPECT_TRUE(m_held->stopRequested(1));

    switch (row.ending) {
    case Ending::image:
        answerImage(1, newImage());
        break;
    case Ending::failure:
        answerMissingLogo(1);
        break;
    case Ending::stopAtCheck:
        answerStoppedAtCheck(1);
        break;
    }

    if (row.interruption == Interruption::anotherPhoto) {
        // The clock stands still at the start of A's render: B does not wait for it.
        ASSERT_TRUE(m_held->waitForCalls(3));
        EXPECT_EQ(m_held->argument(2).url, m_photoB.url);
        EXPECT_EQ(m_held->argument(2).borderWidth, 4);
        const PixelImage imageOfB = newImage();
        answerImage(2, imageOfB);
        // Two changes are the first image of A and the image of B. Had A's interrupted render been
        // shown or cleared the image, there would be a third.
        ASSERT_TRUE(pumpEventsUntil([&] { return m_imageChanges.size() == 2; }));
        ASSERT_TRUE(settle());
        EXPECT_TRUE(isShown(m_imageChanges[0], first));
        EXPECT_TRUE(isShown(m_imageChanges[1], imageOfB));
        EXPECT_EQ(m_held->callCount(), 3);
    } else {
        ASSERT_TRUE(settle());
        ASSERT_EQ(m_imageChanges.size(), 2u);
        // The second change is the clearing done by the request itself; the answer given
        // afterwards adds none.
        EXPECT_EQ(m_imageChanges[1], std::nullopt);
        EXPECT_EQ(m_queue->image(), std::nullopt);
        EXPECT_EQ(m_held->callCount(), 2);
    }
    EXPECT_TRUE(m_errorChanges.empty());
    EXPECT_EQ(m_queue->errorMessage(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Renders, PreviewRenderQueueInterruptionTest,
    ::testing::Values(
        InterruptionCase{"AnotherPhotoWhileTheRenderSucceeds", Interruption::anotherPhoto, Ending::image},
        // The render of A fails after B was requested: B is still rendered, and
        // A's error is not shown.
        InterruptionCase{"AnotherPhotoWhileTheRenderFails", Interruption::anotherPhoto, Ending::failure},
        InterruptionCase{"AnotherPhotoWhileTheRenderStopsAtACheck", Interruption::anotherPhoto, Ending::stopAtCheck},
        InterruptionCase{"NoPhotoWhileTheRenderSucceeds", Interruption::noPhoto, Ending::image},
        InterruptionCase{"NoPhotoWhileTheRenderFails", Interruption::noPhoto, Ending::failure},
        InterruptionCase{"NoPhotoWhileTheRenderStopsAtACheck", Interruption::noPhoto, Ending::stopAtCheck}),
    [](const ::testing::TestParamInfo<InterruptionCase> &row) { return std::string(row.param.name); });

TEST_F(PreviewRenderQueueTest, FailureShowsItsTextOnceAndTheNextSuccessClearsIt)
{
    m_clock->set(0ms);
    showFirstImage(m_photoA);

    // The clock goes forward 100 ms before each new request so that the throttle does not hold any
    // of these renders back.
    m_clock->set(100ms);
    m_queue->request(m_photoA, recipeMarked(2));
    ASSERT_TRUE(m_held->waitForCalls(2));
    answerMissingLogo(1);
    ASSERT_TRUE(pumpEventsUntil([&] { return m_errorChanges.size() == 1; }));
    EXPECT_EQ(m_queue->errorMessage(), missingLogoText());
    // A failure also removes the image shown before, which is the second image change: first the
    // image, then nullopt.
    EXPECT_EQ(m_queue->image(), std::nullopt);
    ASSERT_EQ(m_imageChanges.size(), 2u);

    // The same failure again changes nothing anybody sees.
    m_clock->set(200ms);
    m_queue->request(m_photoA, recipeMarked(3));
    ASSERT_TRUE(m_held->waitForCalls(3));
    answerMissingLogo(2);
    // No signal is expected for a repeated failure, so the test waits for the work to finish
    // instead of for a count to change.
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_errorChanges.size(), 1u);
    EXPECT_EQ(m_imageChanges.size(), 2u);

    const PixelImage recovered = newImage();
    m_clock->set(300ms);
    m_queue->request(m_photoA, recipeMarked(4));
    ASSERT_TRUE(m_held->waitForCalls(4));
    answerImage(3, recovered);
    // The two error changes are the text and its clearing; the repeated failure in between has
    // added nothing.
    ASSERT_TRUE(pumpEventsUntil([&] { return m_errorChanges.size() == 2; }));
    EXPECT_EQ(m_queue->errorMessage(), std::nullopt);
    EXPECT_TRUE(isShown(m_queue->image(), recovered));
}

TEST_F(PreviewRenderQueueTest, RequestWithoutPhotoClearsAShownFailure)
{
    m_queue->request(m_photoA, recipeMarked(1));
    ASSERT_TRUE(m_held->waitForCalls(1));
    answerMissingLogo(0);
    ASSERT_TRUE(pumpEventsUntil([&] { return m_queue->errorMessage().has_value(); }));
    m_queue->request(std::nullopt, recipeMarked(1));
    EXPECT_EQ(m_queue->errorMessage(), std::nullopt);
    // One change for the text appearing and one for it being cleared.
    EXPECT_EQ(m_errorChanges.size(), 2u);
    EXPECT_TRUE(m_imageChanges.empty()); // there was no image to clear
}

TEST_F(PreviewRenderQueueTest, SameImageAgainStoresItWithoutNotifying)
{
    const PixelImage same = newImage();
    m_clock->set(0ms);
    m_queue->request(m_photoA, recipeMarked(1));
    ASSERT_TRUE(m_held->waitForCalls(1));
    answerImage(0, same);
    ASSERT_TRUE(pumpEventsUntil([&] { return m_imageChanges.size() == 1; }));

    m_clock->set(100ms);
    m_queue->request(m_photoA, recipeMarked(2));
    ASSERT_TRUE(m_held->waitForCalls(2));
    // Answers with a copy of the image already shown. Both have the same cacheKey, so the count of
    // image changes has to stay at 1, while a fresh newImage() would raise it.
    answerImage(1, same);
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_imageChanges.size(), 1u);
    EXPECT_TRUE(isShown(m_queue->image(), same));
}

TEST_F(PreviewRenderQueueTest, CancelStopsTheRenderAndDropsTheWaitingRequest)
{
    const PixelImage first = showFirstImage(m_photoA);
    m_clock->set(100ms);
    m_queue->request(m_photoA, recipeMarked(2));
    ASSERT_TRUE(m_held->waitForCalls(2));
    m_queue->request(m_photoA, recipeMarked(3));
    ASSERT_TRUE(m_queue->hasPendingRequest());

    // Unlike a request without a photo, cancel() leaves the shown image in place; it only ends the
    // work in progress.
    m_queue->cancel();
    EXPECT_FALSE(m_queue->hasPendingRequest());
    EXPECT_TRUE(m_held->stopRequested(1));
    // The stopped render still delivers an image, which shows that the queue discards the result
    // itself and does not rely on the render giving up.
    answerImage(1, newImage());
    ASSERT_TRUE(settle());
    EXPECT_EQ(m_held->callCount(), 2);
    EXPECT_TRUE(isShown(m_queue->image(), first)); // what was shown stays
    EXPECT_EQ(m_imageChanges.size(), 1u);
}

TEST_F(PreviewRenderQueueTest, DestroyingTheQueueStopsTheRenderWithoutWaitingAndDropsItsResult)
{
    m_queue->request(m_photoA, recipeMarked(1));
    ASSERT_TRUE(m_held->waitForCalls(1));
    m_queue.reset(); // returns while the render is still held
    EXPECT_TRUE(m_held->stopRequested(0));
    EXPECT_FALSE(m_held->hasReturned(0));
    answerImage(0, newImage());
    // The render has to return first; settling then gives a result that was still posted the
    // chance to reach the recording lambdas, which would fail the last check.
    ASSERT_TRUE(m_held->waitUntilReturned(0));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(m_imageChanges.empty());
}

// Uses no fixture, because the default constructed queue brings its own render function and clock.
// This checks that they are wired up and produce real pixels and real error text.
TEST(PreviewRenderQueueRealRenderTest, ShowsTheFramedPreviewAndTheTextOfAMissingLogo)
{
    const Tessary::Test::ScopedDataHome dataHome;
    ASSERT_TRUE(dataHome.isValid());
    PreviewRenderQueue queue;

    ImportedPhoto photo;
    photo.url = QUrl::fromLocalFile(QStringLiteral("/photos/generated.jpg"));
    photo.pixelSize = PixelSize{3000, 2000};
    photo.previewSource = PixelImage(Tessary::Test::makePhotographicImage(1500, 1000));
    RenderRecipe recipe;
    recipe.borderWidth = 120; // 60 at the preview's scale of one half
    recipe.captionEnabled = false;

    queue.request(photo, recipe);
    // Waits for either outcome, so a failed render ends the wait at once and the next assertion
    // prints its message.
    ASSERT_TRUE(pumpEventsUntil([&] { return queue.image() || queue.errorMessage(); }));
    ASSERT_TRUE(queue.image().has_value()) << queue.errorMessage().value_or(QString()).toStdString();
    // The 1500 by 1000 preview is half of 3000 by 2000, so the border of 120 becomes 60 on each
    // side: 1500 + 2 * 60 = 1620 and 1000 + 2 * 60 = 1120.
    EXPECT_EQ(queue.image()->image().size(), QSize(1620, 1120));
    // x = 30 is the middle of the 60 pixel left border and y = 560 is half of the height 1120, so
    // this point lies on the white frame and not on the photo.
    EXPECT_EQ(Tessary::Test::rgbaAt(queue.image()->image(), 30, 560), (Tessary::Test::Rgba{255, 255, 255, 255}));

    // The asset has a fresh random id and the test stores no file for it, so the render has to
    // fail on the logo, after the same photo rendered well without one.
    recipe.logo = LogoConfiguration{.asset = {QUuid::createUuid(), QStringLiteral("Gone"), QStringLiteral("gone.png")}};
    queue.request(photo, recipe);
    ASSERT_TRUE(pumpEventsUntil([&] { return queue.errorMessage().has_value(); }));
    EXPECT_EQ(queue.errorMessage(), missingLogoText());
    EXPECT_EQ(queue.image(), std::nullopt);
}

} // namespace
