/*
 * Drives ExportSession through whole runs with a fake export operation, so that no file is read or
 * written. The tests run on the GUI thread: they start a plan, serve the event loop until the
 * script or the session reaches a wanted state, then let held jobs go and compare the report, the
 * signals and the script's own record. Jobs share the script with the test under its mutex. Since
 * jobs refer to the script, each run has to be over before its script is destroyed; the fixture's
 * destructor and the lifetime tests see to that.
 */
#include "App/ExportSession.h"

#include "Persistence/PresetPayload.h"
#include "Platform/CancellationError.h"
#include "Platform/LocalizedError.h"
#include "Platform/WorkerPool.h"

#include "Support/EventLoopWaiting.h"
#include "Support/ExportJobFixtures.h"
#include "Support/FileNameLists.h"
#include "Support/QtTestPrinting.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace Tessary;
using Tessary::Test::DiskFullError;
using Tessary::Test::exportJobFor;
using Tessary::Test::exportJobsNamed;
using Tessary::Test::namesOf;
using Tessary::Test::processEventsUntil;
using Tessary::Test::wakeEventLoop;

namespace {

BatchExportPlan planOf(const QStringList &jobNames, qint64 skipped = 0, const QStringList &planningFailures = {})
{
    // The jobs, skips and failures are independent of one another: the skipped photos exist only
    // as a number, and the failures share one fixed message.
    BatchExportPlan plan;
    plan.jobs = exportJobsNamed(jobNames);
    plan.skipped = skipped;
    for (const QString &name : planningFailures)
        plan.failures.append(BatchExportFailure(name, "Choose an export folder."));
    plan.outputFolders = {QUrl::fromLocalFile("/out")};
    return plan;
}

qint64 plannedCount(const BatchExportPlan &plan)
{
    // The total to hand to start(), so that the report's counts can add up to it: no jobs, 2 skips
    // and 1 failure give 3.
    return plan.jobs.size() + plan.skipped + plan.failures.size();
}

using Names = std::vector<std::string>;

// A held job that writes is past its last check: it ends when released, or as soon as the run is
// cancelled.
using Ending = Tessary::Test::ExportJobEnding;

// A fake export operation that the test drives job by job. Jobs not held end at once. Every
// change wakes the GUI thread's event loop, which the tests wait in.
class Script
{
public:
    void setEnding(const QString &name, Ending ending)
    {
        // A job reads its ending once, on starting, so this has to be set before the run; a change
        // while the job is held has no effect.
        const std::lock_guard lock(m_mutex);
        m_endings.insert(name, ending);
    }

    void hold(const QString &name)
    {
        // Takes effect on a job that has not started yet or is still waiting; one already past its
        // wait runs on.
        const std::lock_guard lock(m_mutex);
        m_held.insert(name);
    }

    void release(const QString &name)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_held.remove(name);
        }
        // Several held jobs may wait here with different names, so all are woken and each checks
        // its own; waking a single one could pick a job that is still held.
        m_changed.notify_all();
    }

    // Lets every job end, for the end of a test.
    void finish()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_held.clear();
        }
        m_changed.notify_all();
    }

    ExportSession::ExportOperation operation()
    {
        // Captures the script by pointer, so the script has to outlive each job. The mutex is held
        // from the start record to the end, except while waiting, so a test sees a job either held
        // or finished, with no state in between.
        return [this](const BatchExportJob &job, std::stop_token stopToken) {
            const QString name = job.photo.filename();
            std::unique_lock lock(m_mutex);
            m_started.append(name);
            ++m_running;
            // The highest number of jobs inside the operation at the same moment. Held jobs count
            // as running, which lets a test fill up the slots.
            m_maximumRunning = std::max(m_maximumRunning, m_running);
            changed();
            // Read before the wait, under the same lock as the start record. The wait that follows
            // returns at once for a job not held, even when a stop was already requested, because
            // its condition is checked first.
            const Ending ending = m_endings.value(name, Ending::write);
            // False when the run was cancelled before the job was let go.
            const bool stopped = !m_changed.wait(lock, stopToken, [&] { return !m_held.contains(name); });
            --m_running;
            // A stop alone does not make a job fail: with Ending::write it falls through and
            // records its file, as a job past its last check would. With Ending::checkCancellation
            // it throws only if it was still held at the stop; once released it writes too.
            if (stopped && ending == Ending::checkCancellation) {
                changed();
                throw CancellationError();
            }
            if (ending == Ending::fail) {
                changed();
                throw DiskFullError();
            }
            // Recorded before the wake-up, so that whoever wakes on it finds the name in
            // written().
            m_written.append(name);
            changed();
        };
    }

    bool started(const QString &name) const
    {
        const std::lock_guard lock(m_mutex);
        return m_started.contains(name);
    }
    QStringList startedJobs() const
    {
        // Returns a copy taken under the lock, so that the caller can compare it while jobs go on.
        const std::lock_guard lock(m_mutex);
        return m_started;
    }
    QStringList written() const
    {
        const std::lock_guard lock(m_mutex);
        return m_written;
    }
    int running() const
    {
        const std::lock_guard lock(m_mutex);
        return m_running;
    }
    int maximumRunning() const
    {
        const std::lock_guard lock(m_mutex);
        return m_maximumRunning;
    }
    // Waits, without serving the GUI thread, until the job has ended one way or another.
    bool waitUntilEnded(const QString &name)
    {
        // Needs a test with no other job running, since it waits for m_running to reach 0. The
        // start record has to be there as well: before the job begins, the count is 0 too. Gives
        // false when the watchdog time runs out.
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, Test::eventLoopWatchdog,
                                  [&] { return m_started.contains(name) && !m_held.contains(name) && m_running == 0; });
    }

private:
    void changed()
    {
        // Serves both ways of waiting: the condition variable for held jobs and waitUntilEnded(),
        // the event loop for processEventsUntil(). Callers hold m_mutex, so a woken thread goes on
        // only once they have let go of it.
        m_changed.notify_all();
        wakeEventLoop();
    }

    mutable std::mutex m_mutex;
    // The _any variant, because std::condition_variable has no wait that takes a stop token;
    // through it a cancelled run wakes its held jobs.
    std::condition_variable_any m_changed;
    QHash<QString, Ending> m_endings;
    QSet<QString> m_held;
    QStringList m_started;
    QStringList m_written;
    int m_running = 0;
    int m_maximumRunning = 0;
};

// What a session announced, in order, as text: "progress 3/10 a.jpg", "progress none",
// "exporting true", "report".
class Announcements
{
public:
    explicit Announcements(ExportSession &session)
    {
        // The context object ties the connections to this recorder: when it goes before the
        // session does, later signals no longer reach the log.
        QObject::connect(&session, &ExportSession::progressChanged, &m_context,
                         [this](const std::optional<BatchExportProgress> &progress) {
                             m_log.append(progress ? QStringLiteral("progress %1/%2 %3")
                                                         .arg(progress->completed)
                                                         .arg(progress->total)
                                                         .arg(progress->currentFilename)
                                                   : QStringLiteral("progress none"));
                         });
        QObject::connect(&session, &ExportSession::isExportingChanged, &m_context,
                         [this](bool exporting) { m_log.append(exporting ? "exporting true" : "exporting false"); });
        QObject::connect(&session, &ExportSession::reportChanged, &m_context,
                         [this](const std::optional<BatchExportReport> &report) {
                             m_log.append(report ? "report" : "report none");
                         });
    }

    const QStringList &log() const { return m_log; }

private:
    QObject m_context;
    QStringList m_log;
};

void expectCountsAddUp(const BatchExportReport &report)
{
    // Each planned photo ends in exactly one of the four groups. With 7 exported, 2 skipped, 0
    // cancelled and 1 failure, the total has to be 10.
    EXPECT_EQ(report.exported + report.skipped + report.cancelled + report.failures.size(), report.total);
}

// A session that runs one job at a time, so that the order of the jobs is known.
std::unique_ptr<ExportSession> oneAtATime(Script &script)
{
    auto session = std::make_unique<ExportSession>(script.operation());
    BatchExportConfiguration configuration;
    configuration.maximumConcurrentExports = 1;
    session->setConfiguration(configuration);
    return session;
}

class ExportSessionTest : public ::testing::Test
{
protected:
    ExportSessionTest()
    {
        BatchExportConfiguration configuration;
        configuration.maximumConcurrentExports = 1;
        m_session.setConfiguration(configuration);
    }

    ~ExportSessionTest() override
    {
        // Also reached when an ASSERT leaves a test early with jobs still held. They are let go
        // and the run is served to its end first, as a job still running would otherwise use the
        // destroyed script.
        m_script.finish();
        processEventsUntil([&] { return !m_session.isExporting(); });
    }

    void setConcurrency(qint64 limit)
    {
        BatchExportConfiguration configuration = m_session.configuration();
        configuration.maximumConcurrentExports = limit;
        m_session.setConfiguration(configuration);
    }

    bool waitForReport()
    {
        return processEventsUntil([&] { return m_session.report().has_value(); });
    }

    // Declared before the session, so that it is built first, for operation(), and destroyed last.
    Script m_script;
    ExportSession m_session{m_script.operation()};
};

TEST_F(ExportSessionTest, StartsIdleWithTheDefaultSettings)
{
    // A session of its own, because the fixture's already has a configuration set by the
    // constructor.
    ExportSession session;
    EXPECT_EQ(session.settings(), ExportSettings());
    EXPECT_EQ(session.configuration(), BatchExportConfiguration());
    EXPECT_FALSE(session.progress());
    EXPECT_FALSE(session.report());
    EXPECT_FALSE(session.isExporting());
}

TEST_F(ExportSessionTest, APlanWithoutJobsIsReportedAtOnce)
{
    Announcements announced(m_session);
    const BatchExportPlan plan = planOf({}, 2, {"x.jpg"});

    m_session.start(plan, plannedCount(plan));

    // Checked without serving the event loop: with nothing to run, the report is there when
    // start() returns, and neither progress nor the exporting state is announced.
    ASSERT_TRUE(m_session.report());
    EXPECT_EQ(announced.log(), QStringList({"report"}));
    const BatchExportReport &report = *m_session.report();
    EXPECT_EQ(report.total, 3);
    EXPECT_EQ(report.exported, 0);
    EXPECT_EQ(report.skipped, 2);
    EXPECT_EQ(report.cancelled, 0);
    ASSERT_EQ(report.failures.size(), 1);
    EXPECT_EQ(report.failures.at(0), plan.failures.at(0));
    EXPECT_EQ(report.outputFolders, plan.outputFolders);
    EXPECT_FALSE(m_session.isExporting());

    m_session.dismissReport();
    EXPECT_FALSE(m_session.report());
    EXPECT_EQ(announced.log(), QStringList({"report", "report none"}));
}

TEST_F(ExportSessionTest, ProgressCountsFromThePlannedSkipsAndFailuresToTheTotal)
{
    Announcements announced(m_session);
    const QStringList names = {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg", "p6.jpg", "p7.jpg"};
    const BatchExportPlan plan = planOf(names, 2, {"f.jpg"});

    // 7 jobs, 2 skips and 1 failure make 10. The skips and the failure are settled before the
    // first job, so progress begins at 3.
    m_session.start(plan, 10);
    EXPECT_TRUE(m_session.isExporting());
    ASSERT_TRUE(m_session.progress());
    EXPECT_EQ(m_session.progress()->completed, 3);
    EXPECT_EQ(m_session.progress()->total, 10);
    EXPECT_EQ(m_session.progress()->currentFilename, "p1.jpg");
    ASSERT_TRUE(waitForReport());

    // The start value names the first job; each later step names the job that just finished. So
    // p1.jpg appears twice, at 3/10 and at 4/10, and p7.jpg closes with 10/10. The end is
    // announced in a fixed order, the report last, so that a listener to it finds the session
    // idle.
    QStringList expected = {"progress 3/10 p1.jpg", "exporting true"};
    for (int i = 0; i < names.size(); ++i)
        expected.append(QStringLiteral("progress %1/10 %2").arg(4 + i).arg(names.at(i)));
    expected += QStringList{"progress none", "exporting false", "report"};
    EXPECT_EQ(announced.log(), expected);

    const BatchExportReport &report = *m_session.report();
    EXPECT_EQ(report.total, 10);
    EXPECT_EQ(report.exported, 7);
    EXPECT_EQ(report.skipped, 2);
    EXPECT_EQ(report.cancelled, 0);
    EXPECT_EQ(namesOf(report.failures), Names({"f.jpg"}));
    expectCountsAddUp(report);
    EXPECT_EQ(m_script.written(), names);
}

TEST_F(ExportSessionTest, ACancelStopsWaitingJobsAndLetsJobsPastTheirLastCheckWrite)
{
    setConcurrency(2);
    m_script.setEnding("a.jpg", Ending::checkCancellation);
    m_script.hold("a.jpg");
    m_script.hold("b.jpg"); // past its last check
    const BatchExportPlan plan = planOf({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
    bool idleWhenReported = false;
    // Records the state inside the signal: by the time the test looks, the session would be idle
    // in either case.
    QObject::connect(&m_session, &ExportSession::reportChanged, &m_session,
                     [&] { idleWhenReported = !m_session.progress() && !m_session.isExporting(); });
    QStringList progressNames;
    QObject::connect(&m_session, &ExportSession::progressChanged, &m_session,
                     [&](const std::optional<BatchExportProgress> &progress) {
                         if (progress)
                             progressNames.append(progress->currentFilename);
                     });

    m_session.start(plan, plannedCount(plan));
    // Both jobs have to be inside the operation before the cancel; otherwise one might never start
    // and the counts would change.
    ASSERT_TRUE(processEventsUntil([&] { return m_script.running() == 2; }));
    m_session.cancel();
    EXPECT_TRUE(m_session.isExporting()); // the run ends by itself
    ASSERT_TRUE(waitForReport());

    const BatchExportReport &report = *m_session.report();
    // b.jpg writes although cancelled. a.jpg throws at its check, and c, d and e never start: 1
    // exported and 4 cancelled make the 5 planned.
    EXPECT_EQ(report.exported, 1);
    EXPECT_EQ(report.cancelled, 4);
    EXPECT_TRUE(report.failures.isEmpty());
    expectCountsAddUp(report);
    // Compared as sets, because two jobs running at once may start in either order.
    const QStringList started = m_script.startedJobs();
    EXPECT_EQ(QSet<QString>(started.begin(), started.end()), QSet<QString>({"a.jpg", "b.jpg"}));
    EXPECT_EQ(m_script.written(), QStringList({"b.jpg"}));
    EXPECT_TRUE(idleWhenReported);
    // The start value, then one step for each of the two jobs that ran.
    ASSERT_EQ(progressNames.size(), 3);
    EXPECT_EQ(QSet<QString>(progressNames.begin() + 1, progressNames.end()), QSet<QString>({"a.jpg", "b.jpg"}));
}

TEST_F(ExportSessionTest, ACancelRightAfterTheStartStartsNoJob)
{
    Announcements announced(m_session);
    const BatchExportPlan plan = planOf({"a.jpg", "b.jpg", "c.jpg"}, 1);

    m_session.start(plan, plannedCount(plan));
    // Follows start() with no turn of the event loop in between: by then no job may have begun.
    m_session.cancel();
    ASSERT_TRUE(waitForReport());

    EXPECT_TRUE(m_script.startedJobs().isEmpty());
    // Progress stays at 1/4, the planned skip: jobs cancelled before they start announce no step,
    // they are only counted in the report.
    EXPECT_EQ(announced.log(),
              QStringList({"progress 1/4 a.jpg", "exporting true", "progress none", "exporting false", "report"}));
    const BatchExportReport &report = *m_session.report();
    EXPECT_EQ(report.cancelled, 3);
    EXPECT_EQ(report.skipped, 1);
    EXPECT_EQ(report.exported, 0);
    expectCountsAddUp(report);
}

TEST_F(ExportSessionTest, FailuresListThePlanningFailuresThenTheJobsInTheOrderTheyFinished)
{
    setConcurrency(2);
    m_script.setEnding("a.jpg", Ending::fail);
    m_script.setEnding("b.jpg", Ending::fail);
    m_script.hold("a.jpg");
    m_script.hold("b.jpg");
    const BatchExportPlan plan = planOf({"a.jpg", "b.jpg"}, 0, {"z.jpg", "y.jpg"});

    m_session.start(plan, plannedCount(plan));
    ASSERT_TRUE(processEventsUntil([&] { return m_script.running() == 2; }));
    m_script.release("b.jpg");
    // a.jpg is released only after the session has taken in b.jpg's end; released together, the
    // two could finish in either order. The start value names a.jpg, so seeing b.jpg here can only
    // come from its finished job.
    ASSERT_TRUE(processEventsUntil([&] { return m_session.progress()->currentFilename == "b.jpg"; }));
    m_script.release("a.jpg");
    ASSERT_TRUE(waitForReport());

    const BatchExportReport &report = *m_session.report();
    EXPECT_EQ(namesOf(report.failures), Names({"z.jpg", "y.jpg", "b.jpg", "a.jpg"}));
    EXPECT_EQ(report.failures.at(2).message, "The disk is full.");
    EXPECT_EQ(report.exported, 0);
    expectCountsAddUp(report);
}

TEST_F(ExportSessionTest, AStartWhileAnExportRunsDoesNothing)
{
    m_script.hold("a.jpg");
    const BatchExportPlan first = planOf({"a.jpg"});
    m_session.start(first, plannedCount(first));
    ASSERT_TRUE(processEventsUntil([&] { return m_script.started("a.jpg"); }));
    // Attached after the first start, so that an entry in the log could only come from the refused
    // ones.
    Announcements announced(m_session);

    const BatchExportPlan second = planOf({"x.jpg", "y.jpg"}, 3);
    m_session.start(second, plannedCount(second));
    m_session.start(planOf({}, 4), 4); // not even a plan without jobs is reported
    EXPECT_TRUE(announced.log().isEmpty());
    EXPECT_EQ(m_session.progress()->total, 1);
    EXPECT_FALSE(m_session.report());

    m_script.release("a.jpg");
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(m_session.report()->total, 1);
    EXPECT_EQ(m_session.report()->exported, 1);
    EXPECT_EQ(m_script.startedJobs(), QStringList({"a.jpg"}));

    // Once the run is over, a start is taken again.
    m_session.start(second, plannedCount(second));
    // Waits for the exporting state, not for a report: the first run has left one, which could
    // satisfy that wait too early.
    ASSERT_TRUE(processEventsUntil([&] { return !m_session.isExporting(); }));
    // The second plan's own total, 2 jobs and 3 skips, not a sum with the first run.
    EXPECT_EQ(m_session.report()->total, 5);
}

TEST_F(ExportSessionTest, AConcurrencyBelowOneRunsOneJobAtATimeAndLaterChangesDoNotReachTheRun)
{
    setConcurrency(0);
    const BatchExportPlan plan = planOf({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    m_session.start(plan, plannedCount(plan));
    // Set while the run is under way. If the run read the limit again, up to four jobs could
    // overlap and the recorded maximum could rise above 1.
    setConcurrency(4);
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(m_session.report()->exported, 4);
    EXPECT_EQ(m_script.maximumRunning(), 1);
}

TEST_F(ExportSessionTest, JobsRunUpToTheConfiguredLimitAtOnce)
{
    setConcurrency(3);
    for (const QString name : {"a.jpg", "b.jpg", "c.jpg"})
        m_script.hold(name);
    const BatchExportPlan plan = planOf({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    m_session.start(plan, plannedCount(plan));
    // Three held jobs fill the three slots. d.jpg is not held, so a fourth slot would let it start
    // and end by itself.
    ASSERT_TRUE(processEventsUntil([&] { return m_script.running() == 3; }));
    EXPECT_FALSE(m_script.started("d.jpg"));
    m_script.finish();
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(m_session.report()->exported, 4);
}

TEST_F(ExportSessionTest, SettingsAndConfigurationNotifyOnlyOnAChange)
{
    QSignalSpy settings(&m_session, &ExportSession::settingsChanged);
    QSignalSpy configuration(&m_session, &ExportSession::configurationChanged);

    // Setting an equal value has to stay silent, so the current values are handed back unchanged.
    m_session.setSettings(m_session.settings());
    m_session.setConfiguration(m_session.configuration());
    EXPECT_EQ(settings.count(), 0);
    EXPECT_EQ(configuration.count(), 0);

    m_session.setSettings(ExportSettings{ExportFormat::png, 0.9});
    BatchExportConfiguration changed = m_session.configuration();
    changed.filenameTemplate = "{index}";
    m_session.setConfiguration(changed);
    EXPECT_EQ(settings.count(), 1);
    EXPECT_EQ(configuration.count(), 1);
}

TEST_F(ExportSessionTest, APresetTakesOverTheExportFieldsButNotTheFolderOrTheConcurrency)
{
    BatchExportConfiguration configuration;
    configuration.chosenFolder = QUrl::fromLocalFile("/out");
    configuration.maximumConcurrentExports = 5;
    m_session.setConfiguration(configuration);
    // The spies come after the configuration above, so that they count the preset's changes alone.
    QSignalSpy settings(&m_session, &ExportSession::settingsChanged);
    QSignalSpy configurations(&m_session, &ExportSession::configurationChanged);

    PresetPayload payload;
    payload.exportFormat = ExportFormat::heic;
    payload.exportQuality = 0.7;
    payload.destinationMode = ExportDestinationMode::sourceSubfolder;
    payload.sourceSubfolderName = "Framed";
    payload.filenameTemplate = "{index} {filename}";
    payload.collisionRule = CollisionRule::skip;
    m_session.apply(payload);

    EXPECT_EQ(m_session.settings(), (ExportSettings{ExportFormat::heic, 0.7}));
    const BatchExportConfiguration &applied = m_session.configuration();
    EXPECT_EQ(applied.destinationMode, ExportDestinationMode::sourceSubfolder);
    EXPECT_EQ(applied.sourceSubfolderName, "Framed");
    EXPECT_EQ(applied.filenameTemplate, "{index} {filename}");
    EXPECT_EQ(applied.collisionRule, CollisionRule::skip);
    EXPECT_EQ(applied.chosenFolder, QUrl::fromLocalFile("/out"));
    EXPECT_EQ(applied.maximumConcurrentExports, 5);
    // Format and quality change together and are announced once. For the configuration only a
    // lower bound is checked, as the fields may be taken over in more than one step.
    EXPECT_EQ(settings.count(), 1);
    EXPECT_GE(configurations.count(), 1);

    // The same preset again changes no setting.
    m_session.apply(payload);
    EXPECT_EQ(settings.count(), 1);
}

// Closing the window destroys the session while a job runs: the GUI thread must not wait, the job
// finishes its file, no further job starts and nothing reaches the destroyed session.
TEST(ExportSessionLifetimeTest, DestroyingTheSessionMidRunWaitsForNothingAndDropsTheRest)
{
    Script script;
    auto session = oneAtATime(script);
    script.hold("a.jpg");
    const BatchExportPlan plan = planOf({"a.jpg", "b.jpg", "c.jpg"});
    session->start(plan, plannedCount(plan));
    ASSERT_TRUE(processEventsUntil([&] { return script.started("a.jpg"); }));

    // The job is still held here and is released only on the next line, so a destructor that
    // waited for it would block this thread for good.
    session.reset();
    script.release("a.jpg");
    ASSERT_TRUE(script.waitUntilEnded("a.jpg"));
    // Returns once the run's task has ended.
    EXPECT_TRUE(WorkerPool::stopAllAndWait(std::chrono::steady_clock::now() + std::chrono::seconds(30)));
    // Delivers whatever the run may have queued for the GUI thread, so that a hand-off to the
    // destroyed session would show up in this test.
    QCoreApplication::processEvents();

    EXPECT_EQ(script.written(), QStringList({"a.jpg"}));
    EXPECT_EQ(script.startedJobs(), QStringList({"a.jpg"}));
}

// Once the session is gone no job starts: the run's task ends by itself, not stopped from outside.
TEST(ExportSessionLifetimeTest, DestroyingTheSessionWhileAJobWaitsForItsProgressReleasesTheJob)
{
    Script script;
    auto session = oneAtATime(script);
    // Held until it has started, so that its progress cannot be served while the test waits.
    script.hold("a.jpg");
    const BatchExportPlan plan = planOf({"a.jpg", "b.jpg"});
    session->start(plan, plannedCount(plan));
    ASSERT_TRUE(processEventsUntil([&] { return script.started("a.jpg"); }));
    // Job a ends and its progress waits for the GUI thread, which does not serve it.
    script.release("a.jpg");
    // Blocks this thread instead of serving its events, which keeps the job's progress
    // undelivered. With one job at a time, b.jpg cannot start until that step is taken.
    ASSERT_TRUE(script.waitUntilEnded("a.jpg"));
    ASSERT_EQ(script.startedJobs(), QStringList({"a.jpg"}));

    session.reset();
    // Asks no task to stop, so the run can end only because its session is gone; stopAllAndWait()
    // would hide a task that is stuck.
    const bool ended = WorkerPool::waitForAll(std::chrono::seconds(30));
    EXPECT_TRUE(ended) << "the job waiting for its progress was not let go";
    // The failure above does not leave the test: returning with the task still alive would destroy
    // the script under it.
    if (!ended)
        WorkerPool::stopAllAndWait(std::chrono::steady_clock::now()
                                   + std::chrono::seconds(30)); // before the script goes
    EXPECT_EQ(script.startedJobs(), QStringList({"a.jpg"})) << "a job started after the session was destroyed";
    EXPECT_EQ(script.written(), QStringList({"a.jpg"}));
}

// At quit the event loop is over: running jobs finish their files, and nothing is handed to the
// GUI thread any more.
TEST(ExportSessionLifetimeTest, QuittingCancelsAndWaitsForTheRunningJobsWithoutHandOffs)
{
    Script script;
    const std::unique_ptr<ExportSession> session = oneAtATime(script);
    script.hold("a.jpg"); // past its last check: writes once cancelled
    const BatchExportPlan plan = planOf({"a.jpg", "b.jpg", "c.jpg"}, 1);
    session->start(plan, plannedCount(plan));
    ASSERT_TRUE(processEventsUntil([&] { return script.started("a.jpg"); }));
    // Created once the job runs, so that the start's own announcements are not counted.
    QSignalSpy progress(session.get(), &ExportSession::progressChanged);
    QSignalSpy report(session.get(), &ExportSession::reportChanged);

    // Nobody releases a.jpg: the stop request ends its wait in the script, and it writes its file.
    // If the request did not reach the job, this would give false after 30 seconds.
    EXPECT_TRUE(WorkerPool::stopAllAndWait(std::chrono::steady_clock::now() + std::chrono::seconds(30)));

    EXPECT_EQ(script.written(), QStringList({"a.jpg"}));
    EXPECT_EQ(script.startedJobs(), QStringList({"a.jpg"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(progress.count(), 0);
    EXPECT_EQ(report.count(), 0);
    // Still the one planned skip. a.jpg was written, but its step never reached the session, since
    // that would have taken the event loop.
    EXPECT_EQ(session->progress()->completed, 1);
}

} // namespace
