/*
 * Builds failure rows and hashes them with their id, so copies hash alike while rows with equal
 * texts normally differ.
 */
#include "Models/BatchExportFailure.h"

#include <utility>

namespace Tessary {

BatchExportFailure::BatchExportFailure(QString filename_, QString message_)
    : filename(std::move(filename_))
    , message(std::move(message_))
{ }

size_t qHash(const BatchExportFailure &failure, size_t seed)
{
    return qHashMulti(seed, failure.id, failure.filename, failure.message);
}

} // namespace Tessary
