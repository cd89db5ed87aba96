/*
 * Drives the inspector's popovers directly, without the inspector around them. The caption, logo
 * and caption content popovers get a getter and a setter over a local value: an edit through a
 * row, picker or builder must arrive in that value, while setRecipe, setLogo and setSegments
 * change only what is shown. The tests keep the shown value and the stored one apart on purpose,
 * to see which of them an edit starts from. The button that opens a popover is tested in a real
 * window, because its placement and visibility count there.
 */
#include "Features/Caption/CaptionTemplateBuilder.h"
#include "Features/Shell/Inspector/AdvancedCaptionPopover.h"
#include "Features/Shell/Inspector/CaptionEditorPopover.h"
#include "Features/Shell/Inspector/ControlPopoverButton.h"
#include "Features/Shell/Inspector/LogoAdvancedPopover.h"
#include "Features/Shell/Inspector/SegmentedPicker.h"
#include "Shared/UI/AnchoredPopover.h"
#include "Shared/UI/PreciseSlider.h"
#include "Support/LocaleGuard.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace Tessary {
namespace {

using Tessary::Test::LocaleGuard;

// Goes through showing a recipe first and writing fields after, counting the writes so that the
// two cannot be confused.
TEST(AdvancedCaptionPopoverTest, ExplanationFollowsThePositionAndRowsWriteTheirOwnField)
{
    const LocaleGuard locale{QLocale(QStringLiteral("en_US"))};
    RenderRecipe recipe;
    int writes = 0;
    // The lambdas refer to recipe and writes, which are declared first and therefore outlive the
    // popover.
    AdvancedCaptionPopover popover({[&] { return recipe; },
                                    [&](const RenderRecipe &r) {
                                        recipe = r;
                                        ++writes;
                                    }});
    EXPECT_EQ(popover.title(), QStringLiteral("Advanced Caption Settings"));
    EXPECT_EQ(popover.explanation(), QStringLiteral("Padding controls the caption inset within the frame."));
    EXPECT_EQ(popover.width(), 440);
    // The default opacity of 0.9 is shown as a whole percentage.
    EXPECT_EQ(popover.opacityRow()->field()->text(), QStringLiteral("90"));
    EXPECT_EQ(popover.opacityRow()->suffix(), QStringLiteral("%"));
    // The picker knows its segments by number, here the value of the enumerator.
    EXPECT_EQ(popover.alignmentPicker()->current(), static_cast<int>(CaptionAlignment::right));

    // A copy: the popover shows position and opacity from it, while the recipe behind the getter
    // keeps its own values.
    RenderRecipe moved = recipe;
    moved.captionPosition = CaptionPosition::imageCenter;
    moved.captionOpacity = 0.25;
    popover.setRecipe(moved);
    EXPECT_EQ(writes, 0) << "showing a recipe writes nothing";
    EXPECT_EQ(popover.explanation(), QStringLiteral("Padding controls the caption inset from the image edges."));
    EXPECT_EQ(popover.opacityRow()->field()->text(), QStringLiteral("25"));

    // The opacity field takes a percentage; the recipe read afresh keeps its other fields.
    recipe.captionFontSize = 70;
    // 50 percent is stored as 0.5. The font size of 70 was set on the recipe alone and never shown
    // to the popover, so writing back the shown copy would lose it.
    popover.opacityRow()->writeDisplayValue(50);
    EXPECT_DOUBLE_EQ(recipe.captionOpacity, 0.5);
    EXPECT_EQ(recipe.captionFontSize, 70);
    // The slider value lands on a whole number and the tie goes up: 10.5 becomes 11, where
    // rounding to even would give 10.
    popover.lineSpacingRow()->writeSliderValue(10.5);
    EXPECT_EQ(recipe.captionLineSpacing, 11);
    // Clamped to the upper end of the range, so 2000 is stored as 1500.
    popover.horizontalPaddingRow()->writeDisplayValue(2000);
    EXPECT_EQ(recipe.captionPadding, 1500);
    // A display value keeps its fraction on this row. 12.25 is exact in binary, so plain equality
    // is enough.
    popover.verticalPaddingRow()->writeDisplayValue(12.25);
    EXPECT_EQ(recipe.captionVerticalPadding, 12.25);

    popover.alignmentPicker()->segmentButton(static_cast<int>(CaptionAlignment::left))->click();
    EXPECT_EQ(recipe.captionAlignment, CaptionAlignment::left);
    const QList<QAbstractButton *> segments = popover.alignmentPicker()->segmentButtons();
    // An ASSERT, because at() below must not be called with an index past the end.
    ASSERT_EQ(segments.size(), 3);
    EXPECT_EQ(segments.at(0)->text(), QStringLiteral("Left"));
    EXPECT_EQ(segments.at(1)->text(), QStringLiteral("Center"));
    EXPECT_EQ(segments.at(2)->text(), QStringLiteral("Right"));
}

// The same course as for the caption, but the binding carries the logo alone and not a whole
// recipe.
TEST(LogoAdvancedPopoverTest, ExplanationFollowsThePositionAndRowsWriteTheLogo)
{
    // The field texts depend on the locale: 18.0 would read 18,0 in German.
    const LocaleGuard locale{QLocale(QStringLiteral("en_US"))};
    LogoConfiguration logo;
    logo.position = CaptionPosition::borderTopLeft;
    LogoAdvancedPopover popover({[&] { return logo; }, [&](const LogoConfiguration &l) { logo = l; }});
    EXPECT_EQ(popover.title(), QStringLiteral("Advanced Logo Settings"));
    EXPECT_EQ(popover.explanation(),
              QStringLiteral("Size is relative to the photo width; padding is measured from the frame edge."));
    // One decimal even for a whole number, which suits the step of 0.5.
    EXPECT_EQ(popover.widthRow()->field()->text(), QStringLiteral("18.0"));
    EXPECT_EQ(popover.widthRow()->step(), 0.5);
    EXPECT_EQ(popover.opacityRow()->field()->text(), QStringLiteral("100"));

    LogoConfiguration moved = logo;
    moved.position = CaptionPosition::imageCenter;
    popover.setLogo(moved);
    EXPECT_EQ(popover.explanation(),
              QStringLiteral("Size is relative to the photo width; padding is measured from the image edge."));

    // Half-percent steps between 2 and 60.
    popover.widthRow()->writeSliderValue(2.3);
    EXPECT_EQ(logo.widthPercent, 2.5);
    popover.widthRow()->writeSliderValue(1);
    EXPECT_EQ(logo.widthPercent, 2);
    popover.opacityRow()->writeDisplayValue(50);
    EXPECT_DOUBLE_EQ(logo.opacity, 0.5);
    // Two different numbers, so that rows writing each other's field would be noticed.
    popover.horizontalPaddingRow()->writeSliderValue(40);
    popover.verticalPaddingRow()->writeSliderValue(41);
    EXPECT_EQ(logo.horizontalPadding, 40);
    EXPECT_EQ(logo.verticalPadding, 41);
    // The popover was last shown a logo at imageCenter. That the stored position is still
    // borderTopLeft after all the writes proves they start from the getter's logo.
    EXPECT_EQ(logo.position, CaptionPosition::borderTopLeft) << "the position is the card's, not the popover's";
}

TEST(ControlPopoverButtonTest, TogglesItsPopoverTowardsTheLeadingSide)
{
    QWidget window;
    // Placed away from the left screen edge, so the popover with its content of 200 pixels has
    // room beside the button.
    window.setGeometry(300, 100, 400, 300);
    auto *layout = new QVBoxLayout(&window);
    int built = 0;
    auto *button
        = new ControlPopoverButton(QStringLiteral("Advanced"), QStringLiteral("slider.horizontal.3"), [&built] {
              ++built;
              auto *content = new QLabel(QStringLiteral("Content"));
              content->setFixedSize(200, 100);
              return content;
          });
    layout->addWidget(button, 0, Qt::AlignRight);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The content exists before the first click.
    EXPECT_EQ(built, 1);
    EXPECT_FALSE(button->isPresented());
    EXPECT_EQ(button->text(), QStringLiteral("Advanced"));
    EXPECT_FALSE(button->icon().isNull());

    button->click();
    ASSERT_TRUE(button->isPresented());
    EXPECT_TRUE(button->popover()->isVisible());
    EXPECT_EQ(button->popover()->placement(), AnchoredPopover::Placement::leading);
    // Compared in screen coordinates: the popover's right edge must lie left of the button's left
    // edge, so the two do not overlap.
    EXPECT_LT(button->popover()->geometry().right(), button->mapToGlobal(QPoint(0, 0)).x());

    // The second click closes and the third opens again, with the content built the first time.
    button->click();
    EXPECT_FALSE(button->isPresented());
    button->click();
    EXPECT_TRUE(button->isPresented());
    EXPECT_EQ(built, 1) << "the content lives as long as the button";

    // The row goes away: the popover with it.
    button->hide();
    EXPECT_FALSE(button->isPresented());
    EXPECT_FALSE(button->popover()->isVisible());
}

} // namespace
} // namespace Tessary

namespace Tessary {
namespace {

// Compares size hints only, so the popover never has to be shown.
TEST(CaptionEditorPopoverTest, HostsTheBuilderAtItsWidthAndGrowsAsChipsWrap)
{
    QList<CaptionSegment> segments = CaptionSegment::defaultCaption();
    int writes = 0;
    CaptionEditorPopover popover({[&] { return segments; },
                                  [&](const QList<CaptionSegment> &edited) {
                                      segments = edited;
                                      ++writes;
                                  }});
    EXPECT_EQ(popover.title(), QStringLiteral("Caption Content"));
    EXPECT_EQ(popover.sizeHint().width(), 500);
    EXPECT_EQ(popover.builder()->segments(), segments);
    // Taken before any chip is added, as the height to compare with.
    const int oneRow = popover.sizeHint().height();

    // Three default segments and twelve tokens make the 15 below, with one write for each token
    // added.
    for (int i = 0; i < 12; ++i)
        popover.builder()->addToken(MetadataToken::lens);
    EXPECT_EQ(writes, 12);
    ASSERT_EQ(segments.size(), 15);
    EXPECT_EQ(segments.last().content, CaptionSegment::Content(MetadataToken::lens));
    EXPECT_EQ(popover.sizeHint().width(), 500);
    EXPECT_GT(popover.sizeHint().height(), oneRow) << "the chips wrap onto more rows";

    // Shown from the recipe: nothing written back.
    popover.setSegments(CaptionSegment::defaultCaption());
    // The count stays at 12, so the builder shows the default caption while the caller's list is
    // left alone.
    EXPECT_EQ(writes, 12);
    EXPECT_EQ(popover.builder()->segments(), CaptionSegment::defaultCaption());
}

} // namespace
} // namespace Tessary
