/*
 * Checks how BatchImporter turns chosen files and folders into photos and failure rows: the scan
 * that splits roots into candidates and unsupported images, the naming of an unsupported type, and
 * the load that runs several image loads at once. Scans run on a tree of files and links generated
 * in a temporary folder, and their results are compared in order. The concurrency, stop and
 * ordering tests pass in a load operation that blocks on a condition variable, so the test decides
 * when a load ends. The last tests chain scan and load with the real loader. The process-wide
 * default locale is changed only through a scope object that restores it.
 */
#include "Batch/BatchImporter.h"

#include "Imaging/ImageLoader.h"
#include "Imaging/ImagePipelineError.h"
#include "Shared/UserFacingError.h"
#include "Support/FileNameLists.h"
#include "Support/ImageFixtures.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <stop_token>
#include <thread>
#include <vector>

using namespace Tessary;
using Tessary::Test::namesOf;

namespace {

// Type descriptions come from the MIME database in the default locale.
class EnglishLocale
{
public:
    // A default-constructed QLocale is a copy of the current default, and members are initialised
    // before this body runs, so m_previous already holds the old default when it is replaced here.
    EnglishLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~EnglishLocale() { QLocale::setDefault(m_previous); }
    // A copy would restore the old locale when it is destroyed, possibly while the original is
    // still in scope.
    EnglishLocale(const EnglishLocale &) = delete;
    EnglishLocale &operator=(const EnglishLocale &) = delete;

private:
    QLocale m_previous;
};

ImportedPhoto photoFor(const QUrl &url)
{
    ImportedPhoto photo;
    photo.url = url;
    return photo;
}

// Lists as standard strings, which GoogleTest prints readably.
using Texts = std::vector<std::string>;

// Keeps the order and any duplicates, so comparing two results also checks sorting and the removal
// of repeated entries.
Texts texts(const QList<QUrl> &urls)
{
    Texts result;
    for (const QUrl &url : urls)
        result.push_back(url.toString().toStdString());
    return result;
}

// ---------------------------------------------------------------------------------------------
// The scan, over one generated tree with several choices of roots.

// The tree, relative to its base folder. Entries ending in "/" are folders; "a -> b" is a
// symbolic link named a pointing to b.
const char *const kTree[] = {
    // The example of a camera folder.
    "example/IMG_1.JPG",
    "example/IMG_10.jpeg",
    "example/IMG_2.heif",
    "example/.hidden.jpg",
    "example/scan.gif",
    "example/notes.txt",
    "example/sub/IMG_3.tif",
    // Everything else the scan must tell apart.
    "mixed/Photos 10/a.jpg",
    "mixed/Photos 2/a.jpg",
    "mixed/deep/1/2/3/4/5/6/7/8/9/10/bottom.JPEG",
    "mixed/.cache/thumb.jpg",
    "mixed/.cache/visible.gif",
    "mixed/.hidden.gif",
    "mixed/UPPER.TIFF",
    "mixed/Mixed.HeIc",
    "mixed/plain.png",
    "mixed/x.tif",
    "mixed/anim.GIF",
    "mixed/pic.bmp",
    "mixed/web.webp",
    "mixed/notes.txt",
    "mixed/doc.pdf",
    "mixed/noext",
    "mixed/archive.tar.gz",
    "mixed/album.jpg/inner.png",
    "mixed/empty/",
    "mixed/loop -> .",
    "mixed/deep/up -> ../..",
    "mixed/outside -> ../../example",
    "mixed/linked.jpg -> ../example",
    "mixed/file-link.png -> ../example/IMG_1.JPG",
    "mixed/broken.tif -> nowhere",
    "linkToExample -> example",
    "emptyFolder/",
};

// Creates the entries of kTree below a temporary folder that is deleted together with this object.
// A test must check isValid() first, because the constructor can only record a failure, not report
// it.
class ScanTree
{
public:
    ScanTree()
    {
        // Once one entry fails, m_ok short-circuits the creation of the later ones, so an invalid
        // tree may also be incomplete.
        for (const char *line : kTree) {
            const QString entry = QString::fromUtf8(line);
            const qsizetype arrow = entry.indexOf(QStringLiteral(" -> "));
            if (arrow >= 0) {
                const QString link = m_dir.filePath(entry.left(arrow));
                QDir().mkpath(QFileInfo(link).path());
                // The 4 is the length of " -> ". For "mixed/deep/up -> ../.." the arrow is at 13,
                // so the target starts at 17 and is "../..". It is stored as written and resolves
                // from the folder of the link, here to the base folder. The target need not exist,
                // which is how broken.tif can be made.
                m_ok = m_ok && QFile::link(entry.mid(arrow + 4), link);
            } else if (entry.endsWith(u'/')) {
                m_ok = m_ok && QDir().mkpath(m_dir.filePath(entry));
            } else {
                const QString path = m_dir.filePath(entry);
                // The parent folders come first because writing a file does not create them. A
                // failure here needs no check of its own, since the write that follows then fails
                // too.
                QDir().mkpath(QFileInfo(path).path());
                m_ok = m_ok && Tessary::Test::writeBytes(path, "not really an image");
            }
        }
    }

    bool isValid() const { return m_dir.isValid() && m_ok; }

    // A relative path (kept as written, "./" and "../" included) or, for "://", a URL as it stands.
    QUrl url(const char *relative) const
    {
        const QString text = QString::fromUtf8(relative);
        if (text.contains(QStringLiteral("://")))
            return QUrl(text);
        // Joined as plain text, without cleaning the path, so that a root such as "example/./sub/"
        // reaches the scan with its dots and its final slash.
        return QUrl::fromLocalFile(m_dir.path() + u'/' + text);
    }

    QList<QUrl> urls(const std::vector<const char *> &relatives) const
    {
        QList<QUrl> result;
        for (const char *relative : relatives)
            result.append(url(relative));
        return result;
    }

private:
    QTemporaryDir m_dir;
    bool m_ok = true;
};

// One row of the scan table. Paths are relative to the tree, and both expected lists are in the
// order in which the scan must return them.
struct ScanCase
{
    const char *name;
    std::vector<const char *> roots;
    std::vector<const char *> candidates;
    std::vector<const char *> unsupported;
};

// GoogleTest finds this overload through the argument's type and uses it to print the parameter.
// Without it, a failing case would be shown as raw bytes.
void PrintTo(const ScanCase &c, std::ostream *os)
{
    *os << c.name;
}

// Digits compare as numbers, so IMG_2 comes before IMG_10, which plain character order would
// reverse. The hidden file and notes.txt are in neither expected list, while scan.gif is reported
// as unsupported.
const std::vector<const char *> kExampleCandidates
    = {"example/IMG_1.JPG", "example/IMG_2.heif", "example/IMG_10.jpeg", "example/sub/IMG_3.tif"};

// Order ignores case: Mixed.HeIc stands between linked.jpg and the Photos folders. Files that are
// not images, such as doc.pdf or noext, appear in neither list. A root that is itself a file skips
// this sorting out, so notes.txt, a hidden file and even a missing one become candidates. In the
// case with repeated roots, five spellings of overlapping places still give just four candidates.
// Files found through a linked root keep the path of the link, not that of its target.
const ScanCase kScanCases[] = {
    {"CameraFolderInNaturalPathOrder", {"example"}, kExampleCandidates, {"example/scan.gif"}},
    {"HiddenSkippedLinksNotEnteredAnyCaseAnyDepth",
     {"mixed"},
     {
         "mixed/album.jpg", // a folder named like a photo is a candidate: the loader refuses it
         "mixed/album.jpg/inner.png",
         "mixed/broken.tif",
         "mixed/deep/1/2/3/4/5/6/7/8/9/10/bottom.JPEG",
         "mixed/file-link.png",
         "mixed/linked.jpg", // a link to a folder: listed by its name, never entered
         "mixed/Mixed.HeIc",
         "mixed/Photos 2/a.jpg",
         "mixed/Photos 10/a.jpg",
         "mixed/plain.png",
         "mixed/UPPER.TIFF",
         "mixed/x.tif",
     },
     {"mixed/anim.GIF", "mixed/pic.bmp", "mixed/web.webp"}},
    {"RootsThatAreNotFoldersAreNotFiltered",
     {"example/notes.txt", "missing.jpg", "example/scan.gif", "example/.hidden.jpg", "example/IMG_10.jpeg"},
     {"example/.hidden.jpg", "example/IMG_10.jpeg", "example/notes.txt", "example/scan.gif", "missing.jpg"},
     {}},
    {"SameFilesThroughSeveralRootsListedOnce",
     {"example/sub/../IMG_2.heif", "example", "example/IMG_1.JPG", "example/./sub/", "example/"},
     kExampleCandidates,
     {"example/scan.gif"}},
    {"RootLinkToFolderIsSearched",
     {"linkToExample"},
     {"linkToExample/IMG_1.JPG", "linkToExample/IMG_2.heif", "linkToExample/IMG_10.jpeg",
      "linkToExample/sub/IMG_3.tif"},
     {"linkToExample/scan.gif"}},
    {"EmptyFolderGivesNothing", {"emptyFolder"}, {}, {}},
    {"NoRootsGiveNothing", {}, {}, {}},
};

class BatchImporterScanTest : public ::testing::TestWithParam<ScanCase>
{ };

TEST_P(BatchImporterScanTest, FindsCandidatesAndUnsupportedImages)
{
    const ScanCase &c = GetParam();
    const EnglishLocale locale;
    const ScanTree tree;
    // Stops here if the tree could not be built, for example where symbolic links cannot be
    // created, so that a setup problem does not look like a wrong scan result.
    ASSERT_TRUE(tree.isValid());

    const BatchImportScan scan = BatchImporter::scan(tree.urls(c.roots));

    EXPECT_EQ(texts(scan.candidates), texts(tree.urls(c.candidates)));
    EXPECT_EQ(texts(scan.unsupported), texts(tree.urls(c.unsupported)));
}

// The function supplies the suffix of each test's name in place of an index. GoogleTest needs
// these names to be unique and made of letters, digits and underscores, which applies to new rows
// as well.
INSTANTIATE_TEST_SUITE_P(Table, BatchImporterScanTest, ::testing::ValuesIn(kScanCases),
                         [](const ::testing::TestParamInfo<ScanCase> &param) { return std::string(param.param.name); });

TEST(BatchImporterScan, AStoppedScanReadsNoFolder)
{
    const ScanTree tree;
    ASSERT_TRUE(tree.isValid());
    std::stop_source stop;
    // The stop is requested before the scan begins, so the outcome does not depend on how far a
    // scan gets before it notices.
    stop.request_stop();

    const BatchImportScan scan = BatchImporter::scan(tree.urls({"example", "mixed"}), stop.get_token());

    EXPECT_TRUE(scan.candidates.isEmpty()) << texts(scan.candidates).size() << " candidates";
    EXPECT_TRUE(scan.unsupported.isEmpty());
}

TEST(BatchImporterScan, RootsThatAreNotLocalFilesAreCandidatesAsGiven)
{
    const QUrl remote(QStringLiteral("https://example.com/photos/a.jpg"));
    // The same address is given twice but expected once: removal of duplicates covers remote roots
    // too, although no file system path exists to compare.
    const BatchImportScan scan = BatchImporter::scan({remote, remote});
    EXPECT_EQ(texts(scan.candidates), texts({remote}));
    EXPECT_TRUE(scan.unsupported.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The name of an unsupported type.

struct TypeNameCase
{
    const char *name;
    const char *fileName;
    const char *expected; // nullptr: the MIME database's description of `mimeType`
    // Read only when `expected` is null. In the GIF rows it has no effect on the test.
    const char *mimeType;
};

void PrintTo(const TypeNameCase &c, std::ostream *os)
{
    *os << c.name;
}

// Only the part after the last dot counts, so photo.jpg.webp is named as WebP, not JPEG. A name
// without a usable extension gets the general words "This file type", both for "sample." with
// nothing after the dot and for ".profile" with nothing before it. An extension that the MIME
// database does not know is shown in capitals, as in Xyz to XYZ.
const TypeNameCase kTypeNameCases[] = {
    {"UnknownExtensionUpperCased", "sample.Xyz", "XYZ", nullptr},
    {"NoExtension", "sample", "This file type", nullptr},
    {"EmptyExtension", "sample.", "This file type", nullptr},
    {"LeadingDotIsNoExtension", ".profile", "This file type", nullptr},
    {"KnownTypeDescribed", "scan.gif", "GIF image", "image/gif"},
    {"KnownTypeInAnyCase", "SCAN.GIF", "GIF image", "image/gif"},
    {"LastExtensionCounts", "photo.jpg.webp", nullptr, "image/webp"},
};

class BatchImporterTypeNameTest : public ::testing::TestWithParam<TypeNameCase>
{ };

TEST_P(BatchImporterTypeNameTest, NamesTheType)
{
    const TypeNameCase &c = GetParam();
    const EnglishLocale locale;
    const QString expected = c.expected ? QString::fromUtf8(c.expected)
                                        : QMimeDatabase().mimeTypeForName(QString::fromUtf8(c.mimeType)).comment();
    // The description is empty if the MIME database lacks the type; the comparison below would
    // then have no meaningful expected value.
    ASSERT_FALSE(expected.isEmpty());

    // Nothing is written to /photos, so the error has to come from the name alone.
    const ImagePipelineError error = BatchImporter::unsupportedTypeError(
        QUrl::fromLocalFile(QStringLiteral("/photos/") + QString::fromUtf8(c.fileName)));

    EXPECT_EQ(error.kind(), ImagePipelineError::Kind::unsupportedType);
    EXPECT_EQ(error.typeName().toStdString(), expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Table, BatchImporterTypeNameTest, ::testing::ValuesIn(kTypeNameCases),
                         [](const ::testing::TestParamInfo<TypeNameCase> &param) {
                             return std::string(param.param.name);
                         });

TEST(BatchImporterTypeName, ReadsOnlyTheNameAndWordsTheRefusal)
{
    const EnglishLocale locale;
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // JPEG content in a file named like a GIF: the name decides.
    const QString path = dir.filePath(QStringLiteral("disguised.gif"));
    // The file really exists and holds a readable JPEG, so an implementation that looked at the
    // content would give a different type name and fail below.
    ASSERT_TRUE(Tessary::Test::writeJpeg(path, Tessary::Test::quadrantImage(8, 8)));

    const ImagePipelineError error = BatchImporter::unsupportedTypeError(QUrl::fromLocalFile(path));

    EXPECT_EQ(error.typeName().toStdString(), "GIF image");
    // Compares the whole text, including the blank line between the refusal and the advice. A
    // change of wording in UserFacingError has to be made here as well.
    EXPECT_EQ(UserFacingError::message(error).toStdString(),
              "GIF image is not supported. Choose a JPEG, PNG, TIFF, or HEIC image.\n\n"
              "Export the source as JPEG, PNG, TIFF, or HEIC, then add that copy.");
}

// ---------------------------------------------------------------------------------------------
// The load, with a load operation that the test holds at a gate.

constexpr auto kGuard = std::chrono::seconds(60); // only against a hang; nothing is timed

// Every load blocks until the test lets one more load finish. Records how many ran at once and,
// for each start, how many loads had finished before it.
class GatedLoad
{
public:
    // Runs on several loader threads at once. A start is recorded before the wait, which lets the
    // test count loads that are still blocked. Permit, running and finished counts change under
    // one lock, so no other thread sees a load as both finished and running.
    ImportedPhoto operator()(const QUrl &url)
    {
        std::unique_lock lock(m_mutex);
        m_finishedBeforeStart.push_back(m_finished);
        ++m_running;
        m_maximumRunning = std::max(m_maximumRunning, m_running);
        // Blocked loads and the waiting test share one condition variable, so all are woken;
        // waking a single waiter could pick one whose condition is still false.
        m_changed.notify_all();
        // This wait has no time limit. The test must grant one permit for each load that starts,
        // or the importer never returns and joining its thread hangs.
        m_changed.wait(lock, [this] { return m_permits > 0; });
        --m_permits;
        --m_running;
        ++m_finished;
        m_changed.notify_all();
        return photoFor(url);
    }

    // Permits add up and stay until used, so a permit given before a load arrives is not lost.
    void allow(int count)
    {
        const std::lock_guard lock(m_mutex);
        m_permits += count;
        m_changed.notify_all();
    }

    // Waits until at least `started` loads have started and `finished` have finished; returns how
    // many have started by then (more than `started` when too many start).
    int startedOnce(int started, int finished)
    {
        // After a timeout the count is returned all the same. The caller compares it with the
        // expected number, so a stalled importer shows up as a failed expectation.
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, kGuard,
                           [&] { return int(m_finishedBeforeStart.size()) >= started && m_finished >= finished; });
        return int(m_finishedBeforeStart.size());
    }

    int maximumRunning()
    {
        const std::lock_guard lock(m_mutex);
        return m_maximumRunning;
    }

    std::vector<int> finishedBeforeStart()
    {
        const std::lock_guard lock(m_mutex);
        return m_finishedBeforeStart;
    }

private:
    // Guards all the counters and the vector below; the accessors return copies taken under it.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_permits = 0;
    int m_running = 0;
    int m_maximumRunning = 0;
    int m_finished = 0;
    // Indexed by order of starting: element 4 is the number of loads that had finished when the
    // fifth one started.
    std::vector<int> m_finishedBeforeStart;
};

// Numbers start at 1. The paths need not exist, because the tests that use them replace the load
// operation.
QList<QUrl> numberedUrls(int count)
{
    QList<QUrl> urls;
    for (int i = 1; i <= count; ++i)
        urls.append(QUrl::fromLocalFile(QStringLiteral("/photos/IMG_%1.jpg").arg(i)));
    return urls;
}

struct ConcurrencyCase
{
    const char *name;
    int files;
    int limit;
};

void PrintTo(const ConcurrencyCase &c, std::ostream *os)
{
    *os << c.name;
}

// The rows lie on both sides of the limit: with 3 files and a limit of 4, only 3 loads can ever
// run together, and no further start follows a finish.
const ConcurrencyCase kConcurrencyCases[] = {
    {"TenFilesFourAtOnce", 10, 4},
    {"OneAtATime", 5, 1},
    {"FewerFilesThanTheLimit", 3, 4},
    {"ExactlyTheLimit", 4, 4},
};

class BatchImporterConcurrencyTest : public ::testing::TestWithParam<ConcurrencyCase>
{ };

// With 10 files and a limit of 4, four loads start at first. After the first finish five have
// started, after the sixth all ten, and from then on the expected number stays at 10 while the
// remaining loads end.
TEST_P(BatchImporterConcurrencyTest, StartsTheLimitThenOneLoadPerFinishedLoad)
{
    const ConcurrencyCase &c = GetParam();
    GatedLoad gate;
    BatchImportResult result;
    // The load call blocks until its files are done, and this test has to open the gate meanwhile,
    // so the call gets its own thread. The gate and the result are declared earlier and therefore
    // outlive it. The lambda passes the gate by reference because its mutex makes it impossible to
    // copy.
    std::jthread importer([&] {
        result = BatchImporter::load(numberedUrls(c.files), c.limit, [&gate](const QUrl &url) { return gate(url); });
    });

    const int atOnce = std::min(c.files, c.limit);
    EXPECT_EQ(gate.startedOnce(atOnce, 0), atOnce) << "the first loads start together";
    // Ends at the first failure, since each further wait could otherwise last the full guard time.
    for (int finished = 1; finished <= c.files && !::testing::Test::HasFailure(); ++finished) {
        gate.allow(1);
        const int expected = std::min(c.files, atOnce + finished);
        EXPECT_EQ(gate.startedOnce(expected, finished), expected) << "one load starts per finished load";
    }
    gate.allow(c.files); // in case an expectation failed, lets every load end
    // The importer thread writes `result`, so it may be read only after this join.
    importer.join();

    // Equality checks both directions: the limit is never exceeded, and it is actually reached.
    EXPECT_EQ(gate.maximumRunning(), atOnce);
    const std::vector<int> finishedBeforeStart = gate.finishedBeforeStart();
    ASSERT_EQ(int(finishedBeforeStart.size()), c.files);
    // A load may start only when fewer than `limit` others are unfinished. For a limit of 4, the
    // start with index 4 needs at least 4 - 4 + 1 = 1 finished load, and index 9 needs 6. For the
    // first four the bound is zero or below and always holds. This catches an early start that
    // happened after startedOnce() had already returned.
    for (int start = 0; start < c.files; ++start)
        EXPECT_GE(finishedBeforeStart[size_t(start)], start - c.limit + 1) << "load " << start + 1 << " started early";
    EXPECT_EQ(result.photos.size(), c.files);
    EXPECT_TRUE(result.failures.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, BatchImporterConcurrencyTest, ::testing::ValuesIn(kConcurrencyCases),
                         [](const ::testing::TestParamInfo<ConcurrencyCase> &param) {
                             return std::string(param.param.name);
                         });

TEST(BatchImporterLoad, LimitZeroOrNoFilesLoadsNothing)
{
    int calls = 0;
    const auto counting = [&calls](const QUrl &url) {
        ++calls;
        return photoFor(url);
    };

    // With a limit of zero the three files are dropped silently: they come back neither as photos
    // nor as failures.
    const BatchImportResult none = BatchImporter::load(numberedUrls(3), 0, counting);
    const BatchImportResult empty = BatchImporter::load({}, 4, counting);

    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(none.photos.isEmpty() && none.failures.isEmpty());
    EXPECT_TRUE(empty.photos.isEmpty() && empty.failures.isEmpty());
}

// A stop request (here from inside a load, as when the window closes meanwhile) lets the running
// loads finish and starts no further one; what finished comes back.
struct StopCase
{
    const char *name;
    int limit;
};

void PrintTo(const StopCase &c, std::ostream *os)
{
    *os << c.name;
}

class BatchImporterStopTest : public ::testing::TestWithParam<StopCase>
{ };

// The third load to start requests the stop. With a limit of 4, up to three other loads may
// already be under way without having counted themselves yet, so at most 3 + 4 - 1 = 6 may run.
// With a limit of 1 it is exactly 3. Both are far below the 40 files, so only the stop can explain
// the low number.
TEST_P(BatchImporterStopTest, StartsNoLoadAfterAStopRequest)
{
    const StopCase &c = GetParam();
    constexpr int files = 40;
    constexpr int stopAt = 3;
    std::stop_source stop;
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    int finished = 0;
    const auto load = [&](const QUrl &url) {
        std::unique_lock lock(mutex);
        const int number = ++started;
        if (number == stopAt) {
            stop.request_stop();
            // The loads already running go on to their end and are kept.
            changed.wait(lock, [&] { return finished == started - 1; });
        }
        ++finished;
        // Wakes the load that requested the stop, which checks again whether it is the last one
        // running.
        changed.notify_all();
        return photoFor(url);
    };

    const BatchImportResult result = BatchImporter::load(numberedUrls(files), c.limit, load, stop.get_token());

    const std::lock_guard lock(mutex);
    EXPECT_GE(started, stopAt);
    EXPECT_LE(started, stopAt + c.limit - 1) << "loads started after the stop request";
    EXPECT_EQ(result.photos.size(), started) << "every load that ran is in the result";
    EXPECT_TRUE(result.failures.isEmpty()) << "files never started are not failures";
}

const StopCase kStopCases[] = {{"OneAtATime", 1}, {"FourAtOnce", 4}};

INSTANTIATE_TEST_SUITE_P(Table, BatchImporterStopTest, ::testing::ValuesIn(kStopCases),
                         [](const ::testing::TestParamInfo<StopCase> &param) { return std::string(param.param.name); });

// All loads run at once; each waits until every file after it in `finishOrder` has finished, so
// they finish in exactly that order.
class OrderedFinish
{
public:
    // The caller must allow as many loads at once as there are files. With a lower limit, a
    // running load could wait for one that cannot start yet, until the guard time runs out.
    explicit OrderedFinish(QStringList finishOrder)
        : m_finishOrder(std::move(finishOrder))
    { }

    // Returns once the file's turn has come; the caller must then call finish().
    bool awaitTurn(const QUrl &url)
    {
        std::unique_lock lock(m_mutex);
        // The position in the list equals the number of files that must finish first: the file at
        // index 0 goes at once, the one at index 3 after three calls of finish(). A path not in
        // the list gives -1 and does not wait.
        const qsizetype position = m_finishOrder.indexOf(url.path());
        // Returns the condition's final value, so false means that the guard time ran out before
        // the turn came.
        return m_changed.wait_for(lock, kGuard, [&] { return m_finishedCount >= position; });
    }

    // Needed once per load, also when the load throws; a missed call would hold up all the files
    // later in the order.
    void finish()
    {
        const std::lock_guard lock(m_mutex);
        ++m_finishedCount;
        m_changed.notify_all();
    }

private:
    const QStringList m_finishOrder;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    qsizetype m_finishedCount = 0;
};

// Has no std::exception base, so a handler for standard exceptions does not catch it and no
// message can be read from it.
struct NotAStandardException
{ };

TEST(BatchImporterLoad, SortsPhotosAndFailuresByNameNotByFinishingOrder)
{
    const QStringList paths = {
        QStringLiteral("/b/IMG_1.jpg"), // the same name as /a/IMG_1.jpg, in another folder
        QStringLiteral("/a/IMG_10.jpg"), QStringLiteral("/a/IMG_2.jpg"),     QStringLiteral("/a/IMG_1.jpg"),
        QStringLiteral("/a/bad_10.jpg"), QStringLiteral("/a/bad_9.jpg"),     QStringLiteral("/a/odd_2.jpg"),
        QStringLiteral("/a/odd_1.jpg"),  QStringLiteral("/a/unknown_1.jpg"), QStringLiteral("/b/bad_9.jpg"),
    };
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    // Reverse of the natural order; of two equal names, the one given later finishes first.
    QStringList finishOrder = {
        QStringLiteral("/b/bad_9.jpg"),  QStringLiteral("/a/unknown_1.jpg"), QStringLiteral("/a/odd_2.jpg"),
        QStringLiteral("/a/odd_1.jpg"),  QStringLiteral("/a/bad_10.jpg"),    QStringLiteral("/a/bad_9.jpg"),
        QStringLiteral("/a/IMG_10.jpg"), QStringLiteral("/a/IMG_2.jpg"),     QStringLiteral("/a/IMG_1.jpg"),
        QStringLiteral("/b/IMG_1.jpg"),
    };
    // The limit passed to the load below is the number of files, as this object requires.
    OrderedFinish ordered(finishOrder);

    const BatchImportResult result = BatchImporter::load(urls, int(urls.size()), [&ordered](const QUrl &url) {
        const bool turn = ordered.awaitTurn(url);
        // Its destructor runs on return and on each of the throws below, so the next file gets its
        // turn whatever the outcome of this one.
        struct Finish
        {
            OrderedFinish &ordered;
            ~Finish() { ordered.finish(); }
        } finishing{ordered};
        // A missed turn becomes a failure row with a text that matches none of the expected
        // messages, so the test fails instead of passing by chance.
        if (!turn)
            throw std::runtime_error("out of turn");
        const QString name = url.fileName();
        // The start of the file name selects the outcome: a pipeline error, a standard exception,
        // an exception of an unrelated type or, for the IMG files, a photo.
        if (name.startsWith(QStringLiteral("bad")))
            throw ImagePipelineError::decodingFailed();
        if (name.startsWith(QStringLiteral("odd")))
            throw std::runtime_error("Odd failure");
        if (name.startsWith(QStringLiteral("unknown")))
            throw NotAStandardException{};
        return photoFor(url);
    });

    ASSERT_EQ(result.photos.size(), 4);
    Texts photoPaths;
    for (const ImportedPhoto &photo : result.photos)
        photoPaths.push_back(photo.url.path().toStdString());
    // Equal names keep the order in which they were given, not the order in which they finished.
    EXPECT_EQ(photoPaths, (Texts{"/b/IMG_1.jpg", "/a/IMG_1.jpg", "/a/IMG_2.jpg", "/a/IMG_10.jpg"}));

    EXPECT_EQ(namesOf(result.failures),
              (Texts{"bad_9.jpg", "bad_9.jpg", "bad_10.jpg", "odd_1.jpg", "odd_2.jpg", "unknown_1.jpg"}));
    const QString decoding = UserFacingError::message(ImagePipelineError::decodingFailed());
    // Listed in the sorted order of the rows. A pipeline error gets its user-facing wording, a
    // standard exception shows its own text, and the exception without a text gets the general
    // sentence.
    const QStringList expectedMessages = {decoding,
                                          decoding,
                                          decoding,
                                          QStringLiteral("Odd failure"),
                                          QStringLiteral("Odd failure"),
                                          QString::fromUtf8("The operation couldn’t be completed.")};
    QSet<QUuid> ids;
    for (qsizetype i = 0; i < result.failures.size(); ++i) {
        // value(i) gives an empty string past the end of the list, so surplus rows fail the
        // comparison instead of reading out of range.
        EXPECT_EQ(result.failures[i].message.toStdString(), expectedMessages.value(i).toStdString())
            << result.failures[i].filename.toStdString();
        EXPECT_FALSE(result.failures[i].id.isNull());
        // A set keeps equal ids only once, so a repeated id makes it smaller than the list of
        // failures.
        ids.insert(result.failures[i].id);
    }
    EXPECT_EQ(ids.size(), result.failures.size()) << "every failure row has its own id";
}

TEST(BatchImporterLoad, FailureRowIsNamedByTheLastPathComponent)
{
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit a load operation.
    const auto failing = [](const QUrl &) -> ImportedPhoto { throw ImagePipelineError::unreadableFile(); };
    const BatchImportResult result = BatchImporter::load({QUrl::fromLocalFile(QStringLiteral("/photos/gone/")),
                                                          QUrl(QStringLiteral("https://example.com/photos/a%20b.jpg"))},
                                                         4, failing);

    // The final slash of "/photos/gone/" must not lead to an empty name, and %20 is shown as a
    // space. The rows are sorted, so "a b.jpg" comes first although it was given second.
    EXPECT_EQ(namesOf(result.failures), (Texts{"a b.jpg", "gone"}));
}

// ---------------------------------------------------------------------------------------------
// Scan and load with the real loader.

TEST(BatchImporterImport, ChosenFilesAreAttemptedWhateverTheirNames)
{
    const EnglishLocale locale;
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage image = Tessary::Test::makePhotographicImage(400, 300);
    // The reverse of the disguised GIF above: here the content is a JPEG and the name says text,
    // and the load has to accept it.
    ASSERT_TRUE(Tessary::Test::writeJpeg(dir.filePath(QStringLiteral("photo.txt")), image));
    ASSERT_TRUE(Tessary::Test::writeBytes(dir.filePath(QStringLiteral("notes.txt")), "Plain words, no pixels."));
    ASSERT_TRUE(Tessary::Test::writeGif(dir.filePath(QStringLiteral("scan.gif"))));
    const QUrl notes = QUrl::fromLocalFile(dir.filePath(QStringLiteral("notes.txt")));
    QList<QUrl> roots = {QUrl::fromLocalFile(dir.filePath(QStringLiteral("photo.txt"))), notes,
                         QUrl::fromLocalFile(dir.filePath(QStringLiteral("scan.gif"))),
                         QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.jpg")))};

    const BatchImportScan scan = BatchImporter::scan(roots);
    ASSERT_EQ(scan.candidates.size(), 4);
    EXPECT_TRUE(scan.unsupported.isEmpty());
    // No load operation is passed, so the default one reads the files.
    const BatchImportResult result = BatchImporter::load(scan.candidates, 4);

    ASSERT_EQ(result.photos.size(), 1);
    EXPECT_EQ(result.photos[0].filename(), QStringLiteral("photo.txt"));
    EXPECT_EQ(result.photos[0].type, SupportedImageType::jpeg);
    EXPECT_EQ(result.photos[0].pixelSize, (PixelSize{400, 300}));
    // The source is 400 pixels wide, so the preview is a reduced image, while pixelSize still
    // reports the full dimensions.
    EXPECT_EQ(result.photos[0].previewSource.image().width(), 280);

    // Stops on a mismatch because the checks below address the rows by index.
    ASSERT_EQ(namesOf(result.failures), (Texts{"missing.jpg", "notes.txt", "scan.gif"}));
    EXPECT_EQ(result.failures[0].message.toStdString(),
              UserFacingError::message(ImagePipelineError::unreadableFile()).toStdString());
    QString notesRefusal;
    try {
        // Calls the loader directly on the same file to get the refusal that the batch row must
        // repeat. If nothing is thrown, the text stays empty and the next expectation fails.
        ImageLoader::loadBatchThumbnail(notes);
    } catch (const std::exception &error) {
        notesRefusal = UserFacingError::message(error);
    }
    EXPECT_FALSE(notesRefusal.isEmpty());
    EXPECT_EQ(result.failures[1].message.toStdString(), notesRefusal.toStdString());
    const QString gifName = QMimeDatabase().mimeTypeForName(QStringLiteral("image/gif")).comment();
    EXPECT_EQ(result.failures[2].message.toStdString(),
              UserFacingError::message(ImagePipelineError::unsupportedType(gifName)).toStdString());
}

TEST(BatchImporterImport, FolderOfPhotosLoadsInNameOrder)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList names = {QStringLiteral("IMG_10.JPG"), QStringLiteral("IMG_2.jpeg"), QStringLiteral("IMG_1.jpg"),
                               QStringLiteral("IMG_3.Jpg"), QStringLiteral("IMG_20.jpg")};
    quint32 seed = 1;
    // Each file gets its own seed. The names mix the case and spelling of the extension and are
    // not in sorted order, so the order in the result has to come from the importer.
    for (const QString &name : names)
        ASSERT_TRUE(Tessary::Test::writeJpeg(dir.filePath(name), Tessary::Test::makePhotographicImage(64, 48, seed++)));
    ASSERT_TRUE(Tessary::Test::writeGif(dir.filePath(QStringLiteral("scan.gif"))));

    const BatchImportScan scan = BatchImporter::scan({QUrl::fromLocalFile(dir.path())});
    const BatchImportResult result = BatchImporter::load(scan.candidates, 4);

    EXPECT_EQ(namesOf(result.photos), (Texts{"IMG_1.jpg", "IMG_2.jpeg", "IMG_3.Jpg", "IMG_10.JPG", "IMG_20.jpg"}));
    // Found inside a folder, the GIF is set aside by the scan and never reaches the load. In the
    // test above it was chosen directly, so it was attempted and became a failure row.
    EXPECT_TRUE(result.failures.isEmpty());
    EXPECT_EQ(texts(scan.unsupported), texts({QUrl::fromLocalFile(dir.filePath(QStringLiteral("scan.gif")))}));
}

} // namespace
