/*
 * Checks that rendering a photo while it is being decoded gives the same picture as rendering it
 * decoded whole. A stream case writes a JPEG, renders it with both renderStreamed and render, and
 * compares the two canvases byte for byte. The recording sink copies rows at the moment they are
 * reported, which exposes a row that is drawn on again later. The failure tests cover a truncated
 * file, a size mismatch and cancellation, and watch that a sink holding the canvas is told to let
 * go of it.
 */
#include "Imaging/ImageLoader.h"
#include "Imaging/ImagePipelineError.h"
#include "Imaging/ImageRenderer.h"
#include "Platform/CancellationError.h"
#include "Platform/ImageSource.h"

#include "Support/ImageFixtures.h"
#include "Support/LogoFixtures.h"
#include "Support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

using namespace Tessary;

namespace {

// The caption takes its text from metadata. Were these fields left out, there might be nothing to
// draw and the caption cases would prove little.
PhotoMetadata cameraMetadata()
{
    PhotoMetadata metadata;
    metadata.filename = QStringLiteral("IMG_0001.JPG");
    metadata.cameraMake = QStringLiteral("Canon");
    metadata.cameraModel = QStringLiteral("EOS R5");
    metadata.lens = QStringLiteral("RF 50mm");
    return metadata;
}

// Records what a streamed render tells its sink: each row's pixels at the moment it was reported
// final, and how often each row was reported.
class RecordingSink final : public RenderRowSink
{
public:
    // Keeps a raw pointer into the canvas, so the canvas must stay alive and in place until the
    // last row is reported. The lock is not taken here: this call has to be over before the first
    // rowsFinished. constBits avoids the deep copy that bits may make.
    void canvasReady(const QImage &canvas, const ColorProfile &profile) override
    {
        m_pixels = canvas.constBits();
        m_stride = canvas.bytesPerLine();
        m_rowBytes = qsizetype(canvas.width()) * 4;
        // The new image is uninitialised, so a row that is never reported holds arbitrary bytes;
        // rowsNotReportedOnce names such rows.
        m_snapshot = QImage(canvas.size(), canvas.format());
        m_reports.assign(size_t(canvas.height()), 0);
        m_profile = profile;
        ++m_readyCalls;
    }

    // The range is half open: firstRow is included, endRow is not. The lock lets reports come from
    // several threads, since they share the counters and the snapshot.
    void rowsFinished(int firstRow, int endRow) override
    {
        const std::lock_guard lock(m_mutex);
        for (int y = firstRow; y < endRow; ++y) {
            if (y < 0 || y >= int(m_reports.size())) {
                // A row outside the canvas is noted and skipped, because copying it would reach
                // beyond both buffers. The test still fails through rowsNotReportedOnce.
                m_outOfRange = true;
                continue;
            }
            ++m_reports[size_t(y)];
            // Copied during the call, because the canvas row may be overwritten afterwards, and
            // that is what the snapshot has to reveal.
            std::memcpy(m_snapshot.scanLine(y), m_pixels + y * m_stride, size_t(m_rowBytes));
        }
    }

    void abandon() override { ++m_abandonCalls; }

    // Rows reported other than once, as text for a failure message; empty when every row was
    // reported exactly once.
    std::string rowsNotReportedOnce() const
    {
        std::string rows;
        // A missing row 7 reads as 7×0, a row reported twice as 7×2.
        for (size_t y = 0; y < m_reports.size(); ++y)
            if (m_reports[y] != 1)
                rows += std::to_string(y) + "×" + std::to_string(m_reports[y]) + " ";
        return m_outOfRange ? rows + "(rows outside the canvas)" : rows;
    }

    const QImage &snapshot() const { return m_snapshot; }
    const ColorProfile &profile() const { return m_profile; }
    int readyCalls() const { return m_readyCalls; }
    int abandonCalls() const { return m_abandonCalls; }

private:
    // Guards the snapshot, the counters and m_outOfRange while rows are reported.
    std::mutex m_mutex;
    const uchar *m_pixels = nullptr;
    qsizetype m_stride = 0;
    qsizetype m_rowBytes = 0;
    QImage m_snapshot;
    std::vector<int> m_reports;
    bool m_outOfRange = false;
    ColorProfile m_profile = ColorProfile::sRGB();
    int m_readyCalls = 0;
    int m_abandonCalls = 0;
};

struct StreamCase
{
    std::string name;
    int width = 320;
    int height = 300;
    RenderRecipe recipe;
    bool withLogo = false;
    QByteArray icc; // embedded in the photo
};

void PrintTo(const StreamCase &value, std::ostream *os)
{
    *os << value.name;
}

StreamCase streamCase(std::string name, int width, int height, const RenderRecipe &recipe, bool withLogo = false,
                      const QByteArray &icc = {})
{
    StreamCase c;
    c.name = std::move(name);
    c.width = width;
    c.height = height;
    c.recipe = recipe;
    c.withLogo = withLogo;
    c.icc = icc;
    return c;
}

// On a photo 320 wide, 20 percent is 64 pixels, and the 90 × 40 test logo comes out about 28 high.
// That fits a border of 40 less the padding of 6, so the logo is not shrunk there.
LogoConfiguration logoAt(CaptionPosition position)
{
    LogoConfiguration logo;
    logo.asset.displayName = QStringLiteral("Logo");
    logo.asset.managedFilename = QStringLiteral("logo.png");
    logo.position = position;
    logo.widthPercent = 20;
    logo.horizontalPadding = 10;
    logo.verticalPadding = 6;
    logo.opacity = 0.8;
    return logo;
}

RenderRecipe plainRecipe()
{
    RenderRecipe recipe;
    recipe.borderWidth = 30;
    recipe.captionEnabled = false;
    return recipe;
}

// Several cases start from a copy of an earlier recipe, so an edit to one can reach others: a
// change to the caption over the photo also changes the Display P3 case.
std::vector<StreamCase> streamCases()
{
    std::vector<StreamCase> cases;
    RenderRecipe recipe;
    recipe.borderWidth = 40;
    recipe.captionFontSize = 24;
    cases.push_back(streamCase("CaptionInTheBorder", 320, 300, recipe));

    RenderRecipe over = recipe;
    // The caption and its shadow now cover photo rows, which become final when the caption is
    // drawn and not when they are decoded.
    over.captionPosition = CaptionPosition::imageBottomRight;
    cases.push_back(streamCase("CaptionWithShadowOverThePhoto", 320, 300, over));

    RenderRecipe logoOver = recipe;
    // Here the rows that must wait lie near the top of the photo, while the caption stays in the
    // border.
    logoOver.logo = logoAt(CaptionPosition::imageTopLeft);
    cases.push_back(streamCase("LogoOverThePhotoCaptionInTheBorder", 320, 300, logoOver, true));

    RenderRecipe logoBorder = recipe;
    logoBorder.logo = logoAt(CaptionPosition::borderTopLeft);
    cases.push_back(streamCase("LogoAndCaptionInTheBorder", 320, 300, logoBorder, true));

    RenderRecipe p3 = over;
    p3.outputColorProfile = OutputColorProfile::displayP3;
    cases.push_back(streamCase("MatchedIntoDisplayP3", 333, 271, p3));

    RenderRecipe preserved = recipe;
    preserved.outputColorProfile = OutputColorProfile::preserveSource;
    cases.push_back(
        streamCase("PreservingAnEmbeddedProfile", 320, 300, preserved, false, ColorProfile::displayP3().icc()));

    RenderRecipe matchedFromP3 = recipe;
    cases.push_back(
        streamCase("EmbeddedProfileMatchedIntoSRGB", 301, 257, matchedFromP3, false, ColorProfile::displayP3().icc()));

    RenderRecipe percent = recipe;
    percent.borderUnit = BorderUnit::percent;
    percent.borderWidth = 3.3; // 9.9 px: the photo lands on whole pixels all the same
    cases.push_back(streamCase("FractionalBorder", 301, 300, percent));

    RenderRecipe translucent = plainRecipe();
    translucent.borderColor = RGBAColor{0.2, 0.4, 0.6, 0.5};
    cases.push_back(streamCase("TranslucentBorderNoCaption", 250, 130, translucent));

    RenderRecipe none = plainRecipe();
    // One row without a border: the first row reported is also the last.
    none.borderWidth = 0;
    cases.push_back(streamCase("NoBorder", 97, 1, none));
    return cases;
}

class ImageRendererStreamedTest : public ::testing::TestWithParam<StreamCase>
{
protected:
    // Uses EXPECT because the ASSERT macros return without a value, which a function returning a
    // QString does not allow.
    QString writePhoto(int width, int height, const QByteArray &icc = {})
    {
        const QString path = m_dir.filePath(QStringLiteral("photo.jpg"));
        Tessary::Test::FixtureOptions options;
        options.iccProfile = icc;
        EXPECT_TRUE(Tessary::Test::writeJpeg(path, Tessary::Test::makePhotographicImage(width, height), options));
        return path;
    }

    // GoogleTest builds a new fixture for each test, so the fixed file name cannot collide. The
    // directory is deleted with the fixture.
    QTemporaryDir m_dir;
};

// Pixel for pixel, rows compared without their padding.
bool sameImages(const QImage &a, const QImage &b)
{
    // The loop reads both images by the size of the first, so a mismatch has to end the comparison
    // here. It also counts on four bytes per pixel.
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * 4) != 0)
            return false;
    return true;
}

} // namespace

TEST_P(ImageRendererStreamedTest, RowsAreFinalWhenReportedAndTheCanvasIsTheRendersOwn)
{
    const StreamCase &c = GetParam();
    const QString path = writePhoto(c.width, c.height, c.icc);
    const std::optional<ImageSource> source = ImageSource::create(path);
    // ASSERT ends the test here, since dereferencing an empty optional below would be undefined
    // behaviour.
    ASSERT_TRUE(source);
    const std::optional<StreamedDecode> streamed = source->streamedDecode();
    ASSERT_TRUE(streamed);
    std::optional<PixelImage> logo;
    // The logo's alpha of 180 lets what lies beneath show through, so a logo drawn before its
    // photo rows are in place would change the pixels.
    if (c.withLogo)
        logo = PixelImage(Tessary::Test::makeSolidImage(90, 40, QColor(200, 30, 90, 180)), std::nullopt);
    const PixelSize size{c.width, c.height};

    RecordingSink sink;
    const PixelImage framed = ImageRenderer::renderStreamed(*streamed, size, c.recipe, cameraMetadata(), logo, sink);
    const PixelImage expected
        = ImageRenderer::render(ImageLoader::loadFullResolution(QUrl::fromLocalFile(path)), size, c.recipe,
                                cameraMetadata(), logo, RenderSourceScale::fullResolution);

    EXPECT_EQ(sink.readyCalls(), 1);
    EXPECT_EQ(sink.abandonCalls(), 0);
    EXPECT_EQ(sink.rowsNotReportedOnce(), "");
    ASSERT_EQ(framed.image().size(), expected.image().size());
    EXPECT_EQ(framed.profileOrSRGB(), expected.profileOrSRGB());
    EXPECT_EQ(sink.profile(), expected.profileOrSRGB());
    EXPECT_TRUE(sameImages(framed.image(), expected.image())) << "the canvas differs from render()'s";
    // The comparison above settles that the finished canvas is right; this one settles that no row
    // changed between its report and the end.
    EXPECT_TRUE(sameImages(sink.snapshot(), framed.image())) << "a row changed after it was reported final";
}

INSTANTIATE_TEST_SUITE_P(Recipes, ImageRendererStreamedTest, ::testing::ValuesIn(streamCases()),
                         [](const auto &param) { return param.param.name; });

// Two thirds of the file still hold the header, so creating the source and the streamed decode
// succeeds and the error comes during rendering. By then the sink has the canvas, so one
// canvasReady must be matched by one abandon.
TEST(ImageRendererStreamedFailureTest, ATruncatedPhotoFailsAsADecodeAndLetsGoOfTheCanvas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(Tessary::Test::writeJpeg(path, Tessary::Test::makePhotographicImage(320, 400)));
    QByteArray bytes = Tessary::Test::readBytes(path);
    bytes.truncate(bytes.size() * 2 / 3);
    ASSERT_TRUE(Tessary::Test::writeBytes(path, bytes));
    const std::optional<ImageSource> source = ImageSource::create(path);
    ASSERT_TRUE(source);
    const std::optional<StreamedDecode> streamed = source->streamedDecode();
    ASSERT_TRUE(streamed);

    RecordingSink sink;
    try {
        ImageRenderer::renderStreamed(*streamed, {320, 400}, RenderRecipe::defaultRecipe(), cameraMetadata(),
                                      std::nullopt, sink);
        ADD_FAILURE() << "no error";
    } catch (const ImagePipelineError &error) {
        EXPECT_EQ(error.kind(), ImagePipelineError::Kind::decodingFailed);
    }
    EXPECT_EQ(sink.readyCalls(), 1);
    EXPECT_EQ(sink.abandonCalls(), 1);
}

TEST(ImageRendererStreamedFailureTest, ChecksComeInTheOrderOfRender)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(Tessary::Test::writeJpeg(path, Tessary::Test::makePhotographicImage(200, 100)));
    // The ImageSource is a temporary that is gone after this statement, and the decode is then
    // passed to every render in this test. It must therefore work without that object and for more
    // than one render.
    const std::optional<StreamedDecode> streamed = ImageSource::create(path)->streamedDecode();
    ASSERT_TRUE(streamed);

    {
        SCOPED_TRACE("a photo of another size");
        RecordingSink sink;
        try {
            // One pixel wider than the file's 200. The mismatch must be found before the sink is
            // given a canvas, hence no canvasReady below.
            ImageRenderer::renderStreamed(*streamed, {201, 100}, RenderRecipe::defaultRecipe(), cameraMetadata(),
                                          std::nullopt, sink);
            ADD_FAILURE() << "no error";
        } catch (const ImagePipelineError &error) {
            EXPECT_EQ(error.kind(), ImagePipelineError::Kind::fullResolutionMismatch);
        }
        EXPECT_EQ(sink.readyCalls(), 0);
    }
    for (const RenderCheckpoint point : {RenderCheckpoint::afterScale, RenderCheckpoint::afterBitmap,
                                         RenderCheckpoint::beforeCaption, RenderCheckpoint::beforeImage}) {
        // Both caption places are tried at each checkpoint, as a caption over the photo and one in
        // the border hold back different rows.
        for (const CaptionPosition position : {CaptionPosition::borderBottomRight, CaptionPosition::imageCenter}) {
            SCOPED_TRACE(int(point));
            RenderRecipe recipe = RenderRecipe::defaultRecipe();
            recipe.borderWidth = 20;
            recipe.captionFontSize = 12;
            recipe.captionPosition = position;
            // A stop request cannot be withdrawn, so each run needs its own source.
            std::stop_source stop;
            std::vector<RenderCheckpoint> seen;
            RecordingSink sink;
            EXPECT_THROW(ImageRenderer::renderStreamed(*streamed, {200, 100}, recipe, cameraMetadata(), std::nullopt,
                                                       sink, stop.get_token(),
                                                       [&](RenderCheckpoint reached) {
                                                           seen.push_back(reached);
                                                           if (reached == point)
                                                               stop.request_stop();
                                                       }),
                         CancellationError);
            ASSERT_FALSE(seen.empty());
            // No later checkpoint may be reported once the stop is requested, so the cancellation
            // is noticed before rendering moves on.
            EXPECT_EQ(seen.back(), point);
            // Past the bitmap the sink has the canvas and is told to let go of it.
            EXPECT_EQ(sink.abandonCalls(), sink.readyCalls());
        }
    }
}
