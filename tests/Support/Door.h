#pragma once

#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace Tessary::Test {

// A door worker threads wait at until the test opens it; a waiter may also leave when its token
// stops. Once open it stays open.
class Door
{
public:
    void open()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }

    void pass()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }

    // True when opened, false when `token` stopped first.
    bool pass(const std::stop_token &token)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait(lock, token, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    bool m_open = false;
};

} // namespace Tessary::Test
