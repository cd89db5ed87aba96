// The inspector inside the main window: what it shows for the session's selection, and edits that
// travel from its controls through the photo session to the preview pane's render requests.

#include "App/Window/ContentView.h"
#include "App/Window/ExportFlow.h"
#include "App/Window/WindowTestSupport.h"
#include "Features/Caption/CaptionSegmentChip.h"
#include "Features/Caption/CaptionTemplateBuilder.h"
#include "Features/Shell/Inspector/CaptionEditorPopover.h"
#include "Features/Shell/Inspector/ControlPopoverButton.h"
#include "Features/Shell/Inspector/InspectorCard.h"
#include "Features/Shell/Inspector/InspectorCards.h"
#include "Features/Shell/Inspector/InspectorView.h"
#include "Features/Shell/Inspector/KelvraColorPicker.h"
#include "Features/Shell/Inspector/SegmentedPicker.h"
#include "Shared/UI/AlwaysVisibleSlider.h"
#include "Shared/UI/AnchoredPopover.h"
#include "Shared/UI/PreciseSlider.h"
#include "Support/LocaleGuard.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>

namespace Tessary {
namespace {

namespace Support = Tessary::Test;
using Support::processEventsUntil;

// Every recipe the preview pane's render queue was asked to draw, in order (renders run off the
// GUI thread).
struct RenderLog
{
    // Held for each append and each search, because renders append from their own threads while
    // the test thread reads.
    std::mutex mutex;
    // Grows for the whole test and is never cleared, so a recipe logged early still counts as a
    // match later.
    QList<RenderRecipe> recipes;

    // The returned function keeps a pointer to this log, so the log has to outlive whatever holds
    // the function. In the fixture it does: the log is a member, and each view is a local of a
    // test body, destroyed first.
    PreviewRenderQueue::RenderOperation operation()
    {
        // The stop token is ignored, so a render that has been superseded is logged like the rest.
        // The photo's own preview source comes back undrawn, since the tests look at what was
        // asked for and not at pixels.
        return [this](const ImportedPhoto &photo, const RenderRecipe &recipe, std::stop_token) {
            const std::lock_guard lock(mutex);
            recipes.append(recipe);
            return photo.previewSource;
        };
    }

    bool rendered(const std::function<bool(const RenderRecipe &)> &matches)
    {
        // The predicate runs with the lock held, and the mutex is not recursive: a predicate that
        // called back into this log would deadlock.
        const std::lock_guard lock(mutex);
        // True when any request so far matches, not just the latest. A caller waiting for an edit
        // therefore needs a predicate that no earlier recipe of the test could satisfy.
        return std::any_of(recipes.begin(), recipes.end(), matches);
    }
};

// Each test builds its view from these members, drives the inspector's controls and then checks
// two ends: the session's recipe, which is readable straight after the input, and the render log,
// which has to be waited for because requests arrive through the event loop.
class InspectorWindowTest : public ::testing::Test
{
protected:
    Support::ProcessObjects process;
    RenderLog renders;

    std::unique_ptr<ContentView> makeView()
    {
        ContentView::Operations operations = Support::fakeOperations();
        // Replaced before the operations are moved into the view, so that the first preview
        // request is logged too.
        operations.renderPreview = renders.operation();
        auto view = std::make_unique<ContentView>(process.shared(), std::move(operations));
        view->resize(1280, 800);
        view->show();
        return view;
    }

    // Tests call process.file() again with the same name to identify a photo later, which relies
    // on equal names giving equal URLs.
    bool import(ContentView &view, const QStringList &names)
    {
        QList<QUrl> urls;
        for (const QString &name : names)
            urls.append(process.file(name));
        return Support::importAndWait(view, urls);
    }
};

// Walks one view through no photo, one photo, two photos, one of the two excluded, and no
// selection. Each step builds on the state the one before it left.
TEST_F(InspectorWindowTest, ShowsTheCardsForTheSessionsSelectionAndTheEmptyStateWithout)
{
    auto view = makeView();
    InspectorView *inspector = view->inspector();
    ASSERT_NE(inspector, nullptr);
    EXPECT_TRUE(inspector->showsEmptyState());

    ASSERT_TRUE(import(*view, {QStringLiteral("a.jpg")}));
    // Shown from the session's selection at once, before the preview has decoded it.
    EXPECT_FALSE(inspector->showsEmptyState());
    EXPECT_TRUE(inspector->exportButton()->isVisible());
    EXPECT_FALSE(inspector->cards()->scopeCard()->isVisible());
    EXPECT_EQ(inspector->exportButton()->text(), QStringLiteral("Export JPEG…"));

    // Adds to the list and does not replace it: a.jpg stays, which makes two included photos and
    // the plural label.
    ASSERT_TRUE(import(*view, {QStringLiteral("b.jpg")}));
    EXPECT_TRUE(inspector->cards()->scopeCard()->isVisible());
    EXPECT_EQ(inspector->exportButton()->text(), QStringLiteral("Export 2 Photos…"));
    view->session().toggleIncluded(process.file(QStringLiteral("b.jpg")));
    // The label counts included photos: two in the list less the one just toggled off leaves one,
    // so the singular text returns.
    EXPECT_EQ(inspector->exportButton()->text(), QStringLiteral("Export JPEG…"));
    // Two photos in the list, whatever is included.
    EXPECT_TRUE(inspector->cards()->scopeCard()->isVisible());

    // Both photos are still in the list; losing the selection is enough to bring the empty state
    // back.
    view->session().setSelectedPhotoID(std::nullopt);
    EXPECT_TRUE(inspector->showsEmptyState());
}

TEST_F(InspectorWindowTest, AnEditReachesThePreviewPanesRenderRequest)
{
    // The summary text checked at the end has a decimal point, which depends on the locale.
    const Support::LocaleGuard locale{QLocale(QStringLiteral("en_US"))};
    auto view = makeView();
    ASSERT_TRUE(import(*view, {QStringLiteral("a.jpg")}));
    // Accepts any recipe, so this waits for the first request. The edits below then reach a
    // preview that is already rendering.
    ASSERT_TRUE(processEventsUntil([&] { return renders.rendered([](const RenderRecipe &) { return true; }); }));

    // The fake photo is 6000 × 4000: 120 px is 3 % of its shorter side.
    InspectorCards *cards = view->inspector()->cards();
    // The enum's value serves as the segment's index, so the picker's segments have to stand in
    // the enum's order.
    cards->unitPicker()->segmentButton(static_cast<int>(BorderUnit::percent))->click();
    EXPECT_EQ(view->session().activeRecipe().borderUnit, BorderUnit::percent);
    // Switching the unit converts the width and does not keep the number: 120 / 4000 × 100 = 3. A
    // recipe still holding 120 with the new unit would not match.
    EXPECT_TRUE(processEventsUntil([&] {
        return renders.rendered([](const RenderRecipe &recipe) {
            return recipe.borderUnit == BorderUnit::percent && recipe.borderWidth == 3;
        });
    }));

    cards->captionToggle()->click();
    // Percent is asked for again to show that the second edit was made on top of the first and did
    // not undo it.
    EXPECT_TRUE(processEventsUntil([&] {
        return renders.rendered([](const RenderRecipe &recipe) {
            return recipe.borderUnit == BorderUnit::percent && !recipe.captionEnabled;
        });
    }));
    EXPECT_TRUE(view->inspector()->summaryLabel()->text().startsWith(QStringLiteral("3.0 % frame · caption off")));
}

TEST_F(InspectorWindowTest, DraggingAndTypingTheWidthReachTheRenderRequests)
{
    auto view = makeView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_TRUE(import(*view, {QStringLiteral("a.jpg")}));
    PreciseSlider *width = view->inspector()->cards()->widthSlider();
    AlwaysVisibleSlider *track = width->slider();
    ASSERT_TRUE(track->isVisible());

    // A press in the middle of the track and a drag to its trailing end, with no release yet.
    const int y = track->height() / 2;
    // The track ends at 600, so its middle stands for 300. The tolerance of 6 is one percent of
    // that, room for pixel positions that do not hit the exact half.
    QTest::mousePress(track, Qt::LeftButton, {}, QPoint(track->width() / 2, y));
    EXPECT_NEAR(view->session().activeRecipe().borderWidth, 300, 6);
    // For a move, NoButton says that no button changed and LeftButton that one is held down, which
    // is what makes it a drag. The last pixel inside the track is width - 1.
    QMouseEvent move(QEvent::MouseMove, QPointF(track->width() - 1, y),
                     track->mapToGlobal(QPointF(track->width() - 1, y)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(track, &move);
    EXPECT_EQ(view->session().activeRecipe().borderWidth, 600);
    // Waited for before the release below, so the request must come from the drag itself and not
    // from letting go.
    EXPECT_TRUE(processEventsUntil(
        [&] { return renders.rendered([](const RenderRecipe &recipe) { return recipe.borderWidth == 600; }); }));
    QTest::mouseRelease(track, Qt::LeftButton, {}, QPoint(track->width() - 1, y));

    // Typed: not snapped, and clamped to the range.
    width->field()->setFocus();
    width->field()->selectAll();
    // Formatted with the default locale, since this test sets none: the field receives "42.5" or
    // "42,5", whichever fits the machine it runs on.
    QTest::keyClicks(width->field(), QLocale().toString(42.5, 'f', 1));
    QTest::keyClick(width->field(), Qt::Key_Return);
    // 42.5 has an exact binary form, so comparing with == is sound here.
    EXPECT_EQ(view->session().activeRecipe().borderWidth, 42.5);
    EXPECT_TRUE(processEventsUntil(
        [&] { return renders.rendered([](const RenderRecipe &recipe) { return recipe.borderWidth == 42.5; }); }));
}

TEST_F(InspectorWindowTest, ScopeCardSwitchesTheSessionsScopeAndEditsFollowIt)
{
    auto view = makeView();
    ASSERT_TRUE(import(*view, {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    InspectorCards *cards = view->inspector()->cards();
    const QUrl a = process.file(QStringLiteral("a.jpg"));
    // Importing both at once selects the first. The checks below read the recipe under this URL,
    // so they would mean nothing with b.jpg selected.
    ASSERT_EQ(view->session().selectedPhotoID(), a);

    cards->scopePicker()->segmentButton(static_cast<int>(RecipeScope::selected))->click();
    EXPECT_EQ(view->session().recipeScope(), RecipeScope::selected);
    cards->captionToggle()->click();
    // Only the selected photo's own recipe changed.
    EXPECT_FALSE(view->session().photoRecipes().value(a).captionEnabled);
    // The batch recipe keeps its caption, which the last check relies on: going back to the batch
    // must turn the toggle on again without a click.
    EXPECT_TRUE(view->session().batchRecipe().captionEnabled);

    cards->scopePicker()->segmentButton(static_cast<int>(RecipeScope::batch))->click();
    EXPECT_EQ(view->session().recipeScope(), RecipeScope::batch);
    EXPECT_TRUE(cards->captionToggle()->isChecked());
}

TEST_F(InspectorWindowTest, CaptionChipsEditTheSelectedPhotosRecipeAndATextChipKeepsItsFocus)
{
    auto view = makeView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_TRUE(import(*view, {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    InspectorCards *cards = view->inspector()->cards();
    // In this scope the session reports every write, even of an equal recipe.
    cards->scopePicker()->segmentButton(static_cast<int>(RecipeScope::selected))->click();

    cards->editCaptionButton()->click();
    ASSERT_TRUE(cards->editCaptionButton()->isPresented());
    AnchoredPopover *popover = cards->editCaptionButton()->popover();
    CaptionTemplateBuilder *builder = cards->captionEditor()->builder();
    // Measured with the three initial chips, for comparison once thirteen more have been added.
    const int shortHeight = popover->height();

    builder->addText();
    // Three segments from the start plus the new one. Stops the test here on failure, because the
    // lines below take the last chip to be the new text chip.
    ASSERT_EQ(view->session().activeRecipe().captionSegments.size(), 4);
    CaptionSegmentChip *chip = builder->chips().last();
    QLineEdit *field = chip->textField();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Hello"));
    EXPECT_EQ(view->session().activeRecipe().captionSegments.last().content,
              CaptionSegment::Content(QStringLiteral("Hello")));
    // The same chip, still holding the keyboard, after five writes through the session.
    EXPECT_EQ(builder->chips().last(), chip);
    // If a write made the builder recreate its chips, the field would lose the focus after the
    // first letter and the rest of the word would go elsewhere.
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_TRUE(cards->editCaptionButton()->isPresented());
    EXPECT_TRUE(processEventsUntil([&] {
        return renders.rendered([](const RenderRecipe &recipe) {
            return !recipe.captionSegments.isEmpty()
                && recipe.captionSegments.last().content == CaptionSegment::Content(QStringLiteral("Hello"));
        });
    }));

    // More chips wrap onto more rows: the popover grows and stays on the screen.
    for (int i = 0; i < 12; ++i)
        builder->addToken(MetadataToken::lens);
    // The popover takes its new size through posted events, so its geometry is read after they
    // have run.
    Support::drainPostedEvents();
    EXPECT_GT(popover->height(), shortHeight);
    EXPECT_TRUE(popover->screen()->availableGeometry().contains(popover->geometry()));
    EXPECT_FALSE(view->session().batchRecipe().captionSegments.size() == 16);
    // 3 initial + 1 text + 12 lens segments = 16, all in the selected photo's recipe; the line
    // above checks that the batch did not receive them.
    EXPECT_EQ(view->session().photoRecipes().value(process.file(QStringLiteral("a.jpg"))).captionSegments.size(), 16);

    // Removing a chip.
    builder->remove(chip->segment().id);
    // The removed chip is the text one, fourth of sixteen, with the lens chips after it: removal
    // goes by the segment's id and not by position.
    EXPECT_EQ(view->session().activeRecipe().captionSegments.size(), 15);
}

TEST_F(InspectorWindowTest, AnOpenColourEditorClosesForAnotherPhotoAndAnotherScope)
{
    auto view = makeView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_TRUE(import(*view, {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    InspectorCards *cards = view->inspector()->cards();

    // Opened in code and not by a click, as the subject here is what closes it.
    cards->frameColorPicker()->setPresented(true);
    ASSERT_TRUE(cards->frameColorPicker()->isPresented());
    // Entire Batch: the active recipe stays the same, and still the editor closes.
    const RenderRecipe before = view->session().activeRecipe();
    view->session().setSelectedPhotoID(process.file(QStringLiteral("b.jpg")));
    // Guards the premise of this step: with equal recipes, a picker that watched for recipe
    // changes alone would stay open.
    EXPECT_EQ(view->session().activeRecipe(), before);
    EXPECT_FALSE(cards->frameColorPicker()->isPresented());
    EXPECT_FALSE(cards->frameColorPicker()->popover()->isVisible());

    cards->textColorPicker()->setPresented(true);
    ASSERT_TRUE(cards->textColorPicker()->isPresented());
    // The selected photo stays the same this time, so the change of scope is the sole reason to
    // close.
    view->session().setScope(RecipeScope::selected);
    EXPECT_FALSE(cards->textColorPicker()->isPresented());
    // Nothing but the pickers was made afresh, and nothing was written.
    EXPECT_EQ(view->session().photoRecipes().value(process.file(QStringLiteral("b.jpg"))), before);
}

TEST_F(InspectorWindowTest, ExportButtonOpensTheOptionsOnTheToolbarsButton)
{
    auto view = makeView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_TRUE(import(*view, {QStringLiteral("a.jpg")}));
    view->inspector()->exportButton()->click();
    EXPECT_TRUE(view->exportFlow()->isShowingExportOptions());
    // Set, not toggled.
    view->inspector()->exportButton()->click();
    // The second click comes while the options are already showing; a button that toggled would
    // have closed them and given false.
    EXPECT_TRUE(view->exportFlow()->isShowingExportOptions());
}

} // namespace
} // namespace Tessary
