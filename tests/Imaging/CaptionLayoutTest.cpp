/*
 * Checks how a caption is sized, wrapped and placed, for a full-size export and for reduced
 * previews. Most tests change a recipe, send it through the same two steps, render layout and then
 * caption layout, and compare the resulting area, box and lines. Coordinates grow upwards from the
 * bottom edge, so the first line has the largest y. Where a result depends on the glyphs of the
 * installed face, the checks use bounds or relations and not fixed numbers.
 */
#include "Imaging/CaptionLayout.h"
#include "Imaging/ImageRenderer.h"

#include <QFontInfo>

#include <gtest/gtest.h>

#include <string>

using namespace Tessary;

namespace {

const QString defaultCaption = QStringLiteral("Canon EOS R5 · RF 50mm");

// Both steps must get the same recipe and scale, since the caption is placed inside the areas that
// the first step calculates.
CaptionLayout layOut(const QString &text, const PixelSize &photo, const RenderRecipe &recipe, double scale)
{
    return CaptionLayout::make(text, RenderLayout::calculate(photo, recipe, scale), recipe, scale);
}

struct FaceCase
{
    const char *name;
    CaptionFont font;
    const char *family; // the installed face it must resolve to
};

void PrintTo(const FaceCase &value, std::ostream *os)
{
    *os << value.name;
}

// These faces have to be installed where the tests run; otherwise font matching picks another
// family and the row fails.
const FaceCase faceCases[] = {
    {"System", CaptionFont::system, "Inter"},
    {"Rounded", CaptionFont::rounded, "Comfortaa"},
    {"Serif", CaptionFont::serif, "Noto Serif"},
    {"Monospaced", CaptionFont::monospaced, "JetBrains Mono"},
    {"AvenirNext", CaptionFont::avenirNext, "League Spartan"},
};

class CaptionFontTest : public ::testing::TestWithParam<FaceCase>
{ };

} // namespace

TEST_P(CaptionFontTest, ResolvesToTheInstalledOpenFaceOfItsKind)
{
    const FaceCase &row = GetParam();
    const QFont font = ImageRenderer::captionFont(row.font, 12.8);
    // QFontInfo names the face that matching really ended up with, whereas QFont::family() would
    // just repeat the request.
    EXPECT_EQ(QFontInfo(font).family(), QString::fromUtf8(row.family));
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 12.8); // fractional sizes are kept
    // Hinting snaps glyphs to the pixel grid of one size, which would stop a preview from being a
    // true reduction of the export.
    EXPECT_EQ(font.hintingPreference(), QFont::PreferNoHinting);
}

INSTANTIATE_TEST_SUITE_P(Faces, CaptionFontTest, ::testing::ValuesIn(faceCases),
                         [](const ::testing::TestParamInfo<FaceCase> &param) { return std::string(param.param.name); });

TEST(CaptionLayoutTest, DefaultRecipeSitsAtTheRightEndOfTheBottomBand)
{
    const RenderRecipe recipe;
    const CaptionLayout caption = layOut(defaultCaption, {6000, 4000}, recipe, 1);
    ASSERT_FALSE(caption.isEmpty());
    EXPECT_DOUBLE_EQ(caption.fontSize(), 48);
    // The canvas is 6000 + 2 × 120 = 6240 wide, less 36 on each side leaves 6168. The band goes
    // from 16 up to the photo's edge at 120, so it is 104 high.
    EXPECT_EQ(caption.area(), (LayoutRect{36, 16, 6168, 104}));
    EXPECT_DOUBLE_EQ(caption.constraintWidth(), 6168);
    EXPECT_FALSE(caption.hasShadow());
    ASSERT_EQ(caption.lines().size(), 1);

    const LayoutRect &box = caption.box();
    EXPECT_DOUBLE_EQ(box.maxX(), 6204);
    EXPECT_DOUBLE_EQ(box.minY(), 16);
    // The box is the measured text rounded up to whole pixels, with a least height of 1.2 font
    // sizes, here 57.6.
    EXPECT_DOUBLE_EQ(box.width, std::ceil(caption.suggestedSize().width()));
    EXPECT_DOUBLE_EQ(box.height, std::max(1.2 * 48, std::ceil(caption.suggestedSize().height())));
    EXPECT_GT(box.width, 8 * 48); // a line of some twenty glyphs
    EXPECT_LT(box.width, 20 * 48);
    // A one-line caption is as wide as its box, whatever the alignment.
    EXPECT_NEAR(caption.lines().front().width, caption.suggestedSize().width(), 1e-9);
    // The tolerance of one pixel covers the rounding up of the box, which can leave it slightly
    // wider than its line.
    EXPECT_NEAR(caption.lines().front().maxX(), 6204, 1);
    EXPECT_DOUBLE_EQ(caption.lines().front().maxY(), box.maxY());
}

TEST(CaptionLayoutTest, APreviewIsTheExportReduced)
{
    RenderRecipe recipe;
    recipe.captionPosition = CaptionPosition::imageTopLeft;
    recipe.captionAlignment = CaptionAlignment::center;
    const QString text = QStringLiteral("Canon EOS R5\nRF 50mm · f/1.2 · 1/250 s · ISO 100 and a longer line of words "
                                        "to wrap somewhere along the way, perhaps twice or more");
    // A 6000 pixel photo previewed at 1600, which turns the 48 pixel font into 48 × 1600 / 6000 =
    // 12.8.
    const double scale = 1600.0 / 6000.0;
    const CaptionLayout full = layOut(text, {6000, 4000}, recipe, 1);
    const CaptionLayout preview = layOut(text, {6000, 4000}, recipe, scale);

    EXPECT_DOUBLE_EQ(preview.fontSize(), 12.8);
    EXPECT_NEAR(preview.lineSpacing(), 8 * scale, 1e-12);
    EXPECT_NEAR(preview.area().x, 120 * scale + 36 * scale, 1e-9);
    EXPECT_NEAR(preview.area().maxY(), (120 + 4000 - 16) * scale, 1e-9);
    // The text must break into as many lines at both scales. It is an assertion because the loop
    // below uses one index for both lists.
    ASSERT_EQ(preview.lines().size(), full.lines().size());
    ASSERT_GE(full.lines().size(), 2);
    EXPECT_NEAR(preview.suggestedSize().width(), full.suggestedSize().width() * scale, 0.05);
    EXPECT_NEAR(preview.suggestedSize().height(), full.suggestedSize().height() * scale, 0.05);
    for (qsizetype i = 0; i < full.lines().size(); ++i) {
        EXPECT_NEAR(preview.lines()[i].width, full.lines()[i].width * scale, 0.05) << "line " << i;
        EXPECT_NEAR(preview.lines()[i].height, full.lines()[i].height * scale, 0.01) << "line " << i;
    }
}

TEST(CaptionLayoutTest, FontSizeNeverFallsBelowOnePixel)
{
    RenderRecipe recipe;
    recipe.captionFontSize = 2;
    // 2 × 0.25 would be 0.5, so the lower limit of 1 applies.
    EXPECT_DOUBLE_EQ(layOut(defaultCaption, {6000, 4000}, recipe, 0.25).fontSize(), 1);
}

TEST(CaptionLayoutTest, OverThePhotoTheConstraintIsSixtyTwoPercentOrEightFontSizes)
{
    RenderRecipe recipe;
    recipe.captionPosition = CaptionPosition::imageBottomCenter;
    // Areas 6000 and 400 pixels wide (the photo less 36 on each side).
    const CaptionLayout wide = layOut(defaultCaption, {6072, 4000}, recipe, 1);
    EXPECT_DOUBLE_EQ(wide.area().width, 6000);
    // 0.62 × 6000 = 3720, well above eight font sizes, 8 × 48 = 384.
    EXPECT_DOUBLE_EQ(wide.constraintWidth(), 3720);
    EXPECT_TRUE(wide.hasShadow());
    const CaptionLayout narrow = layOut(defaultCaption, {472, 4000}, recipe, 1);
    EXPECT_DOUBLE_EQ(narrow.area().width, 400);
    // 0.62 × 400 is only 248, so the larger value, 8 × 48 = 384, is used.
    EXPECT_DOUBLE_EQ(narrow.constraintWidth(), 384);
    for (const LayoutRect &line : narrow.lines())
        EXPECT_LE(line.width, 384);
}

TEST(CaptionLayoutTest, AWordNarrowerThanTheFontSizeGetsABoxOneFontSizeWide)
{
    RenderRecipe recipe;
    recipe.captionPosition = CaptionPosition::imageBottomLeft;
    recipe.captionAlignment = CaptionAlignment::right;
    const CaptionLayout caption = layOut(QStringLiteral("i"), {6000, 4000}, recipe, 1);
    ASSERT_EQ(caption.lines().size(), 1);
    // The single letter is narrower than 48, so the minimum width decides and leaves room in which
    // the alignment can be seen.
    EXPECT_DOUBLE_EQ(caption.box().width, 48);
    EXPECT_DOUBLE_EQ(caption.box().minX(), 120 + 36);
    const LayoutRect &line = caption.lines().front();
    EXPECT_LT(line.width, 48);
    EXPECT_NEAR(line.maxX(), caption.box().maxX(), 1e-9); // the alignment shows inside the box
}

TEST(CaptionLayoutTest, LinesStackFromTheTopWithTheSpacingBetweenThem)
{
    RenderRecipe recipe;
    recipe.captionPosition = CaptionPosition::imageCenter;
    recipe.captionLineSpacing = 20;
    const CaptionLayout caption = layOut(QStringLiteral("Canon EOS R5\nRF 50mm"), {6000, 4000}, recipe, 1);
    ASSERT_EQ(caption.lines().size(), 2);
    const LayoutRect &first = caption.lines()[0];
    const LayoutRect &second = caption.lines()[1];
    // With y growing upwards, the top of the first line meets the top of the box.
    EXPECT_DOUBLE_EQ(first.maxY(), caption.box().maxY());
    EXPECT_NEAR(first.minY() - second.maxY(), 20, 1e-9);
    // The spacing counts between lines only, so two lines contain it once.
    EXPECT_NEAR(caption.suggestedSize().height(), first.height + 20 + second.height, 1e-9);
    EXPECT_GT(first.height, 48); // ascent and descent of the face
    EXPECT_LT(first.height, 1.5 * 48);
    // The box is centred in the area, the text from its top.
    EXPECT_NEAR(caption.box().midY(), caption.area().midY(), 1e-9);
}

TEST(CaptionLayoutTest, AlignmentPlacesEachLineInTheBox)
{
    RenderRecipe recipe;
    recipe.captionPosition = CaptionPosition::imageTopLeft;
    // The first line is the widest and sets the text's width, so the short second line is the one
    // that shows the alignment.
    const QString text = QStringLiteral("A rather long first line\nshort");
    for (const CaptionAlignment alignment : allCaptionAlignments()) {
        recipe.captionAlignment = alignment;
        const CaptionLayout caption = layOut(text, {6000, 4000}, recipe, 1);
        ASSERT_EQ(caption.lines().size(), 2);
        const LayoutRect &box = caption.box();
        const LayoutRect &shortLine = caption.lines()[1];
        EXPECT_NEAR(caption.lines()[0].width, caption.suggestedSize().width(), 1e-9);
        const std::string name = storedString(alignment).toStdString();
        switch (alignment) {
        case CaptionAlignment::left:
            EXPECT_DOUBLE_EQ(shortLine.minX(), box.minX()) << name;
            break;
        case CaptionAlignment::center:
            EXPECT_NEAR(shortLine.midX(), box.midX(), 1e-9) << name;
            break;
        case CaptionAlignment::right:
            EXPECT_NEAR(shortLine.maxX(), box.maxX(), 1e-9) << name;
            break;
        }
    }
}

TEST(CaptionLayoutTest, WrapsAtWordsAndDropsLinesThatDoNotFit)
{
    RenderRecipe recipe;
    const QString text = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
    // A 104-pixel band holds one 48-pixel line, not two.
    const CaptionLayout band = layOut(text, {600, 4000}, recipe, 1);
    // Each line is taller than 48, so two of them with the default spacing of 8 would need more
    // than 48 + 8 + 48 = 104.
    ASSERT_EQ(band.lines().size(), 1);
    EXPECT_LE(band.lines().front().width, band.area().width);
    EXPECT_LE(band.box().height, band.area().height);

    recipe.captionPosition = CaptionPosition::imageTopRight;
    // Over the photo the area is 600 - 72 = 528 wide. 62 percent of that is about 327, so lines
    // wrap at 384, and the height leaves room for many of them.
    const CaptionLayout photo = layOut(text, {600, 4000}, recipe, 1);
    EXPECT_GE(photo.lines().size(), 4);
    for (qsizetype i = 1; i < photo.lines().size(); ++i)
        EXPECT_LT(photo.lines()[i].maxY(), photo.lines()[i - 1].minY()) << "line " << i;
    for (const LayoutRect &line : photo.lines())
        EXPECT_LE(line.width, photo.box().width);

    // An area shorter than one line draws no line at all.
    recipe.captionPosition = CaptionPosition::borderBottomLeft;
    // 40 - 16 leaves a band 24 high, less than one line of 48 pixel text.
    recipe.borderWidth = 40;
    const CaptionLayout shallow = layOut(text, {600, 4000}, recipe, 1);
    // A layout with an area is not empty even if none of its lines fit, so callers have to look at
    // the lines separately.
    EXPECT_FALSE(shallow.isEmpty());
    EXPECT_TRUE(shallow.lines().isEmpty());
}

TEST(CaptionLayoutTest, AnEmptyAreaLaysOutNothing)
{
    RenderRecipe recipe;
    // No border means no band to put the caption in.
    recipe.borderWidth = 0;
    EXPECT_TRUE(layOut(defaultCaption, {6000, 4000}, recipe, 1).isEmpty());
    recipe.borderWidth = 20;
    // The padding uses up the whole border: 20 - 20 = 0.
    recipe.captionVerticalPadding = 20;
    EXPECT_TRUE(layOut(defaultCaption, {6000, 4000}, recipe, 1).isEmpty());
    recipe.captionPosition = CaptionPosition::imageCenter;
    // Here the width runs out: 6000 - 2 × 3001 = -2.
    recipe.captionPadding = 3001;
    EXPECT_TRUE(layOut(defaultCaption, {6000, 4000}, recipe, 1).isEmpty());
}

TEST(CaptionLayoutTest, ParagraphStyleCarriesAlignmentAndSpacing)
{
    EXPECT_EQ(ImageRenderer::paragraphStyle(CaptionAlignment::center, 2.5),
              (CaptionParagraphStyle{CaptionAlignment::center, 2.5}));
}
