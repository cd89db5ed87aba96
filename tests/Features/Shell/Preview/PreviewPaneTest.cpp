/*
 * Drives the preview pane with a fake renderer and checks what it shows for each mix of loading,
 * photo, recipe and render result. A photo or recipe set on the pane becomes a request in its
 * render queue; the fake operation records the call, may wait, and then gives a picture, an error
 * or a cancellation that the queue passes back to the pane. Tests hold the renderer before setting
 * a photo to catch the rendering state, then release it and wait for the next content. Further
 * tests cover fitting the picture, text contrast, the backdrop menu and the export overlay.
 */
#include "Features/Shell/Preview/PreviewPane.h"
#include "Features/Shell/Preview/ExportProgressOverlay.h"
#include "Platform/CancellationError.h"
#include "Shared/UI/EmptyStateView.h"
#include "Shared/UI/Palette.h"
#include "Support/AppearanceTestSupport.h"
#include "Support/ColorContrast.h"
#include "Support/ImportedPhotoFixtures.h"
#include "Support/QtTestPrinting.h"
#include "Support/WrappedLabelFit.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>

using namespace Tessary;
using Tessary::Test::contrast;
using Tessary::Test::makeFlatImportedPhoto;
using Tessary::Test::showsWholeText;

namespace {

// A render operation that draws a flat image in the colour of the photo's preview (so a test can
// tell whose picture it is) at twice the preview's size. It can be held at its start until
// released, and made to fail.
class FakeRenderer
{
public:
    // What a render was asked for, enough to tell requests apart by photo and recipe.
    struct Call
    {
        QString filename;
        double borderWidth = 0;
    };

    // The lambda keeps its own share of the state, so it stays valid for a render that is still
    // running when this object is gone.
    PreviewRenderQueue::RenderOperation operation()
    {
        return [state = m_state](const ImportedPhoto &photo, const RenderRecipe &recipe, std::stop_token stop) {
            std::unique_lock lock(state->mutex);
            // Recorded before the wait, so a held render already counts as begun and waitForCall
            // can see it.
            state->calls.push_back({photo.filename(), recipe.borderWidth});
            state->changed.notify_all();
            // Ends when the hold is lifted or a stop is requested, so a held render that has been
            // superseded does not need a release. The mutex is given up while waiting, which lets
            // the test change the state.
            state->changed.wait(lock, stop, [&] { return !state->holding; });
            // Checked before the failure, so a stopped render ends as a cancellation and not as an
            // error to show.
            if (stop.stop_requested())
                throw CancellationError();
            if (state->failure)
                throw std::runtime_error(*state->failure);
            // Twice the preview's size, so a rendered picture can be told from its source by size
            // as well; the single colour comes from the source's first pixel.
            QImage image(photo.previewSource.image().size() * 2, QImage::Format_RGBA8888_Premultiplied);
            image.fill(photo.previewSource.image().pixelColor(0, 0));
            return PixelImage(std::move(image));
        };
    }

    // Affects renders that have not yet passed their wait, so it has to be called before the photo
    // or recipe that starts the render.
    void hold()
    {
        std::lock_guard lock(m_state->mutex);
        m_state->holding = true;
    }
    void release()
    {
        std::lock_guard lock(m_state->mutex);
        m_state->holding = false;
        // Without this a render already waiting would sleep on, since changing the flag does not
        // wake it.
        m_state->changed.notify_all();
    }
    // Read after the wait, so a failure can still be set for a render that is being held. An empty
    // message makes later renders succeed again.
    void failWith(std::optional<std::string> message)
    {
        std::lock_guard lock(m_state->mutex);
        m_state->failure = std::move(message);
    }
    // Returns a copy taken under the mutex, because a render may add a call from another thread.
    QList<Call> calls() const
    {
        std::lock_guard lock(m_state->mutex);
        return QList<Call>(m_state->calls.begin(), m_state->calls.end());
    }
    // Drives the event loop until the render with this number has begun.
    bool waitForCall(int count) const
    {
        // The count runs from the start of the test, not from the last wait: the second photo of a
        // test waits for call 2. After 10 seconds it gives up and returns false.
        return QTest::qWaitFor([&] { return calls().size() >= count; }, 10000);
    }

private:
    // Shared between the test and the running renders; the mutex guards the calls, the hold and
    // the failure.
    struct State
    {
        mutable std::mutex mutex;
        // The wait that takes a stop token exists only in the _any variant.
        std::condition_variable_any changed;
        std::vector<Call> calls;
        bool holding = false;
        std::optional<std::string> failure;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// A pane wired to the fake renderer. It is not shown at first, as many checks need just the pane's
// content and queue.
struct PaneHarness
{
    FakeRenderer renderer;
    int cancelCalls = 0;
    // Built from the renderer's operation, so the renderer has to be declared above it.
    PreviewPane pane{renderer.operation()};

    PaneHarness()
    {
        pane.resize(720, 560);
        QObject::connect(&pane, &PreviewPane::exportCancelRequested, [this] { ++cancelCalls; });
    }

    // Needed by tests that look at visibility, geometry or drawn pixels.
    void show()
    {
        pane.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&pane));
    }

    // Runs the event loop meanwhile, so results can reach the pane; returns false if the content
    // does not come within 10 seconds.
    bool waitFor(PreviewPane::Content content)
    {
        return QTest::qWaitFor([&] { return pane.content() == content; }, 10000);
    }

    QWidget *currentPage() const { return pane.findChild<QStackedWidget *>("previewContent")->currentWidget(); }
    QWidget *image() const { return pane.findChild<QWidget *>("framedPreviewImage"); }
    // The colour of the shown picture, sampled at its centre.
    QColor shownColor() const
    {
        // Reads the picture held by the queue, not the screen. With no picture it gives an invalid
        // colour, which equals neither test colour.
        const std::optional<PixelImage> &shown = pane.renderQueue().image();
        return shown ? shown->image().pixelColor(shown->width() / 2, shown->height() / 2) : QColor();
    }
};

RenderRecipe recipeWithBorder(double width)
{
    RenderRecipe recipe;
    recipe.borderWidth = width;
    return recipe;
}

// Flat opaque colours, far apart, so a picture can be matched to its photo by exact comparison.
const QColor red(220, 20, 20);
const QColor blue(20, 20, 220);

// --- Content states ---------------------------------------------------------------------------

struct EmptyColorCase
{
    const char *name;
    PreviewBackdrop backdrop;
    QColor title;
    // Also the expected colour of the symbol above the title.
    QColor message;
    QColor fill;
};

class PreviewEmptyStateTest : public ::testing::TestWithParam<EmptyColorCase>
{ };

TEST_P(PreviewEmptyStateTest, ReadyForAPhotoInTheBackdropsForegroundColours)
{
    const EmptyColorCase &row = GetParam();
    PaneHarness harness;
    harness.pane.setBackdrop(row.backdrop);
    harness.show();
    EXPECT_EQ(harness.pane.content(), PreviewPane::Content::empty);
    auto *empty = harness.pane.findChild<EmptyStateView *>("previewEmptyState");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->title(), "Ready for a Photo");
    EXPECT_EQ(empty->message(), "Add supported images or drop a folder to begin.");
    EXPECT_EQ(empty->systemImage(), "photo");
    EXPECT_EQ(empty->titleColor(), row.title);
    EXPECT_EQ(empty->messageColor(), row.message);
    EXPECT_EQ(empty->symbolColor(), row.message);
    // The backdrop fills the pane.
    const QImage drawn = harness.pane.grab().toImage();
    // The sample sits in the bottom left, clear of the text in the middle and the menu button at
    // the top. Comparing the names leaves alpha out.
    EXPECT_EQ(drawn.pixelColor(2, drawn.height() - 3).name().toStdString(), row.fill.name().toStdString());
}

// Gray takes the same light text as black; of the three choices, white alone takes dark text.
INSTANTIATE_TEST_SUITE_P(
    Backdrops, PreviewEmptyStateTest,
    ::testing::Values(EmptyColorCase{"Black", PreviewBackdrop::black, QColor::fromRgbF(1, 1, 1, 0.94f),
                                     QColor::fromRgbF(1, 1, 1, 0.78f), Palette::Backdrop::black()},
                      EmptyColorCase{"Gray", PreviewBackdrop::gray, QColor::fromRgbF(1, 1, 1, 0.94f),
                                     QColor::fromRgbF(1, 1, 1, 0.78f), Palette::Backdrop::gray()},
                      EmptyColorCase{"White", PreviewBackdrop::white, QColor::fromRgbF(0, 0, 0, 0.84f),
                                     QColor::fromRgbF(0, 0, 0, 0.66f), Palette::Backdrop::white()}),
    [](const ::testing::TestParamInfo<EmptyColorCase> &param) { return std::string(param.param.name); });

// Every state of the pane is drawn on the backdrop and must read on it, whatever the window's
// own appearance: the title of each state stands out from the backdrop by at least 4.5:1.
struct StateContrastCase
{
    const char *name;
    PreviewBackdrop backdrop;
    // The appearance of the application, set against the backdrop on purpose in half of the rows
    // or more, where text coloured from the palette would be hard to read.
    ColorScheme scheme;
};

// Found by GoogleTest through the type's namespace; without it a failing row would be printed as
// raw bytes.
void PrintTo(const StateContrastCase &row, std::ostream *out)
{
    *out << row.name;
}

class PreviewStateContrastTest : public ::testing::TestWithParam<StateContrastCase>
{ };

// Walks one pane through decoding, rendering and unavailable, measuring the drawn text in each
// state.
TEST_P(PreviewStateContrastTest, EveryStatesTextReadsOnTheBackdrop)
{
    const StateContrastCase &row = GetParam();
    // Created first, so it is destroyed after the harness whose widgets use the changed palette.
    ApplicationPaletteGuard paletteGuard;
    setApplicationPalette(Palette::forScheme(row.scheme));
    PaneHarness harness;
    harness.pane.setBackdrop(row.backdrop);
    harness.show();
    const QColor fill = color(row.backdrop);
    // The strongest contrast of any drawn pixel of the text with the backdrop.
    const auto drawnContrast = [&](const QWidget *text) {
        // Settles pending layouts, or the label's rectangle could be out of date when it is mapped
        // to the pane.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QImage drawn = harness.pane.grab().toImage();
        // Cut to the grabbed picture, so that no pixel outside it is read.
        const QRect area = QRect(text->mapTo(&harness.pane, QPoint(0, 0)), text->size()) & drawn.rect();
        // 1 is the lowest contrast there is, so a label that draws nothing stays at 1 and fails.
        // The maximum is taken because the soft edges of letters blend into the backdrop and would
        // spoil an average.
        double strongest = 1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                strongest = std::max(strongest, contrast(drawn.pixelColor(x, y), fill));
        }
        return strongest;
    };
    // Gives null when the indicator is missing, so the test stops at its ASSERT and does not
    // crash.
    const auto indicatorText = [&](const char *name) {
        auto *indicator = harness.pane.findChild<QWidget *>(QString::fromLatin1(name));
        return indicator ? indicator->findChild<QLabel *>() : nullptr;
    };

    harness.pane.setLoading(true);
    QLabel *decoding = indicatorText("decodingIndicator");
    ASSERT_NE(decoding, nullptr);
    ASSERT_TRUE(decoding->isVisible());
    EXPECT_EQ(decoding->text(), "Decoding selected preview…");
    EXPECT_GE(drawnContrast(decoding), 4.5) << "decoding";

    // Held first, or the render could finish before its indicator has been measured.
    harness.renderer.hold();
    // The photo is set while loading is still on, so the pane goes from decoding straight to
    // rendering without passing through the empty state.
    harness.pane.setPhoto(makeFlatImportedPhoto("IMG_0042.jpg", red));
    harness.pane.setLoading(false);
    ASSERT_EQ(harness.pane.content(), PreviewPane::Content::rendering);
    QLabel *rendering = indicatorText("renderingIndicator");
    ASSERT_NE(rendering, nullptr);
    ASSERT_TRUE(rendering->isVisible());
    EXPECT_EQ(rendering->text(), "Rendering preview…");
    EXPECT_GE(drawnContrast(rendering), 4.5) << "rendering";

    // The failure has to be in place before the release, because the waiting render reads it as
    // soon as it wakes.
    harness.renderer.failWith("The photo could not be framed.");
    harness.renderer.release();
    ASSERT_TRUE(harness.waitFor(PreviewPane::Content::unavailable));
    auto *unavailable = harness.pane.findChild<EmptyStateView *>("previewUnavailableState");
    ASSERT_NE(unavailable, nullptr);
    const auto *title = unavailable->findChild<QLabel *>("emptyStateTitle");
    ASSERT_TRUE(title->isVisible());
    EXPECT_EQ(title->text(), "Preview Unavailable");
    EXPECT_GE(drawnContrast(title), 4.5) << "unavailable title";
    EXPECT_GE(drawnContrast(unavailable->findChild<QLabel *>("emptyStateMessage")), 4.5) << "unavailable message";
    EXPECT_EQ(unavailable->titleColor(), primaryForegroundColor(row.backdrop));
    EXPECT_EQ(unavailable->messageColor(), secondaryForegroundColor(row.backdrop));
}

// Charcoal and light gray are not offered in the menu, but the pane accepts them and has to stay
// readable on them too.
INSTANTIATE_TEST_SUITE_P(
    Backdrops, PreviewStateContrastTest,
    ::testing::Values(StateContrastCase{"BlackInLight", PreviewBackdrop::black, ColorScheme::light},
                      StateContrastCase{"BlackInDark", PreviewBackdrop::black, ColorScheme::dark},
                      StateContrastCase{"CharcoalInLight", PreviewBackdrop::charcoal, ColorScheme::light},
                      StateContrastCase{"GrayInLight", PreviewBackdrop::gray, ColorScheme::light},
                      StateContrastCase{"GrayInDark", PreviewBackdrop::gray, ColorScheme::dark},
                      StateContrastCase{"LightGrayInDark", PreviewBackdrop::lightGray, ColorScheme::dark},
                      StateContrastCase{"WhiteInLight", PreviewBackdrop::white, ColorScheme::light},
                      StateContrastCase{"WhiteInDark", PreviewBackdrop::white, ColorScheme::dark}),
    [](const ::testing::TestParamInfo<StateContrastCase> &param) { return std::string(param.param.name); });

// The message wraps onto as many lines as the pane's width asks for, and every line shows: a
// pane narrower than the window allows, the narrowest column, the ideal one and a wide one.
class PreviewEmptyStateWidthTest : public ::testing::TestWithParam<int>
{ };

TEST_P(PreviewEmptyStateWidthTest, TheWholeMessageShowsWhenItWraps)
{
    PaneHarness harness;
    harness.pane.resize(GetParam(), 560);
    harness.show();
    // The height of wrapped text depends on the width, so the layout has to settle before the
    // labels are measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto *empty = harness.pane.findChild<EmptyStateView *>("previewEmptyState");
    ASSERT_TRUE(empty->isVisible());
    const auto *message = empty->findChild<QLabel *>("emptyStateMessage");
    EXPECT_TRUE(showsWholeText(*message, harness.pane));
    EXPECT_TRUE(showsWholeText(*empty->findChild<QLabel *>("emptyStateTitle"), harness.pane));
}

TEST_P(PreviewEmptyStateWidthTest, TheWholeRenderErrorShowsWhenItWraps)
{
    PaneHarness harness;
    harness.pane.resize(GetParam(), 560);
    harness.show();
    // Long enough to wrap in the narrow panes, unlike the short errors used elsewhere.
    harness.renderer.failWith("The photo could not be framed because its pixels could not be read from the "
                              "decoded image. Try importing the photo again.");
    harness.pane.setPhoto(makeFlatImportedPhoto("IMG_0042.jpg", red));
    ASSERT_TRUE(harness.waitFor(PreviewPane::Content::unavailable));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto *unavailable = harness.pane.findChild<EmptyStateView *>("previewUnavailableState");
    ASSERT_TRUE(unavailable->isVisible());
    EXPECT_TRUE(showsWholeText(*unavailable->findChild<QLabel *>("emptyStateMessage"), harness.pane));
}

// The width itself becomes the test's name, so a failure tells which one broke.
INSTANTIATE_TEST_SUITE_P(Widths, PreviewEmptyStateWidthTest, ::testing::Values(260, 440, 720, 1400),
                         [](const ::testing::TestParamInfo<int> &param) { return std::to_string(param.param); });

TEST(PreviewPaneTest, RendersThePhotoAndLabelsItByFileName)
{
    PaneHarness harness;
    harness.show();
    const ImportedPhoto photo = makeFlatImportedPhoto("IMG_0042.jpg", red);
    // Keeps the render from finishing, so that the rendering page can be looked at.
    harness.renderer.hold();
    harness.pane.setPhoto(photo);
    EXPECT_EQ(harness.pane.content(), PreviewPane::Content::rendering);
    ASSERT_TRUE(harness.renderer.waitForCall(1));
    EXPECT_EQ(harness.currentPage()->findChild<QLabel *>()->text(), "Rendering preview…");
    harness.renderer.release();
    ASSERT_TRUE(harness.waitFor(PreviewPane::Content::preview));
    EXPECT_EQ(harness.shownColor(), red);
    EXPECT_TRUE(harness.image()->isVisible());
    EXPECT_EQ(harness.image()->accessibleName(), "Framed preview of IMG_0042.jpg");
    EXPECT_EQ(PreviewPane::previewAccessibleName(photo), "Framed preview of IMG_0042.jpg");
}

// Loading takes precedence over a finished picture. The picture stays in the queue, so it is back
// as soon as loading ends, with no new render to wait for.
TEST(PreviewPaneTest, DecodingShowsEvenWhileTheQueueHoldsAnImage)
{
    PaneHarness harness;
    harness.show();
    harness.pane.setPhoto(makeFlatImportedPhoto("a.jpg", red));
    ASSERT_TRUE(harness.waitFor(PreviewPane::Content::preview));
    harness.pane.setLoading(true);
    EXPECT_EQ(harness.pane.content(), PreviewPane::Content::decoding);
    EXPECT_EQ(harness.currentPage()->findChild<QLabel *>()->text(), "Decoding selected preview…");
    EXPECT_TRUE(harness.pane.renderQueue().image().has_value());
    harness.pane.setLoading(false);
    EXPECT_EQ(harness.pane.content(), PreviewPane::Content::preview);
}

TEST(PreviewPaneTest, ARenderErrorShowsUntilALaterRenderSucceeds)
{
    PaneHarness harness;
    harness.show();
    // The tags must come out as text, not as bold type.
    harness.renderer.failWith("The recipe has <b>no</b> size.");
    harness.pane.setPhoto(makeFlatImportedPhoto("a.jpg", red));
    ASSERT_TRUE(harness.waitFor(PreviewPane::Content::unavailable));
    auto *unavailable = harness.pane.findChild<EmptyStateView *>("previewUnavailableState");
    EXPECT_TRUE(unavailable->isVisible());
    EXPECT_EQ(unavailable->title(), "Preview Unavailable");
    EXPECT_EQ(unavailable->systemImage(), "exclamationmark.triangle");
    EXPECT_EQ(unavailable->message(), "The recipe has <b>no</b> size.");
    // Shown as it is, in the backdrop's colours (white by default).
    EXPECT_EQ(unavailable->titleColor(), primaryForegroundColor(PreviewBackdrop::white));

    harness.renderer.failWith(std::nullopt);
    // Lifting the failure does not start a render. The recipe has to differ from the last one,
    // since an equal request is not sent again.
    harness.pane.setRecipe(recipeWithBorder(60));
    ASSERT_TRUE(harness.waitFor(PreviewPane::Content::preview));
    EXPECT_EQ(harness.shownColor(), red);
}

// A request is identified by the photo and the recipe. The pixels are not part of that: the blue
// copy of a.jpg counts as the same photo as the red one.
TEST(PreviewPaneTest, AnEqualKeySendsNoRequest)
{
    PaneHarness harness;
    const ImportedPhoto photo = makeFlatImportedPhoto("a.jpg", red);
    harness.pane.setPhoto(photo);
    harness.pane.setRecipe(recipeWithBorder(40));
    // The first picture has to be there before the spy starts, so that the count begins with the
    // equal settings below.
    ASSERT_TRUE(harness.waitFor(PreviewPane::Content::preview));

    QSignalSpy requests(&harness.pane.renderQueue(), &PreviewRenderQueue::pendingRequestChanged);
    harness.pane.setRecipe(recipeWithBorder(40));
    // A newly decoded copy of the same photo, and another backdrop, are the same key.
    harness.pane.setPhoto(makeFlatImportedPhoto("a.jpg", blue));
    harness.pane.setBackdrop(PreviewBackdrop::gray);
    EXPECT_EQ(requests.count(), 0);

    harness.pane.setRecipe(recipeWithBorder(41));
    // Counted without running the event loop, so the request is made within setRecipe itself.
    EXPECT_EQ(requests.count(), 1);
    // Waits for the width and not for a number of calls, because setting the photo and then the
    // recipe above may have led to one render or two.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QList<FakeRenderer::Call> calls = harness.renderer.calls();
        return !calls.isEmpty() && calls.last().borderWidth == 41;
    }));
}

TEST(PreviewPaneTest, ClearingThePhotoShowsTheEmptyStateAndClearsTheQueue)
{
    PaneHarness harness;
    harness.pane.setPhoto(makeFlatImportedPhoto("a.jpg", red));
    ASSERT_TRUE(harness.waitFor(PreviewPane::Content::preview));
    // The checks follow directly, so both the content and the queue have to be cleared within this
    // call.
    harness.pane.setPhoto(std::nullopt);
    EXPECT_EQ(harness.pane.content(), PreviewPane::Content::empty);
    EXPECT_FALSE(harness.pane.renderQueue().image().has_value());
    EXPECT_FALSE(harness.pane.renderQueue().errorMessage().has_value());
}

// --- Stale photos -----------------------------------------------------------------------------

TEST(PreviewPaneTest, SwitchingPhotosThroughADecodeNeverShowsTheOldPicture)
{
    PaneHarness harness;
    harness.show();
    const ImportedPhoto a = makeFlatImportedPhoto("a.jpg", red);
    const ImportedPhoto b = makeFlatImportedPhoto("b.jpg", blue);
    harness.pane.setPhoto(a);
    ASSERT_TRUE(harness.waitFor(PreviewPane::Content::preview));

    // What the window does on a new selection: no photo while the decode runs, then the new one.
    harness.pane.setLoading(true);
    harness.pane.setPhoto(std::nullopt);
    // Loading was switched on before the photo was taken away, so the pane shows decoding and not
    // the empty state in between.
    EXPECT_EQ(harness.pane.content(), PreviewPane::Content::decoding);
    EXPECT_FALSE(harness.pane.renderQueue().image().has_value());
    harness.renderer.hold();
    harness.pane.setLoading(false);
    harness.pane.setPhoto(b);
    EXPECT_EQ(harness.pane.content(), PreviewPane::Content::rendering);
    // Call 1 was the render of the first photo, so this one belongs to the second.
    ASSERT_TRUE(harness.renderer.waitForCall(2));
    harness.renderer.release();
    ASSERT_TRUE(harness.waitFor(PreviewPane::Content::preview));
    EXPECT_EQ(harness.shownColor(), blue);
    EXPECT_EQ(harness.image()->accessibleName(), "Framed preview of b.jpg");
}

// Here no empty photo or decode comes in between, so setting the other photo has to drop the old
// picture by itself.
TEST(PreviewPaneTest, StraightFromOnePhotoToAnotherTheOldPictureIsDroppedAtOnce)
{
    PaneHarness harness;
    harness.show();
    const ImportedPhoto a = makeFlatImportedPhoto("a.jpg", red);
    const ImportedPhoto b = makeFlatImportedPhoto("b.jpg", blue);
    harness.pane.setPhoto(a);
    ASSERT_TRUE(harness.waitFor(PreviewPane::Content::preview));

    harness.renderer.hold();
    harness.pane.setPhoto(b);
    EXPECT_EQ(harness.pane.content(), PreviewPane::Content::rendering);
    // Checked before the event loop runs again: there must be no moment at which the new photo is
    // selected and the old picture still available.
    EXPECT_FALSE(harness.pane.renderQueue().image().has_value());
    ASSERT_TRUE(harness.renderer.waitForCall(2));
    harness.renderer.release();
    ASSERT_TRUE(harness.waitFor(PreviewPane::Content::preview));
    EXPECT_EQ(harness.shownColor(), blue);
}

// Collects each picture the queue announces, as a late red one might be replaced by the blue one
// before a check at the end could notice it.
TEST(PreviewPaneTest, ARenderOfThePreviousPhotoThatEndsLateIsNeverShown)
{
    PaneHarness harness;
    harness.show();
    const ImportedPhoto a = makeFlatImportedPhoto("a.jpg", red);
    const ImportedPhoto b = makeFlatImportedPhoto("b.jpg", blue);
    QList<QColor> shown;
    QObject::connect(&harness.pane.renderQueue(), &PreviewRenderQueue::imageChanged, &harness.pane,
                     [&](const std::optional<PixelImage> &image) {
                         // Clearing the queue is announced with an empty value, which is not a
                         // picture.
                         if (image)
                             shown.append(image->image().pixelColor(0, 0));
                     });

    harness.renderer.hold();
    harness.pane.setPhoto(a);
    // Makes sure the first render is really under way and waiting; a request that had not begun
    // could simply be dropped, which would test less.
    ASSERT_TRUE(harness.renderer.waitForCall(1));
    harness.pane.setPhoto(std::nullopt);
    harness.pane.setPhoto(b);
    harness.renderer.release();
    ASSERT_TRUE(harness.waitFor(PreviewPane::Content::preview));
    // Exactly one picture, the blue one: the first render is stopped, or its result is thrown
    // away.
    EXPECT_EQ(shown, QList<QColor>{blue});
}

// --- Fitting ----------------------------------------------------------------------------------

struct FitCase
{
    const char *name;
    QSize image;
    QRect area;
    // In the same coordinates as the area; an empty rectangle means there is nothing to draw.
    QRect fitted;
};

class PreviewFitTest : public ::testing::TestWithParam<FitCase>
{ };

TEST_P(PreviewFitTest, FitsInsideThePaddingKeepingTheAspectRatio)
{
    EXPECT_EQ(PreviewPane::fittedImageRect(GetParam().image, GetParam().area), GetParam().fitted);
}

// The padding is 42 px on each side. In an area of 884 × 884 that leaves 800 × 800, so 160 × 100
// grows five times to 800 × 500, centred with its top at 192. An area 84 px wide has nothing left
// inside the padding and gives an empty rectangle, as does an empty picture.
INSTANTIATE_TEST_SUITE_P(
    Fits, PreviewFitTest,
    ::testing::Values(
        // 1600 × 400 in a 524 px wide column: 440 px inside the padding, so 440 × 110.
        FitCase{"WideInNarrowColumn", {1600, 400}, {0, 0, 524, 800}, {42, 42 + (716 - 110) / 2, 440, 110}},
        FitCase{"SmallScaledUp", {160, 100}, {0, 0, 884, 884}, {42, 42 + (800 - 500) / 2, 800, 500}},
        FitCase{"TallLimitedByHeight", {1000, 2000}, {0, 0, 1084, 484}, {42 + (1000 - 200) / 2, 42, 200, 400}},
        FitCase{"NoRoomInsideThePadding", {100, 100}, {0, 0, 84, 300}, {}},
        FitCase{"EmptyImage", {0, 0}, {0, 0, 500, 500}, {}}),
    [](const ::testing::TestParamInfo<FitCase> &param) { return std::string(param.param.name); });

TEST(PreviewPaneTest, TheShownImageTakesTheFittedRectangle)
{
    PaneHarness harness;
    harness.show();
    // Four times as wide as high, so the width is what limits the picture both before and after
    // the resize.
    harness.pane.setPhoto(makeFlatImportedPhoto("wide.jpg", red, 8000, 2000));
    ASSERT_TRUE(harness.waitFor(PreviewPane::Content::preview));
    // Taken from the queue, as the photo's preview, and with it the render, need not have the size
    // asked for here.
    const QSize rendered = harness.pane.renderQueue().image()->image().size();
    EXPECT_EQ(harness.image()->geometry(), PreviewPane::fittedImageRect(rendered, harness.currentPage()->rect()));
    harness.pane.resize(500, 560);
    QCoreApplication::processEvents();
    EXPECT_EQ(harness.image()->geometry(), PreviewPane::fittedImageRect(rendered, harness.currentPage()->rect()));
    // The picture fills the width inside the padding: on a page 500 px wide that is 416 px.
    EXPECT_EQ(harness.image()->width(), harness.currentPage()->width() - 2 * PreviewPane::imagePadding);
}

// --- Backdrop menu and export overlay ---------------------------------------------------------

TEST(PreviewPaneTest, TheBackdropMenuOffersThreeChoicesAndReportsEachPick)
{
    PaneHarness harness;
    harness.pane.setBackdrop(PreviewBackdrop::black);
    harness.show();
    auto *button = harness.pane.findChild<QToolButton *>("previewBackdropMenu");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Backdrop");
    EXPECT_EQ(button->toolTip(), "Change only the preview workspace background");
    EXPECT_EQ(button->accessibleDescription(), "Does not change the exported image");
    // In the top trailing corner, 12 px in.
    EXPECT_EQ(button->geometry().top(), 12);
    // QRect::right is the last pixel inside, hence the extra 1: in a pane 720 px wide the button
    // ends at 707.
    EXPECT_EQ(button->geometry().right(), harness.pane.width() - 1 - 12);
    // The dark look on a dark backdrop.
    EXPECT_TRUE(Palette::isDark(button->palette()));
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor::fromRgbF(1, 1, 1, 0.94f));

    const QList<QAction *> items = button->menu()->actions();
    QStringList titles;
    for (const QAction *item : items)
        titles.append(item->text());
    EXPECT_EQ(titles, (QStringList{"Black", "Gray", "White"}));

    QSignalSpy picks(&harness.pane, &PreviewPane::backdropEdited);
    // The second click picks the backdrop already shown and must be reported too. A stored text
    // that merely falls back to the shown backdrop can then still be replaced by a real choice.
    items[2]->trigger();
    items[2]->trigger();
    ASSERT_EQ(picks.count(), 2); // the current one is written again
    EXPECT_EQ(picks.at(0).at(0).value<PreviewBackdrop>(), PreviewBackdrop::white);
    // The pane takes on the picked backdrop itself; nobody calls setBackdrop in answer to the
    // signal here.
    EXPECT_EQ(harness.pane.backdrop(), PreviewBackdrop::white);
    EXPECT_FALSE(Palette::isDark(button->palette()));
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor::fromRgbF(0, 0, 0, 0.84f));
}

TEST(PreviewPaneTest, TheBackdropNeverRendersAgain)
{
    PaneHarness harness;
    harness.pane.setPhoto(makeFlatImportedPhoto("a.jpg", red));
    ASSERT_TRUE(harness.waitFor(PreviewPane::Content::preview));
    QSignalSpy requests(&harness.pane.renderQueue(), &PreviewRenderQueue::pendingRequestChanged);
    for (PreviewBackdrop backdrop : selectablePreviewBackdrops())
        harness.pane.setBackdrop(backdrop);
    // The backdrop is drawn behind the picture and is no part of the request, so changing it costs
    // no render.
    EXPECT_EQ(requests.count(), 0);
}

TEST(PreviewPaneTest, TheExportOverlayCoversThePaneBehindTheBackdropMenu)
{
    PaneHarness harness;
    harness.show();
    // Searched by type, since it is a child of the pane that exists from the start and stays
    // hidden until an export runs.
    auto *overlay = harness.pane.findChild<ExportProgressOverlay *>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->isVisible());
    harness.pane.setExporting(true);
    harness.pane.setExportProgress(BatchExportProgress{3, 10, QStringLiteral("IMG_0003.jpg")});
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), harness.pane.rect());
    EXPECT_EQ(overlay->progress()->completed, 3);

    // The menu stays in front and usable.
    auto *button = harness.pane.findChild<QToolButton *>("previewBackdropMenu");
    // childAt gives the topmost visible child at a point, so this fails if the overlay is stacked
    // above the button.
    EXPECT_EQ(harness.pane.childAt(button->geometry().center()), button);

    overlay->findChild<QPushButton *>("cancelExportButton")->click();
    // The overlay's request is passed on as the pane's own signal, which is what the harness
    // counts.
    EXPECT_EQ(harness.cancelCalls, 1);
    harness.pane.setExporting(false);
    EXPECT_FALSE(overlay->isVisible());
}

} // namespace
