#pragma once

namespace Tessary {

// The process's memory as the system sees it.
namespace ProcessMemory {

// Hands the allocator's free memory back to the system. Freed blocks stay with the allocator
// otherwise: after a window with thousands of photos closes, several hundred megabytes of them
// would still count as the process's resident memory. Takes some milliseconds; any thread.
void releaseFreeMemory();

} // namespace ProcessMemory

} // namespace Tessary
