#include "Platform/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <stop_token>

using namespace Tessary;

namespace {

// A door tasks wait at until the test opens it; a task may also leave when its token stops.
class Door
{
public:
    void open()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }

    void pass()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }

    // True when opened, false when `token` stopped first.
    bool pass(const std::stop_token &token)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait(lock, token, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    bool m_open = false;
};

constexpr auto hangGuard = std::chrono::seconds(30);

std::chrono::steady_clock::time_point guardDeadline()
{
    return std::chrono::steady_clock::now() + hangGuard;
}

} // namespace

TEST(WorkerPoolTest, RunsAtMostItsThreadsAtOnceAndEveryTaskInTheEnd)
{
    auto door = std::make_shared<Door>();
    auto running = std::make_shared<std::atomic<int>>(0);
    auto mostAtOnce = std::make_shared<std::atomic<int>>(0);
    auto finished = std::make_shared<std::atomic<int>>(0);
    {
        const WorkerPool pool(3);
        for (int i = 0; i < 8; ++i) {
            pool.start([=] {
                const int now = ++*running;
                int seen = mostAtOnce->load();
                while (now > seen && !mostAtOnce->compare_exchange_weak(seen, now)) { }
                door->pass();
                --*running;
                ++*finished;
            });
        }
        EXPECT_FALSE(WorkerPool::allIdle());
        door->open();
        pool.waitForDone();
        EXPECT_EQ(finished->load(), 8);
        EXPECT_LE(mostAtOnce->load(), 3);
        EXPECT_TRUE(WorkerPool::allIdle());
    }
}

TEST(WorkerPoolTest, ATaskThatThrowsEndsAndTheNextOneRuns)
{
    const WorkerPool pool(1);
    std::promise<bool> ran;
    pool.start([] { throw std::runtime_error("broken"); });
    pool.start([&ran] { ran.set_value(true); });
    pool.waitForDone();
    EXPECT_TRUE(ran.get_future().get());
}

// The owner goes while its task runs: it waits for nothing, the task sees its token stopped and
// ends on its own, and a task still queued then runs with the token stopped.
TEST(WorkerPoolTest, DestroyingThePoolStopsItsTasksWithoutWaitingForThem)
{
    auto door = std::make_shared<Door>();
    auto started = std::make_shared<std::promise<void>>();
    auto firstStopped = std::make_shared<std::promise<bool>>();
    auto queuedSawStop = std::make_shared<std::promise<bool>>();
    std::future<bool> first = firstStopped->get_future();
    std::future<bool> queued = queuedSawStop->get_future();
    {
        auto pool = std::make_unique<WorkerPool>(1);
        pool->start([door, started, firstStopped, token = pool->stopToken()] {
            started->set_value();
            const bool opened = door->pass(token);
            firstStopped->set_value(!opened);
            door->pass(); // held on after the stop, until the test opens the door
        });
        pool->start([queuedSawStop, token = pool->stopToken()] { queuedSawStop->set_value(token.stop_requested()); });
        started->get_future().wait();
        pool.reset(); // returns while the first task is still held
    }
    ASSERT_EQ(first.wait_for(hangGuard), std::future_status::ready);
    EXPECT_TRUE(first.get());
    EXPECT_EQ(queued.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "ran before the first";
    EXPECT_FALSE(WorkerPool::allIdle()) << "the unowned pool's tasks are still counted";

    door->open();
    ASSERT_TRUE(WorkerPool::waitForAll(hangGuard));
    EXPECT_TRUE(queued.get());
}

// The quit stops every pool, waits for the work that must finish however long it takes, and gives
// up on the rest at the deadline.
TEST(WorkerPoolTest, TheQuitWaitsForWorkThatMustFinishAndNotPastTheDeadlineForTheRest)
{
    auto door = std::make_shared<Door>();
    auto fileWritten = std::make_shared<std::atomic<bool>>(false);
    auto decodeStarted = std::make_shared<std::promise<void>>();
    auto writeStarted = std::make_shared<std::promise<void>>();
    const WorkerPool exports(1, WorkerPool::AtQuit::finish);
    const WorkerPool decodes(1, WorkerPool::AtQuit::abandon);
    // A decode that cannot stop: it ends only when the door opens.
    decodes.start([door, decodeStarted] {
        decodeStarted->set_value();
        door->pass();
    });
    // A job past its last check: once stopped, it still writes its file.
    exports.start([fileWritten, writeStarted, token = exports.stopToken()] {
        writeStarted->set_value();
        std::mutex mutex;
        std::condition_variable_any stopped;
        std::unique_lock lock(mutex);
        stopped.wait_for(lock, token, hangGuard, [] { return false; });
        *fileWritten = token.stop_requested();
    });
    decodeStarted->get_future().wait();
    writeStarted->get_future().wait();

    EXPECT_FALSE(WorkerPool::stopAllAndWait(std::chrono::steady_clock::now()));
    EXPECT_TRUE(fileWritten->load());
    EXPECT_TRUE(exports.stopToken().stop_requested());
    EXPECT_TRUE(decodes.stopToken().stop_requested());

    door->open();
    EXPECT_TRUE(WorkerPool::stopAllAndWait(guardDeadline()));
    EXPECT_TRUE(WorkerPool::allIdle());
}
