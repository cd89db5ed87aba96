#include "Platform/MainThreadHandOff.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace Tessary {

struct MainThreadHandOff::State
{
    std::mutex mutex;
    std::condition_variable changed;
    // Alive while set: only its own destructor clears it, under the mutex.
    QObject *receiver = nullptr;
    bool open = true;
};

namespace {

// The owner's child through which hand-offs are queued. Its death closes the hand-off before Qt
// drops the calls still queued for it.
class HandOffReceiver : public QObject
{
public:
    HandOffReceiver(QObject *owner, std::function<void()> onDestroyed)
        : QObject(owner)
        , m_onDestroyed(std::move(onDestroyed))
    { }
    ~HandOffReceiver() override { m_onDestroyed(); }

private:
    std::function<void()> m_onDestroyed;
};

struct Ticket
{
    bool started = false;
    bool done = false;
};

void runQuietly(const std::function<void()> &apply)
{
    try {
        apply();
    } catch (...) {
        // Nothing may escape into the event loop.
    }
}

} // namespace

MainThreadHandOff::MainThreadHandOff(QObject *owner)
    : m_state(std::make_shared<State>())
{
    if (!owner) {
        m_state->open = false;
        return;
    }
    m_state->receiver = new HandOffReceiver(owner, [state = m_state] {
        {
            const std::lock_guard lock(state->mutex);
            state->receiver = nullptr;
            state->open = false;
        }
        state->changed.notify_all();
    });
}

bool MainThreadHandOff::deliver(std::function<void()> apply) const
{
    std::unique_lock lock(m_state->mutex);
    if (!m_state->open || !m_state->receiver)
        return false;
    if (QThread::currentThread() == m_state->receiver->thread()) {
        lock.unlock();
        runQuietly(apply);
        return true;
    }
    const auto ticket = std::make_shared<Ticket>();
    QMetaObject::invokeMethod(
        m_state->receiver,
        [state = m_state, ticket, work = std::move(apply)] {
            {
                const std::lock_guard guard(state->mutex);
                if (!state->open)
                    return;
                ticket->started = true;
            }
            runQuietly(work);
            {
                const std::lock_guard guard(state->mutex);
                ticket->done = true;
            }
            state->changed.notify_all();
        },
        Qt::QueuedConnection);
    // A closed hand-off releases the wait unless the work is already running on the owner's
    // thread, which it then finishes first.
    m_state->changed.wait(lock, [&] { return ticket->done || (!ticket->started && !m_state->open); });
    return ticket->done;
}

bool MainThreadHandOff::post(std::function<void()> apply) const
{
    const std::lock_guard lock(m_state->mutex);
    if (!m_state->open || !m_state->receiver)
        return false;
    QMetaObject::invokeMethod(
        m_state->receiver,
        [state = m_state, work = std::move(apply)] {
            {
                const std::lock_guard guard(state->mutex);
                if (!state->open)
                    return;
            }
            runQuietly(work);
        },
        Qt::QueuedConnection);
    return true;
}

void MainThreadHandOff::close() const
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->open = false;
    }
    m_state->changed.notify_all();
}

bool MainThreadHandOff::isOpen() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->open && m_state->receiver;
}

} // namespace Tessary
