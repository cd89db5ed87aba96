#pragma once

#include "Platform/LocalizedError.h"

#include <QCoreApplication>
#include <QString>

namespace Tessary {

// The export planner's own error: a description only (no failure reason or recovery
// suggestion). Planning turns it into one failure row per photo.
class BatchPlanningError : public LocalizedError
{
    Q_DECLARE_TR_FUNCTIONS(BatchPlanningError)

public:
    enum class Kind {
        // "Choose an export folder."
        missingDestination,
        // "Enter a valid source subfolder name."
        invalidSubfolder,
    };

    explicit BatchPlanningError(Kind kind) noexcept
        : m_kind(kind)
    { }

    static BatchPlanningError missingDestination() noexcept { return BatchPlanningError(Kind::missingDestination); }
    static BatchPlanningError invalidSubfolder() noexcept { return BatchPlanningError(Kind::invalidSubfolder); }

    Kind kind() const noexcept { return m_kind; }
    QString errorDescription() const override;

    friend bool operator==(const BatchPlanningError &a, const BatchPlanningError &b) noexcept
    {
        return a.m_kind == b.m_kind;
    }

private:
    Kind m_kind;
};

size_t qHash(const BatchPlanningError &error, size_t seed = 0) noexcept;

} // namespace Tessary
