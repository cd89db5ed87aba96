#pragma once

#include "Platform/StopForwarder.h"
#include "Platform/WorkerPool.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>

namespace Tessary {

// A group of background jobs, at most `limit()` at once, whose outcomes the owner takes one at a
// time in the order in which the jobs finished. The jobs run on the group's own WorkerPool of
// limit() threads (jobs block for seconds; they never wait for a pool that other work fills) and
// get a stop token that is asked to stop when the owner's cancellation token is, or when
// cancelAll() is called. At the application's quit the group's jobs are waited for (they write
// files).
//
// A job occupies its slot from start() until next() has handed out its outcome, so an owner that
// starts one job per outcome taken never has more than limit() jobs alive. Outcomes of jobs the
// owner never takes are dropped when the group is destroyed.
//
// The group itself belongs to one thread, its owner's (the loop of a batch, not the GUI thread):
// all members are called there. The jobs share nothing with the group but their outcome.
template<typename Outcome>
class BoundedTaskGroup
{
public:
    // The work of one job. It should return normally; what it throws is carried to next().
    using Job = std::function<Outcome(std::stop_token)>;

    // `maximumConcurrency` below 1 counts as 1. Stopping `cancellation` asks the running jobs to
    // stop and keeps further jobs from starting.
    explicit BoundedTaskGroup(int maximumConcurrency, std::stop_token cancellation = {})
        : m_limit(maximumConcurrency > 1 ? maximumConcurrency : 1)
        , m_cancellation(std::move(cancellation))
        , m_forward(m_cancellation, StopForwarder{m_stop})
        , m_pool(m_limit, WorkerPool::AtQuit::finish)
    { }

    // Asks the running jobs to stop and waits for them.
    ~BoundedTaskGroup()
    {
        m_stop.request_stop();
        m_pool.waitForDone();
    }

    BoundedTaskGroup(const BoundedTaskGroup &) = delete;
    BoundedTaskGroup &operator=(const BoundedTaskGroup &) = delete;

    int limit() const { return m_limit; }

    // Whether the owner's cancellation token has been asked to stop.
    bool isCancelled() const { return m_cancellation.stop_requested(); }

    // Whether start() would start a job now: the group is neither cancelled nor stopped by
    // cancelAll(), and fewer than limit() jobs occupy a slot.
    bool canStart() const { return !m_stop.stop_requested() && pendingCount() < m_limit; }

    // Jobs started whose outcomes next() has not handed out yet.
    int pendingCount() const
    {
        const std::lock_guard lock(m_shared->mutex);
        return static_cast<int>(m_slots.size());
    }

    // Starts `job` when canStart(); returns whether it started.
    bool start(Job job)
    {
        if (!canStart())
            return false;
        const std::uint64_t id = m_nextId++;
        Slot *slot = nullptr;
        {
            const std::lock_guard lock(m_shared->mutex);
            slot = &m_slots[id];
        }
        const auto run = [shared = m_shared, slot, id, token = m_stop.get_token(), work = std::move(job)] {
            std::optional<Outcome> outcome;
            std::exception_ptr error;
            try {
                outcome.emplace(work(token));
            } catch (...) {
                error = std::current_exception();
            }
            {
                const std::lock_guard lock(shared->mutex);
                slot->outcome = std::move(outcome);
                slot->error = error;
                shared->finished.push_back(id);
            }
            shared->changed.notify_all();
        };
        m_pool.start(run);
        return true;
    }

    // Waits for the next job to finish and hands out its outcome, freeing its slot; outcomes come
    // in the order in which the jobs finished. Rethrows what the job threw. nullopt at once when
    // no job occupies a slot.
    std::optional<Outcome> next()
    {
        Slot slot;
        {
            std::unique_lock lock(m_shared->mutex);
            if (m_slots.empty())
                return std::nullopt;
            m_shared->changed.wait(lock, [this] { return !m_shared->finished.empty(); });
            const std::uint64_t id = m_shared->finished.front();
            m_shared->finished.pop_front();
            auto found = m_slots.find(id);
            slot = std::move(found->second);
            m_slots.erase(found);
        }
        if (slot.error)
            std::rethrow_exception(slot.error);
        return std::move(slot.outcome);
    }

    // Asks every running job to stop and starts no further job.
    void cancelAll() { m_stop.request_stop(); }

private:
    struct Slot
    {
        std::optional<Outcome> outcome;
        std::exception_ptr error;
    };

    // What the jobs reach: the finished queue and its lock. Owned jointly so a job's last write
    // never outlives it.
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<std::uint64_t> finished;
    };

    const int m_limit;
    std::stop_token m_cancellation;
    std::stop_source m_stop;
    StopForwarding m_forward;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    std::map<std::uint64_t, Slot> m_slots; // guarded by m_shared->mutex; nodes never move
    std::uint64_t m_nextId = 0;
    // Last, so that its jobs have ended before the members above go.
    WorkerPool m_pool;
};

} // namespace Tessary
