#pragma once

#include "Models/BatchExportConfiguration.h"
#include "Models/BatchExportJob.h"
#include "Models/BatchExportOutcome.h"
#include "Models/BatchExportPlan.h"
#include "Models/BatchExportProgress.h"
#include "Models/BatchExportReport.h"
#include "Models/ExportSettings.h"
#include "Platform/MainThreadHandOff.h"
#include "Platform/WorkerPool.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace Tessary {

struct PresetPayload;

// The state of exporting in one window: the export settings and configuration that the export
// options edit, the progress of the running export and the report of the last finished one. It
// runs one export at a time, from a plan, through BatchExportCoordinator off the GUI thread,
// applies each finished job's progress on the GUI thread and publishes a report at the end. Never
// throws: every problem of a run becomes a failure row of the report.
//
// Observable: settings and configuration emit only when a field differs; progress and report
// have no equality and emit on every write; isExporting emits when a run is stored or cleared.
//
// GUI thread only. Closing never waits for a run: each job waits for the GUI thread to apply its
// progress before the next one starts, so the GUI thread must never block on the run. The run is
// a task of the session's WorkerPool (its jobs run on a pool of their own); it owns what it needs
// (shared with the session) and reports back only while the session lives. Destroying the session
// cancels the run and drops its hand-offs without blocking, and jobs past their last cancellation
// check still finish their files. At the application's quit, WorkerPool::stopAllAndWait() does
// the same for every run and waits for those files.
class ExportSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Tessary::ExportSettings settings READ settings WRITE setSettings NOTIFY settingsChanged)
    Q_PROPERTY(Tessary::BatchExportConfiguration configuration READ configuration WRITE setConfiguration NOTIFY
                   configurationChanged)
    Q_PROPERTY(std::optional<Tessary::BatchExportProgress> progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(std::optional<Tessary::BatchExportReport> report READ report NOTIFY reportChanged)
    Q_PROPERTY(bool isExporting READ isExporting NOTIFY isExportingChanged)

public:
    // Renders and writes one job; returning means the file was written. Throws CancellationError
    // when it stops at one of its checks of `stopToken`, any other error to fail the job. Runs on
    // a background thread, several calls at once; must be safe to run concurrently.
    using ExportOperation = std::function<void(const BatchExportJob &job, std::stop_token stopToken)>;

    // The real one: ImageExporter::exportImage with the job's photo, recipe, settings,
    // destination and replaceExisting.
    static void defaultExport(const BatchExportJob &job, std::stop_token stopToken);

    explicit ExportSession(ExportOperation exportOperation = &defaultExport, QObject *parent = nullptr);
    // Cancels a running export without waiting for it; its progress and report are dropped.
    ~ExportSession() override;

    ExportSession(const ExportSession &) = delete;
    ExportSession &operator=(const ExportSession &) = delete;

    const ExportSettings &settings() const { return m_settings; }
    const BatchExportConfiguration &configuration() const { return m_configuration; }
    // Set while a run is under way: photos finished (planned skips and planning failures
    // included), the run's total and the file name of the photo whose job finished last (of the
    // first job before any has finished).
    const std::optional<BatchExportProgress> &progress() const { return m_progress; }
    // The last finished run's summary, until dismissReport() or the next run's end.
    const std::optional<BatchExportReport> &report() const { return m_report; }
    bool isExporting() const { return m_run != nullptr; }

    void setSettings(const ExportSettings &settings);
    void setConfiguration(const BatchExportConfiguration &configuration);

    // Starts exporting `plan`. `batchCount` is the number of photos the run was planned for (the
    // window passes the included photos: jobs + skipped + planning failures); it is the total of
    // the progress and of the report. Does nothing while an export runs.
    // - A plan without jobs gets its report at once (nothing exported or cancelled; the plan's
    //   skips, failures and output folders); progress is not touched and no run starts.
    // - Otherwise progress starts at skipped + planning failures of batchCount, naming the first
    //   job's photo, and the run starts on the next turn of the event loop (a cancel before then
    //   starts no job) with at most configuration().maximumConcurrentExports jobs at once (read
    //   now; at least 1). Each finished job raises progress by one, naming that job's photo.
    //   At the end progress becomes none, then isExporting false, then report is set: exported +
    //   skipped + cancelled + failures = total; failures list the planning failures in plan
    //   order, then the failed jobs in the order in which they finished.
    void start(const BatchExportPlan &plan, qint64 batchCount);

    // Asks the running export to stop: no further job starts, running jobs stop at their next
    // check (those past their last check finish their files). The run still ends with a report.
    void cancel();

    void dismissReport();

    // Takes over a preset's export format and quality and four configuration fields
    // (destination mode, subfolder name, filename template, collision rule; each write emits).
    // The chosen folder and the concurrency stay.
    void apply(const PresetPayload &payload);

signals:
    void settingsChanged(const Tessary::ExportSettings &settings);
    void configurationChanged(const Tessary::BatchExportConfiguration &configuration);
    void progressChanged(const std::optional<Tessary::BatchExportProgress> &progress);
    void reportChanged(const std::optional<Tessary::BatchExportReport> &report);
    void isExportingChanged(bool isExporting);

private:
    struct Run;

    void launch(const std::shared_ptr<Run> &run);
    void applyProgress(const std::shared_ptr<Run> &run, const BatchExportOutcome &outcome);
    void finish(const std::shared_ptr<Run> &run, const QList<BatchExportOutcome> &outcomes);
    void setProgress(std::optional<BatchExportProgress> progress);
    void setReport(std::optional<BatchExportReport> report);
    void setRun(std::shared_ptr<Run> run);

    const ExportOperation m_export;
    const MainThreadHandOff m_handOff;

    ExportSettings m_settings;
    BatchExportConfiguration m_configuration;
    std::optional<BatchExportProgress> m_progress;
    std::optional<BatchExportReport> m_report;
    // The running export; shared with its task.
    std::shared_ptr<Run> m_run;
    // One run at a time; its files are finished at the application's quit.
    const WorkerPool m_pool{1, WorkerPool::AtQuit::finish};
};

} // namespace Tessary
