/*
 * Covers the recipe as a value and the calculations it offers. The first half fixes the defaults
 * and shows that equality takes in each field, that NaN makes a recipe unequal to its copy, and
 * that both zeros count as one, also inside the logo and in ExportSettings. The second half checks
 * which recipe applies to a photo, how wide its border is in pixels, and how a border changes unit
 * without changing its look. Border rows build on a default recipe and set only the unit and
 * width, so they depend on no other field.
 */
#include "Models/RenderRecipe.h"
#include "Models/ExportSettings.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <limits>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

// Names only the asset, so the remaining members keep the logo's defaults and tests can alter one
// at a time.
LogoConfiguration sampleLogo()
{
    return LogoConfiguration{.asset = {QUuid("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}"), "Mark", "mark.png"}};
}

TEST(RenderRecipeTest, DefaultRecipeHoldsTheDefaults)
{
    const RenderRecipe &recipe = RenderRecipe::defaultRecipe();
    EXPECT_EQ(recipe.borderUnit, BorderUnit::pixels);
    EXPECT_EQ(recipe.borderWidth, 120);
    EXPECT_EQ(recipe.borderColor, RGBAColor::white());
    EXPECT_TRUE(recipe.captionEnabled);
    // Segment ids take part in equality, so the default caption has to carry the same ids at each
    // call. Ids created afresh would make this line and the comparison with RenderRecipe{} below
    // fail.
    EXPECT_EQ(recipe.captionSegments, CaptionSegment::defaultCaption());
    EXPECT_EQ(recipe.captionPosition, CaptionPosition::borderBottomRight);
    EXPECT_EQ(recipe.captionFont, CaptionFont::system);
    EXPECT_EQ(recipe.captionFontSize, 48);
    EXPECT_EQ(recipe.captionColor, RGBAColor::black());
    EXPECT_EQ(recipe.captionAlignment, CaptionAlignment::right);
    EXPECT_EQ(recipe.captionLineSpacing, 8);
    EXPECT_EQ(recipe.captionPadding, 36);
    EXPECT_EQ(recipe.captionVerticalPadding, 16);
    EXPECT_EQ(recipe.captionOpacity, 0.9);
    EXPECT_EQ(recipe.logo, std::nullopt);
    EXPECT_EQ(recipe.outputColorProfile, OutputColorProfile::sRGB);

    const RenderRecipe copy = recipe;
    EXPECT_EQ(copy, recipe);
    // Same address at each call: the default is one shared object, which is why callers that want
    // to alter it take a copy.
    EXPECT_EQ(&recipe, &RenderRecipe::defaultRecipe());
    EXPECT_EQ(RenderRecipe{}, recipe);
    EXPECT_EQ(qHash(RenderRecipe{}, 11), qHash(recipe, 11));
}

struct FieldChange
{
    const char *name;
    // Has to move its field away from the default, or the comparison in the test finds no
    // difference.
    std::function<void(RenderRecipe &)> change;
};

class RenderRecipeFieldTest : public testing::TestWithParam<FieldChange>
{ };

// Applies one change to a copy of the default and expects inequality, so a field forgotten in the
// comparison fails under its own name. The hash is compared only between equal recipes, as
// different ones may collide.
TEST_P(RenderRecipeFieldTest, EveryFieldTakesPartInEquality)
{
    RenderRecipe changed = RenderRecipe::defaultRecipe();
    GetParam().change(changed);
    EXPECT_NE(changed, RenderRecipe::defaultRecipe());
    const RenderRecipe copy = changed;
    EXPECT_EQ(copy, changed);
    EXPECT_EQ(qHash(copy, 5), qHash(changed, 5));
}

// The segment rows index entries 1 and 2, so the default caption needs at least three segments,
// and the third must not already be the year. Both colors are changed in one component only, which
// shows that the comparison goes down into them.
INSTANTIATE_TEST_SUITE_P(
    Fields, RenderRecipeFieldTest,
    testing::Values(
        FieldChange{"BorderUnit", [](RenderRecipe &r) { r.borderUnit = BorderUnit::percent; }},
        FieldChange{"BorderWidth", [](RenderRecipe &r) { r.borderWidth = 121; }},
        FieldChange{"BorderColor", [](RenderRecipe &r) { r.borderColor.alpha = 0.5; }},
        FieldChange{"CaptionEnabled", [](RenderRecipe &r) { r.captionEnabled = false; }},
        FieldChange{"SegmentRemoved", [](RenderRecipe &r) { r.captionSegments.removeLast(); }},
        FieldChange{"SegmentContent", [](RenderRecipe &r) { r.captionSegments[2].content = MetadataToken::year; }},
        FieldChange{"SegmentIdentifier", [](RenderRecipe &r) { r.captionSegments[1].id = QUuid::createUuid(); }},
        FieldChange{"CaptionPosition", [](RenderRecipe &r) { r.captionPosition = CaptionPosition::imageCenter; }},
        FieldChange{"CaptionFont", [](RenderRecipe &r) { r.captionFont = CaptionFont::serif; }},
        FieldChange{"CaptionFontSize", [](RenderRecipe &r) { r.captionFontSize = 47.5; }},
        FieldChange{"CaptionColor", [](RenderRecipe &r) { r.captionColor.red = 0.1; }},
        FieldChange{"CaptionColorAlpha", [](RenderRecipe &r) { r.captionColor.alpha = 0; }},
        FieldChange{"CaptionAlignment", [](RenderRecipe &r) { r.captionAlignment = CaptionAlignment::left; }},
        FieldChange{"CaptionLineSpacing", [](RenderRecipe &r) { r.captionLineSpacing = 0; }},
        FieldChange{"CaptionPadding", [](RenderRecipe &r) { r.captionPadding = -36; }},
        FieldChange{"CaptionVerticalPadding", [](RenderRecipe &r) { r.captionVerticalPadding = 17; }},
        FieldChange{"CaptionOpacity", [](RenderRecipe &r) { r.captionOpacity = 1; }},
        FieldChange{"LogoAdded", [](RenderRecipe &r) { r.logo = sampleLogo(); }},
        FieldChange{"OutputColorProfile",
                    [](RenderRecipe &r) { r.outputColorProfile = OutputColorProfile::displayP3; }}),
    [](const testing::TestParamInfo<FieldChange> &param) { return std::string(param.param.name); });

TEST(RenderRecipeTest, NaNIsUnequalEvenToItsCopy)
{
    RenderRecipe recipe;
    recipe.captionOpacity = std::numeric_limits<double>::quiet_NaN();
    const RenderRecipe copy = recipe;
    EXPECT_NE(copy, recipe);

    RenderRecipe withLogo;
    withLogo.logo = sampleLogo();
    // The NaN sits two levels down, inside the optional logo, and must still make the whole recipe
    // unequal.
    withLogo.logo->opacity = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(RenderRecipe(withLogo), withLogo);

    ExportSettings settings{.quality = std::numeric_limits<double>::quiet_NaN()};
    EXPECT_NE(ExportSettings(settings), settings);
}

TEST(RenderRecipeTest, ZeroAndNegativeZeroAreEqualAndHashAlike)
{
    RenderRecipe positive;
    positive.borderWidth = 0.0;
    positive.borderColor.green = 0.0;
    positive.logo = sampleLogo();
    positive.logo->verticalPadding = 0.0;
    // Copied before the signs are flipped, so the two recipes differ in nothing but the sign of
    // three zeros: one in the recipe, one in its color, one in its logo.
    RenderRecipe negative = positive;
    negative.borderWidth = -0.0;
    negative.borderColor.green = -0.0;
    negative.logo->verticalPadding = -0.0;
    EXPECT_EQ(positive, negative);
    // Tried with a zero and a nonzero seed, so that agreement does not depend on one particular
    // seed.
    for (size_t seed : {size_t(0), size_t(12345)})
        EXPECT_EQ(qHash(positive, seed), qHash(negative, seed));

    // Recipes as keys: the two zeros are one key.
    QSet<RenderRecipe> set{positive, negative};
    EXPECT_EQ(set.size(), 1);

    // Only quality is given, and the format keeps its default in both.
    const ExportSettings a{.quality = 0.0};
    const ExportSettings b{.quality = -0.0};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a, 9), qHash(b, 9));
}

TEST(RenderRecipeTest, AbsentLogoDiffersFromAnyPresentOne)
{
    RenderRecipe off;
    off.logo = sampleLogo();
    // A logo that is switched off is still stored data. Treating it as no logo would hide a change
    // between the two states from any comparison.
    off.logo->isEnabled = false;
    EXPECT_NE(off, RenderRecipe{});
    RenderRecipe other = off;
    other.logo->asset.displayName = "Other";
    EXPECT_NE(off, other);
}

TEST(ExportSettingsTest, DefaultsAndEquality)
{
    const ExportSettings settings;
    EXPECT_EQ(settings.format, ExportFormat::jpeg);
    EXPECT_EQ(settings.quality, 0.9);
    EXPECT_NE(settings, (ExportSettings{ExportFormat::heic, 0.9}));
    EXPECT_NE(settings, (ExportSettings{ExportFormat::jpeg, 0.8}));
}

// A photo's own recipe counts only when the scope is selected, a photo is given and the map has an
// entry for it. Otherwise the batch recipe applies. Widths 20 and 10 tell the two apart.
TEST(RenderRecipeResolveTest, PicksThePhotosOwnRecipeOnlyInTheSelectedScope)
{
    const QUrl withOwn = QUrl::fromLocalFile("/photos/a.jpg");
    const QUrl withoutOwn = QUrl::fromLocalFile("/photos/b.jpg");
    RenderRecipe batch;
    batch.borderWidth = 10;
    RenderRecipe own;
    own.borderWidth = 20;
    const QHash<QUrl, RenderRecipe> perPhoto{{withOwn, own}};

    EXPECT_EQ(RenderRecipe::resolve(RecipeScope::selected, withOwn, batch, perPhoto), own);
    EXPECT_EQ(RenderRecipe::resolve(RecipeScope::selected, withoutOwn, batch, perPhoto), batch);
    // No photo given: there is nothing to look up, so the batch recipe is the answer even in the
    // selected scope.
    EXPECT_EQ(RenderRecipe::resolve(RecipeScope::selected, std::nullopt, batch, perPhoto), batch);
    // The map does hold a recipe for this photo, but the batch scope ignores it.
    EXPECT_EQ(RenderRecipe::resolve(RecipeScope::batch, withOwn, batch, perPhoto), batch);
    EXPECT_EQ(RenderRecipe::resolve(RecipeScope::batch, std::nullopt, batch, perPhoto), batch);
}

struct BorderCase
{
    const char *name;
    BorderUnit unit;
    double width;
    PixelSize size;
    double expectedPixels;
};

class BorderWidthTest : public testing::TestWithParam<BorderCase>
{ };

TEST_P(BorderWidthTest, GivesThePixelsOfTheFullResolutionPhoto)
{
    const BorderCase &c = GetParam();
    RenderRecipe recipe;
    recipe.borderUnit = c.unit;
    recipe.borderWidth = c.width;
    // Allows for a few units in the last place, since a percentage such as 1 percent of 333 is not
    // exact in binary.
    EXPECT_DOUBLE_EQ(recipe.borderWidthFor(c.size), c.expectedPixels);
}

// Percentages refer to the shorter side: 10 percent of 6000 by 4000 is 400, and 2.5 percent of
// 4000 by 6000 is 100. Pixels ignore the size, even an empty one. Negative widths and sizes give
// 0, so the result is not below zero in any of these rows, and fractions are kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, BorderWidthTest,
    testing::Values(BorderCase{"Pixels", BorderUnit::pixels, 120, {6000, 4000}, 120},
                    BorderCase{"PixelsIgnoreTheSize", BorderUnit::pixels, 120, {0, 0}, 120},
                    BorderCase{"FractionalPixelsAreNotRounded", BorderUnit::pixels, 12.25, {10, 10}, 12.25},
                    BorderCase{"NegativePixels", BorderUnit::pixels, -5, {6000, 4000}, 0},
                    BorderCase{"TenPercentLandscape", BorderUnit::percent, 10, {6000, 4000}, 400},
                    BorderCase{"PercentPortrait", BorderUnit::percent, 2.5, {4000, 6000}, 100},
                    BorderCase{"PercentNotRounded", BorderUnit::percent, 1, {333, 500}, 3.33},
                    BorderCase{"NegativePercent", BorderUnit::percent, -5, {6000, 4000}, 0},
                    BorderCase{"PercentOfEmptySize", BorderUnit::percent, 10, {0, 0}, 0},
                    BorderCase{"PercentOfNegativeSize", BorderUnit::percent, 10, {-100, 400}, 0}),
    [](const testing::TestParamInfo<BorderCase> &param) { return std::string(param.param.name); });

struct ConvertCase
{
    const char *name;
    BorderUnit from;
    double width;
    BorderUnit to;
    PixelSize size;
    double expectedWidth;
};

class ConvertBorderTest : public testing::TestWithParam<ConvertCase>
{ };

TEST_P(ConvertBorderTest, KeepsTheVisibleBorder)
{
    const ConvertCase &c = GetParam();
    RenderRecipe recipe;
    recipe.borderUnit = c.from;
    recipe.borderWidth = c.width;
    // Taken before the conversion, so that everything except the two border fields can be compared
    // with the untouched state afterwards.
    RenderRecipe expected = recipe;
    recipe.convertBorder(c.to, c.size);
    EXPECT_EQ(recipe.borderUnit, c.to);
    EXPECT_DOUBLE_EQ(recipe.borderWidth, c.expectedWidth);
    // Nothing but the border changes.
    expected.borderUnit = recipe.borderUnit;
    expected.borderWidth = recipe.borderWidth;
    EXPECT_EQ(recipe, expected);
}

// Pixels become percent through the shorter side: 120 / 4000 * 100 = 3, and 50 / 1000 * 100 = 5. A
// shorter side of zero gives 0 percent, not a division by zero. A change of unit turns a negative
// width into 0, but converting to the unit already in use must leave the width alone, so -20 stays
// -20.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertBorderTest,
    testing::Values(
        ConvertCase{"PixelsToPercent", BorderUnit::pixels, 120, BorderUnit::percent, {6000, 4000}, 3},
        ConvertCase{"PercentToPixels", BorderUnit::percent, 3, BorderUnit::pixels, {6000, 4000}, 120},
        ConvertCase{"PixelsToPercentPortrait", BorderUnit::pixels, 50, BorderUnit::percent, {1000, 2000}, 5},
        ConvertCase{"PixelsToPercentOfEmptySize", BorderUnit::pixels, 120, BorderUnit::percent, {0, 0}, 0},
        ConvertCase{"PixelsToPercentOfZeroHeight", BorderUnit::pixels, 120, BorderUnit::percent, {6000, 0}, 0},
        ConvertCase{"NegativePixelsToPercent", BorderUnit::pixels, -20, BorderUnit::percent, {6000, 4000}, 0},
        ConvertCase{"NegativePercentToPixels", BorderUnit::percent, -20, BorderUnit::pixels, {6000, 4000}, 0},
        ConvertCase{"PercentToPixelsOfEmptySize", BorderUnit::percent, 10, BorderUnit::pixels, {0, 0}, 0},
        ConvertCase{"SameUnitKeepsANegativeWidth", BorderUnit::pixels, -20, BorderUnit::pixels, {6000, 4000}, -20},
        ConvertCase{"SameUnitKeepsPercent", BorderUnit::percent, 7, BorderUnit::percent, {0, 0}, 7}),
    [](const testing::TestParamInfo<ConvertCase> &param) { return std::string(param.param.name); });

// The default 120 pixels become 3 percent of 4000 and then 120 again. This holds only while both
// calls get the same size.
TEST(ConvertBorderRoundTripTest, PixelsToPercentAndBackKeepsTheWidth)
{
    RenderRecipe recipe;
    recipe.convertBorder(BorderUnit::percent, {6000, 4000});
    recipe.convertBorder(BorderUnit::pixels, {6000, 4000});
    EXPECT_EQ(recipe.borderUnit, BorderUnit::pixels);
    EXPECT_DOUBLE_EQ(recipe.borderWidth, 120);
}

} // namespace
