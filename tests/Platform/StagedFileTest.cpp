/*
 * Exercises the writing of a file in staging and its placement under a final name, on a real
 * temporary folder with single system calls replaced to force failures. A StagedFile is created
 * for a destination, written through its descriptor and then placed once; it is either unnamed,
 * with an empty path, or has a hidden name beside the destination when unnamed files are refused.
 * The tests follow that path: results of placing, order of flushes and renames, errors on
 * creation, clean-up on destruction. The last group covers the sweep that removes abandoned staged
 * names while sparing those in use.
 */
#include "Platform/StagedFile.h"

#include "Support/FileSystemFaults.h"
#include "Support/ImageFixtures.h"
#include "Support/LockHoldingChild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <stdexcept>

#include <fcntl.h>

using namespace Tessary;
using namespace Tessary::Test;

namespace {

using Result = FilePlacement::Result;

// The extensions a sweep may touch. They are matched whole and by case, so "tif" and "JPG" do not
// count as staged forms.
const QStringList s_extensions{QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("tiff"),
                               QStringLiteral("heic")};

// Lets the checks compare words, so a failure prints "placed" or "failed" instead of a number. The
// final return is reached only by a value outside the enumerators.
const char *resultName(Result result)
{
    switch (result) {
    case Result::placed:
        return "placed";
    case Result::destinationExists:
        return "destinationExists";
    case Result::failed:
        return "failed";
    }
    return "?";
}

// Builds a name of the staged form by hand: hidden prefix, upper-case UUID with dashes but no
// braces, then the extension. As no StagedFile stands behind it, a file of this name looks like
// one left by a dead writer.
QString stagedName(const QString &extension)
{
    return QStringLiteral(".Kelvra-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('.')
        + extension;
}

// Goes through the descriptor because an unnamed file has no path to open. The call returns an
// error number, so 0 means that everything was written.
bool writeThrough(const StagedFile &staged, const QByteArray &content)
{
    return FileSystemCalls{}.writeAll(staged.descriptor(), content.constData(), content.size()) == 0;
}

// Gives each test a folder of its own, which is deleted with the fixture. A fatal failure in
// SetUp() keeps the test body from running.
class StagedFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QStringList names() const
    {
        // Hidden entries must be asked for, or a leftover staged name, which starts with a dot,
        // would go unnoticed. The System filter adds entries such as broken links.
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
};

// --- Creating and placing, on the real file system --------------------------------------------

enum class AtDestination {
    nothing,
    file,
    folder,
};

// One combination of staging method, permission to replace and what already stands at the
// destination, with the outcome it must have.
struct PlaceCase
{
    const char *name;
    int unnamedRefusal; // 0: unnamed files work; else the errno of O_TMPFILE (named staging)
    bool replaceExisting;
    AtDestination existing;
    Result expected;
    const char *content; // at the destination afterwards; nullptr for a folder
};

class StagedFilePlaceTest
    : public StagedFileTest
    , public ::testing::WithParamInterface<PlaceCase>
{ };

TEST_P(StagedFilePlaceTest, PlacesOnlyAsAllowedAndLeavesNoStagedName)
{
    const PlaceCase &row = GetParam();
    const QString destination = path(QStringLiteral("framed.jpg"));
    if (row.existing == AtDestination::file) {
        ASSERT_TRUE(writeBytes(destination, "old"));
    }
    if (row.existing == AtDestination::folder) {
        ASSERT_TRUE(QDir().mkdir(destination));
    }
    // Taken after the destination is prepared, so the count at the end shows only what staging and
    // placing changed.
    const QStringList before = names();
    // A default object makes the real system calls; replacing one member redirects that call
    // alone. Refusing only the unnamed open pushes StagedFile into named staging on any volume.
    FileSystemCalls calls;
    if (row.unnamedRefusal != 0)
        calls.open = refusingUnnamedFiles(row.unnamedRefusal);
    {
        // The inner scope ends the object's life before the folder is examined, so the checks
        // after it include what the destructor removes.
        StagedFile staged(destination, QStringLiteral("jpg"), calls);
        ASSERT_EQ(staged.error(), 0);
        ASSERT_GE(staged.descriptor(), 0);
        // The case wants an unnamed file, but a path shows that the volume made StagedFile fall
        // back to a name. Going on would test the wrong method.
        if (row.unnamedRefusal == 0 && !staged.path().isEmpty())
            GTEST_SKIP() << "this volume has no unnamed files";
        EXPECT_EQ(staged.path().isEmpty(), row.unnamedRefusal == 0);
        // An unnamed file is nowhere in the folder; a staged name is hidden beside the destination.
        EXPECT_EQ(stagedNames(m_dir.path()).size(), row.unnamedRefusal == 0 ? 0 : 1);
        ASSERT_TRUE(writeThrough(staged, "framed"));
        EXPECT_STREQ(resultName(staged.place(row.replaceExisting)), resultName(row.expected));
        // The second attempt fails whatever the first returned. Even after destinationExists the
        // same object cannot be placed again; a caller needs a new one.
        EXPECT_STREQ(resultName(staged.place(row.replaceExisting)), "failed") << "placed once only";
    }
    if (row.content) {
        EXPECT_EQ(readBytes(destination), QByteArray(row.content));
    } else {
        EXPECT_TRUE(QFileInfo(destination).isDir());
    }
    EXPECT_TRUE(stagedNames(m_dir.path()).isEmpty()) << stagedNames(m_dir.path()).join(u' ').toStdString();
    // Only a placement on a free name adds an entry. Replacing a file keeps the count, and so does
    // a refusal, whichever way the file was staged.
    const bool added = row.existing == AtDestination::nothing && row.expected == Result::placed;
    EXPECT_EQ(names().size(), before.size() + (added ? 1 : 0)) << names().join(u' ').toStdString();
}

// A folder is refused in two ways: without permission to replace it is simply an existing
// destination, with permission it is a failure. EOPNOTSUPP is what a file system without unnamed
// files reports; EISDIR comes from a kernel that does not know the flag and sees an attempt to
// open a folder for writing. Both must lead to named staging.
INSTANTIATE_TEST_SUITE_P(
    Cases, StagedFilePlaceTest,
    ::testing::Values(
        PlaceCase{"UnnamedToAFreeName", 0, false, AtDestination::nothing, Result::placed, "framed"},
        PlaceCase{"UnnamedNeverOverAFile", 0, false, AtDestination::file, Result::destinationExists, "old"},
        PlaceCase{"UnnamedNeverOverAFolder", 0, false, AtDestination::folder, Result::destinationExists, nullptr},
        PlaceCase{"UnnamedReplacesAFile", 0, true, AtDestination::file, Result::placed, "framed"},
        PlaceCase{"UnnamedReplacingToAFreeName", 0, true, AtDestination::nothing, Result::placed, "framed"},
        PlaceCase{"UnnamedNeverReplacesAFolder", 0, true, AtDestination::folder, Result::failed, nullptr},
        PlaceCase{"NamedWhereUnsupportedToAFreeName", EOPNOTSUPP, false, AtDestination::nothing, Result::placed,
                  "framed"},
        PlaceCase{"NamedWhereUnsupportedNeverOverAFile", EOPNOTSUPP, false, AtDestination::file,
                  Result::destinationExists, "old"},
        PlaceCase{"NamedWhereUnsupportedReplacesAFile", EOPNOTSUPP, true, AtDestination::file, Result::placed,
                  "framed"},
        PlaceCase{"NamedWhereTheKernelHasNoneToAFreeName", EISDIR, false, AtDestination::nothing, Result::placed,
                  "framed"},
        PlaceCase{"NamedWhereTheKernelHasNoneReplacesAFile", EISDIR, true, AtDestination::file, Result::placed,
                  "framed"}),
    [](const ::testing::TestParamInfo<PlaceCase> &row) { return std::string(row.param.name); });

// --- The order of the calls, and their failures -----------------------------------------------

struct CallCase
{
    const char *name;
    bool named;
    bool replaceExisting;
    const char *failingCall; // "" for none
    // Returned by the fake as a positive error number, with 0 for success. The `open` member
    // differs: it returns a descriptor or a negative error number.
    int error;
    Result expected;
    const char *calls; // the calls made by place(), in order
    const char *content; // at the destination afterwards ("" for none); it held "old" when replacing
};

class StagedFileCallTest
    : public StagedFileTest
    , public ::testing::WithParamInterface<CallCase>
{ };

// The data must reach the disk before the name does, or a crash could leave the final name on a
// file with missing content. Flushing the folder afterwards makes the new name itself last.
TEST_P(StagedFileCallTest, FlushesTheDataBeforeTheNameAndTheFolderAfter)
{
    const CallCase &row = GetParam();
    const QString destination = path(QStringLiteral("framed.png"));
    if (row.replaceExisting) {
        ASSERT_TRUE(writeBytes(destination, "old"));
    }
    QStringList calls;
    // Records the call and tells whether it is the one to fail. Each fake asks exactly once, since
    // a second question would add the call to the list twice. Calls that are not chosen go on to
    // the real system, so the files on disk really change.
    const auto fails = [&](const char *call) {
        calls.append(QString::fromLatin1(call));
        return QByteArray(row.failingCall) == call;
    };
    FileSystemCalls fakes;
    if (row.named)
        fakes.open = refusingUnnamedFiles(EOPNOTSUPP);
    fakes.syncData
        = [&](int descriptor) { return fails("syncData") ? row.error : FileSystemCalls::systemSyncData(descriptor); };
    // A link cannot take over a name in use. An unnamed file that replaces another is therefore
    // linked to a hidden name first and then renamed over the destination, which is why those
    // cases list both calls.
    fakes.linkDescriptor = [&](int descriptor, const QString &to) {
        return fails("linkDescriptor") ? row.error : FileSystemCalls::systemLinkDescriptor(descriptor, to);
    };
    // The step for a named file that may not replace anything: the check for an existing
    // destination and the rename are one operation, so no file can appear in between.
    fakes.renameNoReplace = [&](const QString &from, const QString &to) {
        return fails("renameNoReplace") ? row.error : FileSystemCalls::systemRenameNoReplace(from, to);
    };
    fakes.rename = [&](const QString &from, const QString &to) {
        return fails("rename") ? row.error : FileSystemCalls::systemRename(from, to);
    };
    // The folder to flush is the one that holds the destination, as that is where the name
    // changes.
    fakes.syncFolder = [&](const QString &folder) {
        EXPECT_EQ(folder.toStdString(), m_dir.path().toStdString());
        return fails("syncFolder") ? row.error : FileSystemCalls::systemSyncFolder(folder);
    };
    {
        StagedFile staged(destination, QStringLiteral("png"), fakes);
        ASSERT_EQ(staged.error(), 0);
        if (!row.named && !staged.path().isEmpty())
            GTEST_SKIP() << "this volume has no unnamed files";
        ASSERT_TRUE(writeThrough(staged, "framed"));
        EXPECT_STREQ(resultName(staged.place(row.replaceExisting)), resultName(row.expected));
        // Why it failed, for the user: the failed call's own error.
        EXPECT_EQ(staged.placeError(), row.expected == Result::failed ? row.error : 0);
    }
    // Comparing the whole list catches an extra or misplaced call as well as a missing one.
    // Removal is not recorded, so cleaning up a hidden name does not show here.
    EXPECT_EQ(calls.join(u' ').toStdString(), row.calls);
    const QByteArray content = QFileInfo::exists(destination) ? readBytes(destination) : QByteArray();
    EXPECT_EQ(content, QByteArray(row.content));
    EXPECT_TRUE(stagedNames(m_dir.path()).isEmpty()) << stagedNames(m_dir.path()).join(u' ').toStdString();
}

// When the rename fails with EACCES, the file has already been linked to a hidden name: the list
// ends at "rename", "old" stays at the destination and the hidden name is gone afterwards. A
// folder flush that fails with EIO comes too late to undo anything, so the result is failed
// although "framed" is in place. EINVAL from that flush means that the folder cannot be flushed at
// all and still counts as placed.
INSTANTIATE_TEST_SUITE_P(
    Calls, StagedFileCallTest,
    ::testing::Values(
        CallCase{"Unnamed", false, false, "", 0, Result::placed, "syncData linkDescriptor syncFolder", "framed"},
        CallCase{"UnnamedReplacing", false, true, "", 0, Result::placed, "syncData linkDescriptor rename syncFolder",
                 "framed"},
        CallCase{"Named", true, false, "", 0, Result::placed, "syncData renameNoReplace syncFolder", "framed"},
        CallCase{"NamedReplacing", true, true, "", 0, Result::placed, "syncData rename syncFolder", "framed"},
        CallCase{"FlushFailsNamesNothing", false, false, "syncData", EIO, Result::failed, "syncData", ""},
        CallCase{"FlushFailsKeepsTheOldFile", false, true, "syncData", ENOSPC, Result::failed, "syncData", "old"},
        CallCase{"NamedFlushFailsKeepsTheOldFile", true, true, "syncData", EIO, Result::failed, "syncData", "old"},
        CallCase{"LinkFails", false, false, "linkDescriptor", EIO, Result::failed, "syncData linkDescriptor", ""},
        CallCase{"LinkFindsAFile", false, false, "linkDescriptor", EEXIST, Result::destinationExists,
                 "syncData linkDescriptor", ""},
        CallCase{"ReplacingLinkFails", false, true, "linkDescriptor", ENOSPC, Result::failed, "syncData linkDescriptor",
                 "old"},
        CallCase{"ReplacingRenameFailsRemovesTheHiddenName", false, true, "rename", EACCES, Result::failed,
                 "syncData linkDescriptor rename", "old"},
        CallCase{"FolderFlushFails", false, false, "syncFolder", EIO, Result::failed,
                 "syncData linkDescriptor syncFolder", "framed"},
        CallCase{"FolderThatCannotBeFlushed", false, false, "syncFolder", EINVAL, Result::placed,
                 "syncData linkDescriptor syncFolder", "framed"}),
    [](const ::testing::TestParamInfo<CallCase> &row) { return std::string(row.param.name); });

// --- Creation ---------------------------------------------------------------------------------

TEST_F(StagedFileTest, CreationFailsWithTheSystemsError)
{
    {
        // The parent folder does not exist. The constructor reports this through error() rather
        // than by throwing, and leaves the descriptor at -1.
        const StagedFile staged(path(QStringLiteral("gone/framed.jpg")), QStringLiteral("jpg"));
        EXPECT_EQ(staged.error(), ENOENT);
        EXPECT_EQ(staged.descriptor(), -1);
    }
    {
        FileSystemCalls calls;
        // The negative value is how `open` reports an error; error() gives it back as the positive
        // EROFS. Calling place() after a failed creation is allowed and just fails.
        calls.open = [](const QString &, int) { return -EROFS; };
        StagedFile staged(path(QStringLiteral("framed.jpg")), QStringLiteral("jpg"), calls);
        EXPECT_EQ(staged.error(), EROFS);
        EXPECT_STREQ(resultName(staged.place(false)), "failed");
    }
    {
        // Named staging where even that is refused.
        FileSystemCalls calls;
        // O_TMPFILE is made of several bits, one of them shared with O_DIRECTORY, so the test must
        // ask for all of them; a plain non-zero check would also match the opening of a folder.
        // The error kept is that of the second, named attempt: EACCES, not EOPNOTSUPP.
        calls.open
            = [](const QString &, int flags) { return (flags & O_TMPFILE) == O_TMPFILE ? -EOPNOTSUPP : -EACCES; };
        const StagedFile staged(path(QStringLiteral("framed.jpg")), QStringLiteral("jpg"), calls);
        EXPECT_EQ(staged.error(), EACCES);
        EXPECT_TRUE(staged.path().isEmpty());
    }
    // None of the three failed creations may leave an entry, hidden ones included.
    EXPECT_TRUE(names().isEmpty());
}

TEST_F(StagedFileTest, AFolderThatCannotBeWrittenRefusesTheFile)
{
    // Permission bits do not hold root back, so the refusal could not be provoked.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only folder";
    const QString folder = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    // 0 leaves the real open in place and tries an unnamed file first; EOPNOTSUPP goes to the
    // named one. Both need write permission on the folder and must report the same error.
    for (const int refusal : {0, EOPNOTSUPP}) {
        FileSystemCalls calls;
        if (refusal != 0)
            calls.open = refusingUnnamedFiles(refusal);
        const StagedFile staged(folder + QStringLiteral("/framed.jpg"), QStringLiteral("jpg"), calls);
        EXPECT_EQ(staged.error(), EACCES);
    }
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(StagedFileTest, TheStagedNameGoesOnEveryWayOut)
{
    QString stagedPath;
    try {
        FileSystemCalls calls;
        calls.open = refusingUnnamedFiles(EOPNOTSUPP);
        const StagedFile staged(path(QStringLiteral("a.heic")), QStringLiteral("heic"), calls);
        // Copied out because the object is destroyed while the exception unwinds, before the
        // checks can ask for its path.
        stagedPath = staged.path();
        ASSERT_TRUE(writeThrough(staged, "half written"));
        throw std::runtime_error("encoder failed");
    } catch (const std::runtime_error &) { }
    // With an empty path the next check would prove nothing: it has to be shown that there was a
    // staged name to remove.
    ASSERT_FALSE(stagedPath.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(stagedPath));
    EXPECT_TRUE(names().isEmpty());

    // A removal that throws: the destructor neither throws nor leaks the descriptor.
    int closed = 0;
    {
        FileSystemCalls calls;
        calls.open = refusingUnnamedFiles(EOPNOTSUPP);
        // Stands for a clean-up step that throws. An exception leaving a destructor would end the
        // program, so it has to be caught inside, and the descriptor still has to be closed.
        calls.remove = [](const QString &) -> int { throw std::runtime_error("remove failed"); };
        calls.close = [&closed](int descriptor) {
            ++closed;
            return FileSystemCalls::systemClose(descriptor);
        };
        const StagedFile staged(path(QStringLiteral("b.heic")), QStringLiteral("heic"), calls);
        stagedPath = staged.path();
    }
    EXPECT_EQ(closed, 1);
    // Since the removal threw, the name is still there. Deleting it here confirms that.
    ASSERT_TRUE(QFile::remove(stagedPath));
}

// --- Stale staged files -----------------------------------------------------------------------

TEST_F(StagedFileTest, OnlyStaleFilesOfExactlyTheStagedFormAreRemoved)
{
    const QString staleJpeg = stagedName(QStringLiteral("jpg"));
    const QString staleHeic = stagedName(QStringLiteral("heic"));
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Each name departs from the staged form in some respect, such as letter case, a suffix, an
    // unlisted extension, no leading dot, missing dashes or added braces. A sweep that took any of
    // them could delete a user's file.
    const QStringList kept{
        QStringLiteral(".Kelvra-") + uuid + QStringLiteral(".jpg"), // lower case
        stagedName(QStringLiteral("jpg")) + QStringLiteral(".part"),
        stagedName(QStringLiteral("gif")),
        stagedName(QStringLiteral("JPG")),
        stagedName(QStringLiteral("jpg")).mid(1), // not hidden
        QStringLiteral(".Kelvra-") + uuid.toUpper().remove(u'-') + QStringLiteral(".png"),
        QStringLiteral(".Kelvra-{") + uuid.toUpper() + QStringLiteral("}.png"),
        QStringLiteral("photo.jpg"),
    };
    for (const QString &name : kept + QStringList{staleJpeg, staleHeic})
        ASSERT_TRUE(writeBytes(path(name), "x")) << name.toStdString();
    // Same form, but no regular file: a folder, a link to a file elsewhere.
    const QString folder = stagedName(QStringLiteral("png"));
    ASSERT_TRUE(QDir().mkdir(path(folder)));
    const QString link = stagedName(QStringLiteral("tiff"));
    // The link points to a file that must survive. Its content is checked after the sweep, so
    // following the link instead of leaving it alone would show.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("photo.jpg")), path(link)));

    // A staged file being written now, in this process.
    FileSystemCalls named;
    named.open = refusingUnnamedFiles(EOPNOTSUPP);
    // This name has exactly the staged form and a listed extension. What spares it is that its
    // writer still has it in use, even though the sweep runs in the same process.
    StagedFile live(path(QStringLiteral("live.jpg")), QStringLiteral("jpg"), named);
    ASSERT_FALSE(live.path().isEmpty());
    ASSERT_TRUE(writeThrough(live, "live"));

    StagedFile::removeStale(m_dir.path(), s_extensions);

    // Of the 13 entries present before the sweep, 11 must remain: the eight in `kept`, the folder,
    // the link and the live file. Both lists are sorted, as the order of a folder listing is not
    // what is being tested.
    QStringList expected = kept + QStringList{folder, link, QFileInfo(live.path()).fileName()};
    expected.sort();
    QStringList left = names();
    left.sort();
    EXPECT_EQ(left, expected);
    EXPECT_EQ(readBytes(path(QStringLiteral("photo.jpg"))), "x");
    // Placing the live file after the sweep shows that it was left usable, not merely present.
    EXPECT_STREQ(resultName(live.place(false)), "placed");
    EXPECT_EQ(readBytes(path(QStringLiteral("live.jpg"))), "live");

    // Nothing to do in a folder that cannot be read.
    StagedFile::removeStale(path(QStringLiteral("gone")), s_extensions);
}

TEST_F(StagedFileTest, AFileStagedByAnotherProcessStaysUntilThatProcessDies)
{
    const QString staged = path(stagedName(QStringLiteral("jpg")));
    // A second process holds the file while the first sweep runs. The two sweeps are identical, so
    // only the death of that process can explain why the second one removes the file.
    LockHoldingChild writer(staged);
    ASSERT_TRUE(writer.started());
    StagedFile::removeStale(m_dir.path(), s_extensions);
    EXPECT_TRUE(QFileInfo::exists(staged)) << "removed while its writer lives";
    writer.kill();
    StagedFile::removeStale(m_dir.path(), s_extensions);
    EXPECT_FALSE(QFileInfo::exists(staged)) << "left by a killed writer";
}

// A sweep by another job can take a new staged name in the moment before its writer has marked
// it: the writer then stages under another name instead of writing into a file that has none.
TEST_F(StagedFileTest, AStagedNameSweptBeforeItWasMarkedIsMadeAgain)
{
    QStringList opened;
    FileSystemCalls calls;
    calls.open = [&](const QString &openedPath, int flags) {
        const int descriptor = refusingUnnamedFiles(EOPNOTSUPP)(openedPath, flags);
        // Only the creation of a named file carries O_CREAT, so the refused unnamed attempt before
        // it is not counted.
        if ((flags & O_CREAT) != 0) {
            opened.append(openedPath);
            // The sweep runs after the file is created but before its descriptor is handed back,
            // so StagedFile has had no chance to mark it. Sweeping only the first time lets the
            // second name survive; otherwise each new name would be taken as well.
            if (opened.size() == 1)
                StagedFile::removeStale(m_dir.path(), s_extensions);
        }
        return descriptor;
    };
    StagedFile staged(path(QStringLiteral("framed.jpg")), QStringLiteral("jpg"), calls);
    ASSERT_EQ(staged.error(), 0);
    ASSERT_EQ(opened.size(), 2);
    // The object must report the second name. The first was deleted, so data written to its
    // descriptor could no longer be reached by that path.
    EXPECT_EQ(staged.path(), opened[1]);
    ASSERT_TRUE(writeThrough(staged, "framed"));
    EXPECT_STREQ(resultName(staged.place(false)), "placed");
    EXPECT_EQ(readBytes(path(QStringLiteral("framed.jpg"))), "framed");
    EXPECT_EQ(names(), QStringList{QStringLiteral("framed.jpg")});
}

TEST_F(StagedFileTest, StagedNamesAreRecognisedExactly)
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    EXPECT_TRUE(StagedFile::isStagedName(QStringLiteral(".Kelvra-") + uuid + QStringLiteral(".tiff"), s_extensions));
    // Ties the two sides together: a name made by FilePlacement must be one that the sweep
    // recognises, or abandoned files would stay for good.
    EXPECT_TRUE(StagedFile::isStagedName(
        QFileInfo(FilePlacement::stagedPath(path(QStringLiteral("a.png")), QStringLiteral("png"))).fileName(),
        s_extensions));
    EXPECT_FALSE(StagedFile::isStagedName(QStringLiteral(".Kelvra-") + uuid + QStringLiteral(".tif"), s_extensions));
    EXPECT_FALSE(StagedFile::isStagedName(QStringLiteral(".Kelvra-") + uuid + QStringLiteral("."), s_extensions));
    EXPECT_FALSE(StagedFile::isStagedName(QStringLiteral(".Kelvra-") + uuid, s_extensions));
    EXPECT_FALSE(StagedFile::isStagedName(QStringLiteral(".kelvra-") + uuid + QStringLiteral(".jpg"), s_extensions));
    // 35 characters of the UUID plus "G" keep the right length of 36, but G is no hexadecimal
    // digit. A check of length and dashes alone would accept it.
    EXPECT_FALSE(
        StagedFile::isStagedName(QStringLiteral(".Kelvra-") + uuid.left(35) + QStringLiteral("G.jpg"), s_extensions));
    // With no extensions listed nothing is a staged name, not even a perfect one, so such a sweep
    // removes nothing.
    EXPECT_FALSE(StagedFile::isStagedName(QStringLiteral(".Kelvra-") + uuid + QStringLiteral(".jpg"), {}));
}

} // namespace
