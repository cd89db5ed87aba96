#pragma once

#include "Models/BatchExportFailure.h"

#include <QList>
#include <QUrl>
#include <QUuid>

namespace Tessary {

// The summary of a finished export run. Every report gets a new random id when it is made; there
// is no equality (each new report is news to its observers).
struct BatchExportReport
{
    BatchExportReport() = default;
    BatchExportReport(qint64 total, qint64 exported, qint64 skipped, qint64 cancelled,
                      QList<BatchExportFailure> failures, QList<QUrl> outputFolders);

    QUuid id = QUuid::createUuid();
    // Photos in the run: jobs + skipped + planning failures.
    qint64 total = 0;
    // Files written.
    qint64 exported = 0;
    // Photos skipped by the "Skip Existing" rule.
    qint64 skipped = 0;
    // Jobs stopped by a cancel or never started because of it.
    qint64 cancelled = 0;
    // Planning failures in photo order, then failed jobs in the order in which they finished.
    QList<BatchExportFailure> failures;
    // The plan's output folders, in the plan's order.
    QList<QUrl> outputFolders;
};

} // namespace Tessary
