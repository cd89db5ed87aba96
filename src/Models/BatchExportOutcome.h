#pragma once

#include "Models/BatchExportFailure.h"

#include <QString>

#include <optional>
#include <variant>

namespace Tessary {

// The result of one export job. Each case names the job's source photo by its file name (not the
// destination's name).
class BatchExportOutcome
{
public:
    enum class Kind {
        // The file was written.
        exported,
        // The job stopped with an error.
        failed,
        // The run was cancelled before or while this job ran.
        cancelled,
    };

    static BatchExportOutcome exported(QString filename);
    static BatchExportOutcome failed(BatchExportFailure failure);
    static BatchExportOutcome cancelled(QString filename);

    Kind kind() const;
    // The failure's file name for a failed job, else the case's own file name.
    QString filename() const;
    bool isExported() const { return kind() == Kind::exported; }
    bool isCancelled() const { return kind() == Kind::cancelled; }
    // The failure row of a failed job, else none.
    std::optional<BatchExportFailure> failure() const;

    friend bool operator==(const BatchExportOutcome &, const BatchExportOutcome &) = default;

private:
    struct Exported
    {
        QString filename;
        friend bool operator==(const Exported &, const Exported &) = default;
    };
    struct Cancelled
    {
        QString filename;
        friend bool operator==(const Cancelled &, const Cancelled &) = default;
    };

    explicit BatchExportOutcome(std::variant<Exported, BatchExportFailure, Cancelled> value);

    std::variant<Exported, BatchExportFailure, Cancelled> m_value;
};

size_t qHash(const BatchExportOutcome &outcome, size_t seed = 0);

} // namespace Tessary
