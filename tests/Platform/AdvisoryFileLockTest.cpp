/*
 * Checks how a file lock behaves under contention, retries, moves and failure to create the file.
 * Each test works in its own temporary directory and reads the result from isLocked() and, on
 * failure, an errno value from error(). Rivals are lock objects in the same process, and a pause
 * callback marks the gaps between attempts.
 */
#include "Platform/AdvisoryFileLock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <vector>

using namespace Tessary;
using namespace std::chrono_literals;

namespace {

const AdvisoryFileLock::Retry noRetry{0, 0ms};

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

    // The failed second lock is still alive here, so third succeeding shows that a refused object
    // holds nothing.
    first.release();
    EXPECT_FALSE(first.isLocked());
    const AdvisoryFileLock third(path, noRetry);
    EXPECT_TRUE(third.isLocked());
}

// The holder lets go during the waiter's pauses between attempts, never before its first attempt.
TEST(AdvisoryFileLockTest, ALockReleasedWhileRetryingIsTakenAndOneHeldThroughoutIsGivenUp)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("presets.json.lock");

    AdvisoryFileLock holder(path, noRetry);
    ASSERT_TRUE(holder.isLocked());
    std::vector<std::chrono::milliseconds> pauses;
    AdvisoryFileLock::Retry retry{5, 7ms};
    // Attempts one and two fail; the second pause frees the lock, so attempt three succeeds after
    // two 7ms pauses.
    retry.pause = [&](std::chrono::milliseconds interval) {
        pauses.push_back(interval);
        if (pauses.size() == 2)
            holder.release();
    };
    const AdvisoryFileLock taken(path, retry);
    EXPECT_TRUE(taken.isLocked());
    EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>({7ms, 7ms}));

    pauses.clear();
    // This callback releases nothing, and taken stays in scope, so every attempt fails.
    retry.pause = [&](std::chrono::milliseconds interval) { pauses.push_back(interval); };
    const AdvisoryFileLock refused(path, retry);
    EXPECT_FALSE(refused.isLocked());
    EXPECT_EQ(refused.error(), EWOULDBLOCK);
    // The first attempt is not counted: five retries mean five pauses.
    EXPECT_EQ(pauses.size(), 5u) << "asked again once per attempt";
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

    // The parent directory does not exist, so the error is ENOENT rather than EWOULDBLOCK.
    const AdvisoryFileLock nowhere(dir.filePath("missing/presets.json.lock"), noRetry);
    EXPECT_FALSE(nowhere.isLocked());
    EXPECT_EQ(nowhere.error(), ENOENT);
}

} // namespace
