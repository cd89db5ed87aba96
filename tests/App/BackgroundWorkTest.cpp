/*
 * Blocks Qt's global thread pool and then runs an import, a preview decode, a preview render and
 * an export in turn. Each session object gets a fake operation through its constructor, so only
 * the choice of threads is under test, not the image work. The test thread pumps events until the
 * object shows its result, and a step that does not get there fails with a message of its own. The
 * photo and the jobs have to exist before the pool is blocked.
 */
#include "App/ExportSession.h"
#include "App/PhotoSession.h"
#include "App/PreviewLoader.h"
#include "Imaging/Preview/PreviewRenderQueue.h"
#include "Persistence/SandboxAccessBroker.h"

#include "Support/HeldOperation.h"
#include "Support/ImportedPhotoFixtures.h"

#include <QColor>
#include <QImage>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace Tessary;
using Tessary::Test::makeImportedPhoto;
using Tessary::Test::pumpEventsUntil;

namespace {

// Holds every thread of Qt's global pool, the pool of the band work, until it goes.
class GlobalPoolHold
{
public:
    // Returns only when each pool thread sits inside a holding task. With a maximum of 8 threads
    // it starts 8 tasks and waits for the count to reach 8.
    GlobalPoolHold()
    {
        QThreadPool *const pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        for (int i = 0; i < threads; ++i) {
            // The task copies the shared pointer and not this, so the state lives as long as the
            // last task that uses it.
            pool->start([state = m_state] {
                std::unique_lock lock(state->mutex);
                ++state->holding;
                state->changed.notify_all();
                // Waiting gives the mutex up, which lets the next task count itself.
                state->changed.wait(lock, [&] { return state->released; });
            });
        }
        std::unique_lock lock(m_state->mutex);
        m_state->changed.wait(lock, [&] { return m_state->holding == threads; });
    }

    ~GlobalPoolHold()
    {
        {
            // Set under the mutex, so a task between testing the flag and falling asleep cannot
            // miss the wake-up.
            const std::lock_guard lock(m_state->mutex);
            m_state->released = true;
        }
        m_state->changed.notify_all();
        // Waits for the tasks to leave, so later tests find the pool's threads free again.
        QThreadPool::globalInstance()->waitForDone();
    }

    GlobalPoolHold(const GlobalPoolHold &) = delete;
    GlobalPoolHold &operator=(const GlobalPoolHold &) = delete;

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        int holding = 0;
        bool released = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

BatchExportJob jobFor(const QString &name)
{
    BatchExportJob job;
    job.photo = makeImportedPhoto(name);
    job.recipe = RenderRecipe::defaultRecipe();
    job.destination = QUrl::fromLocalFile("/out/" + name);
    return job;
}

} // namespace

// Each session runs its work on a pool of its own: with every thread of the global pool taken, an
// import, a preview decode, a preview render and an export still run to their end, so none of
// them can queue behind the others or keep band work waiting.
TEST(BackgroundWorkTest, SessionsNeedNoThreadOfTheGlobalPool)
{
    // Made first: drawing a photo hands its bands to the global pool.
    const ImportedPhoto photo = makeImportedPhoto("a.jpg");
    // Built ahead of the hold too, since jobFor makes a photo for each job.
    const QList<BatchExportJob> jobs = {jobFor("a.jpg"), jobFor("b.jpg")};
    // Declared before the sessions and so destroyed after them: their destructors also run while
    // the pool is held.
    const GlobalPoolHold hold;

    SandboxAccessBroker broker([](const QUrl &) { return false; }, [](const QUrl &) {},
                               [](const QUrl &) { return false; });
    PhotoSession session(
        broker,
        [](const QList<QUrl> &roots, std::stop_token) {
            return BatchImportScan{roots, {}};
        },
        [photo](const QList<QUrl> &, std::stop_token) {
            return BatchImportResult{{photo}, {}};
        });
    const QFuture<ImportOutcome> imported = session.importPhotos({photo.url});
    EXPECT_TRUE(pumpEventsUntil([&] { return imported.isFinished(); })) << "the import waited for the global pool";
    EXPECT_EQ(session.photos().size(), 1);

    PreviewLoader loader([photo](const QUrl &) { return photo; });
    loader.load(photo);
    EXPECT_TRUE(pumpEventsUntil([&] { return loader.photo().has_value(); }))
        << "the preview decode waited for the global pool";

    // Drawing the photo here would need the held pool, so the operation just fills a small image.
    PreviewRenderQueue queue([](const ImportedPhoto &, const RenderRecipe &, std::stop_token) {
        QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(Qt::white));
        return PixelImage(image);
    });
    queue.request(photo, RenderRecipe::defaultRecipe());
    EXPECT_TRUE(pumpEventsUntil([&] { return queue.image().has_value(); }))
        << "the preview render waited for the global pool";

    // Atomic because the two jobs may run on different threads.
    auto written = std::make_shared<std::atomic<int>>(0);
    ExportSession exports([written](const BatchExportJob &, std::stop_token) { ++*written; });
    BatchExportPlan plan;
    plan.jobs = jobs;
    exports.start(plan, 2);
    ASSERT_TRUE(pumpEventsUntil([&] { return exports.report().has_value(); }))
        << "the export waited for the global pool";
    EXPECT_EQ(exports.report()->exported, 2);
    EXPECT_EQ(written->load(), 2);
}
