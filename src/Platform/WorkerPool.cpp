#include "Platform/WorkerPool.h"

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace Tessary {

struct WorkerPool::State
{
    State(int maximumThreads, AtQuit quit)
        : atQuit(quit)
    {
        threads.setMaxThreadCount(std::max(1, maximumThreads));
    }

    bool isIdle()
    {
        const std::lock_guard lock(mutex);
        return pending == 0;
    }

    const AtQuit atQuit;
    std::stop_source stop;
    std::mutex mutex;
    std::condition_variable ended;
    int pending = 0; // tasks started and not ended; guarded by `mutex`
    bool owned = true; // until the WorkerPool goes; guarded by the registry's mutex
    // Last, so that it goes first: its destructor waits until the last task has returned, after
    // which nothing touches the members above.
    QThreadPool threads;
};

// Every pool of the process, owned or not yet freed, so that the quit can reach them all. Never
// destroyed: a pool's last task may end while the process ends.
class WorkerPoolRegistry
{
public:
    using State = std::shared_ptr<WorkerPool::State>;

    static WorkerPoolRegistry &instance()
    {
        static auto *const s_instance = new WorkerPoolRegistry;
        return *s_instance;
    }

    void add(State state)
    {
        const std::lock_guard lock(m_mutex);
        m_pools.push_back(std::move(state));
    }

    void disown(WorkerPool::State &state)
    {
        const std::lock_guard lock(m_mutex);
        state.owned = false;
    }

    std::vector<State> pools()
    {
        const std::lock_guard lock(m_mutex);
        return m_pools;
    }

    // Frees the pools whose owner has gone and whose tasks have all ended. Never on a thread of a
    // pool it frees: that pool would still have a task (the caller's own).
    void reap()
    {
        std::vector<State> freed;
        {
            const std::lock_guard lock(m_mutex);
            const auto gone = std::stable_partition(m_pools.begin(), m_pools.end(),
                                                    [](const State &pool) { return pool->owned || !pool->isIdle(); });
            std::move(gone, m_pools.end(), std::back_inserter(freed));
            m_pools.erase(gone, m_pools.end());
        }
        // `freed` goes here, outside the lock: each pool's threads are ended and joined.
    }

    // Waits, with `wait` (false: time is up), until every pool that `chosen` picks has no task
    // left, pools made meanwhile included (a run's jobs start while the run is waited for). False
    // when time ran out first.
    template<typename Chosen, typename Wait>
    bool waitForPools(const Chosen &chosen, const Wait &wait)
    {
        for (;;) {
            bool waited = false;
            for (const State &pool : pools()) {
                if (!chosen(*pool))
                    continue;
                std::unique_lock lock(pool->mutex);
                while (pool->pending > 0) {
                    waited = true;
                    if (!wait(*pool, lock) && pool->pending > 0)
                        return false;
                }
            }
            if (!waited)
                return true;
        }
    }

private:
    std::mutex m_mutex;
    std::vector<State> m_pools;
};

WorkerPool::WorkerPool(int maximumThreads, AtQuit atQuit)
    : m_state(std::make_shared<State>(maximumThreads, atQuit))
{
    WorkerPoolRegistry::instance().reap();
    WorkerPoolRegistry::instance().add(m_state);
}

WorkerPool::~WorkerPool()
{
    m_state->stop.request_stop();
    WorkerPoolRegistry::instance().disown(*m_state);
    WorkerPoolRegistry::instance().reap();
}

std::stop_token WorkerPool::stopToken() const
{
    return m_state->stop.get_token();
}

void WorkerPool::start(std::function<void()> task) const
{
    State *const state = m_state.get();
    {
        const std::lock_guard lock(state->mutex);
        ++state->pending;
    }
    // The registry keeps the state alive while a task is pending, so the task holds no share of it:
    // the last share must never go on a thread of its own pool.
    state->threads.start([state, work = std::move(task)]() mutable {
        try {
            work();
        } catch (...) {
            // Nothing escapes into the pool's thread.
        }
        // What the task holds goes before the task counts as ended.
        work = nullptr;
        // Told while locked: once the lock is released the state may be freed.
        const std::lock_guard lock(state->mutex);
        --state->pending;
        state->ended.notify_all();
    });
}

// One result on its way back, shared by the task and the context's side.
struct WorkerPool::HandBack
{
    std::mutex mutex;
    QObject *context = nullptr;
    // Alive while set: only its own destructor clears it, under the mutex, on the context's thread.
    Landing *landing = nullptr;
};

// The context's side of one result: a child of the context, so that it goes with it, and with it
// what it was to apply, on the context's thread. While it lives the context lives, so a task that
// finds it under the mutex may queue a call to the context.
class WorkerPool::Landing : public QObject
{
public:
    Landing(QObject *context, std::shared_ptr<HandBack> handBack, std::function<void()> apply)
        : QObject(context)
        , m_handBack(std::move(handBack))
        , m_apply(std::move(apply))
    { }

    ~Landing() override
    {
        const std::lock_guard lock(m_handBack->mutex);
        m_handBack->landing = nullptr;
    }

    // On the context's thread, in the queued call: applies the result unless it was dropped.
    static void land(HandBack &handBack)
    {
        Landing *landing = nullptr;
        {
            const std::lock_guard lock(handBack.mutex);
            landing = handBack.landing;
        }
        if (!landing)
            return;
        std::function<void()> apply = std::move(landing->m_apply);
        // No longer pending once it applies: `apply` may start the next request.
        delete landing;
        try {
            apply();
        } catch (...) {
            // Nothing may escape into the event loop.
        }
    }

private:
    const std::shared_ptr<HandBack> m_handBack;
    std::function<void()> m_apply;
};

WorkerPool::PendingResult::PendingResult(std::shared_ptr<HandBack> handBack)
    : m_handBack(std::move(handBack))
{ }

bool WorkerPool::PendingResult::isPending() const
{
    if (!m_handBack)
        return false;
    const std::lock_guard lock(m_handBack->mutex);
    return m_handBack->landing != nullptr;
}

void WorkerPool::PendingResult::drop() const
{
    if (!m_handBack)
        return;
    Landing *landing = nullptr;
    {
        const std::lock_guard lock(m_handBack->mutex);
        landing = m_handBack->landing;
    }
    // Only this thread destroys it, so it still lives; its destructor takes the mutex.
    delete landing;
}

WorkerPool::PendingResult WorkerPool::startHandingBack(QObject *context, std::function<void(std::stop_token)> work,
                                                       std::function<void()> apply) const
{
    const auto handBack = std::make_shared<HandBack>();
    if (context) {
        handBack->context = context;
        handBack->landing = new Landing(context, handBack, std::move(apply));
    }
    start([handBack, work = std::move(work), stopToken = stopToken()]() mutable {
        work(std::move(stopToken));
        work = nullptr;
        const std::lock_guard lock(handBack->mutex);
        if (!handBack->landing)
            return;
        // Queued to the context rather than to its landing, which the call itself destroys.
        QMetaObject::invokeMethod(
            handBack->context, [handBack] { Landing::land(*handBack); }, Qt::QueuedConnection);
    });
    return PendingResult(handBack);
}

void WorkerPool::waitForDone() const
{
    std::unique_lock lock(m_state->mutex);
    m_state->ended.wait(lock, [this] { return m_state->pending == 0; });
}

bool WorkerPool::stopAllAndWait(std::chrono::steady_clock::time_point deadline)
{
    for (const WorkerPoolRegistry::State &pool : WorkerPoolRegistry::instance().pools())
        pool->stop.request_stop();
    const auto finishing = [](const State &pool) { return pool.atQuit == AtQuit::finish; };
    WorkerPoolRegistry::instance().waitForPools(finishing, [](State &pool, std::unique_lock<std::mutex> &lock) {
        pool.ended.wait(lock);
        return true;
    });
    WorkerPoolRegistry::instance().waitForPools([&](const State &pool) { return !finishing(pool); },
                                                [deadline](State &pool, std::unique_lock<std::mutex> &lock) {
                                                    return pool.ended.wait_until(lock, deadline)
                                                        == std::cv_status::no_timeout;
                                                });
    WorkerPoolRegistry::instance().reap();
    return allIdle();
}

bool WorkerPool::allIdle()
{
    const std::vector<WorkerPoolRegistry::State> pools = WorkerPoolRegistry::instance().pools();
    return std::all_of(pools.begin(), pools.end(),
                       [](const WorkerPoolRegistry::State &pool) { return pool->isIdle(); });
}

bool WorkerPool::waitForAll(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const bool idle = WorkerPoolRegistry::instance().waitForPools(
        [](const State &) { return true; },
        [deadline](State &pool, std::unique_lock<std::mutex> &lock) {
            return pool.ended.wait_until(lock, deadline) == std::cv_status::no_timeout;
        });
    WorkerPoolRegistry::instance().reap();
    return idle;
}

} // namespace Tessary
