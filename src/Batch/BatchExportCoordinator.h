#pragma once

#include "Models/BatchExportJob.h"
#include "Models/BatchExportOutcome.h"

#include <QList>

#include <functional>
#include <stop_token>

namespace Tessary {

// Runs the jobs of one export run with bounded concurrency and turns every job into exactly one
// outcome. Knows nothing of files or images: the work of a job and the handling of each finished
// job are handed in. No state.
namespace BatchExportCoordinator {

// The work of one job, on a thread of its own, several calls at once up to the limit. Returning
// means the file was written; throwing CancellationError (Cancellation::throwIfRequested at the
// job's checks) means it stopped at a check; any other exception fails the job with
// UserFacingError's wording of it. The token is stopped when the run is cancelled.
using Operation = std::function<void(const BatchExportJob &job, std::stop_token stopToken)>;

// Told of each job as it finishes, on the thread that called run(). The next job starts only
// after it has returned, so it can wait for the main thread to apply the progress; it must
// return even when nobody is left to apply it. Must not throw.
using Progress = std::function<void(const BatchExportOutcome &outcome)>;

// Blocks the calling thread (never the main thread) until the run is over; never fails.
// At most max(1, maximumConcurrency) jobs run at once (a BoundedTaskGroup); one finished job, once
// `progress` has returned for it, lets one new job start. A job checks the token before its
// operation is called. Once `stopToken` is stopped no further job starts: running jobs are
// awaited and reported (a job that stops at a check is cancelled; one past its last check still
// counts as exported), and every job never started is appended as cancelled without a `progress`
// call. Returns one outcome per job: the started jobs in the order in which they finished, then
// the never-started jobs in plan order.
QList<BatchExportOutcome> run(const QList<BatchExportJob> &jobs, qint64 maximumConcurrency, const Operation &operation,
                              const Progress &progress, std::stop_token stopToken = {});

} // namespace BatchExportCoordinator

} // namespace Tessary
