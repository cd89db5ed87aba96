#pragma once

#include <QString>

#include <sys/types.h>

namespace Tessary::Test {

// Another process writing a file under a temporary name: a forked child that creates the file
// (exclusively) and holds an exclusive flock on it until it is killed, as a writer does that is
// still at work. Killing it leaves the file as a writer that died leaves it: there and unlocked.
class LockHoldingChild
{
public:
    // Returns once the child holds the lock, or has failed (started() false).
    explicit LockHoldingChild(const QString &path);
    // Kills the child if it still runs.
    ~LockHoldingChild();

    LockHoldingChild(const LockHoldingChild &) = delete;
    LockHoldingChild &operator=(const LockHoldingChild &) = delete;

    // Whether the child made the file and holds its lock.
    bool started() const { return m_started; }
    // SIGKILL, then waits for the child to end; its lock goes with it.
    void kill();

private:
    pid_t m_child = -1;
    bool m_started = false;
};

} // namespace Tessary::Test
