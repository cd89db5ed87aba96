/*
 * Checks a PreviewLoader whose decode function the test holds open, so that each case decides
 * which decode ends when, and whether with a photo or an error. A load goes through the fixture to
 * the loader and from there into the held decode; the test waits until that call has come in,
 * answers it by index, and pumps the event loop until the load's completion has run. The fixture
 * records what the loader signals and how each load ended, and the tests compare these records
 * with the loader's own state. The final test leaves out the held decode and lets the loader read
 * a real JPEG.
 */
#include "App/PreviewLoader.h"
#include "Imaging/ImagePipelineError.h"
#include "Platform/WorkerPool.h"

#include "Support/HeldOperation.h"
#include "Support/ImageFixtures.h"
#include "Support/QtTestPrinting.h"
#include "Support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <stop_token>
#include <string>
#include <vector>

using namespace Tessary;
using Tessary::Test::HeldOperation;
using Tessary::Test::pumpEventsUntil;

namespace {

using HeldDecode = HeldOperation<ImportedPhoto, QUrl>;

// Nothing has to exist at this path: the held decode answers for it without a file being read.
ImportedPhoto photoNamed(const QString &name)
{
    ImportedPhoto photo;
    photo.url = QUrl::fromLocalFile(QStringLiteral("/photos/") + name);
    return photo;
}

// A decoded photo, told apart from others by its profile name.
ImportedPhoto decodedPhoto(const QUrl &url, const QString &mark)
{
    ImportedPhoto photo;
    photo.url = url;
    photo.colorProfileName = mark;
    return photo;
}

// Turns a missing photo into a text as well, so that empty writes and decoded photos can be
// compared in one list of strings.
QString markOf(const std::optional<ImportedPhoto> &photo)
{
    return photo ? photo->colorProfileName : QStringLiteral("<none>");
}

// One load() call's end, as its completion saw it.
struct Ending
{
    // Needed beside the error, because a null error is also what a load that ended without failure
    // reports; alone it could not tell such a load from one still running.
    bool called = false;
    std::exception_ptr error;
};

class PreviewLoaderTest : public ::testing::Test
{
protected:
    // The decode function holds its own copy of the shared pointer, so a decode still running on a
    // worker keeps the HeldDecode alive after the loader is gone.
    PreviewLoaderTest()
        : m_loader(std::make_unique<PreviewLoader>([held = m_held](const QUrl &url) { return held->call(url); }))
    {
        // Connected before any load starts, so the write that load() makes before it returns is
        // recorded too.
        QObject::connect(m_loader.get(), &PreviewLoader::photoChanged,
                         [this](const std::optional<ImportedPhoto> &photo) { m_photoWrites.push_back(markOf(photo)); });
        QObject::connect(m_loader.get(), &PreviewLoader::isLoadingChanged,
                         [this](bool isLoading) { m_loadingChanges.push_back(isLoading); });
    }

    ~PreviewLoaderTest() override
    {
        // Decodes that a test left held get an answer first. A worker still blocked in one would
        // keep the idle wait below from succeeding.
        m_held->answerAllWith([]() -> ImportedPhoto { throw ImagePipelineError::decodingFailed(); });
        // Destroyed before any event is pumped, so a late result cannot reach the connected
        // lambdas, which write to this fixture's members.
        m_loader.reset();
        pumpEventsUntil([] { return WorkerPool::allIdle(); });
        // A worker may have posted its result just before it went idle. Draining delivers it here
        // and not in the middle of the next test.
        Tessary::Test::drainPostedEvents();
    }

    // Starts a load whose end is recorded in a new slot; returns the slot.
    size_t load(const std::optional<ImportedPhoto> &photo, std::stop_token callerToken = {})
    {
        const size_t slot = m_endings.size();
        // The completion shares the Ending instead of pointing into the vector, so it still writes
        // to the right object after a later load has made the vector grow.
        m_endings.push_back(std::make_shared<Ending>());
        m_loader->load(
            photo,
            [ending = m_endings[slot]](std::exception_ptr error) {
                ending->called = true;
                ending->error = error;
            },
            std::move(callerToken));
        return slot;
    }

    // Pumps events while it waits, since a completion is delivered through the event loop. False
    // means the load did not end in time, so callers assert the result.
    bool waitForEnd(size_t slot)
    {
        return pumpEventsUntil([&] { return m_endings[slot]->called; });
    }

    // The index counts decode calls in the order they came in, which need not be the order of the
    // load() calls when several are running.
    void answerPhoto(int index, const QString &mark)
    {
        const QUrl url = m_held->argument(index);
        // Both values are copied into the answer, so it does not depend on this function's locals
        // whenever it runs.
        m_held->answer(index, [url, mark] { return decodedPhoto(url, mark); });
    }
    void answerFailure(int index)
    {
        m_held->answer(index, []() -> ImportedPhoto { throw ImagePipelineError::unreadableFile(); });
    }

    // Must stay declared before m_loader, whose initializer copies this pointer.
    std::shared_ptr<HeldDecode> m_held = std::make_shared<HeldDecode>();
    std::unique_ptr<PreviewLoader> m_loader;
    // One entry for each photoChanged signal, including those that put no photo over no photo.
    std::vector<QString> m_photoWrites;
    std::vector<bool> m_loadingChanges;
    std::vector<std::shared_ptr<Ending>> m_endings;
    const ImportedPhoto m_photoA = photoNamed(QStringLiteral("A.jpg"));
    const ImportedPhoto m_photoB = photoNamed(QStringLiteral("B.jpg"));
};

TEST_F(PreviewLoaderTest, LoadShowsLoadingAtOnceThenPublishesTheDecodedPhoto)
{
    const size_t slot = load(m_photoA);
    // No event has been processed since the call, so these checks hold only if load() sets the
    // state itself before it returns.
    EXPECT_TRUE(m_loader->isLoading());
    EXPECT_EQ(m_loader->photo(), std::nullopt);
    EXPECT_EQ(m_photoWrites, (std::vector<QString>{QStringLiteral("<none>")})); // none over none notifies

    ASSERT_TRUE(m_held->waitForCalls(1));
    EXPECT_EQ(m_held->argument(0), m_photoA.url);
    answerPhoto(0, QStringLiteral("decoded A"));
    ASSERT_TRUE(waitForEnd(slot));
    EXPECT_EQ(m_endings[slot]->error, nullptr);
    EXPECT_EQ(markOf(m_loader->photo()), QStringLiteral("decoded A"));
    EXPECT_FALSE(m_loader->isLoading());
    EXPECT_EQ(m_loadingChanges, (std::vector<bool>{true, false}));
}

TEST_F(PreviewLoaderTest, FailedDecodeEndsLoadingAndHandsTheErrorToTheCaller)
{
    const size_t slot = load(m_photoA);
    ASSERT_TRUE(m_held->waitForCalls(1));
    answerFailure(0);
    ASSERT_TRUE(waitForEnd(slot));
    // Has to stop the test here: rethrowing a null exception_ptr on the next line would be
    // undefined behaviour.
    ASSERT_NE(m_endings[slot]->error, nullptr);
    EXPECT_THROW(std::rethrow_exception(m_endings[slot]->error), ImagePipelineError);
    EXPECT_EQ(m_loader->photo(), std::nullopt);
    EXPECT_FALSE(m_loader->isLoading());
}

// Photo A is requested, then photo B before A's decode has ended; A's decode ends first or after
// B's, with a photo or an error.
struct OvertakenCase
{
    const char *name;
    bool overtakenFails;
    bool overtakenEndsFirst;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const OvertakenCase &row, std::ostream *os)
{
    *os << row.name;
}

class PreviewLoaderOvertakenTest
    : public PreviewLoaderTest
    , public ::testing::WithParamInterface<OvertakenCase>
{ };

TEST_P(PreviewLoaderOvertakenTest, OvertakenDecodeChangesNothing)
{
    const OvertakenCase &row = GetParam();
    const size_t slotA = load(m_photoA);
    const size_t slotB = load(m_photoB);
    ASSERT_TRUE(m_held->waitForCalls(2));
    // The two decodes may come in either order, so A is looked up by its URL. If B came first,
    // argument(0) is B's URL, indexA becomes 1 and indexB becomes 0.
    const int indexA = m_held->argument(0) == m_photoA.url ? 0 : 1;
    const int indexB = 1 - indexA;

    // An ASSERT inside a lambda returns from the lambda only, so a timeout here marks the test as
    // failed but the checks after the call still run.
    const auto endA = [&] {
        if (row.overtakenFails)
            answerFailure(indexA);
        else
            answerPhoto(indexA, QStringLiteral("decoded A"));
        ASSERT_TRUE(waitForEnd(slotA));
    };
    if (row.overtakenEndsFirst) {
        endA();
        // B's decode still runs: loading goes on, and no photo is shown.
        EXPECT_TRUE(m_loader->isLoading());
        EXPECT_EQ(m_loader->photo(), std::nullopt);
    }
    answerPhoto(indexB, QStringLiteral("decoded B"));
    ASSERT_TRUE(waitForEnd(slotB));
    if (!row.overtakenEndsFirst)
        endA();

    EXPECT_EQ(markOf(m_loader->photo()), QStringLiteral("decoded B"));
    EXPECT_FALSE(m_loader->isLoading());
    // Each load() writes no photo once, then B's result arrives. Anything published for A would
    // add a fourth entry.
    EXPECT_EQ(m_photoWrites,
              (std::vector<QString>{QStringLiteral("<none>"), QStringLiteral("<none>"), QStringLiteral("decoded B")}));
    // Loading was already true when B was requested, so that request adds no second true.
    EXPECT_EQ(m_loadingChanges, (std::vector<bool>{true, false}));
    // A caller still waiting hears of its failure even though its request was overtaken.
    EXPECT_EQ(m_endings[slotA]->error != nullptr, row.overtakenFails);
    EXPECT_EQ(m_endings[slotB]->error, nullptr);
}

// The row names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Decodes, PreviewLoaderOvertakenTest,
    ::testing::Values(OvertakenCase{"SucceedsFirst", false, true}, OvertakenCase{"SucceedsLast", false, false},
                      OvertakenCase{"FailsFirst", true, true}, OvertakenCase{"FailsLast", true, false}),
    [](const ::testing::TestParamInfo<OvertakenCase> &row) { return std::string(row.param.name); });

TEST_F(PreviewLoaderTest, SamePhotoTwiceDecodesTwiceAndShowsTheSecondResult)
{
    const size_t first = load(m_photoA);
    // Waiting before the second load fixes the indexes: call 0 belongs to the first load and call
    // 1 to the second. Their URLs are equal and could not tell them apart.
    ASSERT_TRUE(m_held->waitForCalls(1));
    const size_t second = load(m_photoA);
    ASSERT_TRUE(m_held->waitForCalls(2));
    answerPhoto(1, QStringLiteral("second decode"));
    ASSERT_TRUE(waitForEnd(second));
    // This stale result carries the same URL as the current photo, so comparing URLs would not be
    // enough to reject it.
    answerPhoto(0, QStringLiteral("first decode"));
    ASSERT_TRUE(waitForEnd(first));
    EXPECT_EQ(markOf(m_loader->photo()), QStringLiteral("second decode"));
    EXPECT_FALSE(m_loader->isLoading());
}

TEST_F(PreviewLoaderTest, ClearWhileDecodingEmptiesAtOnceAndTheLateResultChangesNothing)
{
    const size_t slot = load(m_photoA);
    ASSERT_TRUE(m_held->waitForCalls(1));
    m_loader->clear();
    EXPECT_EQ(m_loader->photo(), std::nullopt);
    EXPECT_FALSE(m_loader->isLoading());
    // Counted after clear(), so that the later comparison covers only what the late result does.
    const size_t writes = m_photoWrites.size();

    answerPhoto(0, QStringLiteral("decoded A"));
    ASSERT_TRUE(waitForEnd(slot));
    EXPECT_EQ(m_loader->photo(), std::nullopt);
    EXPECT_FALSE(m_loader->isLoading());
    EXPECT_EQ(m_photoWrites.size(), writes);
    EXPECT_EQ(m_loadingChanges, (std::vector<bool>{true, false}));
}

TEST_F(PreviewLoaderTest, LoadingNothingClearsALoadedPhotoAndEndsAtOnce)
{
    const size_t slot = load(m_photoA);
    ASSERT_TRUE(m_held->waitForCalls(1));
    answerPhoto(0, QStringLiteral("decoded A"));
    ASSERT_TRUE(waitForEnd(slot));

    const size_t none = load(std::nullopt);
    // No events have been pumped, so the completion must have run inside load() itself.
    EXPECT_TRUE(m_endings[none]->called);
    EXPECT_EQ(m_endings[none]->error, nullptr);
    EXPECT_EQ(m_loader->photo(), std::nullopt);
    EXPECT_FALSE(m_loader->isLoading());
    EXPECT_EQ(m_held->callCount(), 1);
}

struct CallerCancelledCase
{
    const char *name;
    bool decodeFails;
};

void PrintTo(const CallerCancelledCase &row, std::ostream *os)
{
    *os << row.name;
}

class PreviewLoaderCallerCancelledTest
    : public PreviewLoaderTest
    , public ::testing::WithParamInterface<CallerCancelledCase>
{ };

// A caller that gave up waiting: nothing is published and no error reaches it, but the loading
// state of its (still latest) request ends.
TEST_P(PreviewLoaderCallerCancelledTest, CancelledCallerGetsNeitherPhotoNorError)
{
    std::stop_source caller;
    const size_t slot = load(m_photoA, caller.get_token());
    ASSERT_TRUE(m_held->waitForCalls(1));
    // The decode has already begun, so what is tested is how its result is treated when it arrives
    // after the stop.
    caller.request_stop();
    if (GetParam().decodeFails)
        answerFailure(0);
    else
        answerPhoto(0, QStringLiteral("decoded A"));
    ASSERT_TRUE(waitForEnd(slot));
    // A null error therefore does not prove that a photo was published; a cancelled caller gets
    // the same.
    EXPECT_EQ(m_endings[slot]->error, nullptr);
    EXPECT_EQ(m_loader->photo(), std::nullopt);
    EXPECT_FALSE(m_loader->isLoading());
}

INSTANTIATE_TEST_SUITE_P(Decodes, PreviewLoaderCallerCancelledTest,
                         ::testing::Values(CallerCancelledCase{"Succeeding", false},
                                           CallerCancelledCase{"Failing", true}),
                         [](const ::testing::TestParamInfo<CallerCancelledCase> &row) {
                             return std::string(row.param.name);
                         });

TEST_F(PreviewLoaderTest, DestroyingTheLoaderWaitsForNoDecodeAndDropsItsResult)
{
    const size_t slot = load(m_photoA);
    ASSERT_TRUE(m_held->waitForCalls(1));
    m_loader.reset(); // returns while the decode is still held
    EXPECT_FALSE(m_held->hasReturned(0));
    answerPhoto(0, QStringLiteral("decoded A"));
    // The completion gets every chance to run before the last check: the decode returns, the
    // workers go idle and posted events are delivered. Checked earlier, it could look uncalled
    // merely because its event was still waiting.
    ASSERT_TRUE(m_held->waitUntilReturned(0));
    ASSERT_TRUE(pumpEventsUntil([] { return WorkerPool::allIdle(); }));
    Tessary::Test::drainPostedEvents();
    EXPECT_FALSE(m_endings[slot]->called);
}

TEST(PreviewLoaderRealDecodeTest, DecodesAtPreviewSizeAndReportsAFileDeletedSinceTheImport)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("wide.jpg"));
    ASSERT_TRUE(Tessary::Test::writeJpeg(path, Tessary::Test::makePhotographicImage(2000, 1000)));
    ImportedPhoto photo;
    photo.url = QUrl::fromLocalFile(path);

    PreviewLoader loader;
    // The optional tells "not ended yet" from "ended with a null error", which a bare
    // exception_ptr could not.
    std::optional<std::exception_ptr> ending;
    loader.load(photo, [&](std::exception_ptr error) { ending = error; });
    ASSERT_TRUE(pumpEventsUntil([&] { return ending.has_value(); }));
    EXPECT_EQ(*ending, nullptr);
    ASSERT_TRUE(loader.photo().has_value());
    EXPECT_EQ(loader.photo()->pixelSize, (PixelSize{2000, 1000}));
    // The preview is scaled by 0.8, from 2000 by 1000 to 1600 by 800, while pixelSize still gives
    // the size of the file itself.
    EXPECT_EQ(loader.photo()->previewSource.image().size(), QSize(1600, 800));

    ASSERT_TRUE(QFile::remove(path));
    // Without this the wait below would see the first load's ending and return at once.
    ending.reset();
    loader.load(photo, [&](std::exception_ptr error) { ending = error; });
    ASSERT_TRUE(pumpEventsUntil([&] { return ending.has_value(); }));
    ASSERT_NE(*ending, nullptr);
    try {
        std::rethrow_exception(*ending);
    } catch (const ImagePipelineError &error) {
        EXPECT_EQ(error.kind(), ImagePipelineError::Kind::unreadableFile);
    } catch (...) {
        ADD_FAILURE() << "not an image pipeline error";
    }
    EXPECT_EQ(loader.photo(), std::nullopt);
    EXPECT_FALSE(loader.isLoading());
}

} // namespace
