/*
 * Checks the arithmetic that turns a photo size, a border and a scale into a canvas and a photo
 * rectangle. A table compares calculate with worked numbers: the border is rounded up to whole
 * pixels at full size, then the layout is scaled and the canvas sides are rounded, to at least one
 * pixel. Two further tests tie the preview layout to the full one and convert a rectangle from a
 * bottom-left origin to Qt's top-left origin.
 */
#include "Imaging/RenderLayout.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessary;

namespace {

struct LayoutCase
{
    const char *name;
    PixelSize photo;
    BorderUnit unit;
    double border;
    double scale;
    PixelSize canvas;
    LayoutRect image;
};

void PrintTo(const LayoutCase &value, std::ostream *os)
{
    *os << value.name;
}

// 2.51 % of the shorter side, 4000, is 100.4 and becomes a border of 101. A 5 × 3 canvas at half
// scale gives 2.5 and 1.5, rounded to 3 × 2, while the photo rectangle keeps its fractions. The
// scales 1e-9 and 0 are both raised to 1e-6, so a border of 120 becomes 120e-6.
const LayoutCase layoutCases[] = {
    {"PixelsAtFullResolution", {6000, 4000}, BorderUnit::pixels, 120, 1, {6240, 4240}, {120, 120, 6000, 4000}},
    {"PixelsAtHalfScale", {6000, 4000}, BorderUnit::pixels, 120, 0.5, {3120, 2120}, {60, 60, 3000, 2000}},
    {"PreviewScale",
     {6000, 4000},
     BorderUnit::pixels,
     120,
     1600.0 / 6000.0,
     {1664, 1131},
     {32, 32, 1600, 4000 * (1600.0 / 6000.0)}},
    {"PercentExact", {6000, 4000}, BorderUnit::percent, 2.5, 1, {6200, 4200}, {100, 100, 6000, 4000}},
    {"PercentRoundsUp", {6000, 4000}, BorderUnit::percent, 2.51, 1, {6202, 4202}, {101, 101, 6000, 4000}},
    {"PercentOfTheShorterSidePortrait",
     {4000, 6000},
     BorderUnit::percent,
     2.5,
     1,
     {4200, 6200},
     {100, 100, 4000, 6000}},
    {"FractionalPixelsRoundUp", {100, 50}, BorderUnit::pixels, 0.2, 1, {102, 52}, {1, 1, 100, 50}},
    {"NegativeBorderIsNone", {100, 50}, BorderUnit::pixels, -5, 1, {100, 50}, {0, 0, 100, 50}},
    {"ThirdOfAnExactCanvas",
     {6000, 4000},
     BorderUnit::pixels,
     120,
     1.0 / 3.0,
     {2080, 1413},
     {40, 40, 2000, 4000.0 / 3}},
    {"ThirdRoundsDown",
     {6001, 4000},
     BorderUnit::pixels,
     120,
     1.0 / 3.0,
     {2080, 1413},
     {40, 40, 6001.0 / 3, 4000.0 / 3}},
    {"ThirdRoundsUp", {6002, 4000}, BorderUnit::pixels, 120, 1.0 / 3.0, {2081, 1413}, {40, 40, 6002.0 / 3, 4000.0 / 3}},
    {"HalvesRoundAwayFromZero", {3, 1}, BorderUnit::pixels, 1, 0.5, {3, 2}, {0.5, 0.5, 1.5, 0.5}},
    {"TinyScaleKeepsOnePixel", {6000, 4000}, BorderUnit::pixels, 120, 1e-9, {1, 1}, {120e-6, 120e-6, 6000e-6, 4000e-6}},
    {"ZeroScaleUsesTheFloor", {6000, 4000}, BorderUnit::pixels, 120, 0, {1, 1}, {120e-6, 120e-6, 6000e-6, 4000e-6}},
};

class RenderLayoutTableTest : public ::testing::TestWithParam<LayoutCase>
{ };

void expectRectNear(const LayoutRect &actual, const LayoutRect &expected)
{
    // Relative for large rectangles (1e-5 for 6000 × 4000), but no smaller than 1e-9, which still
    // tells a scale of 1e-6 from one of 1e-9.
    const double tolerance = 1e-9 * std::max(1.0, expected.width + expected.height);
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}

} // namespace

TEST_P(RenderLayoutTableTest, CanvasAndPhotoRectangle)
{
    const LayoutCase &row = GetParam();
    // The other settings keep their defaults, which here add nothing to the canvas beyond the
    // border.
    RenderRecipe recipe;
    recipe.borderUnit = row.unit;
    recipe.borderWidth = row.border;
    const RenderLayout layout = RenderLayout::calculate(row.photo, recipe, row.scale);
    EXPECT_EQ(layout.canvasSize, row.canvas);
    expectRectNear(layout.imageRect, row.image);
    EXPECT_EQ(layout.drawRect, layout.imageRect);
}

INSTANTIATE_TEST_SUITE_P(Layouts, RenderLayoutTableTest, ::testing::ValuesIn(layoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase> &param) {
                             return std::string(param.param.name);
                         });

TEST(RenderLayoutTest, APreviewIsTheFullLayoutScaled)
{
    RenderRecipe recipe;
    recipe.borderUnit = BorderUnit::percent;
    // 3.3 % of the shorter side, 3648, is 120.38, which rounds up to 121.
    recipe.borderWidth = 3.3;
    const PixelSize photo{5472, 3648};
    const RenderLayout full = RenderLayout::fullResolutionLayout(photo, recipe);
    EXPECT_EQ(full, RenderLayout::framedLayout(photo, recipe));
    EXPECT_EQ(full, RenderLayout::calculate(photo, recipe, 1));
    const double scale = 1600.0 / 5472.0;
    const RenderLayout preview = RenderLayout::calculate(photo, recipe, scale);
    // Exact equality: both routes have to do the same arithmetic in the same order, since a
    // different rounding of the doubles would show.
    EXPECT_EQ(preview, RenderLayout::scaled(full, scale));
    // The border is rounded at full resolution (121 pixels), never again after scaling.
    EXPECT_DOUBLE_EQ(full.imageRect.x, 121);
    EXPECT_DOUBLE_EQ(preview.imageRect.x, 121 * scale);
    EXPECT_DOUBLE_EQ(preview.imageRect.maxX(), (121 + 5472) * scale);
}

TEST(RenderLayoutTest, RectanglesConvertToQtTopLeftCoordinates)
{
    const LayoutRect bottomBand{36, 16, 6168, 104};
    // The band's upper edge is 16 + 104 = 120 above the canvas bottom, so on a canvas 4240 high it
    // lies 4120 below the top.
    EXPECT_EQ(bottomBand.toQt(4240), QRectF(36, 4240 - 120, 6168, 104));
    EXPECT_DOUBLE_EQ(bottomBand.maxY(), 120);
    EXPECT_DOUBLE_EQ(bottomBand.midX(), 36 + 6168 / 2.0);
}
