/*
 * Checks that a file is written under another name first, flushed, closed, and only then given its
 * real name, with the folder synced last. RecordedCalls wraps the real system calls, logs their
 * order and can make one of them fail, so every test still works on real files in a temporary
 * folder. After each failure the tests look at the reported step and errno, at the target's
 * content and at the folder listing, where a leftover file would show up. A few tests use the
 * default calls and provoke a real error instead.
 */
#include "Platform/DurableFileWrite.h"

#include "Support/FileSizeLimit.h"
#include "Support/ImageFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <sys/stat.h>

using namespace Tessary;
using DurableFileWrite::Calls;
using DurableFileWrite::Outcome;
using DurableFileWrite::Placement;
using DurableFileWrite::Step;

namespace {

// The real calls, each recorded by name; a named call can be made to fail with an errno. "write"
// can also fail only after `bytesBeforeFullVolume` bytes, as a volume filling up does.
struct RecordedCalls
{
    // Names of the calls in order. answer() merges neighbouring repeats, but the full-volume
    // branch of write logs each attempt.
    QStringList log;
    // Empty matches no call, so by default everything reaches the real functions.
    QString failing;
    int error = 0;
    // A negative value switches the limit off; 0 makes the very first write fail.
    qint64 bytesBeforeFullVolume = -1;
    // Running total over all writes, so the limit holds however the data are split into pieces.
    qint64 bytesWritten = 0;

    // The returned functions capture this object by pointer, so it must stay alive and in place
    // for as long as they are used.
    Calls calls()
    {
        Calls calls;
        // A default-constructed Calls holds the real functions. Each lambda keeps its own copy of
        // it, because this local is gone once calls() returns.
        const Calls real;
        calls.create = [this, real](const QString &path, int *descriptor) {
            return answer("create", [&] { return real.create(path, descriptor); });
        };
        calls.write = [this, real](int descriptor, const char *data, qint64 size, qint64 *written) {
            if (bytesBeforeFullVolume >= 0) {
                log.append("write");
                const qint64 room = bytesBeforeFullVolume - bytesWritten;
                if (room <= 0)
                    return ENOSPC;
                // Cutting the size to the room left produces a short write first and the error on
                // the next call. With a limit of 4096 and 20,000 bytes offered, 4096 are passed
                // on; once they are written the room is 0 and the next write gets ENOSPC.
                const int result = real.write(descriptor, data, std::min(size, room), written);
                bytesWritten += *written;
                return result;
            }
            return answer("write", [&] { return real.write(descriptor, data, size, written); });
        };
        calls.syncData
            = [this, real](int descriptor) { return answer("syncData", [&] { return real.syncData(descriptor); }); };
        calls.close = [this, real](int descriptor) {
            // A failing close still releases the descriptor, as on Linux.
            return answer(
                "close", [&] { return real.close(descriptor); }, [&] { real.close(descriptor); });
        };
        calls.place = [this, real](const QString &from, const QString &to, Placement placement) {
            return answer("place", [&] { return real.place(from, to, placement); });
        };
        calls.syncFolder = [this, real](const QString &folder) {
            return answer("syncFolder", [&] { return real.syncFolder(folder); });
        };
        return calls;
    }

    // Logs the call, then either fails it with the chosen errno or forwards it. `anyway` runs only
    // on the failing path, for calls that must have their effect even when they report an error;
    // by default it does nothing.
    template<typename Real, typename Anyway = void (*)()>
    int answer(
        const QString &name, Real realCall, Anyway anyway = [] {})
    {
        // A large file may take several writes. Merging neighbouring repeats keeps the expected
        // log independent of the piece size.
        if (log.isEmpty() || log.last() != name)
            log.append(name);
        if (name == failing) {
            anyway();
            return error;
        }
        return realCall();
    }
};

class DurableFileWriteTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QStringList folderEntries() const
    {
        // Hidden entries are listed too, since otherwise a leftover temporary file with a leading
        // dot would go unnoticed.
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir m_dir;
    RecordedCalls m_calls;
};

TEST_F(DurableFileWriteTest, DataReachTheDiskBeforeTheNameAndTheFolderAfterIt)
{
    const QByteArray bytes(300'000, 'x');
    ASSERT_TRUE(Tessary::Test::writeBytes(path("presets.json"), "old"));
    // An unusual mode is set on the old file so that the check at the end can tell a carried-over
    // mode from a default one.
    ASSERT_EQ(::chmod(QFile::encodeName(path("presets.json")).constData(), 0640), 0);

    const Outcome outcome
        = DurableFileWrite::writeFile(path("presets.json"), bytes, Placement::replace, m_calls.calls());
    EXPECT_TRUE(outcome.succeeded());
    EXPECT_EQ(m_calls.log, QStringList({"create", "write", "syncData", "close", "place", "syncFolder"}));
    EXPECT_EQ(Tessary::Test::readBytes(path("presets.json")), bytes);
    EXPECT_EQ(folderEntries(), QStringList{"presets.json"});
    struct stat status
    { };
    ASSERT_EQ(::stat(QFile::encodeName(path("presets.json")).constData(), &status), 0);
    // The mask drops the file type bits and keeps the permission bits, including setuid, setgid
    // and sticky.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(DurableFileWriteTest, ACopyIsWrittenInPiecesAndNamedTheSameWay)
{
    // 3 MiB plus 17 bytes, so the size is no multiple of a round piece size and the last piece is
    // a short one. The pattern repeats every 251 bytes, a prime, so pieces of a power-of-two size
    // that are swapped or repeated change the content.
    QByteArray source(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < source.size(); ++i)
        source[i] = char(i * 7 % 251);
    ASSERT_TRUE(Tessary::Test::writeBytes(path("source.png"), source));

    const Outcome outcome
        = DurableFileWrite::copyFile(path("source.png"), path("COPY.png"), Placement::neverReplace, m_calls.calls());
    EXPECT_TRUE(outcome.succeeded());
    EXPECT_EQ(m_calls.log, QStringList({"create", "write", "syncData", "close", "place", "syncFolder"}));
    EXPECT_EQ(Tessary::Test::readBytes(path("COPY.png")), source);
    EXPECT_EQ(folderEntries(), QStringList({"COPY.png", "source.png"}));
}

// One failing call: the target keeps its old content byte for byte and no hidden file is left.
struct FaultCase
{
    std::string name;
    QString failing;
    // Also the errno expected in the outcome. Rows with a byte limit must use ENOSPC, because that
    // is what the limited write returns.
    int error;
    qint64 bytesBeforeFullVolume; // -1: `failing` fails outright
    Step step;
};

void PrintTo(const FaultCase &c, std::ostream *os)
{
    *os << c.name;
}

class DurableFileWriteFaultTest
    : public DurableFileWriteTest
    , public ::testing::WithParamInterface<FaultCase>
{ };

TEST_P(DurableFileWriteFaultTest, AFailureBeforeTheNamingLeavesTheOldFileAsItWas)
{
    const FaultCase &c = GetParam();
    const QByteArray old = "{\"presets\": [], \"schemaVersion\": 2}\n";
    ASSERT_TRUE(Tessary::Test::writeBytes(path("presets.json"), old));
    m_calls.failing = c.failing;
    m_calls.error = c.error;
    m_calls.bytesBeforeFullVolume = c.bytesBeforeFullVolume;

    const Outcome outcome = DurableFileWrite::writeFile(path("presets.json"), QByteArray(20'000, 'n'),
                                                        Placement::replace, m_calls.calls());
    EXPECT_EQ(outcome.step, c.step);
    EXPECT_EQ(outcome.error, c.error);
    // The folder is synced only after the naming, so none of these failures may get that far.
    EXPECT_FALSE(m_calls.log.contains("syncFolder"));
    EXPECT_EQ(Tessary::Test::readBytes(path("presets.json")), old);
    EXPECT_EQ(folderEntries(), QStringList{"presets.json"});
}

// One row for each step up to the naming, plus two for a full volume. Those two leave `failing`
// empty, since the byte limit brings about the error: 4096 fails after a partial write, 0 before
// any byte is written. The close row matters because a file system may report a failed write only
// then.
INSTANTIATE_TEST_SUITE_P(Calls, DurableFileWriteFaultTest,
                         ::testing::Values(FaultCase{"NoRoomForANewFile", "create", ENOSPC, -1, Step::create},
                                           FaultCase{"VolumeFillsUpMidway", "", ENOSPC, 4096, Step::write},
                                           FaultCase{"VolumeFullFromTheStart", "", ENOSPC, 0, Step::write},
                                           FaultCase{"WriteFails", "write", EIO, -1, Step::write},
                                           FaultCase{"FlushFails", "syncData", EIO, -1, Step::syncData},
                                           FaultCase{"CloseReportsALateFailure", "close", EDQUOT, -1, Step::close},
                                           FaultCase{"NamingFails", "place", EACCES, -1, Step::place}),
                         [](const ::testing::TestParamInfo<FaultCase> &param) { return param.param.name; });

TEST_F(DurableFileWriteTest, AFolderThatCannotBeSyncedIsReportedAfterTheFileWasNamed)
{
    m_calls.failing = "syncFolder";
    m_calls.error = EIO;
    const Outcome outcome
        = DurableFileWrite::writeFile(path("presets.json"), "new", Placement::replace, m_calls.calls());
    // The outcome is an error although the new content is already in place. Callers must therefore
    // not take this step to mean that the old file is still there.
    EXPECT_EQ(outcome.step, Step::syncFolder);
    EXPECT_EQ(outcome.error, EIO);
    EXPECT_EQ(Tessary::Test::readBytes(path("presets.json")), "new");
    EXPECT_EQ(folderEntries(), QStringList{"presets.json"});
}

TEST_F(DurableFileWriteTest, NeverReplaceLeavesAnExistingFileAndCleansUp)
{
    ASSERT_TRUE(Tessary::Test::writeBytes(path("TAKEN.png"), "the first copy"));
    const Outcome outcome = DurableFileWrite::writeFile(path("TAKEN.png"), "a second", Placement::neverReplace);
    EXPECT_EQ(outcome.step, Step::place);
    // No calls are passed here, so EEXIST comes from the real naming step, and the temporary file
    // has to be removed after it.
    EXPECT_EQ(outcome.error, EEXIST);
    EXPECT_EQ(Tessary::Test::readBytes(path("TAKEN.png")), "the first copy");
    EXPECT_EQ(folderEntries(), QStringList{"TAKEN.png"});
}

TEST_F(DurableFileWriteTest, AMissingSourceMakesNothing)
{
    const Outcome outcome = DurableFileWrite::copyFile(path("missing.png"), path("COPY.png"), Placement::neverReplace);
    // The source is opened before anything is created, so a missing one leaves not even an empty
    // target behind.
    EXPECT_EQ(outcome.step, Step::readSource);
    EXPECT_EQ(outcome.error, ENOENT);
    EXPECT_TRUE(folderEntries().isEmpty());
}

// A real short write: the process may write no file past its size limit.
TEST_F(DurableFileWriteTest, AFileThatOutgrowsTheRoomLeftIsNeverNamed)
{
    const QByteArray old = "old content";
    ASSERT_TRUE(Tessary::Test::writeBytes(path("presets.json"), old));
    Outcome outcome;
    {
        // The old content is written before the limit applies. Of the 3000 bytes only 2000 fit, so
        // the write ends with EFBIG. The inner scope lifts the limit again before the results are
        // checked.
        const Tessary::Test::ScopedFileSizeLimit limit(2000);
        // Without an active limit the write would simply succeed and the checks below would fail
        // for a misleading reason.
        ASSERT_TRUE(limit.isActive());
        outcome = DurableFileWrite::writeFile(path("presets.json"), QByteArray(3000, 'n'), Placement::replace);
    }
    EXPECT_EQ(outcome.step, Step::write);
    EXPECT_EQ(outcome.error, EFBIG);
    EXPECT_EQ(Tessary::Test::readBytes(path("presets.json")), old);
    EXPECT_EQ(folderEntries(), QStringList{"presets.json"});
}

} // namespace
