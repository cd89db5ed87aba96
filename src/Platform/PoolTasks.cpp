#include "Platform/PoolTasks.h"

#include <QThreadPool>

namespace Tessary {

PoolTasks::~PoolTasks()
{
    waitForDone();
}

void PoolTasks::start(std::function<void()> task)
{
    {
        const std::lock_guard lock(m_mutex);
        ++m_running;
    }
    QThreadPool::globalInstance()->start([this, task = std::move(task)] {
        task();
        // Notified under the lock: once the count is seen at 0 the owner may destroy this object.
        const std::lock_guard lock(m_mutex);
        if (--m_running == 0)
            m_finished.notify_all();
    });
}

void PoolTasks::waitForDone()
{
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, [this] { return m_running == 0; });
}

} // namespace Tessary
