/*
 * Checks how SandboxAccessBroker starts, records and releases access to source folders and one
 * destination, mostly on fake operations that log instead of touching the disk. A test builds an
 * AccessLog, gets a broker from it, retains roots or a destination, and passes photo URLs to
 * ensureSourceFolderAccess with a callback from Prompt. The broker then asks the callback about
 * folders it does not yet cover, and the test compares the outcome, the recorded requests and the
 * logged starts and stops. Balance is checked after stopAllAccess, since access still held would
 * count as a start without a stop.
 */
#include "Persistence/SandboxAccessBroker.h"

#include "Platform/SecurityScopedAccess.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessary;
using Outcome = SandboxAccessBroker::SourceAccessOutcome;

namespace Tessary {
// Found by argument-dependent lookup, so it lives in the type's namespace.
inline void PrintTo(const SandboxAccessBroker::SourceAccessOutcome &outcome, std::ostream *os)
{
    // Indexed by the integer value of kind(), so the entries must keep the order of the
    // enumerators. A kind added without a name here would read past the end of the array.
    static const char *const names[] = {"outsideScope", "accessDenied", "granted", "cancelled"};
    *os << names[static_cast<int>(outcome.kind())] << "(" << outcome.folder().toLocalFile().toStdString() << ")";
}
} // namespace Tessary

namespace {

QUrl file(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

QList<QUrl> files(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(file(path));
    return urls;
}

// Recording fakes of the three operations: which starts succeeded, which stops were made, and a
// file system made of the folders listed.
struct AccessLog
{
    // Matched as exact strings, so an entry must be spelled the way the broker passes the path:
    // "/r" does not match "/r/".
    QSet<QString> folders;
    // Looked up at each start, so a test can change it after the broker is built.
    QSet<QString> refused;
    // Holds successful starts only, in call order and with repeats. A refused start leaves no
    // entry, so a stop made for it would show up as an imbalance.
    QStringList started;
    QStringList stopped;

    // The three lambdas capture this, so the log must outlive the broker and must not be moved or
    // copied in its place. The tests declare the log first for that reason.
    SandboxAccessBroker makeBroker()
    {
        return SandboxAccessBroker(
            [this](const QUrl &url) {
                if (refused.contains(url.toLocalFile()))
                    return false;
                started.append(url.toLocalFile());
                return true;
            },
            [this](const QUrl &url) { stopped.append(url.toLocalFile()); },
            [this](const QUrl &url) { return folders.contains(url.toLocalFile()); });
    }

    // Every successful start stopped exactly once, nothing else stopped.
    void expectBalanced() const
    {
        // Sorted copies make the comparison ignore order but still count repeats: "/out" started
        // twice has to be stopped twice.
        QStringList a = started;
        QStringList b = stopped;
        a.sort();
        b.sort();
        EXPECT_EQ(a, b);
    }
};

// The prompt's view of each request, and its scripted answers (an empty string cancels).
struct Prompt
{
    // Consumed from the front, one for each request. Running out also cancels, so an unexpected
    // extra prompt cannot end in a grant.
    QStringList answers;
    struct Request
    {
        QString folder;
        // Zero-based, so the first of two folders is 0 with a count of 2.
        qsizetype position;
        qsizetype count;
        bool operator==(const Request &) const = default;
    };
    std::vector<Request> requests;

    // The callback holds a pointer to this Prompt, which therefore has to stay alive during the
    // call it is passed to.
    SandboxAccessBroker::RequestGrant callback()
    {
        return [this](const QUrl &folder, qsizetype position, qsizetype count) -> std::optional<QUrl> {
            // Recorded before the answer is chosen, so cancelled requests are logged too.
            requests.push_back({folder.toLocalFile(), position, count});
            if (answers.isEmpty() || answers.first().isEmpty()) {
                // A scripted cancel is used up like other answers, so the next request moves on to
                // the one after it. An empty list has nothing to remove.
                if (!answers.isEmpty())
                    answers.removeFirst();
                return std::nullopt;
            }
            return file(answers.takeFirst());
        };
    }
};

void PrintTo(const Prompt::Request &request, std::ostream *os)
{
    *os << request.folder.toStdString() << " " << request.position << "/" << request.count;
}

TEST(SandboxAccessBrokerTest, PhotosInsideAnImportedFolderNeedNoPrompt)
{
    AccessLog log;
    log.folders = {"/photos"};
    SandboxAccessBroker broker = log.makeBroker();
    broker.retainAccess({file("/photos")});
    Prompt prompt;

    EXPECT_EQ(broker.ensureSourceFolderAccess(files({"/photos/a/1.jpg", "/photos/b/2.jpg", "/photos/3.jpg"}),
                                              prompt.callback()),
              Outcome::granted());
    EXPECT_TRUE(prompt.requests.empty());
    broker.stopAllAccess();
    log.expectBalanced();
}

// Natural order puts "Folder 2" before "Folder 10", whereas plain character order would reverse
// them because '1' sorts before '2'. The three photos share two folders, so the count is 2, not 3.
TEST(SandboxAccessBrokerTest, UncoveredFoldersAreAskedForInNaturalPathOrder)
{
    AccessLog log;
    log.folders = {"/p/Folder 2", "/p/Folder 10"};
    SandboxAccessBroker broker = log.makeBroker();
    broker.retainAccess(files({"/p/Folder 10/b.jpg", "/p/Folder 2/a.jpg"}));
    Prompt prompt;
    prompt.answers = {"/p/Folder 2", "/p/Folder 10"};

    EXPECT_EQ(broker.ensureSourceFolderAccess(files({"/p/Folder 10/b.jpg", "/p/Folder 2/a.jpg", "/p/Folder 2/c.jpg"}),
                                              prompt.callback()),
              Outcome::granted());
    const std::vector<Prompt::Request> expected{{"/p/Folder 2", 0, 2}, {"/p/Folder 10", 1, 2}};
    EXPECT_EQ(prompt.requests, expected);
    // The single-file roots make nothing writable; the grants do.
    EXPECT_EQ(broker.writableSourceFolders(), files({"/p/Folder 2", "/p/Folder 10"}));
    // Roots are listed in the order access began: the two retained photos first, then the two
    // grants.
    EXPECT_EQ(broker.accessedRoots(),
              files({"/p/Folder 10/b.jpg", "/p/Folder 2/a.jpg", "/p/Folder 2", "/p/Folder 10"}));
    broker.stopAllAccess();
    log.expectBalanced();
}

TEST(SandboxAccessBrokerTest, GrantingACommonParentCoversTheLaterFolders)
{
    AccessLog log;
    SandboxAccessBroker broker = log.makeBroker();
    Prompt prompt;
    // One answer for two folders: if "/p" did not cover "/p/b", a second request would find the
    // list empty and the outcome would be cancelled.
    prompt.answers = {"/p"};

    EXPECT_EQ(broker.ensureSourceFolderAccess(files({"/p/a/1.jpg", "/p/b/2.jpg"}), prompt.callback()),
              Outcome::granted());
    // Has to be fatal, because front() on an empty vector is undefined.
    ASSERT_EQ(prompt.requests.size(), 1u);
    EXPECT_EQ(prompt.requests.front().folder, "/p/a");
    EXPECT_EQ(broker.accessedRoots(), files({"/p"}));
    EXPECT_TRUE(broker.hasWriteAccess(file("/p/b")));
    // A later call asks for nothing.
    EXPECT_EQ(broker.ensureSourceFolderAccess(files({"/p/a/1.jpg", "/p/c/d/3.jpg"}), prompt.callback()),
              Outcome::granted());
    EXPECT_EQ(prompt.requests.size(), 1u);
    broker.stopAllAccess();
    log.expectBalanced();
}

// In path order the folders are "/a", "/b" and "/c". The retained "/a" takes position 0 without a
// prompt, so the first request is already 1 of a count of 3.
TEST(SandboxAccessBrokerTest, PositionsCountCoveredFoldersToo)
{
    AccessLog log;
    log.folders = {"/a"};
    SandboxAccessBroker broker = log.makeBroker();
    broker.retainAccess({file("/a")});
    Prompt prompt;
    prompt.answers = {"/b", "/c"};

    EXPECT_EQ(broker.ensureSourceFolderAccess(files({"/c/3.jpg", "/b/2.jpg", "/a/1.jpg"}), prompt.callback()),
              Outcome::granted());
    const std::vector<Prompt::Request> expected{{"/b", 1, 3}, {"/c", 2, 3}};
    EXPECT_EQ(prompt.requests, expected);
    broker.stopAllAccess();
    log.expectBalanced();
}

struct OutsideCase
{
    // Becomes part of the generated test name, so it must be unique in the suite and hold only
    // characters that GoogleTest accepts there.
    std::string name;
    QString chosen;
};

void PrintTo(const OutsideCase &c, std::ostream *os)
{
    *os << c.name;
}

class SandboxAccessBrokerOutsideScopeTest : public ::testing::TestWithParam<OutsideCase>
{ };

// The outcome carries the folder that was asked for, not the one chosen. The empty start log shows
// that the choice is rejected before access to it is started.
TEST_P(SandboxAccessBrokerOutsideScopeTest, NamesTheAskedFolderAndRecordsNothing)
{
    AccessLog log;
    SandboxAccessBroker broker = log.makeBroker();
    Prompt prompt;
    prompt.answers = {GetParam().chosen};

    EXPECT_EQ(broker.ensureSourceFolderAccess(files({"/p/Trip/1.jpg"}), prompt.callback()),
              Outcome::outsideScope(file("/p/Trip")));
    EXPECT_TRUE(broker.accessedRoots().isEmpty());
    EXPECT_TRUE(broker.writableSourceFolders().isEmpty());
    EXPECT_TRUE(log.started.isEmpty());
}

// "/p/Trip 2" and "/p/Tr" would slip through a bare string prefix test in one direction or the
// other, so whole path components have to match. "/p/Trip/Day 1" is too narrow, as the photo lies
// directly in "/p/Trip".
INSTANTIATE_TEST_SUITE_P(Choices, SandboxAccessBrokerOutsideScopeTest,
                         ::testing::Values(OutsideCase{"Sibling", "/p/Other"},
                                           OutsideCase{"NameBeginsLikeTheFolder", "/p/Trip 2"},
                                           OutsideCase{"PrefixOfTheName", "/p/Tr"},
                                           OutsideCase{"Child", "/p/Trip/Day 1"}),
                         [](const ::testing::TestParamInfo<OutsideCase> &param) { return param.param.name; });

// A cancel ends the call but does not roll back folders granted earlier in it. The second call
// therefore asks only for "/y/b", still at position 1 of 2 because the covered "/x/a" counts.
TEST(SandboxAccessBrokerTest, ACancelledSecondPromptKeepsTheFirstGrant)
{
    AccessLog log;
    SandboxAccessBroker broker = log.makeBroker();
    Prompt prompt;
    prompt.answers = {"/x/a", ""};
    const QList<QUrl> photos = files({"/x/a/1.jpg", "/y/b/2.jpg"});

    EXPECT_EQ(broker.ensureSourceFolderAccess(photos, prompt.callback()), Outcome::cancelled());
    EXPECT_EQ(broker.accessedRoots(), files({"/x/a"}));

    Prompt second;
    second.answers = {"/y/b/../b"};
    EXPECT_EQ(broker.ensureSourceFolderAccess(photos, second.callback()), Outcome::granted());
    const std::vector<Prompt::Request> expected{{"/y/b", 1, 2}};
    EXPECT_EQ(second.requests, expected);
    // Stored standardized.
    EXPECT_EQ(broker.accessedRoots(), files({"/x/a", "/y/b"}));
    broker.stopAllAccess();
    log.expectBalanced();
}

// "/x/./a/.." reduces to "/x", which contains "/x/a" and so passes the scope check, then fails at
// the start. Here the outcome names the chosen folder in its reduced form, unlike outsideScope,
// which names the asked one.
TEST(SandboxAccessBrokerTest, AGrantWhoseAccessCannotStartIsDeniedAndAskedAgainLater)
{
    AccessLog log;
    log.refused = {"/x"};
    SandboxAccessBroker broker = log.makeBroker();
    Prompt prompt;
    prompt.answers = {"/x/./a/.."};

    EXPECT_EQ(broker.ensureSourceFolderAccess(files({"/x/a/1.jpg"}), prompt.callback()),
              Outcome::accessDenied(file("/x")));
    EXPECT_TRUE(broker.accessedRoots().isEmpty());
    EXPECT_FALSE(broker.hasWriteAccess(file("/x/a")));

    // The existing broker sees this at once. The new prompt that follows shows that the earlier
    // failure left nothing behind that counts as coverage.
    log.refused.clear();
    Prompt again;
    again.answers = {"/x/a"};
    EXPECT_EQ(broker.ensureSourceFolderAccess(files({"/x/a/1.jpg"}), again.callback()), Outcome::granted());
    EXPECT_EQ(again.requests.size(), 1u);
    broker.stopAllAccess();
    log.expectBalanced();
}

// A root that was not seen as a folder gives no write access, so the user is still asked. The
// grant then makes "/r" writable on the access already held; a second start would need a second
// stop.
TEST(SandboxAccessBrokerTest, AGrantedFolderAlreadyStartedAsARootIsNotStartedAgain)
{
    AccessLog log; // "/r" is not reported as a folder when it is imported
    SandboxAccessBroker broker = log.makeBroker();
    broker.retainAccess({file("/r")});
    EXPECT_FALSE(broker.hasWriteAccess(file("/r")));
    Prompt prompt;
    prompt.answers = {"/r"};

    EXPECT_EQ(broker.ensureSourceFolderAccess(files({"/r/1.jpg"}), prompt.callback()), Outcome::granted());
    EXPECT_EQ(log.started, QStringList{"/r"});
    EXPECT_EQ(broker.writableSourceFolders(), files({"/r"}));
    broker.stopAllAccess();
    log.expectBalanced();
}

// With no scripted answers a prompt would yield cancelled, so granted also shows that the callback
// was not needed.
TEST(SandboxAccessBrokerTest, EmptyPhotoListIsGrantedAtOnce)
{
    AccessLog log;
    SandboxAccessBroker broker = log.makeBroker();
    Prompt prompt;
    EXPECT_EQ(broker.ensureSourceFolderAccess({}, prompt.callback()), Outcome::granted());
    EXPECT_TRUE(prompt.requests.empty());
}

TEST(SandboxAccessBrokerTest, RetainingARootTwiceStartsItOnce)
{
    AccessLog log;
    log.folders = {"/r"};
    SandboxAccessBroker broker = log.makeBroker();
    // All three spellings reduce to "/r", so duplicates are caught within one call as well as
    // across calls.
    broker.retainAccess(files({"/r", "/r/", "/r/x/.."}));
    broker.retainAccess({file("/r")});

    EXPECT_EQ(log.started, QStringList{"/r"});
    EXPECT_EQ(broker.accessedRoots(), files({"/r"}));
    EXPECT_EQ(broker.writableSourceFolders(), files({"/r"}));
    broker.stopAllAccess();
    log.expectBalanced();
}

TEST(SandboxAccessBrokerTest, ARootWhoseAccessFailsIsNeitherRecordedNorStopped)
{
    AccessLog log;
    log.folders = {"/ok", "/no"};
    log.refused = {"/no"};
    SandboxAccessBroker broker = log.makeBroker();
    // The refused root comes first to show that the rest are still processed. "/ok/file.jpg" gets
    // its own start although "/ok" contains it: roots are skipped when equal, not when nested.
    broker.retainAccess(files({"/no", "/ok", "/ok/file.jpg"}));

    EXPECT_EQ(broker.accessedRoots(), files({"/ok", "/ok/file.jpg"}));
    EXPECT_EQ(broker.writableSourceFolders(), files({"/ok"}));
    broker.stopAllAccess();
    // Compared directly because expectBalanced ignores order; sources are released in the order
    // they were retained.
    EXPECT_EQ(log.stopped, QStringList({"/ok", "/ok/file.jpg"}));
    log.expectBalanced();
}

TEST(SandboxAccessBrokerTest, StoppingSourceAccessKeepsTheDestinationAndRepeatsDoNothing)
{
    AccessLog log;
    log.folders = {"/r"};
    SandboxAccessBroker broker = log.makeBroker();
    broker.retainAccess({file("/r")});
    // The trailing slash matters: source roots are standardized, but the destination is started,
    // reported and stopped under the exact URL it was given.
    broker.retainDestination(file("/out/"));

    broker.stopSourceAccess();
    EXPECT_EQ(log.stopped, QStringList{"/r"});
    EXPECT_TRUE(broker.accessedRoots().isEmpty());
    EXPECT_TRUE(broker.writableSourceFolders().isEmpty());
    EXPECT_EQ(broker.accessedDestination(), file("/out/")); // kept as given
    broker.stopSourceAccess();
    EXPECT_EQ(log.stopped.size(), 1);

    broker.stopAllAccess();
    EXPECT_EQ(log.stopped, QStringList({"/r", "/out/"}));
    EXPECT_FALSE(broker.accessedDestination().has_value());
    broker.stopAllAccess();
    EXPECT_EQ(log.stopped.size(), 2);
    log.expectBalanced();
}

// Retaining the same destination again is not skipped: it adds a start and releases the earlier
// one, leaving one held. A refused replacement still releases the old destination, so afterwards
// there is none.
TEST(SandboxAccessBrokerTest, ANewDestinationReleasesThePreviousOne)
{
    AccessLog log;
    log.refused = {"/denied"};
    SandboxAccessBroker broker = log.makeBroker();
    broker.retainDestination(file("/out"));
    broker.retainDestination(file("/out"));
    EXPECT_EQ(log.started, QStringList({"/out", "/out"}));
    EXPECT_EQ(log.stopped, QStringList{"/out"});

    broker.retainDestination(file("/denied"));
    EXPECT_EQ(log.stopped, QStringList({"/out", "/out"}));
    EXPECT_FALSE(broker.accessedDestination().has_value());
    broker.stopAllAccess();
    EXPECT_EQ(log.stopped.size(), 2);
    log.expectBalanced();
}

struct ContainmentCase
{
    std::string name;
    QString outer;
    QString inner;
    bool contains;
};

void PrintTo(const ContainmentCase &c, std::ostream *os)
{
    *os << c.name;
}

class SandboxAccessBrokerContainmentTest : public ::testing::TestWithParam<ContainmentCase>
{ };

// The containment rule is a static function, so no broker or log is needed. The first argument is
// the outer folder, and swapping the two would change the result for all but equal paths.
TEST_P(SandboxAccessBrokerContainmentTest, FollowsThePathRule)
{
    const ContainmentCase &c = GetParam();
    EXPECT_EQ(SandboxAccessBroker::folder(file(c.outer), file(c.inner)), c.contains);
}

// Dot components are resolved before comparing: "/a/x/../b/c" becomes "/a/b/c" and is inside
// "/a/b", while "/a/b/../c" becomes "/a/c" and is not. The root is an edge case because it already
// ends in a slash, so adding another before a prefix test would look for "//" and miss "/a/b".
INSTANTIATE_TEST_SUITE_P(Paths, SandboxAccessBrokerContainmentTest,
                         ::testing::Values(ContainmentCase{"Itself", "/a/b", "/a/b", true},
                                           ContainmentCase{"ItselfWithTrailingSlash", "/a/b/", "/a/b", true},
                                           ContainmentCase{"Child", "/a/b", "/a/b/c", true},
                                           ContainmentCase{"Grandchild", "/a/b", "/a/b/c/d.jpg", true},
                                           ContainmentCase{"Parent", "/a/b", "/a", false},
                                           ContainmentCase{"NameWithSuffix", "/a/b", "/a/bc", false},
                                           ContainmentCase{"NameWithBlankSuffix", "/a/b", "/a/b 2/c", false},
                                           ContainmentCase{"ParentComponentsResolved", "/a/b", "/a/x/../b/c", true},
                                           ContainmentCase{"ParentComponentsLeaveIt", "/a/b", "/a/b/../c", false},
                                           ContainmentCase{"RootContainsItself", "/", "/", true},
                                           ContainmentCase{"RootContainsEverything", "/", "/a/b", true}),
                         [](const ::testing::TestParamInfo<ContainmentCase> &param) { return param.param.name; });

// The default-constructed broker works on real paths, so the folder and photo must exist before
// they are retained. The path "missing" is never created and is left out of the recorded roots.
TEST(SandboxAccessBrokerTest, DefaultOperationsUseTheFileSystem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folderPath = dir.filePath("Shoot");
    ASSERT_TRUE(QDir().mkpath(folderPath));
    QFile photo(dir.filePath("Shoot/1.jpg"));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.close();

    SandboxAccessBroker broker;
    broker.retainAccess({file(folderPath), file(photo.fileName()), file(dir.filePath("missing"))});
    EXPECT_EQ(broker.accessedRoots(), files({folderPath, photo.fileName()}));
    EXPECT_EQ(broker.writableSourceFolders(), files({folderPath}));
    // The photo inside the folder is held under its own URL and does not raise the folder's count.
    EXPECT_EQ(SecurityScopedAccess::heldCount(file(folderPath)), 1);

    broker.stopAllAccess();
    EXPECT_EQ(SecurityScopedAccess::heldCount(file(folderPath)), 0);
    EXPECT_EQ(SecurityScopedAccess::heldCount(file(photo.fileName())), 0);
}

} // namespace
