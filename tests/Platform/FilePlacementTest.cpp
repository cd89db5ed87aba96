/*
 * Tests of giving a finished, staged file its final name, either replacing what is there or
 * refusing to. Without replacing, the placement tries an exclusive rename, then a hard link, and
 * last a check for existence followed by a plain rename; the error number of one call decides
 * whether the next is tried. A table-driven test runs these paths on fakes, and the others use
 * real files, some with a call faked to force a fallback. Callers clear the staged name
 * themselves, as placing may leave it behind.
 */
#include "Platform/FilePlacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <latch>
#include <optional>
#include <thread>
#include <vector>

using namespace Tessary;

namespace {

using Result = FilePlacement::Result;

// Lets a failed comparison show a result by name instead of by number.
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

// One path through the placing algorithm: what each fake call answers, and what must happen.
struct Case
{
    const char *name;
    bool replaceExisting;
    int renameNoReplace; // the errno each call returns (0: success)
    int link;
    bool exists;
    int rename;
    Result expected;
    // Joined by single spaces and compared whole, so a missing, extra or reordered call fails the
    // row.
    const char *calls; // the calls made, in order
};

void PrintTo(const Case &placementCase, std::ostream *stream)
{
    *stream << placementCase.name;
}

class FilePlacementPathTest : public ::testing::TestWithParam<Case>
{ };

// In NoHardLinksEpermRenames the exclusive rename answers EINVAL, so linking is tried; EPERM there
// means no hard links, so the destination is checked, found free, and renamed onto. EEXIST from
// either of the first two calls ends in destinationExists, while EACCES from the rename or EXDEV
// from the link ends in failed with no further attempt.
TEST_P(FilePlacementPathTest, FollowsTheFallbacksByErrorNumber)
{
    const Case &row = GetParam();
    QStringList calls;
    const QString staged = QStringLiteral("/out/.Kelvra-X.jpg");
    const QString destination = QStringLiteral("/out/photo.jpg");
    const auto expectPaths = [&](const QString &from, const QString &to) {
        EXPECT_EQ(from.toStdString(), staged.toStdString());
        EXPECT_EQ(to.toStdString(), destination.toStdString());
    };
    FileSystemCalls fakes;
    fakes.renameNoReplace = [&](const QString &from, const QString &to) {
        calls.append(QStringLiteral("renameNoReplace"));
        expectPaths(from, to);
        return row.renameNoReplace;
    };
    fakes.link = [&](const QString &from, const QString &to) {
        calls.append(QStringLiteral("link"));
        expectPaths(from, to);
        return row.link;
    };
    fakes.rename = [&](const QString &from, const QString &to) {
        calls.append(QStringLiteral("rename"));
        expectPaths(from, to);
        return row.rename;
    };
    fakes.exists = [&](const QString &path) {
        calls.append(QStringLiteral("exists"));
        EXPECT_EQ(path.toStdString(), destination.toStdString());
        return row.exists;
    };
    // No row lists "remove", so a call to it would fail the comparison below. Clearing the staged
    // name is the caller's task, also after a hard link, which leaves the file with both names.
    fakes.remove = [&](const QString &) {
        calls.append(QStringLiteral("remove"));
        return 0;
    };

    // -1 is no errno, so finding it afterwards shows that `error` was not written.
    int error = -1;
    const Result result = FilePlacement::place(staged, destination, row.replaceExisting, fakes, &error);
    EXPECT_STREQ(resultName(result), resultName(row.expected));
    EXPECT_EQ(calls.join(QLatin1Char(' ')).toStdString(), row.calls);
    // A failure hands on the error of its last call, which says why; any other result leaves it.
    const QString lastCall = calls.isEmpty() ? QString() : calls.last();
    // For LinkOtherError the last call is the link, so EXDEV must come back; for
    // NoHardLinksRenameFails it is the rename, so EACCES. A row ending in "exists" also falls
    // through to row.rename, but it is no failure, so the value goes unused.
    const int lastError = lastCall == QLatin1String("renameNoReplace") ? row.renameNoReplace
        : lastCall == QLatin1String("link")                            ? row.link
                                                                       : row.rename;
    EXPECT_EQ(error, row.expected == Result::failed ? lastError : -1);
}

// The errno values that no call of a row reaches are left at 0.
INSTANTIATE_TEST_SUITE_P(
    Paths, FilePlacementPathTest,
    ::testing::Values(
        Case{"ExclusiveRenameSucceeds", false, 0, 0, false, 0, Result::placed, "renameNoReplace"},
        Case{"ExclusiveRenameFindsAFile", false, EEXIST, 0, false, 0, Result::destinationExists, "renameNoReplace"},
        Case{"ExclusiveRenameOtherError", false, EACCES, 0, false, 0, Result::failed, "renameNoReplace"},
        Case{"ExclusiveRenameNoSpace", false, ENOSPC, 0, false, 0, Result::failed, "renameNoReplace"},
        Case{"NoExclusiveRenameEinvalLinks", false, EINVAL, 0, false, 0, Result::placed, "renameNoReplace link"},
        Case{"NoExclusiveRenameEnotsupLinks", false, ENOTSUP, 0, false, 0, Result::placed, "renameNoReplace link"},
        Case{"NoExclusiveRenameEnosysLinks", false, ENOSYS, 0, false, 0, Result::placed, "renameNoReplace link"},
        Case{"LinkFindsAFile", false, EINVAL, EEXIST, false, 0, Result::destinationExists, "renameNoReplace link"},
        Case{"LinkOtherError", false, EINVAL, EXDEV, false, 0, Result::failed, "renameNoReplace link"},
        Case{"NoHardLinksEpermRenames", false, EINVAL, EPERM, false, 0, Result::placed,
             "renameNoReplace link exists rename"},
        Case{"NoHardLinksEopnotsuppRenames", false, ENOSYS, EOPNOTSUPP, false, 0, Result::placed,
             "renameNoReplace link exists rename"},
        Case{"NoHardLinksFindsAFile", false, EINVAL, EPERM, true, 0, Result::destinationExists,
             "renameNoReplace link exists"},
        Case{"NoHardLinksRenameFails", false, EINVAL, EOPNOTSUPP, false, EACCES, Result::failed,
             "renameNoReplace link exists rename"},
        Case{"ReplaceRenames", true, 0, 0, false, 0, Result::placed, "rename"},
        Case{"ReplaceOntoAFolderFails", true, 0, 0, false, EISDIR, Result::failed, "rename"},
        Case{"ReplaceOtherError", true, 0, 0, false, EACCES, Result::failed, "rename"}),
    [](const ::testing::TestParamInfo<Case> &placementCase) { return std::string(placementCase.param.name); });

class FilePlacementTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_folder.filePath(name); }

    // ASSERT_TRUE needs a function that returns void, and its failure leaves this helper, not the
    // calling test. The destructor of `out` closes the file, which flushes the content.
    static void writeFile(const QString &file, const QByteArray &content)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }

    // The marker keeps a file that cannot be opened apart from an empty one.
    static QByteArray contentOf(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<missing>");
    }

    // The names start with a dot, so without QDir::Hidden they would be left out and the checks
    // for leftovers would pass for nothing.
    QStringList stagedNames() const
    {
        return QDir(m_folder.path())
            .entryList({QStringLiteral(".Kelvra-*")}, QDir::Files | QDir::Hidden | QDir::System);
    }

    QTemporaryDir m_folder;
};

TEST_F(FilePlacementTest, ExclusivePlacementNeverReplacesARealFile)
{
    const QString destination = path(QStringLiteral("photo.jpg"));
    writeFile(destination, "someone else's");
    {
        const QString staged = FilePlacement::stagedPath(destination, QStringLiteral("jpg"));
        const auto removeStaged = qScopeGuard([&] { FileSystemCalls::systemRemove(staged); });
        writeFile(staged, "ours");
        EXPECT_EQ(FilePlacement::place(staged, destination, false), Result::destinationExists);
        // A refusal keeps the staged file, so the caller can still place it under another name.
        EXPECT_TRUE(QFile::exists(staged));
    }
    EXPECT_EQ(contentOf(destination), QByteArray("someone else's"));
    EXPECT_TRUE(stagedNames().isEmpty());
}

// Each staged file holds its racer's number, so the content of the destination tells who won: if
// racer 3 reports `placed`, it must read "3". For a single winner, the check and the naming have
// to be one step in the kernel, as in an exclusive rename or a hard link.
TEST_F(FilePlacementTest, OfSeveralRacingPlacementsExactlyOneWins)
{
    const QString destination = path(QStringLiteral("race.jpg"));
    constexpr int racers = 8;
    std::vector<QString> staged;
    for (int i = 0; i < racers; ++i) {
        staged.push_back(FilePlacement::stagedPath(destination, QStringLiteral("jpg")));
        writeFile(staged.back(), QByteArray::number(i));
    }
    // Sized in advance, so each thread writes its own element and no lock is needed.
    std::vector<Result> results(racers);
    // Holds the threads back until all eight have arrived, so that their placements can overlap.
    std::latch start(racers);
    std::vector<std::thread> threads;
    for (int i = 0; i < racers; ++i) {
        // `i` is copied because the loop goes on changing it. The rest is taken by reference,
        // which holds because the threads are joined before these locals go.
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            results[static_cast<size_t>(i)] = FilePlacement::place(staged[static_cast<size_t>(i)], destination, false);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    int winner = -1;
    for (int i = 0; i < racers; ++i) {
        if (results[static_cast<size_t>(i)] == Result::placed) {
            EXPECT_EQ(winner, -1) << "two placements won";
            winner = i;
        } else {
            EXPECT_EQ(results[static_cast<size_t>(i)], Result::destinationExists);
        }
    }
    ASSERT_GE(winner, 0);
    EXPECT_EQ(contentOf(destination), QByteArray::number(winner));
}

TEST_F(FilePlacementTest, ExclusivePlacementTreatsADanglingLinkAsTaken)
{
    const QString destination = path(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere")), destination));
    // The check must look at the link itself: one that follows it, like QFile::exists, would find
    // no file and call the name free.
    EXPECT_TRUE(FileSystemCalls::systemExists(destination));
    {
        const QString staged = FilePlacement::stagedPath(destination, QStringLiteral("jpg"));
        const auto removeStaged = qScopeGuard([&] { FileSystemCalls::systemRemove(staged); });
        writeFile(staged, "ours");
        EXPECT_EQ(FilePlacement::place(staged, destination, false), Result::destinationExists);

        // The path without exclusive calls checks with lstat too.
        FileSystemCalls plain;
        // EINVAL and EPERM rule out both exclusive calls, which leaves the check for existence.
        // The staged file is still there from the refusal above.
        plain.renameNoReplace = [](const QString &, const QString &) { return EINVAL; };
        plain.link = [](const QString &, const QString &) { return EPERM; };
        EXPECT_EQ(FilePlacement::place(staged, destination, false, plain), Result::destinationExists);
    }
    // A plain rename would have put a regular file in the link's place, and writing through the
    // link would have made `nowhere`.
    EXPECT_TRUE(QFileInfo(destination).isSymLink());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("nowhere"))));
}

TEST_F(FilePlacementTest, EachRealPathLeavesTheFileAtTheDestinationAndNoStagedName)
{
    struct RealCase
    {
        const char *name;
        bool replaceExisting;
        bool destinationTaken;
        std::optional<int> exclusiveRename; // a fake answer instead of the real call
        std::optional<int> link;
    };
    // EINVAL for the exclusive rename moves on to the link, and EPERM there moves on to the plain
    // rename.
    const RealCase cases[] = {
        {"exclusive rename", false, false, std::nullopt, std::nullopt},
        {"hard link", false, false, EINVAL, std::nullopt},
        {"plain rename", false, false, EINVAL, EPERM},
        {"replace", true, true, std::nullopt, std::nullopt},
    };
    for (const RealCase &row : cases) {
        SCOPED_TRACE(row.name);
        const QString destination = path(QString::fromLatin1(row.name) + QStringLiteral(".png"));
        if (row.destinationTaken)
            writeFile(destination, "old");
        FileSystemCalls calls;
        if (row.exclusiveRename)
            calls.renameNoReplace
                = [answer = *row.exclusiveRename](const QString &, const QString &) { return answer; };
        if (row.link)
            calls.link = [answer = *row.link](const QString &, const QString &) { return answer; };
        {
            const QString staged = FilePlacement::stagedPath(destination, QStringLiteral("png"));
            // After a hard link the staged name still points to the same file, and this removes it
            // without touching the data under the destination's name. After a rename it is gone
            // already, and the result of the removal is ignored.
            const auto removeStaged = qScopeGuard([&] { FileSystemCalls::systemRemove(staged); });
            writeFile(staged, "framed");
            EXPECT_EQ(FilePlacement::place(staged, destination, row.replaceExisting, calls), Result::placed);
        }
        EXPECT_EQ(contentOf(destination), QByteArray("framed"));
        EXPECT_TRUE(stagedNames().isEmpty()) << stagedNames().join(QLatin1Char(' ')).toStdString();
    }
}

// A file cannot be renamed onto a folder. With replacing allowed this comes back as `failed`, not
// as destinationExists.
TEST_F(FilePlacementTest, ReplacingOntoAFolderFailsAndKeepsTheFolder)
{
    const QString destination = path(QStringLiteral("photo.tiff"));
    ASSERT_TRUE(QDir().mkdir(destination));
    {
        const QString staged = FilePlacement::stagedPath(destination, QStringLiteral("tiff"));
        const auto removeStaged = qScopeGuard([&] { FileSystemCalls::systemRemove(staged); });
        writeFile(staged, "framed");
        EXPECT_EQ(FilePlacement::place(staged, destination, true), Result::failed);
    }
    EXPECT_TRUE(QFileInfo(destination).isDir());
    EXPECT_TRUE(stagedNames().isEmpty());
}

TEST_F(FilePlacementTest, StagedNamesAreHiddenUniqueAndBesideTheDestination)
{
    // This folder is never created: building a staged path does not need it to exist.
    const QString destination = path(QStringLiteral("Holiday 2024/photo_framed.jpg"));
    const QString first = FilePlacement::stagedPath(destination, QStringLiteral("jpg"));
    const QString second = FilePlacement::stagedPath(destination, QStringLiteral("jpg"));
    EXPECT_NE(first, second);
    // Rename and hard link work within one file system, so the staged file belongs in the
    // destination's own folder.
    EXPECT_EQ(QFileInfo(first).path(), QFileInfo(destination).path());
    // Groups of 8-4-4-4-12 upper-case hex digits, as in a UUID. The anchors refuse any further
    // text, and the extension given to stagedPath comes last.
    static const QRegularExpression form(
        QStringLiteral("^\\.Kelvra-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.jpg$"));
    EXPECT_TRUE(form.match(QFileInfo(first).fileName()).hasMatch()) << first.toStdString();
}

} // namespace
