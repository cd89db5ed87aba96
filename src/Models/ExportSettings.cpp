/*
 * Hashes export settings; 0 and −0 compare equal as qualities, so they must hash alike.
 */
#include "Models/ExportSettings.h"

#include "Platform/ValueHashing.h"

#include <QHashFunctions>

namespace Tessary {

size_t qHash(const ExportSettings &settings, size_t seed) noexcept
{
    return qHashMulti(seed, settings.format, hashableDouble(settings.quality));
}

} // namespace Tessary
