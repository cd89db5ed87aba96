/*
 * Divides as doubles, because integer division would give 0 until completion.
 */
#include "Models/BatchExportProgress.h"

namespace Tessary {

double BatchExportProgress::fraction() const
{
    return total > 0 ? double(completed) / double(total) : 0.0;
}

} // namespace Tessary
