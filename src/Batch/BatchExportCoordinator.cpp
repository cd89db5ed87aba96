#include "Batch/BatchExportCoordinator.h"

#include "Platform/BoundedTaskGroup.h"
#include "Platform/CancellationError.h"
#include "Shared/UserFacingError.h"

#include <algorithm>

namespace Tessary::BatchExportCoordinator {

namespace {

// One job, start to end; every error becomes its outcome.
BatchExportOutcome runJob(const BatchExportJob &job, const Operation &operation, const std::stop_token &stopToken)
{
    const QString filename = job.photo.filename();
    try {
        if (stopToken.stop_requested())
            return BatchExportOutcome::cancelled(filename);
        operation(job, stopToken);
        return BatchExportOutcome::exported(filename);
    } catch (const CancellationError &) {
        return BatchExportOutcome::cancelled(filename);
    } catch (...) {
        return BatchExportOutcome::failed(
            BatchExportFailure(filename, UserFacingError::message(std::current_exception())));
    }
}

} // namespace

QList<BatchExportOutcome> run(const QList<BatchExportJob> &jobs, qint64 maximumConcurrency, const Operation &operation,
                              const Progress &progress, std::stop_token stopToken)
{
    QList<BatchExportOutcome> outcomes;
    if (jobs.isEmpty())
        return outcomes;
    outcomes.reserve(jobs.size());

    // Never more slots than jobs, so any configured number fits the group's int.
    const int limit = int(std::clamp<qint64>(maximumConcurrency, 1, jobs.size()));
    BoundedTaskGroup<BatchExportOutcome> group(limit, stopToken);
    qsizetype next = 0;
    const auto addNextJob = [&] {
        if (next >= jobs.size() || group.isCancelled())
            return;
        // `jobs` and `operation` outlive the group, which waits for its jobs when it goes.
        const BatchExportJob &job = jobs.at(next);
        if (group.start([&job, &operation](std::stop_token token) { return runJob(job, operation, token); }))
            ++next;
    };

    for (int i = 0; i < limit; ++i)
        addNextJob();
    while (std::optional<BatchExportOutcome> outcome = group.next()) {
        outcomes.append(*outcome);
        if (progress)
            progress(*outcome);
        // One finished job lets one new job start, unless the run was cancelled meanwhile: then
        // the running jobs are told to stop and are still awaited.
        if (group.isCancelled())
            group.cancelAll();
        else
            addNextJob();
    }

    // Only a cancel leaves jobs unstarted; they are reported without progress, in plan order.
    for (qsizetype i = next; i < jobs.size(); ++i)
        outcomes.append(BatchExportOutcome::cancelled(jobs.at(i).photo.filename()));
    return outcomes;
}

} // namespace Tessary::BatchExportCoordinator
