/*
 * Drives the inspector cards through their controls and checks what reaches a recipe and a scope
 * held by the fixture. A control reads the current value through a getter, changes its part and
 * hands the result to a setter, which stores it, counts it and shows it to the cards again. The
 * counters tell a real write from a mere display update, which has to leave them alone. The tests
 * also cover border unit conversion, which depends on a photo being set, and the colour pickers,
 * which are replaced when the scope or photo changes.
 */
#include "Features/Shell/Inspector/InspectorCards.h"

#include "Features/Shell/Inspector/InlineColorEditor.h"
#include "Features/Shell/Inspector/InspectorCard.h"
#include "Features/Shell/Inspector/KelvraColorPicker.h"
#include "Features/Shell/Inspector/PositionPicker.h"
#include "Features/Shell/Inspector/SegmentedPicker.h"
#include "Shared/UI/Palette.h"
#include "Shared/UI/PreciseSlider.h"
#include "Support/QtTestPrinting.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPointer>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace Tessary {
namespace {

// The URL built from the name is what tells photos apart for the cards; two calls with the same
// name stand for the same photo even if the sizes differ.
ImportedPhoto photoOfSize(int width, int height, const QString &name = QStringLiteral("a.jpg"))
{
    ImportedPhoto photo;
    photo.url = QUrl::fromLocalFile(QStringLiteral("/photos/") + name);
    photo.pixelSize = PixelSize{width, height};
    return photo;
}

// The cards over a recipe and a scope held here, as the session would hold them: every write is
// counted, and the cards are shown what was written.
class InspectorCardsTest : public ::testing::Test
{
protected:
    // Declared ahead of the cards because members are initialised in this order, and the cards'
    // getters read the recipe and scope.
    RenderRecipe recipe;
    RecipeScope scope = RecipeScope::batch;
    int recipeWrites = 0;
    int scopeWrites = 0;
    // Two getter and setter pairs, one for the recipe and one for the scope. The getters return
    // the live members, so a test can change the recipe behind the cards' back.
    InspectorCards cards{{[this] { return recipe; },
                          [this](const RenderRecipe &r) {
                              recipe = r;
                              ++recipeWrites;
                              // Runs while the control's own write is still in progress, so
                              // setRecipe() must not write in turn; that would recurse and raise
                              // the count.
                              cards.setRecipe(r);
                          }},
                         {[this] { return scope; },
                          [this](RecipeScope s) {
                              scope = s;
                              ++scopeWrites;
                              cards.setRecipeScope(s);
                          }}};

    InspectorCardsTest()
    {
        cards.resize(320, 800);
        // isVisible() is false for children of a hidden window, so the visibility checks need the
        // cards to be shown.
        cards.show();
    }
};

TEST_F(InspectorCardsTest, ScopeCardShowsFromTwoPhotosAndWritesTheScopeOnly)
{
    cards.setPhoto(photoOfSize(900, 600));
    cards.setPhotoCount(1);
    EXPECT_FALSE(cards.scopeCard()->isVisible());
    cards.setPhotoCount(2);
    ASSERT_TRUE(cards.scopeCard()->isVisible());
    EXPECT_EQ(cards.scopeCard()->title(), QStringLiteral("Apply Settings To"));
    // Above the frame card.
    EXPECT_LT(cards.scopeCard()->geometry().top(), cards.frameCard()->geometry().top());

    const QList<QAbstractButton *> segments = cards.scopePicker()->segmentButtons();
    ASSERT_EQ(segments.size(), 2);
    EXPECT_EQ(segments.at(0)->text(), QStringLiteral("Entire Batch"));
    EXPECT_EQ(segments.at(1)->text(), QStringLiteral("Selected Photo"));
    // A segment is identified by the numeric value of its enum, so the order of RecipeScope must
    // match the order of the segments.
    EXPECT_EQ(cards.scopePicker()->current(), static_cast<int>(RecipeScope::batch));

    segments.at(1)->click();
    EXPECT_EQ(scope, RecipeScope::selected);
    EXPECT_EQ(scopeWrites, 1);
    // Separate counters show that choosing a scope does not touch the recipe as a side effect.
    EXPECT_EQ(recipeWrites, 0);
    EXPECT_EQ(cards.scopePicker()->current(), static_cast<int>(RecipeScope::selected));
    // The chosen segment again: nothing to write.
    segments.at(1)->click();
    EXPECT_EQ(scopeWrites, 1);
    EXPECT_EQ(cards.scopePicker()->current(), static_cast<int>(RecipeScope::selected));

    cards.setPhotoCount(1);
    EXPECT_FALSE(cards.scopeCard()->isVisible());
}

struct UnitCase
{
    const char *name;
    int width;
    int height;
    BorderUnit from;
    double fromWidth;
    BorderUnit to;
    // The border width expected after the switch, measured in the new unit.
    double expected;
};

void PrintTo(const UnitCase &c, std::ostream *os)
{
    *os << c.name;
}

class BorderUnitConversionTest
    : public InspectorCardsTest
    , public ::testing::WithParamInterface<UnitCase>
{ };

// Percentages refer to the shorter side: on a 900 × 600 photo, 18 px is 18 / 600 = 3 %, and 3 % of
// 600 is 18 px again.
TEST_P(BorderUnitConversionTest, KeepsTheBorderInPixelsWithUnitAndWidthInOneWrite)
{
    const UnitCase &c = GetParam();
    // Set directly on the member and then shown, so the starting state does not count as a write.
    recipe.borderUnit = c.from;
    recipe.borderWidth = c.fromWidth;
    cards.setRecipe(recipe);
    cards.setPhoto(photoOfSize(c.width, c.height));
    cards.unitPicker()->segmentButton(static_cast<int>(c.to))->click();
    // Two separate writes would briefly pair the new unit with the old width, such as 18 % in
    // place of 3 %. Choosing the current unit writes nothing.
    EXPECT_EQ(recipeWrites, c.from == c.to ? 0 : 1);
    EXPECT_EQ(recipe.borderUnit, c.to);
    // Compared with a small tolerance, as the division and multiplication may differ in the last
    // bit.
    EXPECT_DOUBLE_EQ(recipe.borderWidth, c.expected);
    EXPECT_EQ(cards.unitPicker()->current(), static_cast<int>(c.to));
}

// The 75 % result lies beyond the 25 % where the width slider ends, so converting must not go
// through the slider's range. Negative widths come out as 0 in both directions.
INSTANTIATE_TEST_SUITE_P(
    Cases, BorderUnitConversionTest,
    ::testing::Values(UnitCase{"PixelsToPercent", 900, 600, BorderUnit::pixels, 18, BorderUnit::percent, 3},
                      UnitCase{"PercentToPixels", 900, 600, BorderUnit::percent, 3, BorderUnit::pixels, 18},
                      // Nothing clamps: 600 px on a 900 × 800 photo is 75 %.
                      UnitCase{"AboveTheSliderRange", 900, 800, BorderUnit::pixels, 600, BorderUnit::percent, 75},
                      UnitCase{"NegativeToPercent", 900, 600, BorderUnit::pixels, -5, BorderUnit::percent, 0},
                      UnitCase{"NegativeToPixels", 900, 600, BorderUnit::percent, -5, BorderUnit::pixels, 0},
                      UnitCase{"SameUnitChangesNothing", 900, 600, BorderUnit::pixels, 18, BorderUnit::pixels, 18}),
    [](const ::testing::TestParamInfo<UnitCase> &param) { return std::string(param.param.name); });

TEST_F(InspectorCardsTest, WidthRowFollowsTheUnitAndWritesTheWidth)
{
    recipe.borderWidth = 18;
    cards.setRecipe(recipe);
    cards.setPhoto(photoOfSize(900, 600));
    PreciseSlider *width = cards.widthSlider();
    EXPECT_EQ(width->title(), QStringLiteral("Width"));
    EXPECT_EQ(width->range(), (ClosedRange{0, 600}));
    EXPECT_EQ(width->suffix(), QStringLiteral("px"));
    EXPECT_EQ(width->field()->text(), QStringLiteral("18"));

    // The 18 px border becomes 18 / 600 = 3 %, and the row changes its range, step, suffix and
    // decimals together with the unit.
    cards.unitPicker()->segmentButton(static_cast<int>(BorderUnit::percent))->click();
    EXPECT_EQ(width->range(), (ClosedRange{0, 25}));
    EXPECT_EQ(width->step(), 0.1);
    EXPECT_EQ(width->suffix(), QStringLiteral("%"));
    EXPECT_EQ(width->fractionDigits(), 1);
    // In the row's locale: "3.0" or "3,0".
    EXPECT_EQ(width->field()->text(), width->locale().toString(3.0, 'f', 1));

    width->writeSliderValue(12.34);
    // The slider snaps to its step of 0.1, so 12.34 becomes 12.3. The tolerance covers a last-bit
    // difference from that rounding.
    EXPECT_DOUBLE_EQ(recipe.borderWidth, 12.3);
    EXPECT_EQ(recipe.borderUnit, BorderUnit::percent);
    // Remembered so that the next check measures just the effect of setRecipe().
    const int writes = recipeWrites;
    // A width the slider's step would round is shown as it is and not written back.
    recipe.borderWidth = 10.55;
    cards.setRecipe(recipe);
    EXPECT_EQ(recipeWrites, writes);
    // An exact comparison, because a value that is merely shown must stay untouched.
    EXPECT_EQ(recipe.borderWidth, 10.55);

    cards.fontSizeSlider()->writeDisplayValue(500);
    // 500 is above the largest font size and is clamped to 200.
    EXPECT_EQ(recipe.captionFontSize, 200);
}

TEST_F(InspectorCardsTest, UnitChoiceWithoutAPhotoIsIgnored)
{
    recipe.borderWidth = 18;
    cards.setRecipe(recipe);
    cards.setPhoto(std::nullopt);
    cards.unitPicker()->segmentButton(static_cast<int>(BorderUnit::percent))->click();
    // Without a photo there is no side length to convert by, so neither the unit nor the width may
    // change.
    EXPECT_EQ(recipeWrites, 0);
    EXPECT_EQ(recipe.borderUnit, BorderUnit::pixels);
    // The click alone could leave the percent segment selected; the picker has to go on showing
    // the recipe's unit.
    EXPECT_EQ(cards.unitPicker()->current(), static_cast<int>(BorderUnit::pixels));
}

TEST_F(InspectorCardsTest, AnEditKeepsWhatChangedElsewhereMeanwhile)
{
    cards.setPhoto(photoOfSize(900, 600));
    // The export options change the profile; the cards have not been shown that recipe.
    recipe.outputColorProfile = OutputColorProfile::displayP3;
    cards.fontPicker()->setCurrentIndex(2);
    // QComboBox emits activated() for user choices but not for setCurrentIndex(), so the test
    // sends the signal itself.
    emit cards.fontPicker()->activated(2);
    EXPECT_EQ(recipe.captionFont, CaptionFont::serif);
    // Holds because an edit starts from the recipe the getter returns at that moment. Starting
    // from the recipe last shown would put the old profile back.
    EXPECT_EQ(recipe.outputColorProfile, OutputColorProfile::displayP3);
}

TEST_F(InspectorCardsTest, ShowingARecipeWritesNothing)
{
    RenderRecipe other;
    other.borderUnit = BorderUnit::percent;
    // 10.55 is no multiple of the 0.1 step, so a slider that snapped and reported the value while
    // being set would show up as a write.
    other.borderWidth = 10.55;
    other.captionEnabled = false;
    other.captionPosition = CaptionPosition::imageCenter;
    other.captionFont = CaptionFont::rounded;
    cards.setPhoto(photoOfSize(900, 600));
    cards.setPhotoCount(3);
    cards.setRecipe(other);
    cards.setRecipeScope(RecipeScope::selected);
    EXPECT_EQ(recipeWrites, 0);
    EXPECT_EQ(scopeWrites, 0);
    EXPECT_EQ(cards.unitPicker()->current(), static_cast<int>(BorderUnit::percent));
    EXPECT_FALSE(cards.captionToggle()->isChecked());
    EXPECT_EQ(cards.anchorPicker()->position(), CaptionPosition::imageCenter);
    EXPECT_EQ(cards.fontPicker()->currentText(), QStringLiteral("Rounded"));
    EXPECT_EQ(cards.scopePicker()->current(), static_cast<int>(RecipeScope::selected));
}

TEST_F(InspectorCardsTest, CaptionSwitchedOffDisablesAndFadesItsControlsButNotTheToggle)
{
    // The caption starts out enabled, so the first click switches it off.
    cards.captionToggle()->click();
    EXPECT_FALSE(recipe.captionEnabled);
    EXPECT_EQ(recipeWrites, 1);
    // The toggle has to lie outside the disabled container, or the caption could not be switched
    // on again.
    EXPECT_TRUE(cards.captionToggle()->isEnabled());
    EXPECT_FALSE(cards.captionControls()->isEnabled());
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(cards.captionControls()->graphicsEffect());
    ASSERT_NE(fade, nullptr);
    EXPECT_DOUBLE_EQ(fade->opacity(), 0.45);
    // The values stay shown.
    EXPECT_EQ(cards.anchorPicker()->position(), CaptionPosition::borderBottomRight);
    EXPECT_EQ(cards.fontPicker()->currentText(), QStringLiteral("System"));

    cards.captionToggle()->click();
    EXPECT_TRUE(recipe.captionEnabled);
    EXPECT_TRUE(cards.captionControls()->isEnabled());
    // The pointer from before the second click is used again, so the effect must stay installed
    // and just change its opacity; setGraphicsEffect() deletes an effect it replaces.
    EXPECT_DOUBLE_EQ(fade->opacity(), 1.0);
}

TEST_F(InspectorCardsTest, AnchorItemsAreToldApartByTheirPosition)
{
    PositionPicker *picker = cards.anchorPicker();
    QStringList titles;
    QStringList selectable;
    for (int row = 0; row < picker->count(); ++row) {
        titles.append(picker->itemText(row));
        const auto *model = qobject_cast<QStandardItemModel *>(picker->model());
        // Headers are recognised by a missing selectable flag. Of 17 rows, 2 are headers, which
        // leaves 9 positions on the image and 6 in the frame, where there is no centre row.
        if (model->item(row)->flags() & Qt::ItemIsSelectable)
            selectable.append(picker->itemText(row));
    }
    EXPECT_EQ(titles,
              QStringList({"On Image", "Top Left", "Top Center", "Top Right", "Center Left", "Center", "Center Right",
                           "Bottom Left", "Bottom Center", "Bottom Right", "In Frame", "Top Left", "Top Center",
                           "Top Right", "Bottom Left", "Bottom Center", "Bottom Right"}));
    // The two section headers cannot be chosen.
    EXPECT_EQ(selectable.size(), 15);

    // "Top Left" under "In Frame" and under "On Image".
    const int borderTopLeft = picker->rowOf(CaptionPosition::borderTopLeft);
    // Equal labels make a lookup by text ambiguous, so rows are found by position value and
    // choices are resolved by row.
    const int imageTopLeft = picker->rowOf(CaptionPosition::imageTopLeft);
    EXPECT_EQ(picker->itemText(borderTopLeft), QStringLiteral("Top Left"));
    EXPECT_EQ(picker->itemText(imageTopLeft), QStringLiteral("Top Left"));
    emit picker->activated(borderTopLeft);
    EXPECT_EQ(recipe.captionPosition, CaptionPosition::borderTopLeft);
    emit picker->activated(imageTopLeft);
    EXPECT_EQ(recipe.captionPosition, CaptionPosition::imageTopLeft);
    EXPECT_EQ(picker->position(), CaptionPosition::imageTopLeft);
}

TEST_F(InspectorCardsTest, ColorPickerIdentityNamesScopeAndPhoto)
{
    // With no photo the last part is "none"; the middle part is the title of the scope segment.
    EXPECT_EQ(cards.colorPickerIdentity(QStringLiteral("frame")), QStringLiteral("frame-Entire Batch-none"));
    cards.setPhoto(photoOfSize(10, 10, QStringLiteral("b c.jpg")));
    cards.setRecipeScope(RecipeScope::selected);
    // The URL is used in its encoded form, so the space in the file name appears as %20.
    EXPECT_EQ(cards.colorPickerIdentity(QStringLiteral("caption")),
              QStringLiteral("caption-Selected Photo-file:///photos/b%20c.jpg"));
}

TEST_F(InspectorCardsTest, ColorPickersWriteTheirColourAndAreMadeAfreshForAnotherScopeOrPhoto)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cards));
    cards.setPhoto(photoOfSize(900, 600));
    // A QPointer turns null when its picker is deleted, which is how the test notices a
    // replacement. A raw pointer would dangle.
    QPointer<KelvraColorPicker> frame = cards.frameColorPicker();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->title(), QStringLiteral("Frame color"));
    EXPECT_EQ(cards.textColorPicker()->title(), QStringLiteral("Text color"));
    EXPECT_EQ(frame->swatchButton()->accessibleName(), QStringLiteral("Choose frame color"));
    EXPECT_EQ(frame->color(), RGBAColor::white());

    // A swatch writes the frame colour only.
    frame->setPresented(true);
    ASSERT_TRUE(frame->isPresented());
    const RGBAColor swatch = frame->editor()->swatchButtons().size() > 8 ? Palette::swatches().at(8) : RGBAColor{};
    frame->editor()->swatchButtons().at(8)->click();
    EXPECT_EQ(recipe.borderColor, swatch);
    EXPECT_EQ(recipe.captionColor, RGBAColor::black());
    // A channel writes its own component into the recipe read afresh.
    cards.textColorPicker()->editor()->redRow()->writeDisplayValue(128);
    EXPECT_DOUBLE_EQ(recipe.captionColor.red, 128.0 / 255);
    EXPECT_EQ(recipe.borderColor, swatch);

    // Showing a recipe updates the swatch in place and writes nothing; the editor stays open.
    const int writes = recipeWrites;
    // A copy goes to the cards while the recipe member keeps the swatch colour. From here on the
    // colour last shown and the one the getter returns differ, which matters for the new picker
    // below.
    RenderRecipe shown = recipe;
    shown.borderColor = RGBAColor::black();
    cards.setRecipe(shown);
    EXPECT_EQ(recipeWrites, writes);
    EXPECT_EQ(frame->color(), RGBAColor::black());
    EXPECT_TRUE(frame->isPresented());
    // The same photo again (the session re-emits its selection): the same picker.
    cards.setPhoto(photoOfSize(900, 600));
    // The photo is a new object with the same URL, so pickers are kept by identity and not by
    // object. Replacing them here would close an editor in the middle of an edit.
    EXPECT_EQ(cards.frameColorPicker(), frame);

    // Another photo, in the same scope: a new picker, closed.
    cards.setPhoto(photoOfSize(900, 600, QStringLiteral("b.jpg")));
    // Null right after setPhoto() returns, so the old picker is deleted at once and cannot send a
    // late edit to the new photo.
    EXPECT_TRUE(frame.isNull());
    ASSERT_NE(cards.frameColorPicker(), nullptr);
    EXPECT_FALSE(cards.frameColorPicker()->isPresented());
    // Black was the last colour shown, yet the new picker has the swatch colour, so it is filled
    // from the getter.
    EXPECT_EQ(cards.frameColorPicker()->color(), recipe.borderColor) << "made with the active recipe's colour";
    // The object name holds the identity the picker was made for. The expected one comes from a 1
    // × 1 photo, which shows that the size plays no part in it.
    EXPECT_EQ(cards.frameColorPicker()->objectName(),
              InspectorCards::colorPickerIdentity(QStringLiteral("frame"), RecipeScope::batch,
                                                  photoOfSize(1, 1, QStringLiteral("b.jpg"))));

    // Another scope: new again, and in the same place of the card (right below the width row).
    frame = cards.frameColorPicker();
    // The photo stays the same, so the scope alone must be enough to replace the picker.
    cards.setRecipeScope(RecipeScope::selected);
    EXPECT_TRUE(frame.isNull());
    // Read without returning to the event loop, so the new pickers must already be laid out; a
    // child not yet placed would sit at top 0 and fail.
    EXPECT_GT(cards.frameColorPicker()->geometry().top(), cards.widthSlider()->geometry().top());
    EXPECT_GT(cards.textColorPicker()->geometry().top(), cards.fontSizeSlider()->geometry().top());
}

} // namespace
} // namespace Tessary
