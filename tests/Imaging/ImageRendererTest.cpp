/*
 * Renders small synthetic pictures and checks the resulting pixels: border, colour matching,
 * previews, caption and logo placement, cancellation and errors. Full-resolution tests mostly send
 * a source and a recipe through renderExport, then probe single pixels or the bounds of pixels
 * unlike a background colour. Preview tests call ImageRenderer::render directly and give the
 * photo's real size next to a smaller image. Pixel coordinates run from the top left of the
 * canvas, so expected positions include the border: behind a border of 60 the photo starts at (60,
 * 60).
 */
#include "Imaging/ImageRenderer.h"
#include "Imaging/CaptionLayout.h"
#include "Imaging/ImagePipelineError.h"
#include "Platform/CancellationError.h"

#include "Support/PixelProbe.h"
#include "Support/ProfileFixtures.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stop_token>
#include <string>
#include <vector>

using namespace Tessary;
using Tessary::Test::boundsOfPixelsUnlike;
using Tessary::Test::filledImage;
using Tessary::Test::Rgba;
using Tessary::Test::rgbaAt;

namespace {

const Rgba white{255, 255, 255, 255};
const Rgba grey{128, 128, 128, 255};
const Rgba p3Red{234, 51, 35, 255}; // sRGB red in Display P3

PhotoMetadata canonMetadata()
{
    PhotoMetadata metadata;
    metadata.filename = QStringLiteral("IMG_0001.JPG");
    metadata.cameraMake = QStringLiteral("Canon");
    metadata.cameraModel = QStringLiteral("EOS R5");
    metadata.lens = QStringLiteral("RF 50mm");
    return metadata;
}

// Without a profile the image is untagged, which the renderer treats as sRGB.
PixelImage photographic(int width, int height, std::optional<ColorProfile> profile = std::nullopt)
{
    return PixelImage(Tessary::Test::makePhotographicImage(width, height), std::move(profile));
}

PixelImage flat(int width, int height, const Rgba &color, std::optional<ColorProfile> profile = std::nullopt)
{
    return PixelImage(filledImage(width, height, color), std::move(profile));
}

// The remaining defaults matter to the callers: the border width is in pixels, the border is white
// and there is no logo.
RenderRecipe plainRecipe(double border)
{
    RenderRecipe recipe;
    recipe.borderWidth = border;
    recipe.captionEnabled = false;
    return recipe;
}

// Passes the source's own size as the photo's size, so the full-resolution size check is met and
// the scale is 1.
PixelImage renderExport(const PixelImage &source, const RenderRecipe &recipe,
                        const PhotoMetadata &metadata = canonMetadata(),
                        const std::optional<PixelImage> &logo = std::nullopt)
{
    return ImageRenderer::render(source, {source.width(), source.height()}, recipe, metadata, logo,
                                 RenderSourceScale::fullResolution);
}

void expectPixelNear(const QImage &image, int x, int y, const Rgba &expected, int tolerance)
{
    const Rgba actual = rgbaAt(image, x, y);
    for (size_t c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << "pixel (" << x << ", " << y << ") component " << c;
}

// An exception of another type is not caught here; it leaves the test body and GoogleTest reports
// it as a failure.
template<typename Error>
void expectThrowsEqual(const std::function<void()> &body, const Error &expected)
{
    try {
        body();
        ADD_FAILURE() << "no error";
    } catch (const Error &error) {
        EXPECT_EQ(error, expected);
    }
}

// The asset fields just name a file. The logo's pixels are handed to the renderer separately, so a
// test needs both this configuration and an image.
LogoConfiguration logoAt(CaptionPosition position, double widthPercent, double horizontal, double vertical,
                         double opacity = 1)
{
    LogoConfiguration logo;
    logo.asset.displayName = QStringLiteral("Logo");
    logo.asset.managedFilename = QStringLiteral("logo.png");
    logo.position = position;
    logo.widthPercent = widthPercent;
    logo.horizontalPadding = horizontal;
    logo.verticalPadding = vertical;
    logo.opacity = opacity;
    return logo;
}

} // namespace

// The canvas grows by the border on both sides: 300 + 2 × 24 = 348 and 200 + 2 × 24 = 248. The
// photo then covers columns 24 to 323 and rows 24 to 223, and its pixels must arrive unchanged.
TEST(ImageRendererTest, BorderSurroundsThePhotoPixelForPixel)
{
    const PixelImage source = photographic(300, 200);
    RenderRecipe recipe = plainRecipe(24);
    recipe.borderColor = {0.2, 0.4, 0.6, 1};
    const PixelImage framed = renderExport(source, recipe);
    ASSERT_EQ(framed.image().size(), QSize(348, 248));
    EXPECT_EQ(framed.image().format(), QImage::Format_RGBA8888_Premultiplied);
    ASSERT_TRUE(framed.profile().has_value());
    EXPECT_EQ(*framed.profile(), ColorProfile::sRGB());

    const Rgba border{51, 102, 153, 255};
    // Besides the outer corners, this probes the last border pixel before the photo, (23, 23), and
    // the first one after it, (324, 224), where an offset by one would show.
    for (const QPoint corner : {QPoint(0, 0), QPoint(347, 247), QPoint(23, 23), QPoint(324, 224), QPoint(23, 100)})
        expectPixelNear(framed.image(), corner.x(), corner.y(), border, 1);
    const QImage &photo = source.image();
    EXPECT_EQ(rgbaAt(framed.image(), 24, 24), rgbaAt(photo, 0, 0));
    EXPECT_EQ(rgbaAt(framed.image(), 323, 24), rgbaAt(photo, 299, 0));
    EXPECT_EQ(rgbaAt(framed.image(), 24, 223), rgbaAt(photo, 0, 199));
    EXPECT_EQ(rgbaAt(framed.image(), 323, 223), rgbaAt(photo, 299, 199));
    // Compares the whole photo; the corner checks above make a shift easier to recognise when this
    // fails.
    EXPECT_EQ(framed.image().copy(24, 24, 300, 200), photo);
}

// Pixels are premultiplied, so half-transparent red is stored as (128, 0, 0, 128). In Display P3
// the colour is matched first and then multiplied: 234, 51, 35 at alpha 128 become about 117, 26,
// 18. The border's alpha must not be flattened to opaque.
TEST(ImageRendererTest, ATranslucentBorderColourAndPhotoKeepTheirAlpha)
{
    RenderRecipe recipe = plainRecipe(10);
    recipe.borderColor = {1, 0, 0, 0.5};
    QImage photo = filledImage(40, 30, grey);
    for (int x = 0; x < 40; ++x) // a fully transparent row shows the border through it
        for (int c = 0; c < 4; ++c)
            photo.scanLine(0)[x * 4 + c] = 0;
    for (const OutputColorProfile profile : {OutputColorProfile::sRGB, OutputColorProfile::displayP3}) {
        recipe.outputColorProfile = profile;
        const PixelImage framed = renderExport(PixelImage(photo), recipe);
        const Rgba border = profile == OutputColorProfile::sRGB ? Rgba{128, 0, 0, 128} : Rgba{117, 26, 18, 128};
        expectPixelNear(framed.image(), 2, 2, border, 1);
        // Canvas row 10 is the photo's cleared row 0, so the border colour must fill the area
        // beneath the photo as well. Row 11 is covered by opaque grey.
        expectPixelNear(framed.image(), 20, 10, border, 1);
        // The same grey is expected for both outputs: sRGB and Display P3 share white point and
        // transfer curve, so neutral colours keep their values.
        expectPixelNear(framed.image(), 20, 11, grey, 1);
    }
}

TEST(ImageRendererTest, SRGBColoursAndPhotoLandInDisplayP3)
{
    RenderRecipe recipe = plainRecipe(12);
    recipe.borderColor = {1, 0, 0, 1};
    recipe.outputColorProfile = OutputColorProfile::displayP3;
    // The photo, untagged, counts as sRGB; at scale 1 it is matched straight into the canvas.
    const PixelImage framed = renderExport(flat(64, 48, {255, 0, 0, 255}), recipe);
    ASSERT_TRUE(framed.profile().has_value());
    EXPECT_EQ(*framed.profile(), ColorProfile::displayP3());
    expectPixelNear(framed.image(), 0, 0, p3Red, 1);
    expectPixelNear(framed.image(), 40, 30, p3Red, 1);

    // The same at a preview scale, where the photo is scaled while drawn.
    const PixelImage preview = ImageRenderer::render(flat(32, 24, {255, 0, 0, 255}), {64, 48}, recipe, canonMetadata(),
                                                     std::nullopt, RenderSourceScale::preview);
    // A 32 pixel image of a 64 pixel photo gives scale 0.5, so the border of 12 becomes 6: 32 + 12
    // = 44 and 24 + 12 = 36.
    EXPECT_EQ(preview.image().size(), QSize(44, 36));
    expectPixelNear(preview.image(), 0, 0, p3Red, 1);
    expectPixelNear(preview.image(), 20, 18, p3Red, 1);
}

TEST(ImageRendererTest, APhotoInDisplayP3IsMatchedIntoSRGB)
{
    const PixelImage framed = renderExport(flat(40, 30, p3Red, ColorProfile::displayP3()), plainRecipe(5));
    EXPECT_EQ(*framed.profile(), ColorProfile::sRGB());
    // The tolerance is 2 because p3Red is already rounded to whole steps before it is converted
    // back.
    expectPixelNear(framed.image(), 20, 15, {255, 0, 0, 255}, 2);
    expectPixelNear(framed.image(), 1, 1, white, 0);
}

// Preserving means two different things on one canvas: the photo's numbers are copied unchanged,
// hence tolerance 0, while the border colour, given in sRGB, is converted into the photo's
// profile.
TEST(ImageRendererTest, PreservingTheSourceProfileKeepsThePhotoAndMatchesTheBorder)
{
    RenderRecipe recipe = plainRecipe(6);
    recipe.outputColorProfile = OutputColorProfile::preserveSource;
    recipe.borderColor = {1, 0, 0, 1};
    const Rgba photoColour{200, 100, 50, 255};
    const PixelImage framed = renderExport(flat(30, 20, photoColour, ColorProfile::displayP3()), recipe);
    ASSERT_TRUE(framed.profile().has_value());
    EXPECT_EQ(*framed.profile(), ColorProfile::displayP3());
    expectPixelNear(framed.image(), 15, 10, photoColour, 0);
    expectPixelNear(framed.image(), 0, 0, p3Red, 1);

    // Without a profile of its own the source is sRGB.
    const PixelImage untagged = renderExport(flat(30, 20, photoColour), recipe);
    EXPECT_EQ(*untagged.profile(), ColorProfile::sRGB());
    expectPixelNear(untagged.image(), 0, 0, {255, 0, 0, 255}, 0);
}

// The canvas is RGBA, which a grey or CMYK profile cannot describe. Preserving such a profile has
// to fail with an error and not yield a wrongly tagged image.
TEST(ImageRendererTest, APreservedGreyOrCmykProfileCannotHoldTheBitmap)
{
    RenderRecipe recipe = plainRecipe(6);
    recipe.outputColorProfile = OutputColorProfile::preserveSource;
    for (const ColorProfile &profile : {Tessary::Test::grayProfile(), Tessary::Test::cmykProfile()}) {
        // A broken fixture profile might make the render fail for another reason, so its validity
        // is settled first.
        ASSERT_TRUE(profile.isValid());
        expectThrowsEqual<ImagePipelineError>([&] { renderExport(flat(30, 20, grey, profile), recipe); },
                                              ImagePipelineError::renderingFailed());
    }
    // Drawn into sRGB, a grey photo is matched like any other.
    const PixelImage framed = renderExport(flat(30, 20, grey, Tessary::Test::grayProfile()), plainRecipe(6));
    expectPixelNear(framed.image(), 15, 10, grey, 1);
}

// The scale is 300 / 1200 = 0.25, and the default border of 120 and the font size of 40 shrink
// with it. That gives 1200 + 240 = 1440 wide for the export and 300 + 60 = 360 for the preview.
// The reduced image has to fit its rectangle exactly, so its pixels are compared without
// tolerance.
TEST(ImageRendererTest, APreviewIsAnExactReductionOfTheExport)
{
    const PixelImage full = photographic(1200, 800);
    const PixelImage small(full.image().scaled(300, 200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    RenderRecipe recipe;
    recipe.captionFontSize = 40;
    const PixelImage exported = renderExport(full, recipe);
    const PixelImage preview
        = ImageRenderer::render(small, {1200, 800}, recipe, canonMetadata(), std::nullopt, RenderSourceScale::preview);
    ASSERT_EQ(exported.image().size(), QSize(1440, 1040));
    ASSERT_EQ(preview.image().size(), QSize(360, 260));
    // Border 30 pixels at a quarter.
    expectPixelNear(preview.image(), 29, 100, white, 0);
    EXPECT_EQ(rgbaAt(preview.image(), 30, 30), rgbaAt(small.image(), 0, 0));
    EXPECT_EQ(rgbaAt(preview.image(), 329, 229), rgbaAt(small.image(), 299, 199));
    expectPixelNear(preview.image(), 330, 229, white, 0);

    // The caption in the bottom band, a quarter of the export's in size and place.
    const QRect exportInk = boundsOfPixelsUnlike(exported.image(), QRect(0, 920, 1440, 120), white, 16);
    // The two search areas are the bottom bands: rows 920 to 1039 of the export, 230 to 259 of the
    // preview. The threshold of 16 leaves out the faintest edges of the glyphs.
    const QRect previewInk = boundsOfPixelsUnlike(preview.image(), QRect(0, 230, 360, 30), white, 16);
    ASSERT_FALSE(exportInk.isNull());
    ASSERT_FALSE(previewInk.isNull());
    // Text is rasterised anew at the smaller size, so its edges agree to within a pixel or so and
    // not exactly.
    EXPECT_NEAR(previewInk.left(), exportInk.left() / 4.0, 1.5);
    EXPECT_NEAR(previewInk.right(), exportInk.right() / 4.0, 1.5);
    EXPECT_NEAR(previewInk.top(), exportInk.top() / 4.0, 1.5);
    EXPECT_NEAR(previewInk.bottom(), exportInk.bottom() / 4.0, 1.5);
}

// The scale is 1600 / 6000, which turns the border of 120 into 32 and the height of 4000 into
// 1066.67. The canvas height of 1130.67 is rounded up to 1131, so the photo no longer begins on a
// whole row. The test holds the renderer to copying the image without resampling it.
TEST(ImageRendererTest, DefaultRecipeInThePreviewOfASixThousandPixelPhoto)
{
    const PixelImage source = photographic(1600, 1067);
    const PixelImage preview = ImageRenderer::render(source, {6000, 4000}, RenderRecipe(), canonMetadata(),
                                                     std::nullopt, RenderSourceScale::preview);
    ASSERT_EQ(preview.image().size(), QSize(1664, 1131));
    // The photo's rectangle is 1600 × 1066.67 from 32.33 pixels below the top: the decoded image
    // covers its pixels one to one.
    EXPECT_EQ(rgbaAt(preview.image(), 32, 32), rgbaAt(source.image(), 0, 0));
    // The last of 1067 rows lands on 32 + 1066 = 1098, although the photo's rectangle is a third
    // of a row shorter than the image.
    EXPECT_EQ(rgbaAt(preview.image(), 1631, 1098), rgbaAt(source.image(), 1599, 1066));
    for (const QPoint outside : {QPoint(31, 32), QPoint(32, 31), QPoint(1632, 1098), QPoint(1631, 1099)})
        expectPixelNear(preview.image(), outside.x(), outside.y(), white, 0);
    const QRect ink = boundsOfPixelsUnlike(preview.image(), QRect(0, 1099, 1664, 32), white, 16);
    ASSERT_FALSE(ink.isNull());
    // 9.6 is the default horizontal padding of 36 at this scale.
    EXPECT_NEAR(ink.right(), 1664 - 9.6, 2); // right end of the area
    EXPECT_GT(ink.left(), 1664 / 2);
    // The vertical padding of 16 comes to 4.27 pixels here.
    EXPECT_LE(ink.bottom(), 1131 - 4); // above the vertical padding
    EXPECT_GT(ink.top(), 1131 - 32);
}

TEST(ImageRendererTest, APreviewImageOfOtherProportionsIsStretchedIntoTheRectangle)
{
    // 1600 × 1000 for a 6000 × 4000 photo: scale 0.25, the photo's rectangle 1500 × 1000.
    const PixelImage preview
        = ImageRenderer::render(flat(1600, 1000, {200, 40, 40, 255}), {6000, 4000}, plainRecipe(120), canonMetadata(),
                                std::nullopt, RenderSourceScale::preview);
    // The width alone would give 1600 / 6000 = 0.267; the smaller ratio, 1000 / 4000, is used. The
    // photo's rectangle keeps the proportions of the real photo, and the image's 1600 columns are
    // squeezed into 1500.
    ASSERT_EQ(preview.image().size(), QSize(1560, 1060));
    EXPECT_EQ(boundsOfPixelsUnlike(preview.image(), preview.image().rect(), white, 0), QRect(30, 30, 1500, 1000));
    expectPixelNear(preview.image(), 31, 31, {200, 40, 40, 255}, 1);
    expectPixelNear(preview.image(), 1528, 1028, {200, 40, 40, 255}, 1);
}

namespace {

// A wrapper of this namespace's own, so that argument-dependent lookup finds the PrintTo below;
// for a bare CaptionPosition it would not search here.
struct PlacementCase
{
    CaptionPosition position;
};

void PrintTo(const PlacementCase &value, std::ostream *os)
{
    *os << storedString(value.position).toStdString();
}

// Drops the punctuation of the stored string, since GoogleTest test names take letters, digits and
// underscores. The shortened names must still differ from one another.
std::string positionName(CaptionPosition position)
{
    std::string name;
    for (const QChar character : storedString(position))
        if (character.isLetterOrNumber())
            name += static_cast<char>(character.toLatin1());
    return name;
}

class CaptionPlacementTest : public ::testing::TestWithParam<PlacementCase>
{ };

std::vector<PlacementCase> allPlacements()
{
    std::vector<PlacementCase> cases;
    for (const CaptionPosition position : allCaptionPositions())
        cases.push_back({position});
    return cases;
}

} // namespace

// Finds the caption by its pixels, without asking the renderer where it drew, and then compares
// the result with the box and area that CaptionLayout computes for the same recipe. The canvas is
// 600 + 120 = 720 by 400 + 120 = 520.
TEST_P(CaptionPlacementTest, TextLandsInItsBoxAtItsAnchor)
{
    const CaptionPosition position = GetParam().position;
    const bool inBorder = isInBorder(position);
    RenderRecipe recipe;
    recipe.borderWidth = 60;
    recipe.captionPosition = position;
    recipe.captionFontSize = 24;
    recipe.captionPadding = 20;
    recipe.captionVerticalPadding = 10;
    recipe.captionOpacity = 1;
    // The text must contrast with what lies under it: black on the white border, white on the grey
    // photo.
    recipe.captionColor = inBorder ? RGBAColor::black() : RGBAColor::white();
    recipe.setCaptionTemplate(QStringLiteral("Framed"));
    const PixelImage framed = renderExport(flat(600, 400, grey), recipe);
    const QImage &image = framed.image();

    // Ink: darker than the white border, or lighter than the grey photo (the shadow only darkens).
    const QRect canvas = image.rect();
    QRect ink;
    if (inBorder) {
        // Both bands are searched, so a caption drawn in the wrong one is found and then fails the
        // area check below.
        ink = boundsOfPixelsUnlike(image, QRect(0, 0, 720, 60), white, 24)
                  .united(boundsOfPixelsUnlike(image, QRect(0, 460, 720, 60), white, 24));
    } else {
        // Searches for brighter pixels alone; a search for any difference from grey would take in
        // the shadow and enlarge the bounds.
        for (int y = 60; y < 460; ++y)
            for (int x = 60; x < 660; ++x)
                if (rgbaAt(image, x, y)[0] > 128 + 24)
                    ink = ink.united(QRect(x, y, 1, 1));
    }
    ASSERT_FALSE(ink.isNull());
    ASSERT_TRUE(canvas.contains(ink));

    const RenderLayout layout = RenderLayout::calculate({600, 400}, recipe, 1);
    const CaptionLayout caption = CaptionLayout::make(QStringLiteral("Framed"), layout, recipe, 1);
    // Layout rectangles count y from the bottom, so the canvas height of 520 is needed to turn
    // them into Qt's top-down coordinates.
    const QRectF box = caption.box().toQt(520);
    const QRectF area = caption.area().toQt(520);
    // One pixel of slack, because the ink is measured in whole pixels and the box has fractional
    // edges. The area gets none: the text must stay clear of its padding.
    EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(QRectF(ink))) << "ink outside its box";
    EXPECT_TRUE(area.contains(QRectF(ink))) << "ink outside its area";

    // Glyphs do not fill their line box, and the word has no descender, so the ink may stop short
    // of the anchor by up to 9.6 pixels.
    const double tolerance = 0.4 * 24;
    const int index = static_cast<int>(position);
    // Reads the enum as nine photo positions row by row, then three at the top border and three at
    // the bottom. Index 5 gives column 2, row 1; index 13 gives column 1, row 2. A reordered enum
    // would break this arithmetic.
    const int column = index < 9 ? index % 3 : (index - 9) % 3;
    const int row = index < 9 ? index / 3 : (index < 12 ? 0 : 2);
    switch (column) {
    case 0:
        EXPECT_NEAR(ink.left(), area.left(), tolerance);
        break;
    case 1:
        // QRect::right() is the last column inside the rectangle, so 1 is added to get the edge
        // that a QRectF uses.
        EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, area.center().x(), tolerance);
        break;
    case 2:
        EXPECT_NEAR(ink.right() + 1, area.right(), tolerance);
        break;
    }
    switch (row) {
    case 0:
        EXPECT_NEAR(ink.top(), area.top(), tolerance);
        break;
    case 1:
        EXPECT_NEAR((ink.top() + ink.bottom() + 1) / 2.0, area.center().y(), tolerance);
        break;
    case 2:
        EXPECT_NEAR(ink.bottom() + 1, area.bottom(), tolerance);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, CaptionPlacementTest, ::testing::ValuesIn(allPlacements()),
                         [](const ::testing::TestParamInfo<PlacementCase> &param) {
                             return positionName(param.param.position);
                         });

TEST(ImageRendererTest, OnlyACaptionOverThePhotoCastsAShadow)
{
    // White text on white: the text itself leaves no trace, its shadow does.
    RenderRecipe recipe;
    recipe.borderWidth = 60;
    recipe.captionFontSize = 30;
    recipe.captionColor = RGBAColor::white();
    recipe.captionOpacity = 1;
    const PixelImage source = flat(600, 400, white);

    recipe.captionPosition = CaptionPosition::imageCenter;
    // The low threshold of 2 catches the soft outer parts of the shadow, which must still lie
    // within the photo and not darken the border.
    const QRect shadow = boundsOfPixelsUnlike(renderExport(source, recipe).image(), QRect(0, 0, 720, 520), white, 2);
    ASSERT_FALSE(shadow.isNull());
    EXPECT_TRUE(QRect(60, 60, 600, 400).contains(shadow));

    recipe.captionPosition = CaptionPosition::borderBottomCenter;
    // Threshold 0: over the border not one pixel may change.
    EXPECT_TRUE(boundsOfPixelsUnlike(renderExport(source, recipe).image(), QRect(0, 0, 720, 520), white, 0).isNull());
}

TEST(ImageRendererTest, AnEmptyCaptionDrawsNothing)
{
    RenderRecipe recipe = plainRecipe(40);
    const PixelImage source = photographic(200, 100);
    const PixelImage withoutCaption = renderExport(source, recipe);
    recipe.captionEnabled = true;
    PhotoMetadata bare;
    bare.filename = QStringLiteral("bare.jpg");
    // With a filename and no camera data the default caption has no text, so the result must equal
    // a render with the caption switched off.
    EXPECT_EQ(renderExport(source, recipe, bare).image(), withoutCaption.image());
    recipe.borderWidth = 0; // a caption in a border of 0: no band, nothing drawn
    // This time the metadata does supply text; it is the missing band that keeps the caption from
    // being drawn over the photo.
    EXPECT_EQ(renderExport(source, recipe).image(), source.image());
}

TEST(ImageRendererTest, LogoIsPlacedSizedAndBlendedAtItsOpacity)
{
    RenderRecipe recipe = plainRecipe(60);
    recipe.logo = logoAt(CaptionPosition::imageTopLeft, 20, 30, 30, 0.5);
    const PixelImage logo = flat(200, 100, {0, 0, 255, 255});
    const PixelImage framed = renderExport(flat(600, 400, grey), recipe, canonMetadata(), logo);
    // 20 % of 600 = 120 wide, 60 high, 30 in from the photo's top-left corner at (60, 60).
    EXPECT_EQ(boundsOfPixelsUnlike(framed.image(), QRect(60, 60, 600, 400), grey, 1), QRect(90, 90, 120, 60));
    // Halfway between grey 128 and blue: 64 for red and green, (128 + 255) / 2 = 191.5, so 192,
    // for blue. The opacity must not lower the canvas alpha of 255.
    expectPixelNear(framed.image(), 150, 120, {64, 64, 192, 255}, 1);
}

TEST(ImageRendererTest, ALogoInTheBorderShrinksToItsBand)
{
    RenderRecipe recipe = plainRecipe(60);
    recipe.logo = logoAt(CaptionPosition::borderBottomCenter, 18, 30, 15);
    // 18 % of 600 is 108, more than the band of 60 − 15: a square logo becomes 45 × 45, centred,
    // standing on the padding. A large image is reduced on the way.
    const PixelImage framed
        = renderExport(flat(600, 400, grey), recipe, canonMetadata(), flat(1000, 1000, {0, 0, 255, 255}));
    // Centring gives (720 − 45) / 2 = 337.5, which lands on column 338. The bottom edge is 520 −
    // 15 = 505, so the logo starts at row 460, right below the photo.
    EXPECT_EQ(boundsOfPixelsUnlike(framed.image(), QRect(0, 460, 720, 60), white, 1), QRect(338, 460, 45, 45));
}

TEST(ImageRendererTest, LogoWidthIsClampedToOneToOneHundredPercent)
{
    RenderRecipe recipe = plainRecipe(0);
    const PixelImage source = flat(600, 400, grey);
    const PixelImage logo = flat(100, 100, {0, 0, 255, 255});
    // Replaces the logo in the shared recipe at each call. Without a border, canvas and photo
    // coordinates are the same.
    const auto logoBox = [&](double widthPercent) {
        recipe.logo = logoAt(CaptionPosition::imageCenterLeft, widthPercent, 0, 0);
        return boundsOfPixelsUnlike(renderExport(source, recipe, canonMetadata(), logo).image(), QRect(0, 0, 600, 400),
                                    grey, 1);
    };
    // 1 percent of 600 is 6, centred vertically at (400 − 6) / 2 = 197.
    EXPECT_EQ(logoBox(0.2), QRect(0, 197, 6, 6)); // 1 %
    // 100 %: as wide as the photo, then shrunk to the area's height.
    EXPECT_EQ(logoBox(500), QRect(0, 0, 400, 400));
    // A box under one pixel draws nothing.
    recipe.logo = logoAt(CaptionPosition::imageCenterLeft, 1, 0, 0);
    // On a photo 60 wide, 1 percent is 0.6 pixels.
    EXPECT_TRUE(boundsOfPixelsUnlike(renderExport(flat(60, 40, grey), recipe, canonMetadata(), logo).image(),
                                     QRect(0, 0, 60, 40), grey, 0)
                    .isNull());
}

TEST(ImageRendererTest, ALogoIsDrawnOnlyWhenSwitchedOnAndGiven)
{
    RenderRecipe recipe = plainRecipe(20);
    const PixelImage source = flat(200, 100, grey);
    const PixelImage plain = renderExport(source, recipe);
    const PixelImage logo = flat(50, 50, {0, 0, 255, 255});
    recipe.logo = logoAt(CaptionPosition::imageCenter, 18, 30, 30);
    EXPECT_EQ(renderExport(source, recipe).image(), plain.image()); // on, but no image passed
    recipe.logo->isEnabled = false;
    EXPECT_EQ(renderExport(source, recipe, canonMetadata(), logo).image(), plain.image());
    recipe.logo->isEnabled = true;
    // Shows that this logo does change the picture; without it the two equalities above would also
    // hold for a logo that is never visible.
    EXPECT_NE(renderExport(source, recipe, canonMetadata(), logo).image(), plain.image());
}

TEST(ImageRendererTest, ALogoIsMatchedIntoTheOutputProfile)
{
    RenderRecipe recipe = plainRecipe(20);
    recipe.outputColorProfile = OutputColorProfile::displayP3;
    recipe.logo = logoAt(CaptionPosition::imageCenter, 50, 0, 0);
    const PixelImage framed
        = renderExport(flat(200, 100, grey), recipe, canonMetadata(), flat(40, 40, {255, 0, 0, 255}));
    // The logo is half of 200, so 100 × 100, in the middle of a 240 × 140 canvas. Its untagged red
    // counts as sRGB and must come out as the Display P3 value.
    expectPixelNear(framed.image(), 120, 70, p3Red, 1);
}

// The sides are swapped, so the pixel count is the same and just a comparison of width with width
// and height with height notices it.
TEST(ImageRendererTest, AFullResolutionSourceMustMeasureThePhotosSize)
{
    std::stop_source stopped;
    stopped.request_stop();
    // Checked before anything else, even before the first cancellation check.
    expectThrowsEqual<ImagePipelineError>(
        [&] {
            ImageRenderer::render(flat(40, 60, grey), {60, 40}, RenderRecipe(), canonMetadata(), std::nullopt,
                                  RenderSourceScale::fullResolution, stopped.get_token());
        },
        ImagePipelineError::fullResolutionMismatch({60, 40}, {40, 60}));
    // A preview makes no such check.
    EXPECT_NO_THROW(ImageRenderer::render(flat(40, 60, grey), {60, 40}, plainRecipe(0), canonMetadata(), std::nullopt,
                                          RenderSourceScale::preview));
}

namespace {

struct CancelCase
{
    const char *name;
    RenderCheckpoint cancelAt;
};

void PrintTo(const CancelCase &value, std::ostream *os)
{
    *os << value.name;
}

// Listed in the order in which a render with a caption reaches the checkpoints.
const CancelCase cancelCases[] = {
    {"AfterScale", RenderCheckpoint::afterScale},
    {"AfterBitmap", RenderCheckpoint::afterBitmap},
    {"BeforeCaption", RenderCheckpoint::beforeCaption},
    {"BeforeImage", RenderCheckpoint::beforeImage},
};

class RenderCancellationTest : public ::testing::TestWithParam<CancelCase>
{ };

} // namespace

// Uses the default recipe with camera data, because the checkpoint before the caption is reached
// only if there is a caption to draw.
TEST_P(RenderCancellationTest, ACancelStopsAtTheNextCheck)
{
    const RenderCheckpoint cancelAt = GetParam().cancelAt;
    std::stop_source source;
    std::vector<RenderCheckpoint> reached;
    // Runs inside render, so the stop is requested at a known point and the test needs neither a
    // second thread nor timing.
    const auto observer = [&](RenderCheckpoint point) {
        reached.push_back(point);
        if (point == cancelAt)
            source.request_stop();
    };
    EXPECT_THROW(ImageRenderer::render(photographic(60, 40), {60, 40}, RenderRecipe(), canonMetadata(), std::nullopt,
                                       RenderSourceScale::fullResolution, source.get_token(), observer),
                 CancellationError);
    // The expected list ends with the checkpoint that requested the stop: it was still reported,
    // and nothing may follow it.
    std::vector<RenderCheckpoint> expected;
    for (const RenderCheckpoint point : {RenderCheckpoint::afterScale, RenderCheckpoint::afterBitmap,
                                         RenderCheckpoint::beforeCaption, RenderCheckpoint::beforeImage}) {
        expected.push_back(point);
        if (point == cancelAt)
            break;
    }
    EXPECT_EQ(reached, expected);
}

INSTANTIATE_TEST_SUITE_P(Checks, RenderCancellationTest, ::testing::ValuesIn(cancelCases),
                         [](const ::testing::TestParamInfo<CancelCase> &param) {
                             return std::string(param.param.name);
                         });

// The NaN border would give invalidRenderRecipe if the bounds were checked first. Together with
// the size test above this fixes the order: source size, cancellation, bounds. The second half
// renders without a caption and expects the checkpoint before the caption to be skipped. The
// parameterised runs are registered with the prefix Checks, so this plain test does not share
// their suite.
TEST(RenderCancellationTest, CancellationComesBeforeTheBoundsCheckAndTheCaptionCheckNeedsACaption)
{
    std::stop_source stopped;
    stopped.request_stop();
    RenderRecipe invalid;
    invalid.borderWidth = std::nan("");
    EXPECT_THROW(ImageRenderer::render(photographic(60, 40), {60, 40}, invalid, canonMetadata(), std::nullopt,
                                       RenderSourceScale::fullResolution, stopped.get_token()),
                 CancellationError);

    std::vector<RenderCheckpoint> reached;
    ImageRenderer::render(photographic(60, 40), {60, 40}, plainRecipe(10), canonMetadata(), std::nullopt,
                          RenderSourceScale::fullResolution, {},
                          [&](RenderCheckpoint point) { reached.push_back(point); });
    EXPECT_EQ(reached,
              (std::vector<RenderCheckpoint>{RenderCheckpoint::afterScale, RenderCheckpoint::afterBitmap,
                                             RenderCheckpoint::beforeImage}));
}

// The error carries the size that was asked for, 20 + 2 × 1e9 and 10 + 2 × 1e9, and passes through
// render unchanged.
TEST(ImageRendererTest, BoundsErrorsReachTheCaller)
{
    RenderRecipe recipe;
    recipe.borderWidth = 1e9;
    expectThrowsEqual<ImagePipelineError>([&] { renderExport(flat(20, 10, grey), recipe); },
                                          ImagePipelineError::unreasonableOutputDimensions(2000000020, 2000000010));
    // The scale check comes before the size check, so an empty image is reported as an invalid
    // recipe and not as a canvas of 0 × 0.
    expectThrowsEqual<ImagePipelineError>(
        [&] {
            ImageRenderer::render(PixelImage(), {60, 40}, RenderRecipe(), canonMetadata(), std::nullopt,
                                  RenderSourceScale::preview);
        },
        ImagePipelineError::invalidRenderRecipe()); // an empty preview image has scale 0
}
