#pragma once

#include <chrono>
#include <functional>

namespace Tessary::Test {

// The bound of every wait below: it only turns a hang into a failed test, nothing is timed.
inline constexpr std::chrono::seconds eventLoopWatchdog{30};

// Runs the GUI thread's event loop until `condition` holds; false when the watchdog ran out
// first. The loop sleeps between events: whatever a background thread changes for `condition`
// must be followed by wakeEventLoop() (hand-offs to the GUI thread wake it by themselves).
// GUI thread only.
bool processEventsUntil(const std::function<bool()> &condition);

// Wakes a GUI thread that waits in processEventsUntil, so that it checks its condition again.
// Any thread.
void wakeEventLoop();

} // namespace Tessary::Test
