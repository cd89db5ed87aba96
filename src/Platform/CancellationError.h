#pragma once

#include <exception>

namespace Tessary {

// Thrown where a cooperative cancellation check finds its token stopped. Not a LocalizedError:
// a cancelled job is counted, never shown as a failure.
class CancellationError : public std::exception
{
public:
    const char *what() const noexcept override { return "cancelled"; }
};

} // namespace Tessary
