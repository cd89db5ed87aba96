#include "Export/BatchPlanningError.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace Tessary {

QString BatchPlanningError::errorDescription() const
{
    switch (m_kind) {
    case Kind::missingDestination:
        return u"Choose an export folder."_s;
    case Kind::invalidSubfolder:
        return u"Enter a valid source subfolder name."_s;
    }
    return {};
}

size_t qHash(const BatchPlanningError &error, size_t seed) noexcept
{
    return ::qHash(static_cast<int>(error.kind()), seed);
}

} // namespace Tessary
