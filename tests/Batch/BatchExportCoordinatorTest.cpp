/*
 * Runs BatchExportCoordinator::run on a second thread with scripted jobs, and checks which jobs
 * start, how many overlap, and in what order outcomes and progress calls come out. Script supplies
 * both callbacks: each logs its entry and then blocks on one shared mutex and condition variable
 * until the test names the job or progress call to let go. The test thread waits for log entries
 * or a running count, so each step is ordered by what has happened and not by sleeps.
 * BackgroundRun owns the thread and unblocks the script when it is destroyed, so a Script has to
 * be declared before the run that uses it.
 */
#include "Batch/BatchExportCoordinator.h"

#include "Platform/CancellationError.h"
#include "Platform/LocalizedError.h"

#include "Support/ExportJobFixtures.h"
#include "Support/QtTestPrinting.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace Tessary;
using Tessary::Test::DiskFullError;
using Tessary::Test::exportJobFor;

namespace {

// Every wait here ends as soon as its condition holds; the bound only turns a broken coordinator
// into a failed test instead of a hung one.
constexpr auto s_watchdog = std::chrono::seconds(30);

// Names count from 1 and list order is the plan order, so jobsNamed(3) gives job1.jpg, job2.jpg,
// job3.jpg.
QList<BatchExportJob> jobsNamed(int count)
{
    QList<BatchExportJob> jobs;
    for (int i = 1; i <= count; ++i)
        jobs.append(exportJobFor(QStringLiteral("job%1.jpg").arg(i)));
    return jobs;
}

using Ending = Tessary::Test::ExportJobEnding;

// Fake job operations that the test drives step by step, and a log of what happened, in order.
class Script
{
public:
    // Call this before the job can start: the operation reads its ending once, on entry. A job
    // with no entry here ends as Ending::write.
    void setEnding(const QString &name, Ending ending)
    {
        const std::lock_guard lock(m_mutex);
        m_endings.insert(name, ending);
    }

    // Lets a running (or not yet started) job end.
    void release(const QString &name)
    {
        {
            const std::lock_guard lock(m_mutex);
            // The name stays in the set, so releasing a job before it starts makes its later wait
            // pass at once.
            m_released.insert(name);
        }
        m_changed.notify_all();
    }

    void releaseAll(const QList<BatchExportJob> &jobs)
    {
        for (const BatchExportJob &job : jobs)
            release(job.photo.filename());
    }

    // Makes the progress call for `name` wait until releaseProgress(name).
    void holdProgress(const QString &name)
    {
        // This has to come before the progress call reaches its wait; a name added later no longer
        // stops that call.
        const std::lock_guard lock(m_mutex);
        m_heldProgress.insert(name);
    }

    void releaseProgress(const QString &name)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_heldProgress.remove(name);
        }
        m_changed.notify_all();
    }

    // Lets every job and every held progress call end: a test that stops early must not leave the
    // run waiting.
    void finish()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_changed.notify_all();
    }

    // The returned callable keeps a pointer to this Script, which must therefore outlive the run.
    // Several jobs may be inside it at once; waiting gives up the mutex, so they can overlap.
    BatchExportCoordinator::Operation operation()
    {
        return [this](const BatchExportJob &job, std::stop_token stopToken) {
            const QString name = job.photo.filename();
            std::unique_lock lock(m_mutex);
            m_log.append("start " + name);
            ++m_running;
            // Updated under the same lock as the increment, so the peak is exact even when two
            // jobs overlap only briefly.
            m_maximumRunning = std::max(m_maximumRunning, m_running);
            m_changed.notify_all();
            const Ending ending = m_endings.value(name, Ending::write);
            const auto released = [&] { return m_finished || m_released.contains(name); };
            bool stopped = false;
            // This wait returns the value of the predicate, so it is false only when a stop was
            // requested and the job was not yet released. A job already released therefore ends
            // normally even if a stop is pending.
            if (ending == Ending::checkCancellation)
                stopped = !m_changed.wait(lock, stopToken, released);
            else
                m_changed.wait(lock, released);
            // The wait has taken the mutex again, so the count and the "end" entry change together
            // for anyone who looks.
            --m_running;
            m_log.append("end " + name);
            m_changed.notify_all();
            lock.unlock();
            if (stopped)
                throw CancellationError();
            if (ending == Ending::fail)
                throw DiskFullError(QStringLiteral("Free some space."));
        };
    }

    // Writes two entries per call: "progress X" on entry and "progress done X" on leaving. A test
    // can thus tell a call that is being held from one that has returned.
    BatchExportCoordinator::Progress progress()
    {
        return [this](const BatchExportOutcome &outcome) {
            std::unique_lock lock(m_mutex);
            m_log.append("progress " + outcome.filename());
            m_progressCalls.append(outcome);
            m_changed.notify_all();
            // For a name that is not held the predicate is true at once and the mutex is kept
            // until the call returns. Threads woken by the notify above therefore see both
            // entries. After a held call, tests wait for a later entry, such as the next start.
            m_changed.wait(lock, [&] { return m_finished || !m_heldProgress.contains(outcome.filename()); });
            m_log.append("progress done " + outcome.filename());
        };
    }

    // Waits until the log holds `entry`; false if it never came.
    bool waitFor(const QString &entry)
    {
        // Matches a whole entry, not a prefix: "progress job1.jpg" is not satisfied by "progress
        // done job1.jpg". Entries are not removed, so one logged before this call counts too.
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, s_watchdog, [&] { return m_log.contains(entry); });
    }

    bool waitForRunning(int count)
    {
        std::unique_lock lock(m_mutex);
        // Tests for equality, not for at least `count`, so use it for a state that lasts until the
        // test releases something.
        return m_changed.wait_for(lock, s_watchdog, [&] { return m_running == count; });
    }

    QStringList log() const
    {
        const std::lock_guard lock(m_mutex);
        return m_log;
    }

    QStringList starts() const
    {
        QStringList result;
        // log() returns a copy, so the loop runs without the mutex. Dropping six characters turns
        // "start job3.jpg" into "job3.jpg".
        for (const QString &entry : log()) {
            if (entry.startsWith("start "))
                result.append(entry.mid(6));
        }
        return result;
    }

    int maximumRunning() const
    {
        const std::lock_guard lock(m_mutex);
        return m_maximumRunning;
    }

    QList<BatchExportOutcome> progressCalls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_progressCalls;
    }

private:
    // Guards all the members below except the condition variable; mutable so that the const
    // readers can lock it.
    mutable std::mutex m_mutex;
    // The _any variant is needed for the wait that takes a stop token. Job, progress and test
    // threads wait here for different conditions, hence notify_all throughout.
    std::condition_variable_any m_changed;
    QHash<QString, Ending> m_endings;
    QSet<QString> m_released;
    QSet<QString> m_heldProgress;
    QStringList m_log;
    QList<BatchExportOutcome> m_progressCalls;
    int m_running = 0;
    int m_maximumRunning = 0;
    bool m_finished = false;
};

// Runs the coordinator on its own thread, as the export session does.
class BackgroundRun
{
public:
    // Jobs, limit and token are copied into the task, so temporaries may be passed; the script is
    // held by reference. std::launch::async is required: a deferred task would not begin until
    // get(), and tests that wait for a job to start first would time out.
    BackgroundRun(const QList<BatchExportJob> &jobs, qint64 limit, Script &script, std::stop_token stopToken = {})
        : m_script(script)
        , m_result(std::async(std::launch::async, [=, &script] {
            return BatchExportCoordinator::run(jobs, limit, script.operation(), script.progress(), stopToken);
        }))
    { }

    BackgroundRun(const BackgroundRun &) = delete;
    BackgroundRun &operator=(const BackgroundRun &) = delete;

    ~BackgroundRun()
    {
        // Finishing the script must come before the wait, or jobs still blocked after a failed
        // ASSERT would keep the thread from ending. The future is no longer valid once outcomes()
        // has taken the result, and then there is nothing to wait for.
        m_script.finish();
        if (m_result.valid())
            m_result.wait();
    }

    // Can be called once per run, because get() empties the future. An exception that escaped the
    // run is rethrown here.
    QList<BatchExportOutcome> outcomes()
    {
        if (m_result.wait_for(s_watchdog) != std::future_status::ready) {
            ADD_FAILURE() << "the run did not end";
            // Recording a failure is not enough here: returning would lead to the destructor,
            // which waits for the same stuck thread without a time limit.
            std::abort();
        }
        return m_result.get();
    }

private:
    Script &m_script;
    std::future<QList<BatchExportOutcome>> m_result;
};

// Jobs that run at the same time start in any order.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// Flattens outcomes to strings such as "failed job1.jpg", keeping their order, so that one
// comparison checks kind, name and sequence.
QStringList describe(const QList<BatchExportOutcome> &outcomes)
{
    QStringList result;
    for (const BatchExportOutcome &outcome : outcomes) {
        switch (outcome.kind()) {
        case BatchExportOutcome::Kind::exported:
            result.append("exported " + outcome.filename());
            break;
        case BatchExportOutcome::Kind::failed:
            result.append("failed " + outcome.filename());
            break;
        case BatchExportOutcome::Kind::cancelled:
            result.append("cancelled " + outcome.filename());
            break;
        }
    }
    return result;
}

TEST(BatchExportCoordinatorTest, NoJobsGiveNoOutcomesAndNoProgress)
{
    Script script;
    EXPECT_TRUE(BackgroundRun({}, 2, script).outcomes().isEmpty());
    EXPECT_TRUE(script.log().isEmpty());
}

// The expected concurrency is the limit raised to at least 1 and capped by the number of jobs:
// limit -4 with 3 jobs gives 1, limit 8 with 5 jobs gives 5.
struct LimitCase
{
    const char *name;
    qint64 limit;
    int jobs;
    int expectedConcurrency;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const LimitCase &testCase, std::ostream *os)
{
    *os << testCase.name;
}

class BatchExportCoordinatorLimitTest : public testing::TestWithParam<LimitCase>
{ };

// Jobs are let go one at a time in plan order, each only once the expected number runs: the
// coordinator must keep exactly that many going, never more.
TEST_P(BatchExportCoordinatorLimitTest, KeepsTheBoundedNumberOfJobsRunning)
{
    const LimitCase &c = GetParam();
    const QList<BatchExportJob> jobs = jobsNamed(c.jobs);
    Script script;
    BackgroundRun run(jobs, c.limit, script);
    for (int i = 0; i < c.jobs; ++i) {
        // Near the end fewer jobs remain than the limit allows. With limit 2 and 5 jobs, the
        // awaited counts are 2, 2, 2, 2, 1.
        ASSERT_TRUE(script.waitForRunning(std::min(c.expectedConcurrency, c.jobs - i))) << "before job " << i + 1;
        script.release(jobs.at(i).photo.filename());
        // Waiting for the report before the next release makes the finishing order equal the plan
        // order, which the comparisons below rely on. It also means the released job has left the
        // running count.
        ASSERT_TRUE(script.waitFor("progress done " + jobs.at(i).photo.filename()));
    }
    const QList<BatchExportOutcome> outcomes = run.outcomes();
    // Catches a brief excess that the waits in the loop could miss.
    EXPECT_EQ(script.maximumRunning(), c.expectedConcurrency);
    QStringList expected;
    for (const BatchExportJob &job : jobs)
        expected.append("exported " + job.photo.filename());
    EXPECT_EQ(describe(outcomes), expected);
    EXPECT_EQ(describe(script.progressCalls()), expected);
}

// The last case uses a limit far beyond the int range, which must not wrap or be narrowed. Case
// names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, BatchExportCoordinatorLimitTest,
                         testing::Values(LimitCase{"Zero", 0, 3, 1}, LimitCase{"Negative", -4, 3, 1},
                                         LimitCase{"One", 1, 3, 1}, LimitCase{"Two", 2, 5, 2},
                                         LimitCase{"LargerThanTheRun", 8, 5, 5},
                                         LimitCase{"Huge", std::numeric_limits<qint64>::max(), 3, 3}),
                         [](const testing::TestParamInfo<LimitCase> &param) { return std::string(param.param.name); });

TEST(BatchExportCoordinatorTest, ReportsInFinishingOrderAndStartsTheNextJobAfterProgress)
{
    const QList<BatchExportJob> jobs = jobsNamed(5);
    Script script;
    script.holdProgress("job2.jpg");
    BackgroundRun run(jobs, 2, script);
    ASSERT_TRUE(script.waitForRunning(2));

    script.release("job2.jpg");
    ASSERT_TRUE(script.waitFor("progress job2.jpg"));
    // The loop is inside progress for job 2 and job 1 still runs: nothing new may start.
    EXPECT_EQ(sorted(script.starts()), (QStringList{"job1.jpg", "job2.jpg"}));
    script.releaseProgress("job2.jpg");
    ASSERT_TRUE(script.waitFor("start job3.jpg"));

    // Each release frees one slot: ending job3 lets job4 start, and ending job1 lets job5 start.
    // The last two then end in reverse, so the finishing order 2, 3, 1, 5, 4 differs clearly from
    // the plan order.
    for (const QString &name : QStringList{"job3.jpg", "job1.jpg", "job5.jpg", "job4.jpg"}) {
        script.release(name);
        ASSERT_TRUE(script.waitFor("progress done " + name));
    }
    const QStringList expected{"exported job2.jpg", "exported job3.jpg", "exported job1.jpg", "exported job5.jpg",
                               "exported job4.jpg"};
    EXPECT_EQ(describe(run.outcomes()), expected);
    EXPECT_EQ(describe(script.progressCalls()), expected);

    const QStringList log = script.log();
    EXPECT_LT(log.indexOf("progress done job2.jpg"), log.indexOf("start job3.jpg"));
    EXPECT_LT(log.indexOf("progress done job3.jpg"), log.indexOf("start job4.jpg"));
    EXPECT_LT(log.indexOf("progress done job1.jpg"), log.indexOf("start job5.jpg"));
}

TEST(BatchExportCoordinatorTest, AFailedJobIsReportedWithItsMessageAndTheRunGoesOn)
{
    const QList<BatchExportJob> jobs = jobsNamed(3);
    Script script;
    script.setEnding("job1.jpg", Ending::fail);
    // Released in advance, the jobs run without further steps; with a limit of 1 they also finish
    // in plan order.
    script.releaseAll(jobs);
    const QList<BatchExportOutcome> outcomes = BackgroundRun(jobs, 1, script).outcomes();
    ASSERT_EQ(describe(outcomes), (QStringList{"failed job1.jpg", "exported job2.jpg", "exported job3.jpg"}));
    const std::optional<BatchExportFailure> failure = outcomes.first().failure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->filename, "job1.jpg");
    // The second paragraph is the text the script gave to DiskFullError; a blank line separates it
    // from the error's own description.
    EXPECT_EQ(failure->message, "The disk is full.\n\nFree some space.");
    EXPECT_FALSE(failure->id.isNull());
}

TEST(BatchExportCoordinatorTest, FailuresOfOneRunGetDistinctIds)
{
    const QList<BatchExportJob> jobs = jobsNamed(2);
    Script script;
    script.setEnding("job1.jpg", Ending::fail);
    script.setEnding("job2.jpg", Ending::fail);
    script.releaseAll(jobs);
    // Both jobs may run at once and finish in either order, so the checks below compare ids and
    // not positions.
    const QList<BatchExportOutcome> outcomes = BackgroundRun(jobs, 2, script).outcomes();
    ASSERT_EQ(outcomes.size(), 2);
    ASSERT_TRUE(outcomes.at(0).failure() && outcomes.at(1).failure());
    EXPECT_NE(outcomes.at(0).failure()->id, outcomes.at(1).failure()->id);
}

TEST(BatchExportCoordinatorTest, ARunCancelledBeforeItStartsStartsNothing)
{
    const QList<BatchExportJob> jobs = jobsNamed(3);
    Script script;
    std::stop_source stop;
    stop.request_stop();
    // Nothing is released here, so a job started by mistake would block and trip the watchdog in
    // outcomes().
    const QList<BatchExportOutcome> outcomes = BackgroundRun(jobs, 2, script, stop.get_token()).outcomes();
    EXPECT_EQ(describe(outcomes), (QStringList{"cancelled job1.jpg", "cancelled job2.jpg", "cancelled job3.jpg"}));
    EXPECT_TRUE(script.log().isEmpty());
}

// A cancel while two of five jobs run: one stops at its check, the other is past its last check
// and still writes; the three never started are appended in plan order without progress.
TEST(BatchExportCoordinatorTest, ACancelLetsRunningJobsEndAndStartsNoOther)
{
    const QList<BatchExportJob> jobs = jobsNamed(5);
    Script script;
    script.setEnding("job1.jpg", Ending::checkCancellation);
    std::stop_source stop;
    BackgroundRun run(jobs, 2, script, stop.get_token());
    ASSERT_TRUE(script.waitForRunning(2));

    stop.request_stop();
    // Job 2 ignores the token and stays blocked until its release. Waiting for job 1's report
    // first fixes the order of the two outcomes.
    ASSERT_TRUE(script.waitFor("progress done job1.jpg"));
    script.release("job2.jpg");
    const QList<BatchExportOutcome> outcomes = run.outcomes();

    EXPECT_EQ(describe(outcomes),
              (QStringList{"cancelled job1.jpg", "exported job2.jpg", "cancelled job3.jpg", "cancelled job4.jpg",
                           "cancelled job5.jpg"}));
    EXPECT_EQ(describe(script.progressCalls()), (QStringList{"cancelled job1.jpg", "exported job2.jpg"}));
    EXPECT_EQ(sorted(script.starts()), (QStringList{"job1.jpg", "job2.jpg"}));
}

// A cancel that arrives while progress is being applied: the loop sees it after progress returns.
TEST(BatchExportCoordinatorTest, ACancelDuringProgressStartsNoFurtherJob)
{
    const QList<BatchExportJob> jobs = jobsNamed(4);
    Script script;
    script.holdProgress("job1.jpg");
    std::stop_source stop;
    BackgroundRun run(jobs, 2, script, stop.get_token());
    ASSERT_TRUE(script.waitForRunning(2));
    script.release("job1.jpg");
    ASSERT_TRUE(script.waitFor("progress job1.jpg"));
    // The stop must precede releaseProgress; otherwise the loop could return from progress and
    // start job 3 before the cancel arrives.
    stop.request_stop();
    script.releaseProgress("job1.jpg");
    script.release("job2.jpg");

    EXPECT_EQ(describe(run.outcomes()),
              (QStringList{"exported job1.jpg", "exported job2.jpg", "cancelled job3.jpg", "cancelled job4.jpg"}));
    EXPECT_EQ(sorted(script.starts()), (QStringList{"job1.jpg", "job2.jpg"}));
}

TEST(BatchExportCoordinatorTest, OperationsSeeTheRunsCancellation)
{
    const QList<BatchExportJob> jobs = jobsNamed(1);
    std::stop_source stop;
    std::promise<void> started;
    // Written by the operation and read after result.get(), so a plain bool is enough.
    bool sawStop = false;
    const BatchExportCoordinator::Operation operation = [&](const BatchExportJob &, std::stop_token stopToken) {
        started.set_value();
        std::mutex mutex;
        std::condition_variable_any condition;
        std::unique_lock lock(mutex);
        // Only a stop ends this wait (or the watchdog, which fails the test).
        condition.wait_for(lock, stopToken, s_watchdog, [] { return false; });
        sawStop = stopToken.stop_requested();
        // Thrown after a timeout as well, so the outcome alone would read "cancelled" either way;
        // sawStop tells the two apart.
        throw CancellationError();
    };
    // Declared after everything its lambda refers to: a future from std::async waits in its
    // destructor, so the thread ends before those locals go away.
    auto result = std::async(std::launch::async, [&] {
        return BatchExportCoordinator::run(
            jobs, 1, operation, [](const BatchExportOutcome &) {}, stop.get_token());
    });
    // Makes sure the stop arrives while the job is running; an earlier one would cancel it without
    // calling the operation.
    started.get_future().wait();
    stop.request_stop();
    EXPECT_EQ(describe(result.get()), QStringList{"cancelled job1.jpg"});
    EXPECT_TRUE(sawStop);
}

} // namespace
