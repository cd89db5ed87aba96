/*
 * Turns a planning error's kind into its translated user message, and hashes errors by kind alone,
 * consistent with their equality.
 */
#include "Export/BatchPlanningError.h"

#include <QHashFunctions>

namespace Tessary {

QString BatchPlanningError::errorDescription() const
{
    switch (m_kind) {
    case Kind::missingDestination:
        return tr("Choose an export folder.");
    case Kind::invalidSubfolder:
        return tr("Enter a valid source subfolder name.");
    }
    // Reached only when the kind holds a value outside the enumeration.
    return {};
}

size_t qHash(const BatchPlanningError &error, size_t seed) noexcept
{
    return ::qHash(static_cast<int>(error.kind()), seed);
}

} // namespace Tessary
