#pragma once

#include "Platform/TaskResult.h"

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <type_traits>
#include <utility>

class QObject;

namespace Tessary {

// How Kelvra works off the GUI thread, everywhere:
// - Each session or service owns a WorkerPool and runs its background work there: a window's
//   imports (PhotoSession) and preview decodes (PreviewLoader), its preview renders
//   (PreviewRenderQueue) and export runs (ExportSession), the loads of one import
//   (BatchImporter::load) and the jobs of one export run (BoundedTaskGroup). No kind of work ever
//   queues behind another's. Qt's global pool is left to the band work those tasks hand out and
//   wait for (RowBands, the JPEG and PNG encoders, colour matching), so band work never waits
//   behind the tasks that wait for it.
// - A task works on values: it never captures its owner, and it checks a std::stop_token (the
//   pool's, or one of its owner's linked to it by a StopForwarder) where it can stop. What it
//   throws is caught on its thread: by itself, or by start(context, work, apply).
// - Results reach the GUI thread through start(context, work, apply): a queued call to the
//   owner, dropped once the owner is gone or the owner has dropped the result it no longer wants
//   (PendingResult). Only an export run, whose jobs wait for the GUI thread to take each job's
//   progress before the next job starts, hands off through a MainThreadHandOff.
// - Destroying the owner asks its pool to stop and waits for nothing: the pool lives on, unowned,
//   until its last task has ended, and is freed after. The application's quit asks every pool to
//   stop, waits for the work that must finish (the files of an export) and gives the rest until
//   a deadline: a decode that cannot be cancelled is not waited for past it.
//
// A pool of at most `maximumThreads` threads, made as tasks need them and ended after a while
// idle; further tasks wait in its queue. Any thread may start tasks.
class WorkerPool
{
public:
    // What the application's quit does with a pool's tasks.
    enum class AtQuit {
        finish, // waited for, however long they take: they write files
        abandon, // waited for until the quit's deadline only
    };

    // `maximumThreads` below 1 counts as 1.
    explicit WorkerPool(int maximumThreads, AtQuit atQuit = AtQuit::abandon);
    // Asks the tasks to stop (stopToken()) and returns at once; tasks not yet begun still run,
    // with the token stopped.
    ~WorkerPool();

    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    // Stopped when the pool is destroyed, and at the application's quit.
    std::stop_token stopToken() const;

    // Runs `task` on one of the pool's threads, at once when one is free. What it throws is
    // dropped. Any thread.
    void start(std::function<void()> task) const;

private:
    struct HandBack;
    class Landing;

public:
    // One result on its way back to its context (see start(context, work, apply)). A cheap handle:
    // copies share one result. Context's thread only.
    class PendingResult
    {
    public:
        // Stands for no result: never pending.
        PendingResult() = default;

        // Whether the result may still be applied: it has neither been applied nor dropped, and
        // its context lives.
        bool isPending() const;
        // Drops the result, overtaken by a newer request: `apply` never runs, and goes at once.
        void drop() const;

    private:
        friend class WorkerPool;
        explicit PendingResult(std::shared_ptr<HandBack> handBack);
        std::shared_ptr<HandBack> m_handBack;
    };

    // Runs `work(stopToken())` on one of the pool's threads like start(task), catches what it
    // throws, and hands its TaskResult to `apply` in a queued call on `context`'s thread, unless
    // `context` has been destroyed (or is null) or the result has been dropped by then. Call on
    // `context`'s thread (the GUI thread). `apply` is kept there: it is never called, copied nor
    // destroyed on another thread, so it may capture the context itself; `work`, run on the pool,
    // must not. `apply` must not throw (what it throws is dropped). Both must be copyable.
    template<typename Work, typename Apply>
    PendingResult start(QObject *context, Work work, Apply apply) const
    {
        using Value = std::invoke_result_t<Work &, std::stop_token>;
        // Written on the pool's thread before the queued call is made, read on the context's.
        const auto result = std::make_shared<TaskResult<Value>>();
        return startHandingBack(
            context,
            [work = std::move(work), result](std::stop_token stopToken) mutable {
                *result = TaskResult<Value>::of(work, std::move(stopToken));
            },
            [apply = std::move(apply), result]() mutable { apply(std::move(*result)); });
    }

    // Blocks until every task started so far has ended. Never call it on a thread of this pool,
    // nor on a thread that one of its tasks waits for.
    void waitForDone() const;

    // The application's quit, once the event loop has ended: asks every pool of the process to
    // stop, waits for the tasks of every `finish` pool however long they take, then for the others
    // until `deadline`. True when no task of any pool is left. Any thread but a pool's.
    static bool stopAllAndWait(std::chrono::steady_clock::time_point deadline);

    // Whether no task of any pool of the process waits or runs.
    static bool allIdle();
    // Blocks until allIdle() or until `timeout` has passed; returns allIdle(). For tests and
    // tools; the same threads as waitForDone().
    static bool waitForAll(std::chrono::milliseconds timeout);

private:
    friend class WorkerPoolRegistry;
    struct State;

    PendingResult startHandingBack(QObject *context, std::function<void(std::stop_token)> work,
                                   std::function<void()> apply) const;

    std::shared_ptr<State> m_state;
};

} // namespace Tessary
