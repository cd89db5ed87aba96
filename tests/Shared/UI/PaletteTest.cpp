/*
 * Covers the colour rules: judging whether a palette is dark, deriving text and button colours
 * from it, and the fixed backdrop and swatch lists. Those checks work on palette values alone. The
 * followTextColor tests need live widgets, because a followed label must be recoloured when the
 * application's palette or that of a parent widget changes. They set the application palette
 * first, then build the widgets, then change a palette and read the label's colour again.
 */
#include "Shared/UI/Palette.h"

#include "Support/AppearanceTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

// Reads the resolved palette, which merges what the widget inherits with what was set on it.
QColor textOf(const QWidget &widget)
{
    return widget.palette().color(QPalette::WindowText);
}

TEST(PaletteTest, IsDarkJudgesTheWindowColour)
{
    EXPECT_TRUE(Palette::isDark(Palette::forScheme(ColorScheme::dark)));
    EXPECT_FALSE(Palette::isDark(Palette::forScheme(ColorScheme::light)));
    // Lightness is about 0.25 for this grey and 0.82 for the next, one on each side of the middle.
    EXPECT_TRUE(Palette::isDark(paletteWithWindow(QColor(0x40, 0x40, 0x40), Qt::white)));
    EXPECT_FALSE(Palette::isDark(paletteWithWindow(QColor(0xd0, 0xd0, 0xd0), Qt::black)));
    // Neither clearly light nor dark: light.
    EXPECT_FALSE(Palette::isDark(paletteWithWindow(QColor::fromHslF(0, 0, 0.5f), Qt::black)));
}

TEST(PaletteTest, DynamicTextColoursFollowTheLookOfThePalette)
{
    const QPalette dark = Palette::forScheme(ColorScheme::dark);
    const QPalette light = Palette::forScheme(ColorScheme::light);
    // Dark palettes get white text and light ones black; secondary and tertiary differ only in
    // opacity, 0.68 against 0.58.
    EXPECT_EQ(Palette::Text::secondary(dark), QColor::fromRgbF(1, 1, 1, 0.68f));
    EXPECT_EQ(Palette::Text::secondary(light), QColor::fromRgbF(0, 0, 0, 0.68f));
    EXPECT_EQ(Palette::Text::tertiary(dark), QColor::fromRgbF(1, 1, 1, 0.58f));
    EXPECT_EQ(Palette::Text::tertiary(light), QColor::fromRgbF(0, 0, 0, 0.58f));
    EXPECT_EQ(Palette::Text::primary(dark), dark.color(QPalette::WindowText));
}

TEST(PaletteTest, AProminentButtonTakesTheAccentWhileEnabled)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QPalette base = Palette::forScheme(scheme);
        const QPalette prominent = Palette::prominentButton(base);
        // The two enabled groups are checked separately, because a palette stores its colours per
        // group and setting just the active one would change the button when its window loses
        // focus.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            EXPECT_EQ(prominent.color(group, QPalette::Button), base.color(group, QPalette::Highlight));
            EXPECT_EQ(prominent.color(group, QPalette::ButtonText), base.color(group, QPalette::HighlightedText));
        }
        // A disabled button must not look prominent, and roles other than the button's, such as
        // Window, pass through untouched.
        EXPECT_EQ(prominent.color(QPalette::Disabled, QPalette::Button),
                  base.color(QPalette::Disabled, QPalette::Button));
        EXPECT_EQ(prominent.color(QPalette::Active, QPalette::Window), base.color(QPalette::Active, QPalette::Window));
    }
}

TEST(PaletteTest, SchemePalettesKeepTextReadableOnTheirWindows)
{
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QPalette palette = Palette::forScheme(scheme);
        const double window = palette.color(QPalette::Window).lightnessF();
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            const double text = palette.color(QPalette::Active, role).lightnessF();
            // Lightness runs from 0 to 1, so text and window must lie more than 0.6 apart. The
            // absolute difference serves both schemes, whichever of the two is lighter.
            EXPECT_GT(std::abs(text - window), 0.6) << int(scheme) << " role " << int(role);
        }
        EXPECT_NE(palette.color(QPalette::Disabled, QPalette::Text), palette.color(QPalette::Active, QPalette::Text));
    }
}

// A separate fixture, because these tests replace the application palette while the plain
// PaletteTest cases only compute with palette values.
class FollowTextColorTest : public ::testing::Test
{
protected:
    ApplicationPaletteGuard m_guard;
};

TEST_F(FollowTextColorTest, ReResolvesOnEveryApplicationPaletteChange)
{
    setApplicationPalette(Palette::forScheme(ColorScheme::light));
    QWidget window;
    // The window owns the label and deletes it, so the label needs no cleanup of its own.
    auto *label = new QLabel("note", &window);
    Palette::followTextColor(label, Palette::TextColor::secondary);
    EXPECT_EQ(textOf(*label), QColor::fromRgbF(0, 0, 0, 0.68f));

    setApplicationPalette(Palette::forScheme(ColorScheme::dark));
    EXPECT_EQ(textOf(*label), QColor::fromRgbF(1, 1, 1, 0.68f));
    // The way back is checked too, since a colour set on the label by the first switch could stop
    // later changes from reaching it.
    setApplicationPalette(Palette::forScheme(ColorScheme::light));
    EXPECT_EQ(textOf(*label), QColor::fromRgbF(0, 0, 0, 0.68f));
}

TEST_F(FollowTextColorTest, APartOfTheWindowWithAPaletteOfItsOwnGetsThatLook)
{
    setApplicationPalette(Palette::forScheme(ColorScheme::light));
    QWidget window;
    auto *darkArea = new QWidget(&window);
    auto *label = new QLabel("on the backdrop", darkArea);
    Palette::followTextColor(label, Palette::TextColor::tertiary);
    EXPECT_EQ(textOf(*label), QColor::fromRgbF(0, 0, 0, 0.58f));

    // Only the widget between window and label turns dark, while the application palette stays
    // light. The white text below therefore shows that the label takes its look from its parent
    // and notices that parent's palette changing.
    darkArea->setPalette(Palette::forScheme(ColorScheme::dark));
    EXPECT_EQ(textOf(*label), QColor::fromRgbF(1, 1, 1, 0.58f));
}

TEST_F(FollowTextColorTest, PrimaryTracksTheInheritedTextAndStoppingKeepsTheLastColour)
{
    setApplicationPalette(Palette::forScheme(ColorScheme::light));
    QWidget window;
    auto *label = new QLabel("title", &window);
    Palette::followTextColor(label, Palette::TextColor::primary);
    EXPECT_EQ(textOf(*label), Palette::forScheme(ColorScheme::light).color(QPalette::WindowText));

    setApplicationPalette(Palette::forScheme(ColorScheme::dark));
    const QColor darkText = Palette::forScheme(ColorScheme::dark).color(QPalette::WindowText);
    EXPECT_EQ(textOf(*label), darkText);

    Palette::stopFollowingTextColor(label);
    setApplicationPalette(Palette::forScheme(ColorScheme::light));
    // Stopping does not hand the label back to the inherited palette: it keeps the dark scheme's
    // text colour although the application is light again.
    EXPECT_EQ(textOf(*label), darkText);
}

TEST(PaletteTest, BackdropsAreOpaqueGreysWithATouchOfBlue)
{
    for (const QColor &colour : {Palette::Backdrop::black(), Palette::Backdrop::charcoal(), Palette::Backdrop::gray(),
                                 Palette::Backdrop::lightGray(), Palette::Backdrop::white()}) {
        EXPECT_EQ(colour.alphaF(), 1.0f);
        // Equal red and green with a higher blue is what gives the tint, so an exactly neutral
        // grey would fail.
        EXPECT_EQ(colour.redF(), colour.greenF());
        EXPECT_GT(colour.blueF(), colour.redF());
    }
    // Neither end is pure.
    EXPECT_GT(Palette::Backdrop::black().redF(), 0.0f);
    // Blue is the largest channel, as the loop has shown, so blue below 1 puts all three below it.
    EXPECT_LT(Palette::Backdrop::white().blueF(), 1.0f);
}

TEST(PaletteTest, SwatchesRunFromTheRecipeBlackToWhiteThenColours)
{
    const QList<RGBAColor> &swatches = Palette::swatches();
    // Fatal, because the fixed indices below would read past the end of a shorter list.
    ASSERT_EQ(swatches.size(), 16);
    EXPECT_EQ(swatches[0], RGBAColor::black());
    EXPECT_EQ(swatches[4], RGBAColor::white());
    for (qsizetype i = 0; i < swatches.size(); ++i) {
        EXPECT_EQ(swatches[i].alpha, 1.0) << i;
        // Only red and green are compared, so a colour whose red equals its green, a pure blue for
        // one, counts as neutral and would fail from index 5 on.
        const bool neutral = swatches[i].red == swatches[i].green;
        EXPECT_EQ(neutral, i < 5) << i;
    }
}

} // namespace
