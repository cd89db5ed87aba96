#include "App/ExportSession.h"

#include "Batch/BatchExportCoordinator.h"
#include "Export/ImageExporter.h"
#include "Persistence/PresetPayload.h"
#include "Platform/Cancellation.h"

#include <QMetaObject>
#include <QPointer>

#include <utility>

namespace Tessary {

namespace {

struct StopAndClose
{
    std::stop_source stop;
    MainThreadHandOff handOff;
    void operator()()
    {
        stop.request_stop();
        // Releases a job waiting for the GUI thread, which applies nothing any more.
        handOff.close();
    }
};

} // namespace

// One run as the GUI thread knows it. Made in start() and never changed after, except through
// the stop source (any thread).
struct ExportSession::Run
{
    QList<BatchExportJob> jobs;
    qint64 maximumConcurrency = 1;
    qint64 batchCount = 0;
    qint64 skipped = 0;
    QList<BatchExportFailure> planningFailures;
    QList<QUrl> outputFolders;
    std::stop_source stop;

    // Photos already finished when the first job starts.
    qint64 base() const { return skipped + planningFailures.size(); }
};

void ExportSession::defaultExport(const BatchExportJob &job, std::stop_token stopToken)
{
    ImageExporter::exportImage(job.photo, job.recipe, job.settings, job.destination, job.replaceExisting,
                               std::move(stopToken));
}

ExportSession::ExportSession(ExportOperation exportOperation, QObject *parent)
    : QObject(parent)
    , m_export(std::move(exportOperation))
    , m_handOff(this)
{ }

ExportSession::~ExportSession()
{
    // Nobody is left to see the rest of the run.
    if (m_run)
        m_run->stop.request_stop();
    m_handOff.close();
}

void ExportSession::setSettings(const ExportSettings &settings)
{
    if (m_settings == settings)
        return;
    m_settings = settings;
    emit settingsChanged(m_settings);
}

void ExportSession::setConfiguration(const BatchExportConfiguration &configuration)
{
    if (m_configuration == configuration)
        return;
    m_configuration = configuration;
    emit configurationChanged(m_configuration);
}

void ExportSession::start(const BatchExportPlan &plan, qint64 batchCount)
{
    // One run at a time, so that one run's end cannot clear another's state.
    if (m_run)
        return;

    if (plan.jobs.isEmpty()) {
        setReport(BatchExportReport(batchCount, 0, plan.skipped, 0, plan.failures, plan.outputFolders));
        return;
    }

    auto run = std::make_shared<Run>();
    run->jobs = plan.jobs;
    run->maximumConcurrency = m_configuration.maximumConcurrentExports;
    run->batchCount = batchCount;
    run->skipped = plan.skipped;
    run->planningFailures = plan.failures;
    run->outputFolders = plan.outputFolders;

    setProgress(BatchExportProgress{run->base(), batchCount, plan.jobs.constFirst().photo.filename()});
    setRun(run);
    // Started from the event loop, so that a cancel in the same turn starts no job.
    QMetaObject::invokeMethod(
        this, [this, run] { launch(run); }, Qt::QueuedConnection);
}

void ExportSession::launch(const std::shared_ptr<Run> &run)
{
    if (m_run != run)
        return;

    // What the run's task owns.
    struct Work
    {
        QList<BatchExportJob> jobs;
        qint64 maximumConcurrency = 1;
        ExportOperation exportOperation;
        std::stop_token stopToken;
        MainThreadHandOff handOff;
        QPointer<ExportSession> context;
        std::shared_ptr<Run> run;

        void perform() const
        {
            const auto operation = [this](const BatchExportJob &job, std::stop_token token) {
                Cancellation::throwIfRequested(token);
                exportOperation(job, std::move(token));
            };
            // Waits for the GUI thread to apply the job's progress; returns at once once the
            // session is gone (or the application quits).
            const auto progress = [this](const BatchExportOutcome &outcome) {
                handOff.deliver([context = context, run = run, outcome] {
                    if (context)
                        context->applyProgress(run, outcome);
                });
            };
            const QList<BatchExportOutcome> outcomes
                = BatchExportCoordinator::run(jobs, maximumConcurrency, operation, progress, stopToken);
            handOff.post([context = context, run = run, outcomes] {
                if (context)
                    context->finish(run, outcomes);
            });
        }
    };

    // The task owns what it uses; the session's pool going, or the application's quit, stops the
    // run and closes its hand-off.
    m_pool.start([work = Work{run->jobs, run->maximumConcurrency, m_export, run->stop.get_token(), m_handOff,
                              QPointer<ExportSession>(this), run},
                  quit = m_pool.stopToken()] {
        const std::stop_callback stopOnQuit(quit, StopAndClose{work.run->stop, work.handOff});
        work.perform();
    });
}

void ExportSession::applyProgress(const std::shared_ptr<Run> &run, const BatchExportOutcome &outcome)
{
    if (m_run != run)
        return;
    const qint64 completed = m_progress ? m_progress->completed : run->base();
    setProgress(BatchExportProgress{completed + 1, run->batchCount, outcome.filename()});
}

void ExportSession::finish(const std::shared_ptr<Run> &run, const QList<BatchExportOutcome> &outcomes)
{
    if (m_run != run)
        return;
    qint64 exported = 0;
    qint64 cancelled = 0;
    QList<BatchExportFailure> failures = run->planningFailures;
    for (const BatchExportOutcome &outcome : outcomes) {
        if (outcome.isExported())
            ++exported;
        else if (outcome.isCancelled())
            ++cancelled;
        else if (const std::optional<BatchExportFailure> failure = outcome.failure())
            failures.append(*failure);
    }
    setProgress(std::nullopt);
    setRun(nullptr);
    setReport(
        BatchExportReport(run->batchCount, exported, run->skipped, cancelled, std::move(failures), run->outputFolders));
}

void ExportSession::cancel()
{
    if (m_run)
        m_run->stop.request_stop();
}

void ExportSession::dismissReport()
{
    setReport(std::nullopt);
}

void ExportSession::apply(const PresetPayload &payload)
{
    setSettings(payload.exportSettings());
    // Four writes of the configuration, each one news to its observers.
    const auto write = [this](auto member, auto value) {
        m_configuration.*member = std::move(value);
        emit configurationChanged(m_configuration);
    };
    write(&BatchExportConfiguration::destinationMode, payload.destinationMode);
    write(&BatchExportConfiguration::sourceSubfolderName, payload.sourceSubfolderName);
    write(&BatchExportConfiguration::filenameTemplate, payload.filenameTemplate);
    write(&BatchExportConfiguration::collisionRule, payload.collisionRule);
}

void ExportSession::setProgress(std::optional<BatchExportProgress> progress)
{
    m_progress = std::move(progress);
    emit progressChanged(m_progress);
}

void ExportSession::setReport(std::optional<BatchExportReport> report)
{
    m_report = std::move(report);
    emit reportChanged(m_report);
}

void ExportSession::setRun(std::shared_ptr<Run> run)
{
    if (m_run == run)
        return;
    const bool wasExporting = isExporting();
    m_run = std::move(run);
    if (wasExporting != isExporting())
        emit isExportingChanged(isExporting());
}

} // namespace Tessary
