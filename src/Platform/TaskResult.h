#pragma once

#include <exception>
#include <optional>
#include <utility>

namespace Tessary {

// What a background task ended with: the value it returned, or what it threw, caught on the
// task's thread so that no exception crosses into another. A plain value.
template<typename Value>
struct TaskResult
{
    std::optional<Value> value; // what the task returned; none when it threw
    std::exception_ptr error; // what it threw; null when it returned

    // Calls `work` with `arguments` and keeps what it returns or throws.
    template<typename Work, typename... Arguments>
    static TaskResult of(Work &work, Arguments &&...arguments)
    {
        TaskResult result;
        try {
            result.value.emplace(work(std::forward<Arguments>(arguments)...));
        } catch (...) {
            result.error = std::current_exception();
        }
        return result;
    }
};

} // namespace Tessary
