/*
 * Tests of writing and copying a file so that its name never shows half-written content. Bytes go
 * to a hidden file beside the target, which is synced and closed before it gets its name, and the
 * folder is synced last. RecordedCalls wraps the system calls to log their order and make a chosen
 * one fail; the fixture supplies a temporary folder whose entries show what was left behind. The
 * later tests sweep up hidden files of dead writes, while a lock keeps those of live ones in
 * place.
 */
#include "Platform/DurableFileWrite.h"

#include "Support/FileSizeLimit.h"
#include "Support/ImageFixtures.h"
#include "Support/LockHoldingChild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
    QStringList log;
    QString failing;
    int error = 0;
    // -1 turns the limit off. From 0 up it decides writes by itself, and `failing` is not looked
    // at for them.
    qint64 bytesBeforeFullVolume = -1;
    qint64 bytesWritten = 0;

    // The lambdas keep `this`, so this object must outlive the returned Calls and stay where it
    // is. They read the fields when called, not when made.
    Calls calls()
    {
        Calls calls;
        const Calls real;
        calls.create = [this, real](const QString &path, int *descriptor) {
            return answer("create", [&] { return real.create(path, descriptor); });
        };
        calls.write = [this, real](int descriptor, const char *data, qint64 size, qint64 *written) {
            if (bytesBeforeFullVolume >= 0) {
                log.append("write");
                // With a limit of 4096 and a first call of 20,000 bytes, min() passes on 4096 and
                // the caller sees a short write. Once those are written, the next call finds 4096
                // - 4096 = 0 bytes of room and gets ENOSPC.
                const qint64 room = bytesBeforeFullVolume - bytesWritten;
                if (room <= 0)
                    return ENOSPC;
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

    // Logs the call, then either makes it or returns `error` in its place, running `anyway` first.
    // `Anyway` needs a default type because a template parameter cannot be deduced from a default
    // argument; the empty lambda converts to that function pointer.
    template<typename Real, typename Anyway = void (*)()>
    int answer(
        const QString &name, Real realCall, Anyway anyway = [] {})
    {
        // Repeats in a row are logged once, so a write in many pieces shows as one "write". A name
        // that returns after a different call is logged again, so a wrong order still shows.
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
    // Hidden entries are listed too, so a leftover temporary file makes the comparison with the
    // expected names fail.
    QStringList folderEntries() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir m_dir;
    RecordedCalls m_calls;
};

// Syncing the data first keeps a crash from leaving the target's name on bytes that never reached
// the disk; the folder sync afterwards makes the new name itself last.
TEST_F(DurableFileWriteTest, DataReachTheDiskBeforeTheNameAndTheFolderAfterIt)
{
    const QByteArray bytes(300'000, 'x');
    ASSERT_TRUE(Tessary::Test::writeBytes(path("presets.json"), "old"));
    // A new file made with 0666 under a umask of 022 would end as 0644, so finding 0640 afterwards
    // shows that the replacement took over the old file's permissions.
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
    // st_mode also holds the file type: a regular file reads 0100640, and the mask cuts that to
    // 0640.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(DurableFileWriteTest, ACopyIsWrittenInPiecesAndNamedTheSameWay)
{
    // 3 * 1048576 + 17 = 3145745 bytes, an odd size, so with pieces of any even length the last
    // one is short.
    QByteArray source(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    // The pattern repeats after 251 bytes, which is no power of two, so pieces swapped or written
    // twice would show. Offset 0 holds 0, while offset 1048576 holds 1048576 * 7 % 251 = 39.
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
    // Both the errno handed in and the one expected back. Rows with a byte limit need ENOSPC here,
    // which the limited write returns by itself when room runs out.
    int error;
    qint64 bytesBeforeFullVolume; // -1: `failing` fails outright
    Step step;
};

void PrintTo(const FaultCase &c, std::ostream *os)
{
    *os << c.name;
}

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second
// ::testing::Test base.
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
    EXPECT_FALSE(m_calls.log.contains("syncFolder"));
    EXPECT_EQ(Tessary::Test::readBytes(path("presets.json")), old);
    // The hidden file must be gone as well, even in NamingFails, where it was already complete.
    EXPECT_EQ(folderEntries(), QStringList{"presets.json"});
}

// In VolumeFullFromTheStart the first write already finds 0 - 0 = 0 bytes of room. Close has a row
// of its own because some file systems, NFS among them, can report a delayed write error such as
// an exceeded quota at that point.
INSTANTIATE_TEST_SUITE_P(Calls, DurableFileWriteFaultTest,
                         ::testing::Values(FaultCase{"NoRoomForANewFile", "create", ENOSPC, -1, Step::create},
                                           FaultCase{"VolumeFillsUpMidway", "", ENOSPC, 4096, Step::write},
                                           FaultCase{"VolumeFullFromTheStart", "", ENOSPC, 0, Step::write},
                                           FaultCase{"WriteFails", "write", EIO, -1, Step::write},
                                           FaultCase{"FlushFails", "syncData", EIO, -1, Step::syncData},
                                           FaultCase{"CloseReportsALateFailure", "close", EDQUOT, -1, Step::close},
                                           FaultCase{"NamingFails", "place", EACCES, -1, Step::place}),
                         [](const ::testing::TestParamInfo<FaultCase> &param) { return param.param.name; });

// The new content is already under the target's name when this step fails, and it stays there. A
// caller must therefore look at `step` before taking a failure to mean that the old file is still
// in place.
TEST_F(DurableFileWriteTest, AFolderThatCannotBeSyncedIsReportedAfterTheFileWasNamed)
{
    m_calls.failing = "syncFolder";
    m_calls.error = EIO;
    const Outcome outcome
        = DurableFileWrite::writeFile(path("presets.json"), "new", Placement::replace, m_calls.calls());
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
    EXPECT_EQ(outcome.error, EEXIST);
    EXPECT_EQ(Tessary::Test::readBytes(path("TAKEN.png")), "the first copy");
    EXPECT_EQ(folderEntries(), QStringList{"TAKEN.png"});
}

// Neither a hidden file nor an empty target may remain. The separate step lets a caller tell a bad
// source from trouble at the destination.
TEST_F(DurableFileWriteTest, AMissingSourceMakesNothing)
{
    const Outcome outcome = DurableFileWrite::copyFile(path("missing.png"), path("COPY.png"), Placement::neverReplace);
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
        const Tessary::Test::ScopedFileSizeLimit limit(2000);
        ASSERT_TRUE(limit.isActive());
        // The system can take 2000 of the 3000 bytes and report a short write; a further write at
        // the limit then fails with EFBIG.
        outcome = DurableFileWrite::writeFile(path("presets.json"), QByteArray(3000, 'n'), Placement::replace);
    }
    EXPECT_EQ(outcome.step, Step::write);
    EXPECT_EQ(outcome.error, EFBIG);
    EXPECT_EQ(Tessary::Test::readBytes(path("presets.json")), old);
    EXPECT_EQ(folderEntries(), QStringList{"presets.json"});
}

// --- Hidden files left by writes that died ----------------------------------------------------

bool isPresetFile(const QString &targetName)
{
    return targetName == "presets.json";
}

// The form is a dot, the target, a hyphen, twelve lower-case hex digits and ".tmp". The target may
// hold hyphens itself, as in A-B.png, so the split falls at the last one.
TEST_F(DurableFileWriteTest, HiddenNamesAreRecognisedWithTheirTarget)
{
    EXPECT_EQ(DurableFileWrite::targetOfHiddenName(".presets.json-0123456789ab.tmp"), "presets.json");
    EXPECT_EQ(DurableFileWrite::targetOfHiddenName(".A-B.png-ffffffffffff.tmp"), "A-B.png");
    EXPECT_EQ(DurableFileWrite::targetOfHiddenName(".x-000000000000.tmp"), "x");
    // These miss the form, some by a single character: 11 or 13 digits instead of 12, `g` as a
    // digit, or no target between the dot and the hyphen. A looser match could make a sweep delete
    // a user's file.
    for (const QString &name : QStringList{
             ".presets.json.tmp",
             "presets.json-0123456789ab.tmp",
             ".presets.json-0123456789AB.tmp",
             ".presets.json-0123456789a.tmp",
             ".presets.json-0123456789abc.tmp",
             ".presets.json_0123456789ab.tmp",
             ".presets.json-0123456789ag.tmp",
             ".presets.json-0123456789ab.TMP",
             ".presets.json-0123456789ab.tmp.part",
             ".-0123456789ab.tmp",
             "presets.json",
             "",
         })
        EXPECT_EQ(DurableFileWrite::targetOfHiddenName(name), std::nullopt) << name.toStdString();
}

TEST_F(DurableFileWriteTest, TheHiddenFileOfAWriteHasTheRecognisedName)
{
    QString hidden;
    Calls calls;
    // At the sync the hidden file exists and has not been named yet, so its name can be read from
    // the folder. Unless exactly one entry matches, `hidden` stays empty and the last check fails.
    calls.syncData = [&](int descriptor) {
        const QStringList entries = folderEntries().filter(".tmp");
        if (entries.size() == 1)
            hidden = entries.front();
        return Calls::systemSyncData(descriptor);
    };
    ASSERT_TRUE(DurableFileWrite::writeFile(path("presets.json"), "new", Placement::replace, calls).succeeded());
    EXPECT_EQ(DurableFileWrite::targetOfHiddenName(hidden), "presets.json") << hidden.toStdString();
}

TEST_F(DurableFileWriteTest, OnlyUnheldHiddenFilesOfTheGivenTargetsAreRemoved)
{
    const QStringList stale{".presets.json-0123456789ab.tmp", ".presets.json-ffffffffffff.tmp"};
    const QStringList kept{
        ".presets.json.tmp",
        "presets.json-0123456789ab.tmp",
        ".presets.json-0123456789AB.tmp",
        ".presets.json-0123456789a.tmp",
        ".presets.json-0123456789ab.tmp.part",
        ".settings.json-0123456789ab.tmp", // another target
        "presets.json",
        "My notes.txt",
    };
    for (const QString &name : stale + kept)
        ASSERT_TRUE(Tessary::Test::writeBytes(path(name), "x")) << name.toStdString();
    // The right form, but no regular file: a folder, and a link to a user's file elsewhere.
    const QString folder = ".presets.json-aaaaaaaaaaaa.tmp";
    ASSERT_TRUE(QDir().mkdir(path(folder)));
    QTemporaryDir elsewhere;
    ASSERT_TRUE(Tessary::Test::writeBytes(elsewhere.filePath("theirs"), "theirs"));
    const QString link = ".presets.json-bbbbbbbbbbbb.tmp";
    ASSERT_TRUE(QFile::link(elsewhere.filePath("theirs"), path(link)));
    // Held through another descriptor, as a write in progress holds its file.
    const QString held = ".presets.json-cccccccccccc.tmp";
    const int holder = ::open(QFile::encodeName(path(held)).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    ASSERT_GE(holder, 0);
    // flock belongs to the open file, not to the process, so this lock also stands against a
    // descriptor opened anew in the same process. `holder` must stay open across the sweep, since
    // closing it gives up the lock.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    DurableFileWrite::removeStale(m_dir.path(), isPresetFile);
    ::close(holder);

    QStringList expected = kept + QStringList{folder, link, held};
    expected.sort();
    EXPECT_EQ(folderEntries(), expected);
    EXPECT_EQ(Tessary::Test::readBytes(elsewhere.filePath("theirs")), "theirs");

    // Nothing to do in a folder that cannot be read.
    DurableFileWrite::removeStale(path("gone"), isPresetFile);
}

TEST_F(DurableFileWriteTest, AHiddenFileOfAnotherProcessStaysUntilThatProcessDies)
{
    const QString hidden = path(".presets.json-0123456789ab.tmp");
    Tessary::Test::LockHoldingChild writer(hidden);
    ASSERT_TRUE(writer.started());
    DurableFileWrite::removeStale(m_dir.path(), isPresetFile);
    EXPECT_TRUE(QFileInfo::exists(hidden)) << "removed while its writer lives";
    // The kernel drops a flock lock when the last descriptor for it closes, which the end of the
    // process brings about, so a killed writer needs no clean-up code of its own.
    writer.kill();
    DurableFileWrite::removeStale(m_dir.path(), isPresetFile);
    EXPECT_FALSE(QFileInfo::exists(hidden)) << "left by a killed writer";
}

// A sweep at any step of a write in progress, also after its file was closed and before it is
// named, leaves that write alone.
TEST_F(DurableFileWriteTest, ASweepDuringAWriteKeepsItsHiddenFile)
{
    const auto sweep = [this] { DurableFileWrite::removeStale(m_dir.path(), isPresetFile); };
    Calls calls;
    calls.write = [&](int descriptor, const char *data, qint64 size, qint64 *written) {
        sweep();
        return Calls::systemWrite(descriptor, data, size, written);
    };
    calls.syncData = [&](int descriptor) {
        sweep();
        return Calls::systemSyncData(descriptor);
    };
    // By now the descriptor that went through `close` is gone. The hidden file must still be held
    // by some other means, or the sweep would take it and leave nothing to name.
    calls.place = [&](const QString &from, const QString &to, Placement placement) {
        sweep();
        return Calls::systemPlace(from, to, placement);
    };
    const Outcome outcome = DurableFileWrite::writeFile(path("presets.json"), "new", Placement::replace, calls);
    EXPECT_EQ(outcome.step, Step::none);
    EXPECT_EQ(outcome.error, 0);
    EXPECT_EQ(Tessary::Test::readBytes(path("presets.json")), "new");
    EXPECT_EQ(folderEntries(), QStringList{"presets.json"});
}

// A sweep can take a new hidden file in the moment before its write has marked it: the write
// then starts again under another name instead of writing into a file that has none.
TEST_F(DurableFileWriteTest, AFileSweptBeforeItWasMarkedIsMadeAgain)
{
    QStringList created;
    Calls calls;
    // The write marks its file after create returns, so a sweep in here meets a file that exists
    // but is not held yet.
    calls.create = [&](const QString &hidden, int *descriptor) {
        const int error = Calls::systemCreate(hidden, descriptor);
        created.append(QFileInfo(hidden).fileName());
        // `created` already holds the new name, so size 1 means the first file. A sweep after the
        // second creation would take that file too.
        if (created.size() == 1)
            DurableFileWrite::removeStale(m_dir.path(), isPresetFile);
        return error;
    };
    const Outcome outcome = DurableFileWrite::writeFile(path("presets.json"), "new", Placement::replace, calls);
    EXPECT_TRUE(outcome.succeeded());
    ASSERT_EQ(created.size(), 2);
    EXPECT_NE(created[0], created[1]);
    EXPECT_EQ(Tessary::Test::readBytes(path("presets.json")), "new");
    EXPECT_EQ(folderEntries(), QStringList{"presets.json"});
}

} // namespace
