/*
 * Pins down the renderer's arithmetic without drawing a picture: which photo, recipe and scale
 * validateRenderBounds accepts, how finiteInteger turns a double into a reportable size, which
 * colour profile the output gets, and where captions and logos are placed. The bounds and caption
 * areas are tables whose rows become separate GoogleTest tests; a bounds row edits a default
 * recipe through a function and names the outcome it expects. Layout rectangles have y growing
 * upwards, so a bottom band starts at y 0.
 */
#include "Imaging/ImagePipelineError.h"
#include "Imaging/ImageRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace Tessary;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
// The value finiteInteger saturates to, and so the size an error carries when the real one does
// not fit a qint64.
constexpr qint64 largest = std::numeric_limits<qint64>::max();

LogoConfiguration someLogo()
{
    LogoConfiguration logo;
    logo.asset.displayName = QStringLiteral("Logo");
    logo.asset.managedFilename = QStringLiteral("logo.png");
    return logo;
}

enum class Outcome { passes, invalidRecipe, unreasonableDimensions };

struct BoundsCase
{
    const char *name;
    PixelSize photo;
    // Applied to a default-constructed RenderRecipe, so a row states just the fields in which it
    // departs from the defaults.
    std::function<void(RenderRecipe &)> change;
    double scale;
    Outcome outcome;
    qint64 width = 0; // for unreasonableDimensions
    qint64 height = 0;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const BoundsCase &value, std::ostream *os)
{
    *os << value.name;
}

// The width is captured by value, since the returned lambda lives on in the table after this call
// has ended.
auto pixelBorder(double width)
{
    return [width](RenderRecipe &recipe) {
        recipe.borderUnit = BorderUnit::pixels;
        recipe.borderWidth = width;
    };
}

auto percentBorder(double percent)
{
    return [percent](RenderRecipe &recipe) {
        recipe.borderUnit = BorderUnit::percent;
        recipe.borderWidth = percent;
    };
}

// Limits are tried from both sides. Width: 49760 + 2 × 120 = 50000 passes, a border of 121 gives
// 50002. Area: 20000 × 10000 passes, one pixel of border makes it 20002 × 10002. Sizes count after
// scaling, so a height of 60000 at 0.8 is 48000 and passes. A border of −50 must count as none:
// subtracted, it would leave 100 − 2 × 50 = 0 pixels. Minus infinity is refused all the same.
// 1e305 percent is finite, but multiplied by a side of 10000 it exceeds the largest double, about
// 1.8e308.
const BoundsCase boundsCases[] = {
    {"WidthAtTheLimit", {49760, 1000}, pixelBorder(120), 1, Outcome::passes},
    {"WidthOverTheLimit", {49760, 1000}, pixelBorder(121), 1, Outcome::unreasonableDimensions, 50002, 1242},
    {"AreaAtTheLimit", {20000, 10000}, pixelBorder(0), 1, Outcome::passes},
    {"AreaOverTheLimit", {20000, 10000}, pixelBorder(1), 1, Outcome::unreasonableDimensions, 20002, 10002},
    {"UnroundedBorderIsChecked", {49999, 100}, pixelBorder(0.4), 1, Outcome::passes},
    {"HeightWithinTheLimitAtAScale", {1000, 60000}, pixelBorder(0), 0.8, Outcome::passes},
    {"HeightOverTheLimit", {1000, 60000}, pixelBorder(0), 1, Outcome::unreasonableDimensions, 1000, 60000},
    {"BelowOnePixel", {100, 100}, pixelBorder(0), 0.001, Outcome::unreasonableDimensions, 0, 0},
    {"OnePixelIsEnough", {100, 100}, pixelBorder(0), 0.01, Outcome::passes},
    {"HugeFiniteBorder", {100, 100}, pixelBorder(1e300), 1, Outcome::unreasonableDimensions, largest, largest},
    {"PercentOverflowsToInfinity", {20000, 10000}, percentBorder(1e305), 1, Outcome::invalidRecipe},
    {"NaNBorder", {100, 100}, pixelBorder(notANumber), 1, Outcome::invalidRecipe},
    {"InfiniteBorder", {100, 100}, pixelBorder(-infinity), 1, Outcome::invalidRecipe},
    {"NegativeBorderIsNoBorder", {100, 100}, pixelBorder(-50), 1, Outcome::passes},
    {"ZeroScale", {100, 100}, pixelBorder(0), 0, Outcome::invalidRecipe},
    {"NegativeScale", {100, 100}, pixelBorder(0), -1, Outcome::invalidRecipe},
    {"NaNScale", {100, 100}, pixelBorder(0), notANumber, Outcome::invalidRecipe},
    {"InfiniteScale", {100, 100}, pixelBorder(0), infinity, Outcome::invalidRecipe},
    {"InfiniteFontSizeWithCaptionOff",
     {100, 100},
     [](RenderRecipe &recipe) {
         // The font size is refused although no caption would be drawn: the finiteness check does
         // not depend on the switch.
         recipe.captionEnabled = false;
         recipe.captionFontSize = infinity;
     },
     1,
     Outcome::invalidRecipe},
    {"NaNLineSpacing",
     {100, 100},
     [](RenderRecipe &recipe) { recipe.captionLineSpacing = notANumber; },
     1,
     Outcome::invalidRecipe},
    {"NaNPadding",
     {100, 100},
     [](RenderRecipe &recipe) { recipe.captionPadding = notANumber; },
     1,
     Outcome::invalidRecipe},
    {"NaNVerticalPadding",
     {100, 100},
     [](RenderRecipe &recipe) { recipe.captionVerticalPadding = notANumber; },
     1,
     Outcome::invalidRecipe},
    {"InfiniteOpacity",
     {100, 100},
     [](RenderRecipe &recipe) { recipe.captionOpacity = infinity; },
     1,
     Outcome::invalidRecipe},
    {"SwitchedOffLogoWithNaNOpacity",
     {100, 100},
     [](RenderRecipe &recipe) {
         recipe.logo = someLogo();
         // A switched-off logo still has its numbers checked, so switching it on later cannot
         // bring in a NaN that went unnoticed.
         recipe.logo->isEnabled = false;
         recipe.logo->opacity = notANumber;
     },
     1,
     Outcome::invalidRecipe},
    {"LogoWithInfiniteWidth",
     {100, 100},
     [](RenderRecipe &recipe) {
         recipe.logo = someLogo();
         recipe.logo->widthPercent = infinity;
     },
     1,
     Outcome::invalidRecipe},
    {"LogoWithNaNPaddings",
     {100, 100},
     [](RenderRecipe &recipe) {
         recipe.logo = someLogo();
         recipe.logo->verticalPadding = notANumber;
     },
     1,
     Outcome::invalidRecipe},
    {"ColoursAreNotChecked",
     {100, 100},
     [](RenderRecipe &recipe) {
         // NaN, infinite and out-of-range components all get through, so a passed bounds check
         // tells a caller nothing about the colours.
         recipe.borderColor = {notANumber, infinity, -1, 7};
         recipe.captionColor = {notANumber, notANumber, notANumber, notANumber};
     },
     1,
     Outcome::passes},
    // The recipe is checked before the scale, and the scale before the size.
    {"RecipeBeforeScale", {100, 100}, pixelBorder(notANumber), 0, Outcome::invalidRecipe},
    {"ScaleBeforeDimensions", {49760, 1000}, pixelBorder(121), -1, Outcome::invalidRecipe},
};

class RenderBoundsTest : public ::testing::TestWithParam<BoundsCase>
{ };

} // namespace

TEST_P(RenderBoundsTest, ChecksTheRecipeScaleAndOutputSize)
{
    const BoundsCase &row = GetParam();
    RenderRecipe recipe;
    row.change(recipe);
    switch (row.outcome) {
    case Outcome::passes:
        EXPECT_NO_THROW(ImageRenderer::validateRenderBounds(row.photo, recipe, row.scale));
        break;
    case Outcome::invalidRecipe:
        // The catch takes just ImagePipelineError; an exception of another type leaves the test
        // body and GoogleTest reports it as a failure. ADD_FAILURE covers a call that returns
        // normally.
        try {
            ImageRenderer::validateRenderBounds(row.photo, recipe, row.scale);
            ADD_FAILURE() << "no error";
        } catch (const ImagePipelineError &error) {
            EXPECT_EQ(error, ImagePipelineError::invalidRenderRecipe());
        }
        break;
    case Outcome::unreasonableDimensions:
        try {
            ImageRenderer::validateRenderBounds(row.photo, recipe, row.scale);
            ADD_FAILURE() << "no error";
        } catch (const ImagePipelineError &error) {
            // The expected error is built from the row's rounded size: 100 × 0.001 = 0.1 pixels is
            // stated as 0.
            EXPECT_EQ(error, ImagePipelineError::unreasonableOutputDimensions(row.width, row.height));
        }
        break;
    }
}

// GoogleTest needs such names to be unique and made of letters, digits and underscores, so a new
// row's name must keep to that.
INSTANTIATE_TEST_SUITE_P(Bounds, RenderBoundsTest, ::testing::ValuesIn(boundsCases),
                         [](const ::testing::TestParamInfo<BoundsCase> &param) {
                             return std::string(param.param.name);
                         });

// The limit applies to the unrounded size: 49999 + 2 × 0.4 = 49999.8 stays under 50000. The layout
// then gives both fractional borders a whole pixel, so the canvas is 50001 wide. Code that works
// from canvasSize must not take the checked limit as exact to the pixel.
TEST(RenderBoundsTest, TheCanvasMayComeOutLongerThanTheCheckedWidth)
{
    RenderRecipe recipe;
    recipe.borderWidth = 0.4;
    ASSERT_NO_THROW(ImageRenderer::validateRenderBounds({49999, 100}, recipe, 1));
    EXPECT_EQ(RenderLayout::calculate({49999, 100}, recipe, 1).canvasSize, (PixelSize{50001, 102}));
}

// Finite negatives become 0, yet minus infinity becomes the largest value, as NaN does: being
// non-finite counts before the sign.
TEST(FiniteIntegerTest, RoundsHalfAwayFromZeroAndSaturates)
{
    EXPECT_EQ(ImageRenderer::finiteInteger(1e300), largest);
    EXPECT_EQ(ImageRenderer::finiteInteger(-3.2), 0);
    EXPECT_EQ(ImageRenderer::finiteInteger(2.5), 3);
    EXPECT_EQ(ImageRenderer::finiteInteger(2.49), 2);
    EXPECT_EQ(ImageRenderer::finiteInteger(50002), 50002);
    EXPECT_EQ(ImageRenderer::finiteInteger(notANumber), largest);
    EXPECT_EQ(ImageRenderer::finiteInteger(infinity), largest);
    EXPECT_EQ(ImageRenderer::finiteInteger(-infinity), largest);
    // This is 2 to the power 63, one above the largest qint64. Converting it directly would be
    // undefined behaviour, so saturation has to begin here and not at the next larger double.
    EXPECT_EQ(ImageRenderer::finiteInteger(9223372036854775808.0), largest);
    EXPECT_EQ(ImageRenderer::finiteInteger(-0.4), 0);
}

TEST(OutputColorSpaceTest, NamedProfilesOrTheSourcesOwn)
{
    // The pixels stay uninitialised, as the expectations compare profiles alone.
    const QImage pixels(2, 2, QImage::Format_RGBA8888_Premultiplied);
    const PixelImage tagged(pixels, ColorProfile::displayP3());
    const PixelImage untagged(pixels);
    // A named output profile wins over the image's own tag. With preserveSource the tag decides,
    // and an untagged image falls back to sRGB.
    EXPECT_EQ(ImageRenderer::outputColorSpace(tagged, OutputColorProfile::sRGB), ColorProfile::sRGB());
    EXPECT_EQ(ImageRenderer::outputColorSpace(untagged, OutputColorProfile::displayP3), ColorProfile::displayP3());
    EXPECT_EQ(ImageRenderer::outputColorSpace(tagged, OutputColorProfile::preserveSource), ColorProfile::displayP3());
    EXPECT_EQ(ImageRenderer::outputColorSpace(untagged, OutputColorProfile::preserveSource), ColorProfile::sRGB());
}

namespace {

struct AreaCase
{
    const char *name;
    CaptionPosition position;
    LayoutRect image;
    LayoutRect canvas;
    double horizontalPadding;
    double verticalPadding;
    LayoutRect expected; // width or height 0: empty
};

void PrintTo(const AreaCase &value, std::ostream *os)
{
    *os << value.name;
}

// The default recipe on a 6000 × 4000 photo: border 120, paddings 36 and 16.
constexpr LayoutRect photo{120, 120, 6000, 4000};
constexpr LayoutRect canvas{0, 0, 6240, 4240};

// In a border band the vertical padding comes off the canvas edge alone: with 16, the bottom band
// of 120 is used from y 16 to 120 and the top one from 4120 to 4224. Over the photo, padding comes
// off both sides: 6000 − 2 × 36 = 5928 wide. A padding of exactly half the photo, 3000, therefore
// leaves nothing.
const AreaCase areaCases[] = {
    {"BorderBottom", CaptionPosition::borderBottomRight, photo, canvas, 36, 16, {36, 16, 6168, 104}},
    {"BorderBottomLeftSameArea", CaptionPosition::borderBottomLeft, photo, canvas, 36, 16, {36, 16, 6168, 104}},
    {"BorderTop", CaptionPosition::borderTopCenter, photo, canvas, 36, 16, {36, 4120, 6168, 104}},
    {"ImagePositionsShareTheInsetPhoto", CaptionPosition::imageCenter, photo, canvas, 36, 16, {156, 136, 5928, 3968}},
    {"ImageTopLeft", CaptionPosition::imageTopLeft, photo, canvas, 30, 30, {150, 150, 5940, 3940}},
    {"ImagePaddingsTooLarge", CaptionPosition::imageBottomRight, photo, canvas, 3001, 0, {0, 0, 0, 0}},
    {"ImagePaddingsExactlyHalf", CaptionPosition::imageBottomRight, photo, canvas, 3000, 2000, {3120, 2120, 0, 0}},
    {"NoBorderNoBand", CaptionPosition::borderBottomCenter, {0, 0, 600, 400}, {0, 0, 600, 400}, 10, 5, {10, 0, 580, 0}},
    {"BandNoTallerThanPadding",
     CaptionPosition::borderBottomLeft,
     {20, 20, 600, 400},
     {0, 0, 640, 440},
     10,
     30,
     {10, 20, 620, 0}},
    {"BandEqualToPadding",
     CaptionPosition::borderTopRight,
     {20, 20, 600, 400},
     {0, 0, 640, 440},
     10,
     20,
     {10, 420, 620, 0}},
    {"HorizontalPaddingTooLarge", CaptionPosition::borderTopLeft, photo, canvas, 4000, 16, {4000, 4120, 0, 104}},
    // A preview canvas rounded up: the extra fraction belongs to the top band.
    {"RoundedPreviewTopBand",
     CaptionPosition::borderTopRight,
     {32, 32, 1600, 4000 * 0.8 / 3},
     {0, 0, 1664, 1131},
     9.6,
     0,
     {9.6, 32 + 4000 * 0.8 / 3, 1644.8, 1131 - 32 - 4000 * 0.8 / 3}},
};

class CaptionAreaTest : public ::testing::TestWithParam<AreaCase>
{ };

} // namespace

TEST_P(CaptionAreaTest, AreaOfThePosition)
{
    const AreaCase &row = GetParam();
    const LayoutRect area
        = ImageRenderer::captionArea(row.position, row.image, row.canvas, row.horizontalPadding, row.verticalPadding);
    // For rows that expect an empty area just the emptiness is compared; the x, y and remaining
    // side written in those rows go unchecked.
    if (row.expected.width <= 0 || row.expected.height <= 0) {
        EXPECT_TRUE(area.width <= 0 || area.height <= 0) << area.width << " × " << area.height;
        return;
    }
    // Values such as 9.6 and 4000 × 0.8 / 3 have no exact double, hence the small tolerance.
    EXPECT_NEAR(area.x, row.expected.x, 1e-9);
    EXPECT_NEAR(area.y, row.expected.y, 1e-9);
    EXPECT_NEAR(area.width, row.expected.width, 1e-9);
    EXPECT_NEAR(area.height, row.expected.height, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Areas, CaptionAreaTest, ::testing::ValuesIn(areaCases),
                         [](const ::testing::TestParamInfo<AreaCase> &param) { return std::string(param.param.name); });

// The free space decides the offset: the centre column is 100 + (1000 − 200) / 2 = 500, the top
// row 50 + 500 − 40 = 510. Border positions have a top and a bottom row but no middle one, and
// share the numbers of the photo's rows.
TEST(AnchoredRectTest, PlacesABoxByColumnAndRow)
{
    const LayoutRect area{100, 50, 1000, 500};
    const QSizeF box(200, 40);
    // Columns: left 100, centre 500, right 900. Rows (y up): top 510, middle 280, bottom 50.
    const struct
    {
        CaptionPosition position;
        double x;
        double y;
    } expected[] = {
        {CaptionPosition::imageTopLeft, 100, 510},     {CaptionPosition::imageTopCenter, 500, 510},
        {CaptionPosition::imageTopRight, 900, 510},    {CaptionPosition::imageCenterLeft, 100, 280},
        {CaptionPosition::imageCenter, 500, 280},      {CaptionPosition::imageCenterRight, 900, 280},
        {CaptionPosition::imageBottomLeft, 100, 50},   {CaptionPosition::imageBottomCenter, 500, 50},
        {CaptionPosition::imageBottomRight, 900, 50},  {CaptionPosition::borderTopLeft, 100, 510},
        {CaptionPosition::borderTopCenter, 500, 510},  {CaptionPosition::borderTopRight, 900, 510},
        {CaptionPosition::borderBottomLeft, 100, 50},  {CaptionPosition::borderBottomCenter, 500, 50},
        {CaptionPosition::borderBottomRight, 900, 50},
    };
    for (const auto &row : expected) {
        const LayoutRect rect = ImageRenderer::anchoredRect(box, area, row.position);
        EXPECT_EQ(rect, (LayoutRect{row.x, row.y, 200, 40})) << storedString(row.position).toStdString();
    }
    // Not clipped to the area.
    EXPECT_EQ(ImageRenderer::anchoredRect(QSizeF(1200, 600), area, CaptionPosition::imageBottomRight),
              (LayoutRect{-100, 50, 1200, 600}));
}
