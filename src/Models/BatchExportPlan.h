#pragma once

#include "Models/BatchExportFailure.h"
#include "Models/BatchExportJob.h"

#include <QList>
#include <QUrl>

namespace Tessary {

// The result of planning one export run.
struct BatchExportPlan
{
    // One job per photo that is neither skipped nor failed, in photo order.
    QList<BatchExportJob> jobs;
    // Photos left out because their file exists and the rule is "Skip Existing".
    qint64 skipped = 0;
    // Photos whose destination could not be determined, in photo order.
    QList<BatchExportFailure> failures;
    // Every distinct destination folder of the run, in natural path order.
    QList<QUrl> outputFolders;
};

} // namespace Tessary
