/*
 * Turns a stop request on a token into a thrown CancellationError, and otherwise returns at once.
 */
#include "Platform/Cancellation.h"

#include "Platform/CancellationError.h"

namespace Tessary::Cancellation {

void throwIfRequested(const std::stop_token &token)
{
    if (token.stop_requested())
        throw CancellationError();
}

} // namespace Tessary::Cancellation
