#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace Tessary {

// Band work handed to Qt's global pool while its owner goes on, and waited for by the owner (see
// WorkerPool for which work goes to which pool). The destructor waits too, so a task may use
// what its owner holds. Any thread may start tasks; one thread waits.
class PoolTasks
{
public:
    PoolTasks() = default;
    PoolTasks(const PoolTasks &) = delete;
    PoolTasks &operator=(const PoolTasks &) = delete;
    ~PoolTasks();

    // `task` must not throw.
    void start(std::function<void()> task);

    // Blocks until every task started so far has ended. Never on a thread of the global pool that
    // one of the tasks waits for.
    void waitForDone();

private:
    std::mutex m_mutex;
    std::condition_variable m_finished;
    int m_running = 0;
};

} // namespace Tessary
