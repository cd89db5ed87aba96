#pragma once

#include <stop_token>

namespace Tessary {

// Passes a stop request on: as the callback of a std::stop_callback on one token, it asks
// `target` to stop as soon as that token is asked to (a group's jobs stopping with their owner's
// cancellation, a render with its pool). Any thread.
struct StopForwarder
{
    std::stop_source target;
    void operator()() { target.request_stop(); }
};

// Links a token to a stop source for as long as it lives.
using StopForwarding = std::stop_callback<StopForwarder>;

} // namespace Tessary
