/*
 * Checks where the application keeps its data and how a folder under an older name is carried
 * over. Tests that touch the disk set up a layout in a ScopedDataHome, ask for the directory, and
 * compare both the returned URL and what is left on disk. Failures and races are produced by
 * copying the standard FileManager and replacing single functions in it. The lookup may therefore
 * move folders as a side effect, but it creates none itself.
 */
#include "Persistence/KelvraStorage.h"

#include "Support/ScopedDataHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessary;
using Tessary::Test::ScopedDataHome;

namespace {

// An ASSERT needs a function that returns void, and it leaves only this helper, not the calling
// test. The content reaches the disk when the QFile goes out of scope.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A marker text keeps a file that can't be opened apart from an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// A data-home layout before the call and what it must look like after.
struct MoveCase
{
    std::string name;
    // Folders to make, each holding "marker" with the folder's own name as content.
    std::vector<std::string> foldersBefore;
    // A plain file named "Kelvra" instead of a folder.
    bool kelvraIsPlainFile = false;
    // Each entry: path relative to the data home, expected content of the file there.
    std::vector<std::pair<std::string, std::string>> filesAfter;
    // Paths that must be gone or must not have been created. Links are followed, so only the
    // target would count.
    std::vector<std::string> absentAfter;
};

void PrintTo(const MoveCase &c, std::ostream *os)
{
    *os << c.name;
}

class KelvraStorageMoveTest : public ::testing::TestWithParam<MoveCase>
{ };

TEST_P(KelvraStorageMoveTest, ReturnsTheDataFolderAndMovesAtMostOneLegacyFolder)
{
    const MoveCase &c = GetParam();
    ScopedDataHome home;
    ASSERT_TRUE(home.isValid());
    for (const std::string &folder : c.foldersBefore) {
        const QString name = QString::fromStdString(folder);
        ASSERT_TRUE(QDir().mkpath(home.path(name)));
        // The content names the folder it was written in, so after a move it reveals which legacy
        // folder ended up as Kelvra.
        writeFile(home.path(name + "/marker"), name.toUtf8());
    }
    if (c.kelvraIsPlainFile)
        writeFile(home.path("Kelvra"), "plain");

    const QUrl url = KelvraStorage::applicationSupportDirectory();

    EXPECT_EQ(url, QUrl::fromLocalFile(home.path("Kelvra")));
    for (const auto &[path, content] : c.filesAfter)
        EXPECT_EQ(readFile(home.path(QString::fromStdString(path))).toStdString(), content) << path;
    for (const std::string &path : c.absentAfter)
        EXPECT_FALSE(QFileInfo::exists(home.path(QString::fromStdString(path)))) << path;
}

// An existing Kelvra wins, even as a plain file, and leaves the others alone. Failing that,
// Ostrevan is moved before Tessary, and only one of them: with both present, Kelvra/marker reads
// Ostrevan and Tessary stays. With nothing there, the Kelvra path is returned but not created.
INSTANTIATE_TEST_SUITE_P(
    Layouts, KelvraStorageMoveTest,
    ::testing::Values(
        MoveCase{"NothingExists", {}, false, {}, {"Kelvra", "Ostrevan", "Tessary"}},
        MoveCase{"OnlyTessary", {"Tessary"}, false, {{"Kelvra/marker", "Tessary"}}, {"Tessary"}},
        MoveCase{"OnlyOstrevan", {"Ostrevan"}, false, {{"Kelvra/marker", "Ostrevan"}}, {"Ostrevan"}},
        MoveCase{"BothLegacyOstrevanWins",
                 {"Ostrevan", "Tessary"},
                 false,
                 {{"Kelvra/marker", "Ostrevan"}, {"Tessary/marker", "Tessary"}},
                 {"Ostrevan"}},
        MoveCase{"KelvraExistsLegacyUntouched",
                 {"Kelvra", "Ostrevan", "Tessary"},
                 false,
                 {{"Kelvra/marker", "Kelvra"}, {"Ostrevan/marker", "Ostrevan"}, {"Tessary/marker", "Tessary"}},
                 {}},
        MoveCase{
            "PlainFileNamedKelvraCounts", {"Tessary"}, true, {{"Kelvra", "plain"}, {"Tessary/marker", "Tessary"}}, {}}),
    [](const ::testing::TestParamInfo<MoveCase> &param) { return param.param.name; });

TEST(KelvraStorageTest, NothingIsCreatedAndALaterCallFindsTheSameFolder)
{
    ScopedDataHome home;
    const QUrl first = KelvraStorage::applicationSupportDirectory();
    // Hidden entries are listed too, so a leftover dot file would also be noticed.
    EXPECT_EQ(QDir(home.path(".")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 0);
    EXPECT_EQ(KelvraStorage::applicationSupportDirectory(), first);
}

TEST(KelvraStorageTest, FailedMoveKeepsUsingTheLegacyFolderAndRetriesNextTime)
{
    ScopedDataHome home;
    ASSERT_TRUE(QDir().mkpath(home.path("Tessary")));
    int moves = 0;
    KelvraStorage::FileManager failing = KelvraStorage::FileManager::standard();
    // Reports failure without touching the disk and counts the attempts.
    failing.moveItem = [&moves](const QString &, const QString &) {
        ++moves;
        return false;
    };

    EXPECT_EQ(KelvraStorage::applicationSupportDirectory(failing), QUrl::fromLocalFile(home.path("Tessary")));
    EXPECT_EQ(KelvraStorage::applicationSupportDirectory(failing), QUrl::fromLocalFile(home.path("Tessary")));
    // One attempt per call: a failed move is not remembered, so a later call can still succeed.
    EXPECT_EQ(moves, 2);
    EXPECT_TRUE(QFileInfo(home.path("Tessary")).isDir());

    // With a working move the next call carries the folder over.
    EXPECT_EQ(KelvraStorage::applicationSupportDirectory(), QUrl::fromLocalFile(home.path("Kelvra")));
    EXPECT_FALSE(QFileInfo::exists(home.path("Tessary")));
}

TEST(KelvraStorageTest, MoveNeverReplacesAnEmptyFolderThatAppearedMeanwhile)
{
    // Another caller made "Kelvra" between the existence test and the move: a plain rename would
    // silently replace the empty folder; the move must refuse and the new folder wins.
    ScopedDataHome home;
    ASSERT_TRUE(QDir().mkpath(home.path("Ostrevan")));
    writeFile(home.path("Ostrevan/marker"), "Ostrevan");
    ASSERT_TRUE(QDir().mkpath(home.path("Kelvra")));
    KelvraStorage::FileManager racing = KelvraStorage::FileManager::standard();
    int kelvraChecks = 0;
    // Only the first question about Kelvra is answered with no. The counter rises just for paths
    // with that ending, so questions about the legacy folders don't use up the one false answer.
    racing.itemExists = [&](const QString &path) {
        if (path.endsWith("/Kelvra") && kelvraChecks++ == 0)
            return false;
        return KelvraStorage::FileManager::standard().itemExists(path);
    };

    EXPECT_EQ(KelvraStorage::applicationSupportDirectory(racing), QUrl::fromLocalFile(home.path("Kelvra")));
    EXPECT_EQ(readFile(home.path("Ostrevan/marker")), "Ostrevan");
    // Still empty, so the marker was not moved in, and the legacy folder keeps its content.
    EXPECT_TRUE(QDir(home.path("Kelvra")).isEmpty());
}

TEST(KelvraStorageTest, DanglingLinkNamedKelvraCountsAsExisting)
{
    ScopedDataHome home;
    ASSERT_TRUE(QDir().mkpath(home.path("Tessary")));
    // The target does not exist. QFileInfo::exists follows links and would say no here, so the
    // existence test has to look at the link itself.
    ASSERT_TRUE(QFile::link(home.path("nowhere"), home.path("Kelvra")));
    EXPECT_EQ(KelvraStorage::applicationSupportDirectory(), QUrl::fromLocalFile(home.path("Kelvra")));
    EXPECT_TRUE(QFileInfo(home.path("Tessary")).isDir());
}

TEST(KelvraStorageTest, WithoutAReportedDataFolderFallsBackToTheHomeFolder)
{
    KelvraStorage::FileManager noLocation = KelvraStorage::FileManager::standard();
    noLocation.userDataDirectory = [] { return std::optional<QString>(); };
    // Keeps the test away from the real home folder: no legacy folder seems to exist, so there is
    // nothing to move.
    noLocation.itemExists = [](const QString &) { return false; };
    EXPECT_EQ(KelvraStorage::applicationSupportDirectory(noLocation),
              QUrl::fromLocalFile(QDir::homePath() + "/.local/share/Kelvra"));
}

} // namespace
