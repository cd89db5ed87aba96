/*
 * Reads the high-water mark that the kernel keeps for this process.
 */
#include "Support/PeakResidentSize.h"

#include <sys/resource.h>

namespace Tessary::Test {

long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace Tessary::Test
