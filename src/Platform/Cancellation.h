#pragma once

#include <stop_token>

namespace Tessary::Cancellation {

// The cooperative cancellation check: throws CancellationError when `token` has been asked to
// stop. A default-constructed token never stops. Any thread.
void throwIfRequested(const std::stop_token &token);

} // namespace Tessary::Cancellation
