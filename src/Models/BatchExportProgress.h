#pragma once

#include <QString>

namespace Tessary {

// A snapshot of a running export. No equality: every write of the export session's progress
// notifies.
struct BatchExportProgress
{
    // Photos finished so far, planned skips and planning failures included.
    qint64 completed = 0;
    // Photos in the run.
    qint64 total = 0;
    // File name of the source photo of the job reported last (before any job has finished: of the
    // first job).
    QString currentFilename;

    // completed / total when total > 0, else 0. Not clamped.
    double fraction() const;
};

} // namespace Tessary
