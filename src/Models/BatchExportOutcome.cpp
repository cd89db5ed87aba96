/*
 * Wraps the three possible results of an export job in one variant. The named factories are the
 * way in, since the constructor is private, and the accessors read the active alternative back, so
 * kind, file name and failure cannot contradict each other.
 */
#include "Models/BatchExportOutcome.h"

#include <QHashFunctions>

#include <utility>

namespace Tessary {

BatchExportOutcome::BatchExportOutcome(std::variant<Exported, BatchExportFailure, Cancelled> value)
    : m_value(std::move(value))
{ }

BatchExportOutcome BatchExportOutcome::exported(QString filename)
{
    return BatchExportOutcome(Exported{std::move(filename)});
}

BatchExportOutcome BatchExportOutcome::failed(BatchExportFailure failure)
{
    return BatchExportOutcome(std::move(failure));
}

BatchExportOutcome BatchExportOutcome::cancelled(QString filename)
{
    return BatchExportOutcome(Cancelled{std::move(filename)});
}

BatchExportOutcome::Kind BatchExportOutcome::kind() const
{
    // The numbers follow the order of the types in the variant, so reordering those means changing
    // these cases too.
    switch (m_value.index()) {
    case 0:
        return Kind::exported;
    case 1:
        return Kind::failed;
    default:
        return Kind::cancelled;
    }
}

QString BatchExportOutcome::filename() const
{
    if (const auto *value = std::get_if<Exported>(&m_value))
        return value->filename;
    if (const auto *value = std::get_if<BatchExportFailure>(&m_value))
        return value->filename;
    return std::get<Cancelled>(m_value).filename;
}

std::optional<BatchExportFailure> BatchExportOutcome::failure() const
{
    if (const auto *value = std::get_if<BatchExportFailure>(&m_value))
        return *value;
    return std::nullopt;
}

size_t qHash(const BatchExportOutcome &outcome, size_t seed)
{
    // The kind is mixed in because an exported and a cancelled job may carry the same file name.
    if (const std::optional<BatchExportFailure> failure = outcome.failure())
        return qHashMulti(seed, int(outcome.kind()), *failure);
    return qHashMulti(seed, int(outcome.kind()), outcome.filename());
}

} // namespace Tessary
