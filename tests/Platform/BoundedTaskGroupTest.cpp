/*
 * Checks that a task group limits concurrent jobs, hands back their outcomes and stops them on
 * request. Tests start jobs that block on gates, wait until those jobs have announced themselves,
 * then open gates or request a stop and collect results with next(). That order replaces sleeps,
 * so each test controls which job can finish. Where GatedJobs is used it is declared before the
 * group, so the group is destroyed first and the gates outlive its jobs.
 */
#include "Platform/BoundedTaskGroup.h"
#include "Platform/Cancellation.h"
#include "Platform/CancellationError.h"

#include "Support/Door.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <semaphore>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

using namespace Tessary;

namespace {

// Jobs that announce their start, wait at their own gate and count how many run at once.
class GatedJobs
{
public:
    explicit GatedJobs(int count)
    {
        for (int i = 0; i < count; ++i)
            m_gates.push_back(std::make_unique<Tessary::Test::Door>());
    }

    // The result tells how the job ended: index 0 gives "1" if its gate was opened and "1 stopped"
    // if the token ended the wait.
    BoundedTaskGroup<std::string>::Job job(int index)
    {
        return [this, index](std::stop_token token) {
            const int running = ++m_running;
            int seen = m_mostAtOnce.load();
            // Raises the maximum without a lock. A failed exchange reloads seen, so the loop ends
            // once this count is stored or another thread has stored one at least as high.
            while (running > seen && !m_mostAtOnce.compare_exchange_weak(seen, running)) { }
            // Signalled after the counters are updated, so a caller back from waitUntilStarted()
            // knows those jobs have been counted.
            m_started.release();
            const bool opened = m_gates[static_cast<size_t>(index)]->pass(token);
            --m_running;
            return std::to_string(index + 1) + (opened ? "" : " stopped");
        };
    }

    void open(int index) { m_gates[static_cast<size_t>(index)]->open(); }
    // Counts starts not yet waited for, because each acquire uses up one announcement. After
    // waiting for two jobs, a third needs a count of 1, not 3.
    void waitUntilStarted(int count)
    {
        for (int i = 0; i < count; ++i)
            m_started.acquire();
    }
    int mostAtOnce() const { return m_mostAtOnce.load(); }

private:
    std::vector<std::unique_ptr<Tessary::Test::Door>> m_gates;
    std::counting_semaphore<> m_started{0};
    std::atomic<int> m_running{0};
    std::atomic<int> m_mostAtOnce{0};
};

TEST(BoundedTaskGroupTest, LimitBelowOneCountsAsOne)
{
    EXPECT_EQ(BoundedTaskGroup<int>(0).limit(), 1);
    EXPECT_EQ(BoundedTaskGroup<int>(-4).limit(), 1);
    EXPECT_EQ(BoundedTaskGroup<int>(3).limit(), 3);
}

TEST(BoundedTaskGroupTest, NeverRunsMoreThanTheLimitAndFreesASlotPerOutcomeTaken)
{
    GatedJobs jobs(4);
    BoundedTaskGroup<std::string> group(2);
    ASSERT_TRUE(group.start(jobs.job(0)));
    ASSERT_TRUE(group.start(jobs.job(1)));
    EXPECT_FALSE(group.canStart());
    EXPECT_FALSE(group.start(jobs.job(2)));
    jobs.waitUntilStarted(2);

    // A finished job keeps its slot until its outcome is taken.
    jobs.open(1);
    EXPECT_EQ(group.next(), "2");
    EXPECT_EQ(group.pendingCount(), 1);
    ASSERT_TRUE(group.start(jobs.job(2)));
    EXPECT_FALSE(group.start(jobs.job(3)));
    jobs.waitUntilStarted(1);

    jobs.open(0);
    jobs.open(2);
    // Both gates are open, so either job may finish first; sorting removes that uncertainty.
    // Exactly two outcomes are pending, so both optionals hold a value.
    std::vector<std::string> rest{*group.next(), *group.next()};
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, std::vector<std::string>({"1", "3"}));
    EXPECT_EQ(group.next(), std::nullopt);
    EXPECT_EQ(jobs.mostAtOnce(), 2);
}

TEST(BoundedTaskGroupTest, HandsOutOutcomesInTheOrderTheJobsFinished)
{
    GatedJobs jobs(3);
    // The limit exceeds the job count, so all three run together and only the gates decide the
    // order.
    BoundedTaskGroup<std::string> group(5);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(group.start(jobs.job(i)));
    jobs.waitUntilStarted(3);
    jobs.open(1);
    // Taking each outcome before opening the next gate forces the finishing order 2, 3, 1, which
    // differs from the starting order.
    EXPECT_EQ(group.next(), "2");
    jobs.open(2);
    EXPECT_EQ(group.next(), "3");
    jobs.open(0);
    EXPECT_EQ(group.next(), "1");
    EXPECT_EQ(group.next(), std::nullopt);
    EXPECT_EQ(jobs.mostAtOnce(), 3);
}

TEST(BoundedTaskGroupTest, OwnersCancellationStopsRunningJobsAndFurtherStarts)
{
    GatedJobs jobs(3);
    std::stop_source owner;
    BoundedTaskGroup<std::string> group(2, owner.get_token());
    ASSERT_TRUE(group.start(jobs.job(0)));
    ASSERT_TRUE(group.start(jobs.job(1)));
    jobs.waitUntilStarted(2);
    jobs.open(0);
    EXPECT_EQ(group.next(), "1");

    owner.request_stop();
    EXPECT_TRUE(group.isCancelled());
    // One of the two slots is free by now, so the refusal comes from the stop and not from the
    // limit.
    EXPECT_FALSE(group.canStart());
    EXPECT_FALSE(group.start(jobs.job(2)));
    // A stopped job still delivers an outcome, so it has to be collected like any other.
    EXPECT_EQ(group.next(), "2 stopped");
    EXPECT_EQ(group.next(), std::nullopt);
}

TEST(BoundedTaskGroupTest, AlreadyCancelledGroupStartsNothing)
{
    std::stop_source owner;
    owner.request_stop();
    BoundedTaskGroup<int> group(3, owner.get_token());
    bool ran = false;
    EXPECT_FALSE(group.start([&](std::stop_token) {
        ran = true;
        return 1;
    }));
    EXPECT_EQ(group.next(), std::nullopt);
    EXPECT_FALSE(ran);
}

TEST(BoundedTaskGroupTest, CancelAllStopsTheJobsButNotTheOwner)
{
    GatedJobs jobs(2);
    BoundedTaskGroup<std::string> group(2);
    ASSERT_TRUE(group.start(jobs.job(0)));
    jobs.waitUntilStarted(1);
    group.cancelAll();
    // isCancelled() reflects the owner's token, which cancelAll() leaves alone, yet further starts
    // are refused even with a slot free.
    EXPECT_FALSE(group.isCancelled());
    EXPECT_FALSE(group.start(jobs.job(1)));
    EXPECT_EQ(group.next(), "1 stopped");
}

TEST(BoundedTaskGroupTest, JobsSeeTheStopAtTheirCancellationChecks)
{
    std::stop_source owner;
    BoundedTaskGroup<std::string> group(1, owner.get_token());
    std::binary_semaphore started(0);
    Tessary::Test::Door proceed;
    ASSERT_TRUE(group.start([&](std::stop_token token) -> std::string {
        started.release();
        // This door is never opened, so only the stop ends the wait; the check below then turns it
        // into an exception.
        proceed.pass(token);
        try {
            Cancellation::throwIfRequested(token);
        } catch (const CancellationError &) {
            return "cancelled";
        }
        return "exported";
    }));
    started.acquire();
    owner.request_stop();
    EXPECT_EQ(group.next(), "cancelled");

    // A default token has no stop state and can never report a request.
    EXPECT_NO_THROW(Cancellation::throwIfRequested(std::stop_token()));
}

TEST(BoundedTaskGroupTest, WhatAJobThrowsReachesTheOwnerAndTheGroupGoesOn)
{
    BoundedTaskGroup<int> group(1);
    ASSERT_TRUE(group.start([](std::stop_token) -> int { throw std::runtime_error("broken"); }));
    // The exception surfaces in next() and uses up the outcome. With a limit of 1, the following
    // start can succeed only if the slot was freed.
    EXPECT_THROW(group.next(), std::runtime_error);
    ASSERT_TRUE(group.start([](std::stop_token) { return 7; }));
    EXPECT_EQ(group.next(), 7);
}

TEST(BoundedTaskGroupTest, DestroyingTheGroupStopsAndAwaitsItsJobs)
{
    // Declared outside the inner scope because the job writes to it while the group is being
    // destroyed.
    std::atomic<bool> finished = false;
    std::binary_semaphore started(0);
    {
        BoundedTaskGroup<int> group(2);
        ASSERT_TRUE(group.start([&](std::stop_token token) {
            started.release();
            Tessary::Test::Door never;
            never.pass(token);
            finished = true;
            return 0;
        }));
        // Ensures the job is already running when the group's destructor begins. The flag can be
        // set only after the stop arrives, so finding it true shows the destructor waited.
        started.acquire();
    }
    EXPECT_TRUE(finished);
}

} // namespace
