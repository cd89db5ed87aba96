/*
 * Stores a finished run's counts and lists as given, without checking that they add up to total;
 * the lists are moved in.
 */
#include "Models/BatchExportReport.h"

#include <utility>

namespace Tessary {

BatchExportReport::BatchExportReport(qint64 total_, qint64 exported_, qint64 skipped_, qint64 cancelled_,
                                     QList<BatchExportFailure> failures_, QList<QUrl> outputFolders_)
    : total(total_)
    , exported(exported_)
    , skipped(skipped_)
    , cancelled(cancelled_)
    , failures(std::move(failures_))
    , outputFolders(std::move(outputFolders_))
{ }

} // namespace Tessary
