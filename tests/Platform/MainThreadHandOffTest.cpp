#include "Platform/MainThreadHandOff.h"
#include "Platform/BoundedTaskGroup.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <semaphore>
#include <thread>
#include <vector>

using namespace Tessary;

namespace {

// Runs the GUI thread's event loop until `condition` holds. Each hand-off posts an event, so the
// loop wakes for every step it waits for; nothing here depends on time.
template<typename Condition>
void processEventsUntil(Condition condition)
{
    while (!condition())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Takes, on the GUI thread, each call that a hand-off to `owner` queued, and drops it unrun: once
// one is caught, the job that queued it is known to be waiting for it.
class QueuedCallCatcher : public QObject
{
public:
    explicit QueuedCallCatcher(const QObject *owner)
        : m_owner(owner)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool caught() const { return m_caught; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MetaCall || watched->parent() != m_owner)
            return QObject::eventFilter(watched, event);
        m_caught = true;
        return true;
    }

private:
    const QObject *m_owner;
    bool m_caught = false;
};

TEST(MainThreadHandOffTest, DeliverRunsTheWorkOnTheOwnersThreadAndWaitsForIt)
{
    QObject owner;
    const MainThreadHandOff handOff(&owner);
    std::atomic<bool> applied = false;
    std::atomic<bool> returned = false;
    bool ranOnOwnersThread = false;
    bool returnedBeforeApplied = true;
    bool result = false;

    std::thread worker([&] {
        result = handOff.deliver([&] {
            ranOnOwnersThread = QThread::currentThread() == owner.thread();
            returnedBeforeApplied = returned.load();
            applied = true;
        });
        returned = true;
    });
    processEventsUntil([&] { return applied.load(); });
    worker.join();
    EXPECT_TRUE(result);
    EXPECT_TRUE(ranOnOwnersThread);
    EXPECT_FALSE(returnedBeforeApplied);
}

TEST(MainThreadHandOffTest, DeliverOnTheOwnersThreadRunsAtOnce)
{
    QObject owner;
    const MainThreadHandOff handOff(&owner);
    bool applied = false;
    EXPECT_TRUE(handOff.deliver([&] { applied = true; }));
    EXPECT_TRUE(applied);
}

TEST(MainThreadHandOffTest, OwnerDestroyedWhileAJobWaitsReleasesItWithoutRunningTheWork)
{
    auto owner = std::make_unique<QObject>();
    const MainThreadHandOff handOff(owner.get());
    const QueuedCallCatcher catcher(owner.get());
    std::atomic<bool> applied = false;
    bool result = true;

    std::thread worker([&] { result = handOff.deliver([&] { applied = true; }); });
    processEventsUntil([&] { return catcher.caught(); });
    owner.reset(); // the window closes while the job waits
    worker.join(); // must not hang: the GUI thread never ran the hand-off
    EXPECT_FALSE(result);
    QCoreApplication::processEvents();
    EXPECT_FALSE(applied);
    EXPECT_FALSE(handOff.isOpen());
}

TEST(MainThreadHandOffTest, AfterTheOwnerIsGoneEveryHandOffReturnsAtOnce)
{
    auto owner = std::make_unique<QObject>();
    const MainThreadHandOff handOff(owner.get());
    const MainThreadHandOff copy = handOff;
    EXPECT_TRUE(copy.isOpen());
    owner.reset();
    bool applied = false;
    bool delivered = true;
    std::thread worker([&] { delivered = copy.deliver([&] { applied = true; }); });
    worker.join();
    EXPECT_FALSE(delivered);
    EXPECT_FALSE(copy.post([&] { applied = true; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(applied);
}

TEST(MainThreadHandOffTest, CloseReleasesAWaitingJobFromAnyThread)
{
    QObject owner;
    const MainThreadHandOff handOff(&owner);
    const QueuedCallCatcher catcher(&owner);
    std::atomic<bool> applied = false;
    bool result = true;
    std::thread worker([&] { result = handOff.deliver([&] { applied = true; }); });
    processEventsUntil([&] { return catcher.caught(); }); // the job waits
    std::thread quitting([&] { handOff.close(); });
    quitting.join();
    worker.join();
    EXPECT_FALSE(result);
    QCoreApplication::processEvents();
    EXPECT_FALSE(applied);
    EXPECT_FALSE(handOff.isOpen());
}

TEST(MainThreadHandOffTest, PostedWorkRunsLaterOnTheOwnersThreadUnlessTheOwnerGoesFirst)
{
    auto owner = std::make_unique<QObject>();
    const MainThreadHandOff handOff(owner.get());
    std::atomic<int> applied = 0;
    std::thread first([&] { EXPECT_TRUE(handOff.post([&] { ++applied; })); });
    first.join();
    EXPECT_EQ(applied, 0);
    processEventsUntil([&] { return applied.load() == 1; });

    std::thread second([&] { EXPECT_TRUE(handOff.post([&] { ++applied; })); });
    second.join();
    owner.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(applied, 1);
}

// The shape of a batch run: a loop off the GUI thread starts jobs in a bounded group and hands
// each outcome to the GUI thread before it starts the next job. Closing the window mid-run must
// neither block the GUI thread nor leave the loop waiting: the held job finishes its work, and
// the loop runs to its end without further hand-offs.
TEST(MainThreadHandOffTest, ABatchLoopRunsToItsEndWhenItsOwnerGoesMidRun)
{
    auto owner = std::make_unique<QObject>();
    const MainThreadHandOff handOff(owner.get());
    std::vector<int> appliedOnGuiThread; // touched only on the GUI thread
    std::binary_semaphore firstApplied(0);
    std::binary_semaphore holdSecond(0);
    std::binary_semaphore secondRunning(0);
    std::atomic<int> jobsFinished = 0;
    std::vector<int> outcomes; // the loop's own, read after join

    std::thread loop([&, handOff] {
        BoundedTaskGroup<int> group(1);
        int nextJob = 0;
        const auto addNextJob = [&] {
            if (nextJob < 3 && group.canStart()) {
                const int job = ++nextJob;
                group.start([&, job](std::stop_token) {
                    if (job == 2) {
                        secondRunning.release();
                        holdSecond.acquire();
                    }
                    ++jobsFinished;
                    return job;
                });
            }
        };
        addNextJob();
        while (const std::optional<int> outcome = group.next()) {
            outcomes.push_back(*outcome);
            handOff.deliver([&, value = *outcome] {
                appliedOnGuiThread.push_back(value);
                if (value == 1)
                    firstApplied.release();
            });
            addNextJob();
        }
    });

    processEventsUntil([&] { return !appliedOnGuiThread.empty(); });
    firstApplied.acquire();
    secondRunning.acquire();
    owner.reset(); // the window closes while job 2 runs
    holdSecond.release();
    loop.join();
    EXPECT_EQ(outcomes, std::vector<int>({1, 2, 3}));
    EXPECT_EQ(jobsFinished, 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(appliedOnGuiThread, std::vector<int>({1}));
}

TEST(MainThreadHandOffTest, WithoutAnOwnerNothingIsHandedOff)
{
    const MainThreadHandOff handOff(nullptr);
    EXPECT_FALSE(handOff.isOpen());
    EXPECT_FALSE(handOff.deliver([] {}));
}

} // namespace
