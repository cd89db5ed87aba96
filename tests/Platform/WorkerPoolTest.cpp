/*
 * Checks WorkerPool's thread limit, its survival of a throwing task, its stop and quit behaviour,
 * and the hand-back of results to a QObject's thread. Timing is forced, not slept for: tasks block
 * on a Door or a HeldOperation, the test looks at the pool in that state, then releases them. In
 * the hand-back tests the test thread is also the context's thread, so a result waits in its event
 * queue until the test drains posted events. The idle check and the quit calls are static and span
 * pools, so a task left running by one test would show up in another.
 */
#include "Platform/WorkerPool.h"

#include "Support/Door.h"
#include "Support/HeldOperation.h"

#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <stop_token>
#include <string>

using namespace Tessary;

namespace {

// An upper limit for waits that should end much sooner, so a broken pool fails a test instead of
// hanging it; a passing run does not spend this time.
constexpr auto hangGuard = std::chrono::seconds(30);

std::chrono::steady_clock::time_point guardDeadline()
{
    // Computed at the call, since stopAllAndWait takes a point in time and not a duration. The
    // steady clock is unaffected by changes to the system time.
    return std::chrono::steady_clock::now() + hangGuard;
}

} // namespace

TEST(WorkerPoolTest, RunsAtMostItsThreadsAtOnceAndEveryTaskInTheEnd)
{
    // The tasks capture these pointers by value, so each task keeps the door and the counters
    // alive for itself.
    auto door = std::make_shared<Tessary::Test::Door>();
    auto running = std::make_shared<std::atomic<int>>(0);
    auto mostAtOnce = std::make_shared<std::atomic<int>>(0);
    auto finished = std::make_shared<std::atomic<int>>(0);
    {
        const WorkerPool pool(3);
        for (int i = 0; i < 8; ++i) {
            pool.start([=] {
                const int now = ++*running;
                int seen = mostAtOnce->load();
                // Raises the maximum without a lock. A failed exchange reloads `seen`, so the loop
                // ends once this value is stored or a higher one is there: with now = 2 and seen =
                // 1, another task storing 3 makes seen 3, and 2 > 3 ends it.
                while (now > seen && !mostAtOnce->compare_exchange_weak(seen, now)) { }
                door->pass();
                --*running;
                ++*finished;
            });
        }
        // The door is still shut, so no task can have finished, however the threads were
        // scheduled. Opening it has to come before waitForDone, which would otherwise wait on held
        // tasks.
        EXPECT_FALSE(WorkerPool::allIdle());
        door->open();
        pool.waitForDone();
        EXPECT_EQ(finished->load(), 8);
        // An upper bound only: the test does not wait for three tasks to overlap, so a lower peak
        // passes too.
        EXPECT_LE(mostAtOnce->load(), 3);
        EXPECT_TRUE(WorkerPool::allIdle());
    }
}

TEST(WorkerPoolTest, ATaskThatThrowsEndsAndTheNextOneRuns)
{
    // With a single thread, the second task has to run after the throwing one, in the same pool.
    const WorkerPool pool(1);
    std::promise<bool> ran;
    pool.start([] { throw std::runtime_error("broken"); });
    pool.start([&ran] { ran.set_value(true); });
    pool.waitForDone();
    // The task has ended by now, so get() does not block; the reference to the local promise was
    // valid because waitForDone came first.
    EXPECT_TRUE(ran.get_future().get());
}

// The owner goes while its task runs: it waits for nothing, the task sees its token stopped and
// ends on its own, and a task still queued then runs with the token stopped.
TEST(WorkerPoolTest, DestroyingThePoolStopsItsTasksWithoutWaitingForThem)
{
    // Shared, because the tasks go on using these after the pool is gone.
    auto door = std::make_shared<Tessary::Test::Door>();
    auto started = std::make_shared<std::promise<void>>();
    auto firstStopped = std::make_shared<std::promise<bool>>();
    auto queuedSawStop = std::make_shared<std::promise<bool>>();
    std::future<bool> first = firstStopped->get_future();
    std::future<bool> queued = queuedSawStop->get_future();
    {
        auto pool = std::make_unique<WorkerPool>(1);
        pool->start([door, started, firstStopped, token = pool->stopToken()] {
            started->set_value();
            // Returns false when the token is stopped before the door opens, so firstStopped
            // receives true for a stop.
            const bool opened = door->pass(token);
            firstStopped->set_value(!opened);
            door->pass(); // held on after the stop, until the test opens the door
        });
        pool->start([queuedSawStop, token = pool->stopToken()] { queuedSawStop->set_value(token.stop_requested()); });
        // Makes sure the first task is running, not merely queued, when the pool is destroyed.
        started->get_future().wait();
        pool.reset(); // returns while the first task is still held
    }
    ASSERT_EQ(first.wait_for(hangGuard), std::future_status::ready);
    EXPECT_TRUE(first.get());
    // A zero wait only polls. The one thread is still held at the second pass(), so the queued
    // task cannot have started.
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
    auto door = std::make_shared<Tessary::Test::Door>();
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
        // The predicate is never true, so the wait ends on the stop request or, failing that, at
        // the guard; the flag stored next tells the two apart.
        stopped.wait_for(lock, token, hangGuard, [] { return false; });
        *fileWritten = token.stop_requested();
    });
    // Both tasks must be running before the quit, so that it meets one that is held and one that
    // reacts to its stop.
    decodeStarted->get_future().wait();
    writeStarted->get_future().wait();

    // The deadline has already passed, so the decode gets no grace and the result is false. The
    // file is written all the same, which shows that the wait for the `finish` pool ignores the
    // deadline.
    EXPECT_FALSE(WorkerPool::stopAllAndWait(std::chrono::steady_clock::now()));
    EXPECT_TRUE(fileWritten->load());
    EXPECT_TRUE(exports.stopToken().stop_requested());
    EXPECT_TRUE(decodes.stopToken().stop_requested());

    door->open();
    EXPECT_TRUE(WorkerPool::stopAllAndWait(guardDeadline()));
    EXPECT_TRUE(WorkerPool::allIdle());
}

namespace {

using HeldWork = Tessary::Test::HeldOperation<int, int>;

// What the apply of one hand-back saw. Held by the apply alone, so that a test sees from its
// expiry when the apply has gone.
struct Applied
{
    // Empty until the apply has run, which is how the tests tell "not applied" from any value or
    // error.
    std::optional<TaskResult<int>> result;
    bool onContextsThread = false;
    bool stillPending = true;
};

// Starts a held work (call `argument` of `held`) that hands its result back to `context`; what
// the apply sees goes to `applied`.
WorkerPool::PendingResult startHeld(const WorkerPool &pool, QObject *context, const std::shared_ptr<HeldWork> &held,
                                    int argument, const std::shared_ptr<Applied> &applied,
                                    std::shared_ptr<WorkerPool::PendingResult> pending = {})
{
    // `pending` is a slot the caller fills after this returns; the apply reads it in a later turn
    // of the context's thread. Without a slot, stillPending simply becomes false.
    return pool.start(
        context, [held, argument](std::stop_token) { return held->call(argument); },
        [applied, context, pending](TaskResult<int> result) {
            applied->onContextsThread = QThread::currentThread() == context->thread();
            applied->stillPending = pending && pending->isPending();
            applied->result = std::move(result);
        });
}

// Every task of `pool` has ended, so every hand-back it made is queued: runs them.
void deliverEverything(const WorkerPool &pool)
{
    // This order matters: draining first would miss results queued by tasks that end afterwards.
    pool.waitForDone();
    Tessary::Test::drainPostedEvents();
}

} // namespace

TEST(WorkerPoolHandBackTest, HandsTheValueToALiveContextOnItsThreadInALaterTurn)
{
    const WorkerPool pool(1);
    QObject context;
    const auto held = std::make_shared<HeldWork>();
    const auto applied = std::make_shared<Applied>();
    const auto pending = std::make_shared<WorkerPool::PendingResult>();
    *pending = startHeld(pool, &context, held, 7, applied, pending);
    EXPECT_TRUE(pending->isPending());
    ASSERT_TRUE(held->waitForCalls(1));

    held->answer(0, [] { return 42; });
    // The work has ended, but no events have been processed, so the result must still be waiting
    // in the queue.
    pool.waitForDone();
    EXPECT_FALSE(applied->result) << "applied before the context's thread took its turn";
    Tessary::Test::drainPostedEvents();

    ASSERT_TRUE(applied->result);
    EXPECT_EQ(applied->result->value, 42);
    EXPECT_EQ(applied->result->error, nullptr);
    EXPECT_TRUE(applied->onContextsThread);
    EXPECT_FALSE(applied->stillPending) << "the apply should be free to start the next request";
    EXPECT_FALSE(pending->isPending());
}

TEST(WorkerPoolHandBackTest, HandsWhatTheWorkThrowsBackAsAValue)
{
    const WorkerPool pool(1);
    QObject context;
    const auto held = std::make_shared<HeldWork>();
    const auto applied = std::make_shared<Applied>();
    // The returned PendingResult is discarded on purpose: letting go of it does not drop the
    // result.
    startHeld(pool, &context, held, 7, applied);
    ASSERT_TRUE(held->waitForCalls(1));
    // The return type is spelled out because a lambda that only throws would deduce void.
    held->answer(0, []() -> int { throw std::runtime_error("unreadable"); });
    deliverEverything(pool);

    ASSERT_TRUE(applied->result);
    EXPECT_FALSE(applied->result->value);
    // Fatal on failure, since rethrowing a null exception_ptr is undefined.
    ASSERT_NE(applied->result->error, nullptr);
    try {
        std::rethrow_exception(applied->result->error);
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "unreadable");
    } catch (...) {
        ADD_FAILURE() << "not the work's exception";
    }
}

TEST(WorkerPoolHandBackTest, ADroppedResultIsNeverAppliedAndTheNewerOneIs)
{
    // Two threads, so that both works can be held at the same time; one would never reach the
    // second call.
    const WorkerPool pool(2);
    QObject context;
    const auto held = std::make_shared<HeldWork>();
    auto overtaken = std::make_shared<Applied>();
    const auto latest = std::make_shared<Applied>();
    const WorkerPool::PendingResult first = startHeld(pool, &context, held, 1, overtaken);
    const WorkerPool::PendingResult second = startHeld(pool, &context, held, 2, latest);
    ASSERT_TRUE(held->waitForCalls(2));

    const std::weak_ptr<Applied> overtakenApply = overtaken;
    // From here the apply is the sole owner, so the weak pointer expires exactly when the apply is
    // destroyed, even though its work is still held.
    overtaken.reset();
    first.drop();
    EXPECT_FALSE(first.isPending());
    EXPECT_TRUE(second.isPending());
    EXPECT_TRUE(overtakenApply.expired()) << "the dropped apply should go at once";

    // The two calls may arrive in either order, so both get the same answer; only the second
    // request's apply may see it.
    held->answerAllWith([] { return 5; });
    deliverEverything(pool);
    ASSERT_TRUE(latest->result);
    EXPECT_EQ(latest->result->value, 5);
    EXPECT_FALSE(second.isPending());
    second.drop(); // too late: changes nothing
}

namespace {

// When the context goes: while its work still runs, or once the result waits in the context's
// queue.
struct ContextGoneCase
{
    std::string name;
    bool workEndedFirst;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures.
void PrintTo(const ContextGoneCase &row, std::ostream *os)
{
    *os << row.name;
}

class WorkerPoolContextGoneTest : public ::testing::TestWithParam<ContextGoneCase>
{ };

} // namespace

TEST_P(WorkerPoolContextGoneTest, AResultWhoseContextHasGoneIsDroppedWithItsApply)
{
    const WorkerPool pool(1);
    auto context = std::make_unique<QObject>();
    const auto held = std::make_shared<HeldWork>();
    auto applied = std::make_shared<Applied>();
    const std::weak_ptr<Applied> apply = applied;
    const WorkerPool::PendingResult pending = startHeld(pool, context.get(), held, 7, applied);
    applied.reset();
    ASSERT_TRUE(held->waitForCalls(1));
    // If set, the result is already queued for the context but undelivered; otherwise the work is
    // still held when the context goes.
    if (GetParam().workEndedFirst) {
        held->answer(0, [] { return 42; });
        pool.waitForDone();
    }

    context.reset();
    EXPECT_TRUE(apply.expired()) << "the apply should go with its context, on its thread";
    EXPECT_FALSE(pending.isPending());

    // Releases work that is still held, so that waitForDone can return; its result then finds no
    // context.
    held->answerAllWith([] { return 42; });
    deliverEverything(pool);
    EXPECT_TRUE(apply.expired());
}

// The names become test name suffixes, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(When, WorkerPoolContextGoneTest,
                         ::testing::Values(ContextGoneCase{"WhileTheWorkRuns", false},
                                           ContextGoneCase{"WithTheResultQueued", true}),
                         [](const ::testing::TestParamInfo<ContextGoneCase> &row) { return row.param.name; });
