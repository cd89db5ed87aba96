#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

namespace Tessary::Test {

// Runs the GUI thread's events until `condition` holds; `eachTurn` runs after every turn. Gives
// up after `guard` (a hang guard only: no test relies on timing) and returns whether the
// condition held.
template<typename Condition>
bool pumpEventsUntil(Condition condition, const std::function<void()> &eachTurn = {},
                     std::chrono::milliseconds guard = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + guard;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (eachTurn)
            eachTurn();
        if (!condition())
            QThread::msleep(1);
    }
    return true;
}

// Runs the events already posted (and those they post in turn, once).
inline void drainPostedEvents()
{
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// A fake background operation whose calls are held until the test answers them. The background
// side calls call(); it records its argument and blocks until the test answers that call with a
// function that returns the result or throws. The test side lives on the GUI thread.
//
// Share it through a std::shared_ptr captured by the fake operation, so it outlives the object
// under test.
template<typename Result, typename Argument>
class HeldOperation
{
public:
    using Answer = std::function<Result()>;

    // Background thread: blocks until answer(index) for this call.
    Result call(Argument argument, std::stop_token stopToken = {})
    {
        std::unique_lock lock(m_mutex);
        const size_t index = m_calls.size();
        m_calls.push_back(Call{std::move(argument), std::move(stopToken), {}, false});
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_calls[index].answer.has_value() || m_defaultAnswer.has_value(); });
        Answer answer = m_calls[index].answer ? *m_calls[index].answer : *m_defaultAnswer;
        lock.unlock();
        struct Returned
        {
            HeldOperation *operation;
            size_t index;
            ~Returned()
            {
                const std::lock_guard guard(operation->m_mutex);
                operation->m_calls[index].returned = true;
            }
        } returned{this, index};
        return answer();
    }

    int callCount() const
    {
        const std::lock_guard lock(m_mutex);
        return static_cast<int>(m_calls.size());
    }

    Argument argument(int index) const
    {
        const std::lock_guard lock(m_mutex);
        return m_calls.at(static_cast<size_t>(index)).argument;
    }

    bool stopRequested(int index) const
    {
        const std::lock_guard lock(m_mutex);
        return m_calls.at(static_cast<size_t>(index)).stopToken.stop_requested();
    }

    bool hasReturned(int index) const
    {
        const std::lock_guard lock(m_mutex);
        return m_calls.at(static_cast<size_t>(index)).returned;
    }

    // Lets call `index` go on with `answer` (its result, or an exception it throws).
    void answer(int index, Answer answer)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_calls.at(static_cast<size_t>(index)).answer = std::move(answer);
        }
        m_changed.notify_all();
    }

    // Pumps the GUI thread's events until `count` calls have arrived.
    bool waitForCalls(int count, const std::function<void()> &eachTurn = {})
    {
        return pumpEventsUntil([&] { return callCount() >= count; }, eachTurn);
    }

    // Pumps the GUI thread's events until call `index` has returned (or thrown).
    bool waitUntilReturned(int index)
    {
        return pumpEventsUntil([&] { return hasReturned(index); });
    }

    // Answers every call not answered yet, and every later call, with `answer` (so that no thread
    // stays held when a test ends early).
    void answerAllWith(Answer answer)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_defaultAnswer = std::move(answer);
        }
        m_changed.notify_all();
    }

private:
    struct Call
    {
        Argument argument;
        std::stop_token stopToken;
        std::optional<Answer> answer;
        bool returned = false;
    };

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Call> m_calls;
    std::optional<Answer> m_defaultAnswer;
};

} // namespace Tessary::Test
