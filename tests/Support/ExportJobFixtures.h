#pragma once

// Export jobs and an export failure for the tests of the export runs (the coordinator and the
// window's export session). Header-only: the job and error types live in the product's
// libraries, which the shared support library does not link.

#include "Models/BatchExportJob.h"
#include "Platform/LocalizedError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <utility>

namespace Tessary::Test {

// An ordinary failure of one job: "The disk is full.", with a recovery suggestion where given.
class DiskFullError : public LocalizedError
{
public:
    explicit DiskFullError(std::optional<QString> recoverySuggestion = std::nullopt)
        : m_recoverySuggestion(std::move(recoverySuggestion))
    { }

    QString errorDescription() const override { return QStringLiteral("The disk is full."); }
    std::optional<QString> recoverySuggestion() const override { return m_recoverySuggestion; }

private:
    std::optional<QString> m_recoverySuggestion;
};

// How a fake export job ends once the test lets it go.
enum class ExportJobEnding {
    // Writes its file.
    write,
    // Fails with a DiskFullError.
    fail,
    // Waits at its cancellation check: stops when the run is cancelled, else writes.
    checkCancellation,
};

// A job for the photo /photos/<name>, written to /out/<name>.
inline BatchExportJob exportJobFor(const QString &name)
{
    BatchExportJob job;
    job.photo.url = QUrl::fromLocalFile(QStringLiteral("/photos/") + name);
    job.destination = QUrl::fromLocalFile(QStringLiteral("/out/") + name);
    return job;
}

inline QList<BatchExportJob> exportJobsNamed(const QStringList &names)
{
    QList<BatchExportJob> jobs;
    for (const QString &name : names)
        jobs.append(exportJobFor(name));
    return jobs;
}

} // namespace Tessary::Test
