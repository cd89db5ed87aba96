#include "Platform/ProcessMemory.h"

#include <malloc.h>

namespace Tessary::ProcessMemory {

void releaseFreeMemory()
{
    // Every arena, the worker threads' too: the imports allocate their photos there.
    malloc_trim(0);
}

} // namespace Tessary::ProcessMemory
