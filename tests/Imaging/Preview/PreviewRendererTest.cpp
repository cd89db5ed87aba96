/*
 * Renders a generated photo through the preview path and checks the pixels, sizes and errors that
 * come out. The fixture writes a JPEG into a temporary folder, loads it and shares the result with
 * the tests as read-only static state. Two tests probe where the border and an imported logo land.
 * A parameterised test then feeds in missing logos, stop requests and a border that is not finite,
 * and turns the image or exception that results into one value it can compare.
 */
#include "Imaging/Preview/PreviewRenderer.h"
#include "Imaging/ImageLoader.h"
#include "Imaging/ImagePipelineError.h"
#include "Persistence/LogoAssetError.h"
#include "Persistence/ManagedLogoStore.h"
#include "Platform/CancellationError.h"

#include "Support/ImageFixtures.h"
#include "Support/LogoFixtures.h"
#include "Support/PixelProbe.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <ostream>
#include <stop_token>
#include <string>

using namespace Tessary;
using Tessary::Test::boundsOfPixelsUnlike;
using Tessary::Test::Rgba;

namespace {

// No recipe here sets a border colour, so the checks rely on white being the default.
const Rgba white{255, 255, 255, 255};

// A photo as the preview loader hands it over: decoded from a generated JPEG at preview size
// (once for all tests), and a logo folder beside it.
class PreviewRendererTest : public ::testing::Test
{
protected:
    // GoogleTest runs this once per suite, so the parameterised suite derived from this fixture
    // builds its own folder and photo. A failed ASSERT leaves the function early, with s_photo
    // still null.
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_dir->isValid());
        const QString path = s_dir->filePath(QStringLiteral("generated.jpg"));
        ASSERT_TRUE(Tessary::Test::writeJpeg(path, Tessary::Test::makePhotographicImage(2400, 1600)));
        s_photo = std::make_unique<ImportedPhoto>(ImageLoader::load(QUrl::fromLocalFile(path)));
    }

    // The photo goes before the folder, whose destructor deletes the JPEG it was loaded from.
    static void TearDownTestSuite()
    {
        s_photo.reset();
        s_dir.reset();
    }

    // The null check comes first because the lines after it dereference the pointer, which stays
    // empty when the suite's setup stopped early. The preview height is 1600 × 2 ÷ 3 = 1066.67,
    // rounded to 1067.
    void SetUp() override
    {
        ASSERT_TRUE(s_photo);
        ASSERT_EQ(s_photo->pixelSize, (PixelSize{2400, 1600}));
        ASSERT_EQ(s_photo->previewSource.image().size(), QSize(1600, 1067));
    }

    // Names the folder without creating it. Import and render must be given the same one for an
    // imported logo to be found.
    static std::optional<QUrl> logoFolder() { return QUrl::fromLocalFile(s_dir->filePath(QStringLiteral("Logos"))); }
    static const ImportedPhoto &photo() { return *s_photo; }
    static QString pathInFolder(const QString &name) { return s_dir->filePath(name); }

    static inline std::unique_ptr<QTemporaryDir> s_dir;
    static inline std::unique_ptr<ImportedPhoto> s_photo;
};

// With the caption off, the canvas is the photo plus the border on four sides. The unit keeps its
// default, pixels, on which the expected sizes rely.
RenderRecipe borderOnly(double borderWidth)
{
    RenderRecipe recipe;
    recipe.borderWidth = borderWidth;
    recipe.captionEnabled = false;
    return recipe;
}

TEST_F(PreviewRendererTest, DrawsAnExactReductionOfTheExportAtTheSmallerRatio)
{
    // 1600 ÷ 2400 is smaller than 1067 ÷ 1600: the scale is two thirds, the 120-pixel border 80.
    const PixelImage framed = PreviewRenderer::render(photo(), borderOnly(120), logoFolder());
    const QImage &image = framed.image();
    // The full canvas is 2640 × 1840; two thirds of that is 1760 × 1226.67, rounded to 1227.
    EXPECT_EQ(image.size(), QSize(1760, 1227));
    const QRect photoArea = boundsOfPixelsUnlike(image, image.rect(), white, 8);
    EXPECT_EQ(photoArea.left(), 80);
    EXPECT_EQ(photoArea.top(), 80);
    // QRect::right() is the last column inside, hence the minus one. The bottom edge would fall at
    // 80 + 1066.67, between two pixel rows, and is not checked.
    EXPECT_EQ(photoArea.right(), 1760 - 80 - 1);
    EXPECT_EQ(Tessary::Test::rgbaAt(image, 40, 600), white);
}

TEST_F(PreviewRendererTest, DrawsTheLogoFromTheManagedStore)
{
    const QString source = pathInFolder(QStringLiteral("mark.png"));
    ASSERT_TRUE(Tessary::Test::writeLogoPng(source, Tessary::Test::makeSolidImage(200, 100, QColor(0, 0, 255))));
    RenderRecipe recipe = borderOnly(0);
    // The import has to come before the render that looks the asset up. Zero border and zero
    // padding put the logo's corner on the canvas corner.
    recipe.logo = LogoConfiguration{.asset = ManagedLogoStore::importAsset(QUrl::fromLocalFile(source), logoFolder())};
    recipe.logo->position = CaptionPosition::imageTopLeft;
    recipe.logo->horizontalPadding = 0;
    recipe.logo->verticalPadding = 0;

    const QImage image = PreviewRenderer::render(photo(), recipe, logoFolder()).image();
    // 18 % of the photo's width, at the preview's scale: 288 × 144 pixels in the top left corner.
    EXPECT_EQ(Tessary::Test::rgbaAt(image, 10, 10), (Rgba{0, 0, 255, 255}));
    // Just inside the far corner of the logo, so one drawn noticeably smaller would miss this
    // point.
    EXPECT_EQ(Tessary::Test::rgbaAt(image, 280, 140), (Rgba{0, 0, 255, 255}));
}

enum class Expected { image, cancellation, missingLogo, invalidRecipe };

struct OutcomeCase
{
    const char *name;
    bool logoPresentInRecipe;
    bool logoEnabled;
    bool cancelledBefore;
    double borderWidth;
    Expected expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name on failure instead
// of raw bytes.
void PrintTo(const OutcomeCase &row, std::ostream *os)
{
    *os << row.name;
}

class PreviewRendererOutcomeTest
    : public PreviewRendererTest
    , public ::testing::WithParamInterface<OutcomeCase>
{ };

// The logo of every row names a file that is not in the store.
TEST_P(PreviewRendererOutcomeTest, PassesOnTheFailureOfTheStepThatFailed)
{
    const OutcomeCase &row = GetParam();
    RenderRecipe recipe = borderOnly(row.borderWidth);
    if (row.logoPresentInRecipe) {
        recipe.logo = LogoConfiguration{
            .asset = {QUuid::createUuid(), QStringLiteral("Removed"), QStringLiteral("REMOVED.png")},
            .isEnabled = row.logoEnabled};
    }
    std::stop_source stopSource;
    if (row.cancelledBefore)
        stopSource.request_stop();

    // Stays empty for a null image or an error of another kind. As each row expects a value, such
    // a result fails the comparison instead of passing unnoticed.
    std::optional<Expected> outcome;
    try {
        const PixelImage image = PreviewRenderer::render(photo(), recipe, logoFolder(), stopSource.get_token());
        outcome = image.isNull() ? std::nullopt : std::optional(Expected::image);
    } catch (const CancellationError &) {
        outcome = Expected::cancellation;
    } catch (const LogoAssetError &error) {
        if (error.kind() == LogoAssetError::Kind::missingManagedAsset)
            outcome = Expected::missingLogo;
    } catch (const ImagePipelineError &error) {
        if (error.kind() == ImagePipelineError::Kind::invalidRenderRecipe)
            outcome = Expected::invalidRecipe;
    }
    EXPECT_EQ(outcome, row.expected);
}

// The row name becomes part of the test name, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Renders, PreviewRendererOutcomeTest,
                         ::testing::Values(
                             // Off: the store is not asked at all, so the missing file does not matter.
                             OutcomeCase{"SwitchedOffLogoIsNotRead", true, false, false, 120, Expected::image},
                             // The rest of the frame could be drawn, but the preview fails.
                             OutcomeCase{"MissingLogoFailsThePreview", true, true, false, 120, Expected::missingLogo},
                             // Cancelled before the call: the cancellation comes before the logo store is touched.
                             OutcomeCase{"CancelledBeforeTheCall", true, true, true, 120, Expected::cancellation},
                             OutcomeCase{"CancelledWithoutLogo", false, false, true, 120, Expected::cancellation},
                             OutcomeCase{"NonFiniteBorder", false, false, false,
                                         std::numeric_limits<double>::infinity(), Expected::invalidRecipe}),
                         [](const ::testing::TestParamInfo<OutcomeCase> &row) { return std::string(row.param.name); });

} // namespace
