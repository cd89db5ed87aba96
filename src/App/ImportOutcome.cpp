/*
 * Compares and hashes import outcomes over the same fields, leaving out the failure rows' ids in
 * both, so that equal outcomes hash alike.
 */
#include "App/ImportOutcome.h"

#include <QHashFunctions>

#include <algorithm>

namespace Tessary {

bool operator==(const ImportOutcome &a, const ImportOutcome &b)
{
    return a.added == b.added && a.hadNothingNew == b.hadNothingNew
        && std::equal(a.failures.cbegin(), a.failures.cend(), b.failures.cbegin(), b.failures.cend(),
                      [](const BatchExportFailure &x, const BatchExportFailure &y) {
                          return x.filename == y.filename && x.message == y.message;
                      });
}

size_t qHash(const ImportOutcome &outcome, size_t seed)
{
    seed = qHashMulti(seed, outcome.added, outcome.hadNothingNew, outcome.failures.size());
    // Rows are folded in one after another, so their order counts, as it does in the comparison.
    for (const BatchExportFailure &failure : outcome.failures)
        seed = qHashMulti(seed, failure.filename, failure.message);
    return seed;
}

} // namespace Tessary
