/*
 * Drives a PhotoSession through imports, selection, exclusions, recipe scopes, removal and
 * clearing, without reading image files. The fixture gives the session a scan and a load made by
 * FakeImporter, plus an access broker whose callbacks write to an AccessLog, so a test can read
 * back what was asked of each. An import passes its roots through the scan to the load and answers
 * with a future, which the tests usually await by pumping the event loop. To act in mid-import, a
 * test holds the fake at one step, waits until that step reports that it is waiting, acts, and
 * then releases it.
 */
#include "App/PhotoSession.h"

#include "Batch/BatchImporter.h"
#include "Persistence/PresetPayload.h"
#include "Persistence/SandboxAccessBroker.h"
#include "Platform/NaturalOrder.h"
#include "Platform/WorkerPool.h"
#include "Shared/UserFacingError.h"

#include "Support/EventLoopWaiting.h"
#include "Support/FileNameLists.h"
#include "Support/QtTestPrinting.h"

#include <QHash>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <ostream>
#include <stop_token>
#include <string>
#include <vector>

using namespace Tessary;
using Tessary::Test::namesOf;
using Tessary::Test::processEventsUntil;
using Tessary::Test::wakeEventLoop;

namespace {

// The path is not cleaned, so "Trip/../a.jpg" keeps its dots in the URL and can show how the
// session compares such URLs.
QUrl fileAt(const QString &path)
{
    return QUrl::fromLocalFile("/photos/" + path);
}

QList<QUrl> filesAt(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(fileAt(path));
    return urls;
}

// Lists as standard strings, which GoogleTest prints readably.
using Names = std::vector<std::string>;

// An empty selection becomes "(none)", so a table row can expect it in the same way as a file
// name.
std::string nameOf(const std::optional<QUrl> &url)
{
    return url ? url->fileName().toStdString() : std::string("(none)");
}

// A scan and a load that know only names. A root registered as a folder yields its photos as
// candidates and its other images as unsupported; any other root is a candidate itself. A file
// whose name starts with "broken" fails to load. Either operation can be held at its start until
// the test lets it go on.
class FakeImporter
{
public:
    // The result is filed under the folder's URL with each name placed inside it: "Trip" with
    // "a.jpg" gives the candidate /photos/Trip/a.jpg. Adding the same folder again replaces its
    // earlier result.
    void addFolder(const QString &folder, const QStringList &photos, const QStringList &unsupported = {})
    {
        const std::lock_guard lock(m_mutex);
        BatchImportScan scan;
        for (const QString &name : photos)
            scan.candidates.append(fileAt(folder + "/" + name));
        for (const QString &name : unsupported)
            scan.unsupported.append(fileAt(folder + "/" + name));
        m_folders.insert(fileAt(folder), scan);
    }

    // A hold has to be set before the operation starts, because each operation looks at its flag
    // once on entry and then runs to its end.
    void holdScan() { setHeld(m_scanHeld, true); }
    void releaseScan() { setHeld(m_scanHeld, false); }
    void holdLoad() { setHeld(m_loadHeld, true); }
    void releaseLoad() { setHeld(m_loadHeld, false); }

    // True from the moment a scan blocks on its hold until it wakes again. A test that has seen it
    // knows that the scan has begun but has not yet looked at its roots.
    bool scanWaiting() const
    {
        const std::lock_guard lock(m_mutex);
        return m_scanWaiting;
    }
    bool loadWaiting() const
    {
        const std::lock_guard lock(m_mutex);
        return m_loadWaiting;
    }
    // Returns a copy taken under the lock, so the caller can examine it while another load adds to
    // the record.
    QList<QList<QUrl>> loadCalls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_loadCalls;
    }

    // Lets everything go on, for the end of a test.
    void finish()
    {
        releaseScan();
        releaseLoad();
    }

    // The operation captures this object by pointer, so the fake must outlive every call, even one
    // that is still returning after its session has gone. The stop token is ignored: a held scan
    // goes on only when it is released.
    PhotoSession::ScanOperation scan()
    {
        return [this](const QList<QUrl> &roots, std::stop_token) {
            std::unique_lock lock(m_mutex);
            waitWhileHeld(lock, m_scanHeld, m_scanWaiting);
            BatchImportScan result;
            for (const QUrl &root : roots) {
                const auto folder = m_folders.constFind(root);
                if (folder == m_folders.cend()) {
                    result.candidates.append(root);
                } else {
                    result.candidates.append(folder->candidates);
                    result.unsupported.append(folder->unsupported);
                }
            }
            return result;
        };
    }

    PhotoSession::LoadOperation load()
    {
        return [this](const QList<QUrl> &urls, std::stop_token) {
            std::unique_lock lock(m_mutex);
            // Recorded before the hold, so loadCalls() already includes a load that is still
            // waiting.
            m_loadCalls.append(urls);
            waitWhileHeld(lock, m_loadHeld, m_loadWaiting);
            BatchImportResult result;
            for (const QUrl &url : urls) {
                // A broken file becomes a failure beside the loaded photos and does not end the
                // load: "b.jpg" and "broken 1.jpg" give one photo and one failure.
                if (url.fileName().startsWith("broken")) {
                    result.failures.append(BatchExportFailure(url.fileName(), "Damaged."));
                } else {
                    ImportedPhoto photo;
                    photo.url = url;
                    result.photos.append(photo);
                }
            }
            // As the real load hands them back: each list in natural file-name order.
            std::stable_sort(
                result.photos.begin(), result.photos.end(),
                [](const ImportedPhoto &a, const ImportedPhoto &b) { return naturalLess(a.filename(), b.filename()); });
            std::stable_sort(result.failures.begin(), result.failures.end(),
                             [](const BatchExportFailure &a, const BatchExportFailure &b) {
                                 return naturalLess(a.filename, b.filename);
                             });
            return result;
        };
    }

private:
    // The flag changes under the mutex, so a waiter cannot miss the change between testing its
    // condition and going to sleep. The inner block ends the lock before the notification, so a
    // woken thread can take the mutex at once.
    void setHeld(bool &held, bool value)
    {
        {
            const std::lock_guard lock(m_mutex);
            held = value;
        }
        // The scan and the load share one condition variable, so all waiters are woken. Each tests
        // its own flag again and sleeps on if that one is still held.
        m_changed.notify_all();
    }

    // The caller must already own the lock. The wait gives it up while blocked, which lets
    // setHeld() and the waiting queries in, and has it again on return. The flag comes by
    // reference so that the condition reads its current value and not the one at the call.
    void waitWhileHeld(std::unique_lock<std::mutex> &lock, const bool &held, bool &waiting)
    {
        if (!held)
            return;
        waiting = true;
        // Comes after the flag is set, so that a test condition checked on waking finds the step
        // waiting.
        wakeEventLoop();
        m_changed.wait(lock, [&] { return !held; });
        waiting = false;
    }

    // Guards the folders, the recorded calls and the four flags, which the test and a running
    // operation may use from different threads.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QHash<QUrl, BatchImportScan> m_folders;
    QList<QList<QUrl>> m_loadCalls;
    bool m_scanHeld = false;
    bool m_loadHeld = false;
    bool m_scanWaiting = false;
    bool m_loadWaiting = false;
};

// Records the broker's starts and stops; any name without a "." is a folder.
struct AccessLog
{
    QStringList started;
    QStringList stopped;
};

class PhotoSessionTest : public ::testing::Test
{
protected:
    // The body runs before any member is destroyed, so the session, the broker and the fake all
    // still exist while a pending import ends.
    ~PhotoSessionTest() override
    {
        // No import may be left waiting for a held fake.
        m_importer.finish();
        processEventsUntil([&] { return !m_session.isImporting(); });
    }

    ImportOutcome importAndWait(const QList<QUrl> &roots) { return importAndWait(m_session, roots); }

    static ImportOutcome importAndWait(PhotoSession &session, const QList<QUrl> &roots)
    {
        QFuture<ImportOutcome> future = session.importPhotos(roots);
        EXPECT_TRUE(processEventsUntil([&] { return future.isFinished(); }));
        // An unfinished future would block in result(), and one cancelled without a result has
        // nothing to return. Both become a test failure with the empty outcome, so the calling
        // test can run on.
        if (!future.isFinished() || future.resultCount() == 0) {
            ADD_FAILURE() << "the import gave no outcome";
            return ImportOutcome::none();
        }
        return future.result();
    }

    // The URL is written without a check that a photo has it, which lets tests select "gone.jpg".
    void select(const QString &path) { m_session.setSelectedPhotoID(fileAt(path)); }

    // Sets nothing but the border width, so two recipes made with the same width compare equal and
    // the width tells recipes apart in the tests.
    static RenderRecipe recipeWithBorder(double width)
    {
        RenderRecipe recipe;
        recipe.borderWidth = width;
        return recipe;
    }

    // The order of these members matters. The broker's callbacks write to the log, and the session
    // uses both the broker and the fake. Members are destroyed in reverse order, so the session
    // goes first and never outlives what it uses.
    AccessLog m_access;
    // The start callback returns true for every URL, so these tests do not cover a start that is
    // turned down.
    SandboxAccessBroker m_broker{[this](const QUrl &url) {
                                     m_access.started.append(url.fileName());
                                     return true;
                                 },
                                 [this](const QUrl &url) { m_access.stopped.append(url.fileName()); },
                                 [](const QUrl &url) { return !url.fileName().contains('.'); }};
    FakeImporter m_importer;
    PhotoSession m_session{m_broker, m_importer.scan(), m_importer.load()};
};

TEST_F(PhotoSessionTest, StartsEmptyWithTheDefaultBatchRecipe)
{
    EXPECT_TRUE(m_session.photos().isEmpty());
    EXPECT_FALSE(m_session.selectedPhotoID());
    EXPECT_TRUE(m_session.excludedPhotoIDs().isEmpty());
    EXPECT_EQ(m_session.batchRecipe(), RenderRecipe::defaultRecipe());
    EXPECT_TRUE(m_session.photoRecipes().isEmpty());
    EXPECT_EQ(m_session.recipeScope(), RecipeScope::batch);
    EXPECT_FALSE(m_session.isImporting());
    // Compares addresses: the session has to expose the very broker it was given, not a copy.
    EXPECT_EQ(&m_session.accessBroker(), &m_broker);
}

TEST_F(PhotoSessionTest, ImportIntoAnEmptyListSortsItAndSelectsTheFirstNewPhoto)
{
    m_importer.addFolder("Trip", {"b10.jpg", "b2.jpg", "a.jpg"});
    QSignalSpy importing(&m_session, &PhotoSession::isImportingChanged);

    const ImportOutcome outcome = importAndWait({fileAt("Trip")});

    EXPECT_EQ(namesOf(m_session.photos()), Names({"a.jpg", "b2.jpg", "b10.jpg"}));
    // The folder names b10.jpg first, so a.jpg can only be selected if the choice is made from the
    // sorted photos.
    EXPECT_EQ(nameOf(m_session.selectedPhotoID()), "a.jpg");
    EXPECT_EQ(outcome.added, 3);
    EXPECT_TRUE(outcome.failures.isEmpty());
    EXPECT_FALSE(outcome.hadNothingNew);
    // One change to true and one to false. The assertion ends the test here if either is missing,
    // before the lines below index into the record.
    ASSERT_EQ(importing.count(), 2);
    EXPECT_TRUE(importing.at(0).at(0).toBool());
    EXPECT_FALSE(importing.at(1).at(0).toBool());
    EXPECT_FALSE(m_session.isImporting());
    // Access is started for the root that was passed in, not for each of the three photos found in
    // it.
    EXPECT_EQ(m_access.started, QStringList({"Trip"}));
    EXPECT_EQ(m_broker.writableSourceFolders(), QList<QUrl>({fileAt("Trip")}));
}

// Names that differ only in a number: digits compare as numbers however the files arrive.
struct OrderCase
{
    // Becomes part of the generated test's name, so it has to be unique in its suite and may hold
    // only letters, digits and underscores.
    std::string name;
    // Each inner list is one import, and the imports run one after the other.
    QList<QStringList> imports;
};

// GoogleTest finds this overload through the type of its argument, so it has to stay in the
// namespace of OrderCase.
void PrintTo(const OrderCase &row, std::ostream *os)
{
    *os << row.name;
}

class PhotoSessionOrderTest
    : public PhotoSessionTest
    , public ::testing::WithParamInterface<OrderCase>
{ };

// The rows with two imports show that new photos are sorted in among the old ones and not
// appended: with "IMG 10.jpg" already listed, "IMG 2.jpg" has to end up before it.
TEST_P(PhotoSessionOrderTest, TwoComesBeforeTen)
{
    for (const QStringList &files : GetParam().imports)
        importAndWait(filesAt(files));
    EXPECT_EQ(namesOf(m_session.photos()), Names({"IMG 2.jpg", "IMG 10.jpg"}));
}

INSTANTIATE_TEST_SUITE_P(Imports, PhotoSessionOrderTest,
                         ::testing::Values(OrderCase{"TenThenTwoInOneImport", {{"IMG 10.jpg", "IMG 2.jpg"}}},
                                           OrderCase{"TwoThenTenInOneImport", {{"IMG 2.jpg", "IMG 10.jpg"}}},
                                           OrderCase{"TenThenTwoInTwoImports", {{"IMG 10.jpg"}, {"IMG 2.jpg"}}},
                                           OrderCase{"TwoThenTenInTwoImports", {{"IMG 2.jpg"}, {"IMG 10.jpg"}}}),
                         [](const ::testing::TestParamInfo<OrderCase> &param) { return param.param.name; });

TEST_F(PhotoSessionTest, ImportingTheSameFolderTwiceAddsNothingNew)
{
    m_importer.addFolder("Trip", {"a.jpg", "b.jpg"});
    importAndWait({fileAt("Trip")});

    const ImportOutcome again = importAndWait({fileAt("Trip")});

    EXPECT_EQ(again.added, 0);
    EXPECT_TRUE(again.failures.isEmpty());
    EXPECT_TRUE(again.hadNothingNew);
    EXPECT_EQ(namesOf(m_session.photos()), Names({"a.jpg", "b.jpg"}));
    // The load is still called, with nothing to load.
    ASSERT_EQ(m_importer.loadCalls().size(), 2);
    EXPECT_TRUE(m_importer.loadCalls().at(1).isEmpty());
    // The root's access is held once.
    EXPECT_EQ(m_access.started, QStringList({"Trip"}));
}

// z.gif never becomes a photo, so on the second import there is no listed photo that would make it
// count as known, and it is reported again.
TEST_F(PhotoSessionTest, UnsupportedFilesAreReportedOnEveryImport)
{
    m_importer.addFolder("Trip", {"a.jpg"}, {"z.gif"});
    const ImportOutcome first = importAndWait({fileAt("Trip")});
    const ImportOutcome again = importAndWait({fileAt("Trip")});

    EXPECT_EQ(first.added, 1);
    EXPECT_EQ(namesOf(first.failures), Names({"z.gif"}));
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(namesOf(again.failures), Names({"z.gif"}));
    // A reported failure counts as news, so this stays false although no photo was added.
    EXPECT_FALSE(again.hadNothingNew);
}

TEST_F(PhotoSessionTest, AFolderOfOnlyUnsupportedFilesAddsNothingAndReportsEachFile)
{
    m_importer.addFolder("Scans", {}, {"one.gif", "two.bmp"});
    const ImportOutcome outcome = importAndWait({fileAt("Scans")});

    EXPECT_EQ(outcome.added, 0);
    EXPECT_FALSE(outcome.hadNothingNew);
    ASSERT_EQ(namesOf(outcome.failures), Names({"one.gif", "two.bmp"}));
    const QUrl gif = fileAt("Scans/one.gif");
    // The fake's scan gives only a URL for an unsupported file, so the message has to be made from
    // that URL after the scan. Building the expected text with the same calls keeps this test
    // independent of its wording.
    EXPECT_EQ(outcome.failures.at(0).message, UserFacingError::message(BatchImporter::unsupportedTypeError(gif)));
    EXPECT_TRUE(m_session.photos().isEmpty());
    EXPECT_FALSE(m_session.selectedPhotoID());
}

TEST_F(PhotoSessionTest, LoadFailuresAndUnsupportedFilesComeInOneNaturalOrder)
{
    m_importer.addFolder("Mixed", {"broken 3.jpg", "ok.jpg", "broken 10.jpg"}, {"a.gif", "c.gif"});
    const ImportOutcome outcome = importAndWait({fileAt("Mixed")});

    EXPECT_EQ(outcome.added, 1);
    // The scan supplies the two gifs and the load the two broken files. Joining the lists would
    // leave the gifs side by side, so this order needs one sort over both, with 3 before 10.
    EXPECT_EQ(namesOf(outcome.failures), Names({"a.gif", "broken 3.jpg", "broken 10.jpg", "c.gif"}));
    EXPECT_EQ(outcome.failures.at(1).message, "Damaged.");
    EXPECT_FALSE(outcome.hadNothingNew);
}

TEST_F(PhotoSessionTest, CandidatesAlreadyInTheListAreDroppedByTheirStandardizedURL)
{
    importAndWait({fileAt("a.jpg")});
    const ImportOutcome outcome = importAndWait({fileAt("Trip/../a.jpg"), fileAt("./b.jpg")});

    EXPECT_EQ(outcome.added, 1);
    ASSERT_EQ(m_importer.loadCalls().size(), 2);
    // "Trip/../a.jpg" resolves to the listed a.jpg and is dropped before the load. "./b.jpg" is
    // new and reaches the load just as it was given, with its dot.
    EXPECT_EQ(m_importer.loadCalls().at(1), QList<QUrl>({fileAt("./b.jpg")}));
    EXPECT_EQ(namesOf(m_session.photos()), Names({"a.jpg", "b.jpg"}));
}

TEST_F(PhotoSessionTest, AnImportWithoutRootsIsRefusedWithoutEffect)
{
    QSignalSpy importing(&m_session, &PhotoSession::isImportingChanged);
    QFuture<ImportOutcome> future = m_session.importPhotos({});
    // The refusal is complete on return, so the result can be read without pumping events.
    ASSERT_TRUE(future.isFinished());
    EXPECT_EQ(future.result(), ImportOutcome::none());
    EXPECT_EQ(importing.count(), 0);
    EXPECT_TRUE(m_access.started.isEmpty());
}

TEST_F(PhotoSessionTest, AnImportWhileOneRunsIsRefusedAndTheRunningOneGoesOn)
{
    m_importer.holdScan();
    QFuture<ImportOutcome> running = m_session.importPhotos(filesAt({"a.jpg"}));
    ASSERT_TRUE(processEventsUntil([&] { return m_importer.scanWaiting(); }));
    EXPECT_TRUE(m_session.isImporting());

    QFuture<ImportOutcome> refused = m_session.importPhotos(filesAt({"b.jpg"}));
    ASSERT_TRUE(refused.isFinished());
    EXPECT_EQ(refused.result(), ImportOutcome::none());
    // The refused import's root is missing here: the refusal comes before any access is started,
    // so there is nothing to give back.
    EXPECT_EQ(m_access.started, QStringList({"a.jpg"}));
    EXPECT_TRUE(m_session.isImporting());

    m_importer.releaseScan();
    ASSERT_TRUE(processEventsUntil([&] { return running.isFinished(); }));
    EXPECT_EQ(running.result().added, 1);
    EXPECT_EQ(namesOf(m_session.photos()), Names({"a.jpg"}));
    EXPECT_FALSE(m_session.isImporting());
}

TEST_F(PhotoSessionTest, AnImportKeepsAnExistingSelection)
{
    importAndWait(filesAt({"m.jpg"}));
    ASSERT_EQ(nameOf(m_session.selectedPhotoID()), "m.jpg");
    // a.jpg sorts before m.jpg, so a session that went back to the first photo of the list would
    // be caught by the next check.
    importAndWait(filesAt({"a.jpg"}));
    EXPECT_EQ(nameOf(m_session.selectedPhotoID()), "m.jpg");

    // Even a selection that no photo has.
    select("gone.jpg");
    importAndWait(filesAt({"z.jpg"}));
    EXPECT_EQ(nameOf(m_session.selectedPhotoID()), "gone.jpg");
}

TEST_F(PhotoSessionTest, WithoutASelectionAnImportSelectsItsFirstLoadedPhotoElseTheListsFirst)
{
    importAndWait(filesAt({"a.jpg"}));
    m_session.setSelectedPhotoID(std::nullopt);
    // Of the photos just loaded, m.jpg comes first in natural order. It wins over a.jpg, which is
    // first in the whole list, and over z.jpg, which was named first.
    importAndWait(filesAt({"z.jpg", "m.jpg"}));
    EXPECT_EQ(namesOf(m_session.photos()), Names({"a.jpg", "m.jpg", "z.jpg"}));
    EXPECT_EQ(nameOf(m_session.selectedPhotoID()), "m.jpg");

    m_session.setSelectedPhotoID(std::nullopt);
    // z.jpg is already listed, so nothing is loaded, and the selection falls back to the first
    // photo of the list and not to the file the import named.
    const ImportOutcome nothingNew = importAndWait(filesAt({"z.jpg"}));
    EXPECT_TRUE(nothingNew.hadNothingNew);
    EXPECT_EQ(nameOf(m_session.selectedPhotoID()), "a.jpg");
}

TEST_F(PhotoSessionTest, ClearingTheListDuringAnImportLetsTheImportedPhotosAppearInTheEmptiedList)
{
    importAndWait(filesAt({"old.jpg"}));
    m_importer.holdLoad();
    QFuture<ImportOutcome> future = m_session.importPhotos(filesAt({"new 2.jpg", "new 1.jpg"}));
    ASSERT_TRUE(processEventsUntil([&] { return m_importer.loadWaiting(); }));

    // Clearing empties the list but does not end the import, which is blocked in its load at this
    // point.
    m_session.clearAll();
    EXPECT_TRUE(m_session.photos().isEmpty());
    EXPECT_TRUE(m_session.isImporting());
    // The roots of the running import are given up together with the old one, in the order in
    // which they were started.
    EXPECT_EQ(m_access.stopped, QStringList({"old.jpg", "new 2.jpg", "new 1.jpg"}));

    m_importer.releaseLoad();
    ASSERT_TRUE(processEventsUntil([&] { return future.isFinished(); }));
    // old.jpg does not return: the loaded photos join the list as it is when they arrive, not as
    // it was when the import began.
    EXPECT_EQ(namesOf(m_session.photos()), Names({"new 1.jpg", "new 2.jpg"}));
    EXPECT_EQ(nameOf(m_session.selectedPhotoID()), "new 1.jpg");
}

TEST_F(PhotoSessionTest, ASessionDestroyedDuringAnImportDropsItsResult)
{
    // A separate session, because the fixture's own lives as long as the test. It still uses the
    // fixture's broker and fake.
    auto session = std::make_unique<PhotoSession>(m_broker, m_importer.scan(), m_importer.load());
    m_importer.holdScan();
    QFuture<ImportOutcome> future = session->importPhotos(filesAt({"a.jpg"}));
    ASSERT_TRUE(processEventsUntil([&] { return m_importer.scanWaiting(); }));

    session.reset();
    // The fake takes no notice of the stop token, so without this release the scan would stay
    // blocked and the wait below would not return.
    m_importer.releaseScan();
    // Finished off the GUI thread, when the background step lets go of the import.
    future.waitForFinished();
    // Cancellation without a result sets a dropped import apart from a refused one, which does
    // give an outcome.
    EXPECT_TRUE(future.isCanceled());
    EXPECT_EQ(future.resultCount(), 0);
    // The scan may still be returning from the fake importer, which goes with the test.
    EXPECT_TRUE(WorkerPool::waitForAll(std::chrono::seconds(30)));
}

// A scan or a load that blocks until it is asked to stop (20 s at most: a hang guard only) and
// then tells whether the request came. Shared with the operation, so it outlives the session.
class StopWaiter
{
public:
    // May be called once per object, since a promise accepts a single value and a second
    // set_value() throws.
    void wait(const std::stop_token &stopToken)
    {
        m_started = true;
        wakeEventLoop();
        // Both are local because nobody signals them. The _any variant is needed for its wait that
        // a stop token can wake.
        std::mutex mutex;
        std::condition_variable_any changed;
        std::unique_lock lock(mutex);
        // The condition is always false, so a spurious wakeup goes back to waiting, and only a
        // stop request or the time limit ends the wait.
        changed.wait_for(lock, stopToken, std::chrono::seconds(20), [] { return false; });
        // wait_for() returns the condition's value, which is false either way, so the token has to
        // tell which of the two ended the wait.
        m_stopped.set_value(stopToken.stop_requested());
    }

    bool started() const { return m_started; }
    // Whether the stop request came (false when the guard ran out first, or nothing ran).
    bool sawStopRequest()
    {
        std::future<bool> seen = m_stopped.get_future();
        return seen.wait_for(std::chrono::seconds(30)) == std::future_status::ready && seen.get();
    }

private:
    // Atomic because the step sets it while the test polls it, possibly from another thread.
    std::atomic<bool> m_started = false;
    std::promise<bool> m_stopped;
};

enum class ImportStep { scan, load };

struct StopStepCase
{
    std::string name;
    ImportStep step;
};

void PrintTo(const StopStepCase &row, std::ostream *os)
{
    *os << row.name;
}

class PhotoSessionStopTest
    : public PhotoSessionTest
    , public ::testing::WithParamInterface<StopStepCase>
{ };

// Quitting or closing the window during a long import must not leave the import running on.
TEST_P(PhotoSessionStopTest, ASessionDestroyedDuringAnImportAsksTheRunningStepToStop)
{
    const ImportStep step = GetParam().step;
    const auto waiter = std::make_shared<StopWaiter>();
    // Both operations share the waiter, but only the one that matches the row blocks. In the load
    // row the scan returns at once, with the roots as its candidates, so the import moves on to
    // the load.
    auto session = std::make_unique<PhotoSession>(
        m_broker,
        [waiter, step](const QList<QUrl> &roots, std::stop_token stopToken) {
            if (step == ImportStep::scan)
                waiter->wait(stopToken);
            BatchImportScan found;
            found.candidates = roots;
            return found;
        },
        [waiter, step](const QList<QUrl> &, std::stop_token stopToken) {
            if (step == ImportStep::load)
                waiter->wait(stopToken);
            return BatchImportResult{};
        });
    QFuture<ImportOutcome> future = session->importPhotos(filesAt({"a.jpg"}));
    ASSERT_TRUE(processEventsUntil([&] { return waiter->started(); }));

    // Nothing in this test releases the waiter, so a stop request before the time limit has to
    // come from destroying the session.
    session.reset();

    EXPECT_TRUE(waiter->sawStopRequest());
    future.waitForFinished();
    EXPECT_TRUE(future.isCanceled());
}

INSTANTIATE_TEST_SUITE_P(Steps, PhotoSessionStopTest,
                         ::testing::Values(StopStepCase{"DuringTheScan", ImportStep::scan},
                                           StopStepCase{"DuringTheLoad", ImportStep::load}),
                         [](const ::testing::TestParamInfo<StopStepCase> &param) { return param.param.name; });

// Removing the selected photo selects the one that took its place.
struct RemovalCase
{
    std::string name;
    QStringList photos;
    QString selected;
    std::string expectedSelection;
};

void PrintTo(const RemovalCase &row, std::ostream *os)
{
    *os << row.name;
}

class PhotoSessionRemovalTest
    : public PhotoSessionTest
    , public ::testing::WithParamInterface<RemovalCase>
{ };

TEST_P(PhotoSessionRemovalTest, RemovesThePhotoItsRecipeAndItsExclusion)
{
    const RemovalCase &row = GetParam();
    importAndWait(filesAt(row.photos));
    select(row.selected);
    m_session.setScope(RecipeScope::selected); // gives the selected photo a recipe
    m_session.toggleIncluded(fileAt(row.selected));
    // The spies are made after the setup above, so each count below covers removeSelected() alone.
    QSignalSpy photos(&m_session, &PhotoSession::photosChanged);
    QSignalSpy recipes(&m_session, &PhotoSession::photoRecipesChanged);
    QSignalSpy excluded(&m_session, &PhotoSession::excludedPhotoIDsChanged);

    m_session.removeSelected();

    EXPECT_EQ(nameOf(m_session.selectedPhotoID()), row.expectedSelection);
    EXPECT_EQ(m_session.photos().size(), row.photos.size() - 1);
    EXPECT_FALSE(m_session.photoRecipes().contains(fileAt(row.selected)));
    EXPECT_FALSE(m_session.excludedPhotoIDs().contains(fileAt(row.selected)));
    EXPECT_EQ(photos.count(), 1);
    EXPECT_EQ(recipes.count(), 1);
    EXPECT_EQ(excluded.count(), 1);
}

// In "Middle", b.jpg at index 1 goes and c.jpg moves into that place. In "Last", index 2 no longer
// exists, so the selection steps back to b.jpg. In "Only", nothing is left to select.
INSTANTIATE_TEST_SUITE_P(Selection, PhotoSessionRemovalTest,
                         ::testing::Values(RemovalCase{"Middle", {"a.jpg", "b.jpg", "c.jpg"}, "b.jpg", "c.jpg"},
                                           RemovalCase{"First", {"a.jpg", "b.jpg", "c.jpg"}, "a.jpg", "b.jpg"},
                                           RemovalCase{"Last", {"a.jpg", "b.jpg", "c.jpg"}, "c.jpg", "b.jpg"},
                                           RemovalCase{"Only", {"a.jpg"}, "a.jpg", "(none)"}),
                         [](const ::testing::TestParamInfo<RemovalCase> &param) { return param.param.name; });

TEST_F(PhotoSessionTest, RemovingNotifiesAllThreeCollectionsEvenWhenThePhotoHadNoRecipeOrExclusion)
{
    importAndWait(filesAt({"a.jpg", "b.jpg"}));
    QSignalSpy recipes(&m_session, &PhotoSession::photoRecipesChanged);
    QSignalSpy excluded(&m_session, &PhotoSession::excludedPhotoIDsChanged);
    // The import selected a.jpg, the first photo, so that is the one removed.
    m_session.removeSelected();
    EXPECT_EQ(namesOf(m_session.photos()), Names({"b.jpg"}));
    EXPECT_EQ(recipes.count(), 1);
    EXPECT_EQ(excluded.count(), 1);
}

TEST_F(PhotoSessionTest, RemovingWithoutAPhotoOfTheSelectedURLDoesNothing)
{
    importAndWait(filesAt({"a.jpg"}));
    QSignalSpy photos(&m_session, &PhotoSession::photosChanged);
    QSignalSpy selection(&m_session, &PhotoSession::selectedPhotoIDChanged);

    // Tries both ways of having nothing to remove: a selected URL that no photo has, and no
    // selection at all.
    select("gone.jpg");
    m_session.removeSelected();
    m_session.setSelectedPhotoID(std::nullopt);
    m_session.removeSelected();

    EXPECT_EQ(namesOf(m_session.photos()), Names({"a.jpg"}));
    EXPECT_EQ(photos.count(), 0);
    EXPECT_EQ(selection.count(), 2); // only the test's own two writes
}

TEST_F(PhotoSessionTest, ExclusionsToggleAnyURLAndAlwaysNotify)
{
    importAndWait(filesAt({"a.jpg", "b.jpg", "c.jpg"}));
    QSignalSpy excluded(&m_session, &PhotoSession::excludedPhotoIDsChanged);
    QSignalSpy included(&m_session, &PhotoSession::includedPhotosChanged);

    m_session.toggleIncluded(fileAt("b.jpg"));
    EXPECT_EQ(namesOf(m_session.includedPhotos()), Names({"a.jpg", "c.jpg"}));
    // No photo has this URL, yet it enters the set and stays there. The included photos do not
    // change, but includedPhotosChanged is still counted for this toggle below.
    m_session.toggleIncluded(fileAt("elsewhere.jpg"));
    EXPECT_TRUE(m_session.excludedPhotoIDs().contains(fileAt("elsewhere.jpg")));
    m_session.toggleIncluded(fileAt("b.jpg"));
    EXPECT_EQ(namesOf(m_session.includedPhotos()), Names({"a.jpg", "b.jpg", "c.jpg"}));

    EXPECT_EQ(excluded.count(), 3);
    EXPECT_EQ(included.count(), 3);
    EXPECT_EQ(m_session.excludedPhotoIDs(), QSet<QUrl>({fileAt("elsewhere.jpg")}));
}

TEST_F(PhotoSessionTest, SelectionWritesNotifyOnlyOnAChange)
{
    importAndWait(filesAt({"a.jpg", "b.jpg"}));
    QSignalSpy selection(&m_session, &PhotoSession::selectedPhotoIDChanged);
    QSignalSpy photo(&m_session, &PhotoSession::selectedPhotoChanged);

    // The import has already selected a.jpg, so this writes the value that is there.
    select("a.jpg");
    EXPECT_EQ(selection.count(), 0);
    select("b.jpg");
    EXPECT_EQ(selection.count(), 1);
    EXPECT_EQ(photo.count(), 1);
    ASSERT_TRUE(m_session.selectedPhoto());
    EXPECT_EQ(m_session.selectedPhoto()->filename(), "b.jpg");
    // The selection is a URL that need not match a photo, so it can be set while selectedPhoto()
    // is empty. Callers have to test the latter before using it.
    select("gone.jpg");
    EXPECT_FALSE(m_session.selectedPhoto());
}

TEST_F(PhotoSessionTest, SelectedScopeSeedsTheSelectedPhotoWithACopyOfTheBatchRecipe)
{
    importAndWait(filesAt({"a.jpg", "b.jpg"}));
    // The scope is still batch, so this edits the batch recipe, which the switch below then copies
    // to the photo.
    m_session.applyRecipe(recipeWithBorder(40));
    QSignalSpy active(&m_session, &PhotoSession::activeRecipeChanged);

    m_session.setScope(RecipeScope::selected);
    ASSERT_TRUE(m_session.photoRecipes().contains(fileAt("a.jpg")));
    EXPECT_EQ(m_session.photoRecipes().value(fileAt("a.jpg")), recipeWithBorder(40));
    // The switch changes the scope and also seeds a recipe, so the test leaves open how often the
    // active recipe is announced.
    EXPECT_GE(active.count(), 1);

    // Edits go to the photo's own recipe and survive a round trip through the batch scope.
    m_session.applyRecipe(recipeWithBorder(75));
    EXPECT_EQ(m_session.batchRecipe(), recipeWithBorder(40));
    EXPECT_EQ(m_session.activeRecipe(), recipeWithBorder(75));
    m_session.setScope(RecipeScope::batch);
    EXPECT_EQ(m_session.activeRecipe(), recipeWithBorder(40));
    m_session.setScope(RecipeScope::selected);
    EXPECT_EQ(m_session.activeRecipe(), recipeWithBorder(75));

    // A photo selected later shows the batch recipe until its first edit; selecting seeds nothing.
    select("b.jpg");
    EXPECT_EQ(m_session.activeRecipe(), recipeWithBorder(40));
    EXPECT_FALSE(m_session.photoRecipes().contains(fileAt("b.jpg")));
    m_session.applyRecipe(recipeWithBorder(10));
    EXPECT_EQ(m_session.photoRecipes().value(fileAt("b.jpg")), recipeWithBorder(10));
    EXPECT_EQ(m_session.batchRecipe(), recipeWithBorder(40));
}

TEST_F(PhotoSessionTest, BatchRecipeWritesNotifyOnlyOnAChangeAndPhotoRecipeWritesAlways)
{
    importAndWait(filesAt({"a.jpg"}));
    QSignalSpy batch(&m_session, &PhotoSession::batchRecipeChanged);
    QSignalSpy perPhoto(&m_session, &PhotoSession::photoRecipesChanged);

    // The batch recipe starts out as the default, so this write changes nothing.
    m_session.applyRecipe(RenderRecipe::defaultRecipe());
    EXPECT_EQ(batch.count(), 0);
    m_session.applyRecipe(recipeWithBorder(5));
    m_session.applyRecipe(recipeWithBorder(5));
    // Three writes, the default, 5 and 5 again, make one change.
    EXPECT_EQ(batch.count(), 1);

    m_session.setScope(RecipeScope::selected);
    EXPECT_EQ(perPhoto.count(), 1); // the seed
    m_session.applyRecipe(recipeWithBorder(5));
    m_session.applyRecipe(recipeWithBorder(5));
    // Both writes equal the recipe that was seeded, yet each is counted: 1 + 2 = 3.
    EXPECT_EQ(perPhoto.count(), 3);
    EXPECT_EQ(batch.count(), 1);

    // In the selected scope with nothing selected, the batch recipe is edited.
    m_session.setSelectedPhotoID(std::nullopt);
    m_session.applyRecipe(recipeWithBorder(6));
    EXPECT_EQ(m_session.batchRecipe(), recipeWithBorder(6));
    EXPECT_EQ(perPhoto.count(), 3);
}

TEST_F(PhotoSessionTest, ScopeWritesNotifyOnlyOnAChange)
{
    QSignalSpy scope(&m_session, &PhotoSession::recipeScopeChanged);
    m_session.setScope(RecipeScope::batch);
    EXPECT_EQ(scope.count(), 0);
    m_session.setScope(RecipeScope::selected); // nothing selected: nothing seeded
    EXPECT_EQ(scope.count(), 1);
    EXPECT_TRUE(m_session.photoRecipes().isEmpty());
    EXPECT_EQ(m_session.activeRecipe(), m_session.batchRecipe());
}

TEST_F(PhotoSessionTest, ApplyingAPresetSetsTheBatchRecipeAndScopeButKeepsThePhotosRecipes)
{
    importAndWait(filesAt({"a.jpg"}));
    m_session.setScope(RecipeScope::selected);
    m_session.applyRecipe(recipeWithBorder(33));

    PresetPayload payload;
    payload.borderWidth = 200;
    payload.captionEnabled = false;
    // Applied in the selected scope, where the photo's own recipe with border 33 is active. Only
    // the change back to the batch scope makes the preset the active recipe.
    m_session.apply(payload);

    EXPECT_EQ(m_session.recipeScope(), RecipeScope::batch);
    EXPECT_EQ(m_session.batchRecipe().borderWidth, 200);
    EXPECT_FALSE(m_session.batchRecipe().captionEnabled);
    EXPECT_EQ(m_session.activeRecipe().borderWidth, 200);
    // The photo still has its own recipe, so switching the scope does not seed it again from the
    // preset.
    m_session.setScope(RecipeScope::selected);
    EXPECT_EQ(m_session.activeRecipe(), recipeWithBorder(33));
}

TEST_F(PhotoSessionTest, ClearingKeepsTheBatchRecipeTheScopeAndTheExportFoldersAccess)
{
    m_importer.addFolder("Trip", {"a.jpg", "b.jpg"});
    // One folder and one single file, so the stops recorded below cover both kinds of root.
    importAndWait({fileAt("Trip"), fileAt("single.jpg")});
    m_broker.retainDestination(fileAt("Exports"));
    m_session.applyRecipe(recipeWithBorder(12));
    m_session.setScope(RecipeScope::selected);
    m_session.applyRecipe(recipeWithBorder(99));
    m_session.toggleIncluded(fileAt("Trip/b.jpg"));
    QSignalSpy photos(&m_session, &PhotoSession::photosChanged);

    m_session.clearAll();

    EXPECT_TRUE(m_session.photos().isEmpty());
    EXPECT_TRUE(m_session.photoRecipes().isEmpty());
    EXPECT_TRUE(m_session.excludedPhotoIDs().isEmpty());
    EXPECT_FALSE(m_session.selectedPhotoID());
    EXPECT_EQ(photos.count(), 1);
    EXPECT_EQ(m_session.batchRecipe(), recipeWithBorder(12));
    EXPECT_EQ(m_session.recipeScope(), RecipeScope::selected);
    // Only the two import roots are stopped. Exports was retained as a destination, which the
    // broker keeps apart from the roots, so clearing leaves its access alone.
    EXPECT_EQ(m_access.stopped, QStringList({"Trip", "single.jpg"}));
    EXPECT_TRUE(m_broker.accessedRoots().isEmpty());
    EXPECT_EQ(m_broker.accessedDestination(), fileAt("Exports"));

    // Emptying an empty list still notifies.
    m_session.clearAll();
    EXPECT_EQ(photos.count(), 2);
}

TEST(ImportOutcomeTest, EqualityComparesTheFailureTextsButNotTheirIds)
{
    ImportOutcome a{2, {BatchExportFailure("x.jpg", "Damaged.")}, false};
    ImportOutcome b{2, {BatchExportFailure("x.jpg", "Damaged.")}, false};
    // Makes sure that the ids really differ, as the equality below would prove nothing if they
    // were the same.
    EXPECT_NE(a.failures.at(0).id, b.failures.at(0).id);
    EXPECT_EQ(a, b);
    // Equal values have to hash alike, or a hashed container could hold both. A hash that took in
    // the ids would break this.
    EXPECT_EQ(qHash(a), qHash(b));

    b.failures.append(BatchExportFailure("y.jpg", "Damaged."));
    EXPECT_NE(a, b);
    // The parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_NE(a, (ImportOutcome{2, {BatchExportFailure("x.jpg", "Other.")}, false}));
    // Reuses the failures of the first outcome, so the number of added photos is the only
    // difference.
    EXPECT_NE(a, (ImportOutcome{1, a.failures, false}));

    EXPECT_EQ(ImportOutcome::none(), (ImportOutcome{0, {}, false}));
    // hadNothingNew alone tells an import that found only known photos from one that was refused.
    EXPECT_NE(ImportOutcome::none(), (ImportOutcome{0, {}, true}));
}

} // namespace
