/*
 * Takes several locks on one path in a temporary directory to check when a lock is refused,
 * retried, released, moved or impossible to create. Separate lock objects compete even within one
 * process, so no second process is needed. Each path lies in its own QTemporaryDir, so tests can't
 * block one another.
 */
#include "Platform/AdvisoryFileLock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

using namespace Tessary;
using namespace std::chrono_literals;

namespace {

constexpr AdvisoryFileLock::Retry noRetry{0, 0ms};

TEST(AdvisoryFileLockTest, TwoLocksOfOneFileConflictEvenInOneProcess)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("presets.json.lock");

    AdvisoryFileLock first(path, noRetry);
    ASSERT_TRUE(first.isLocked());
    const AdvisoryFileLock second(path, noRetry);
    EXPECT_FALSE(second.isLocked());
    EXPECT_EQ(second.error(), EWOULDBLOCK);

    // The object outlives its lock: after this call it reports unlocked, and the same path can be
    // taken again while it still exists.
    first.release();
    EXPECT_FALSE(first.isLocked());
    const AdvisoryFileLock third(path, noRetry);
    EXPECT_TRUE(third.isLocked());
}

TEST(AdvisoryFileLockTest, ALockReleasedWhileRetryingIsTaken)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("presets.json.lock");

    AdvisoryFileLock holder(path, noRetry);
    ASSERT_TRUE(holder.isLocked());
    bool taken = false;
    std::thread waiter([&] { taken = AdvisoryFileLock(path, AdvisoryFileLock::Retry{2000, 5ms}).isLocked(); });
    // The pause gives the waiter time to meet the held lock. If it starts late it finds the file
    // free, so the test still passes.
    std::this_thread::sleep_for(30ms);
    holder.release();
    // The join must come before taken is read, because taken is a plain bool written by the other
    // thread.
    waiter.join();
    EXPECT_TRUE(taken);
}

TEST(AdvisoryFileLockTest, AMovedLockKeepsHoldingAndALockFileThatCannotBeMadeFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("presets.json.lock");

    AdvisoryFileLock moved = AdvisoryFileLock(path, noRetry);
    ASSERT_TRUE(moved.isLocked());
    AdvisoryFileLock holder(std::move(moved));
    EXPECT_TRUE(holder.isLocked());
    EXPECT_FALSE(AdvisoryFileLock(path, noRetry).isLocked());

    // The directory "missing" is never created, so opening the file fails with ENOENT rather than
    // with a conflict.
    const AdvisoryFileLock nowhere(dir.filePath("missing/presets.json.lock"), noRetry);
    EXPECT_FALSE(nowhere.isLocked());
    EXPECT_EQ(nowhere.error(), ENOENT);
}

} // namespace
