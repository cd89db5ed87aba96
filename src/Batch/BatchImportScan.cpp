/*
 * Hashes the same two lists that equality compares, in order.
 */
#include "Batch/BatchImportScan.h"

namespace Tessary {

size_t qHash(const BatchImportScan &scan, size_t seed)
{
    return qHashMulti(seed, scan.candidates, scan.unsupported);
}

} // namespace Tessary
