/*
 * Converts small solid images, single colours and generated photographic images between profiles
 * and compares the resulting bytes with known values or with a second conversion. Pixels are
 * premultiplied RGBA with 8 bits per channel, written and read directly as bytes by the helpers,
 * so Qt's own colour handling can't hide an error. An image without a profile counts as sRGB
 * throughout. Tolerances cover rounding only; where pixels must stay untouched or two routes must
 * agree, the comparison is exact.
 */
#include "Platform/ColorMatcher.h"

#include "Support/ProfileFixtures.h"
#include "Support/TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <thread>
#include <vector>

using namespace Tessary;

namespace {

// Display P3 values (8-bit) of sRGB colours, worked out from the two sets of primaries, the D65
// white and the sRGB transfer curve.
struct P3Case
{
    const char *name;
    std::array<int, 3> srgb;
    std::array<int, 3> p3;
};

const P3Case p3Cases[] = {
    {"red", {255, 0, 0}, {234, 51, 35}},        {"green", {0, 255, 0}, {117, 251, 76}},
    {"blue", {0, 0, 255}, {0, 0, 245}},         {"white", {255, 255, 255}, {255, 255, 255}},
    {"grey", {128, 128, 128}, {128, 128, 128}}, {"sky", {51, 153, 230}, {82, 151, 224}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of P3Case.
// Failure messages then show the case name instead of raw bytes.
void PrintTo(const P3Case &value, std::ostream *os)
{
    *os << value.name;
}

// The components are stored as given, with no premultiplication here, so callers must pass colour
// values no greater than alpha, such as 128, 0, 0, 128 for half-transparent red.
QImage filled(int width, int height, QRgb premultipliedRgba)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    for (int y = 0; y < height; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // The bytes are written in R, G, B, A order because that is the memory layout of
            // RGBA8888 on every platform, whereas a QRgb is a packed integer whose byte order
            // depends on the machine.
            line[x * 4] = static_cast<uchar>(qRed(premultipliedRgba));
            line[x * 4 + 1] = static_cast<uchar>(qGreen(premultipliedRgba));
            line[x * 4 + 2] = static_cast<uchar>(qBlue(premultipliedRgba));
            line[x * 4 + 3] = static_cast<uchar>(qAlpha(premultipliedRgba));
        }
    }
    return image;
}

std::array<int, 4> pixelAt(const QImage &image, int x, int y)
{
    // The four-byte step holds only for 32-bit formats, and the result is in RGBA order only for
    // RGBA8888 images; no format is checked here.
    const uchar *p = image.constScanLine(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

void expectNear(const std::array<int, 4> &actual, const std::array<int, 4> &expected, int tolerance)
{
    for (size_t c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[c], expected[c], tolerance) << "component " << c;
}

class ColorMatcherP3Test : public ::testing::TestWithParam<P3Case>
{ };

} // namespace

TEST_P(ColorMatcherP3Test, OpaqueSRGBPixelsLandOnTheirDisplayP3Values)
{
    const P3Case &row = GetParam();
    const PixelImage source(filled(3, 2, qRgba(row.srgb[0], row.srgb[1], row.srgb[2], 255)));
    const auto converted = ColorMatcher::convert(source, ColorProfile::displayP3());
    ASSERT_TRUE(converted.has_value());
    ASSERT_TRUE(converted->profile().has_value());
    EXPECT_EQ(*converted->profile(), ColorProfile::displayP3());
    // Reads the last pixel of the 3 by 2 image, so a conversion that stops short of the final row
    // or column is noticed.
    expectNear(pixelAt(converted->image(), 2, 1), {row.p3[0], row.p3[1], row.p3[2], 255}, 1);
}

TEST_P(ColorMatcherP3Test, SolidColoursLandOnTheirDisplayP3Values)
{
    const P3Case &row = GetParam();
    const auto colour = ColorMatcher::convertColor(row.srgb[0] / 255.0, row.srgb[1] / 255.0, row.srgb[2] / 255.0, 1.0,
                                                   ColorProfile::displayP3());
    ASSERT_TRUE(colour.has_value());
    // The table holds whole numbers, which can be up to 0.5 from the exact value; 0.6 allows for
    // that and a little floating-point error.
    EXPECT_NEAR(colour->redF() * 255, row.p3[0], 0.6);
    EXPECT_NEAR(colour->greenF() * 255, row.p3[1], 0.6);
    EXPECT_NEAR(colour->blueF() * 255, row.p3[2], 0.6);
}

// The case names become part of the test names, so they must be unique and contain only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Colours, ColorMatcherP3Test, ::testing::ValuesIn(p3Cases),
                         [](const ::testing::TestParamInfo<P3Case> &param) { return std::string(param.param.name); });

TEST(ColorMatcherTest, TranslucentPixelsAreMatchedWithStraightAlpha)
{
    // Half-transparent sRGB red, premultiplied: the colour must come out as P3's red, premultiplied
    // again, and the alpha must survive the conversion.
    const PixelImage source(filled(2, 2, qRgba(128, 0, 0, 128)));
    const auto converted = ColorMatcher::convert(source, ColorProfile::displayP3());
    ASSERT_TRUE(converted.has_value());
    // Integer division gives 117, 25 and 17 for the colour channels. The fraction it drops is
    // below one, which the tolerance of 1 takes in. Converting the premultiplied 128 as if it were
    // a full colour would go wrong, because the transfer curve isn't linear.
    expectNear(pixelAt(converted->image(), 0, 0), {234 * 128 / 255, 51 * 128 / 255, 35 * 128 / 255, 128}, 1);

    const PixelImage clear(filled(2, 2, qRgba(0, 0, 0, 0)));
    const auto clearConverted = ColorMatcher::convert(clear, ColorProfile::displayP3());
    ASSERT_TRUE(clearConverted.has_value());
    // Fully transparent pixels have no straight colour to recover, since that would mean dividing
    // by an alpha of zero; they must come out as exact zeros.
    expectNear(pixelAt(clearConverted->image(), 1, 1), {0, 0, 0, 0}, 0);
}

TEST(ColorMatcherTest, EqualProfilesKeepThePixelsAndAMissingProfileIsSRGB)
{
    const PixelImage untagged(filled(4, 4, qRgba(10, 20, 30, 255)));
    const auto asSRGB = ColorMatcher::convert(untagged, ColorProfile::sRGB());
    ASSERT_TRUE(asSRGB.has_value());
    EXPECT_EQ(asSRGB->image().constBits(), untagged.image().constBits()); // shared, not copied
    // The pixels stay shared, but the result now carries the sRGB profile that the untagged source
    // lacked.
    EXPECT_EQ(*asSRGB->profile(), ColorProfile::sRGB());

    const PixelImage p3(filled(4, 4, qRgba(10, 20, 30, 255)), ColorProfile::displayP3());
    // The decision depends on both profiles: the same P3 image needs no work for a P3 target but
    // does for an sRGB one.
    EXPECT_FALSE(ColorMatcher::needsConversion(p3.profile(), ColorProfile::displayP3()));
    EXPECT_TRUE(ColorMatcher::needsConversion(p3.profile(), ColorProfile::sRGB()));
    EXPECT_FALSE(ColorMatcher::needsConversion(std::nullopt, ColorProfile::sRGB()));
}

TEST(ColorMatcherTest, DisplayP3BackToSRGBRoundTripsInGamutColours)
{
    QImage image
        = Tessary::Test::makePhotographicImage(64, 48, 7).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const auto there = ColorMatcher::convert(PixelImage(image), ColorProfile::displayP3());
    ASSERT_TRUE(there.has_value());
    const auto back = ColorMatcher::convert(*there, ColorProfile::sRGB());
    ASSERT_TRUE(back.has_value());
    // Two 8-bit roundings, the first in P3's larger gamut: dark saturated values move by up to 3.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 5)
            expectNear(pixelAt(back->image(), x, y), pixelAt(image, x, y), 3);
}

TEST(ColorMatcherTest, GraySourcesAreReadFromOneChannelAndGrayOrCmykOutputsAreRefused)
{
    const ColorProfile gray = Tessary::Test::grayProfile();
    ASSERT_EQ(gray.model(), ColorProfile::Model::gray);
    // A gray source still arrives as RGBA, with the gray level repeated in red, green and blue.
    const PixelImage source(filled(2, 1, qRgba(100, 100, 100, 255)), gray);
    const auto converted = ColorMatcher::convert(source, ColorProfile::sRGB());
    ASSERT_TRUE(converted.has_value());
    expectNear(pixelAt(converted->image(), 1, 0), {100, 100, 100, 255}, 1);

    const ColorProfile cmyk = Tessary::Test::cmykProfile();
    ASSERT_EQ(cmyk.model(), ColorProfile::Model::cmyk);
    EXPECT_FALSE(ColorMatcher::canHoldRgba(gray));
    EXPECT_FALSE(ColorMatcher::canHoldRgba(cmyk));
    // A default-constructed profile is refused as a target in the same way as gray and CMYK.
    EXPECT_FALSE(ColorMatcher::canHoldRgba(ColorProfile()));
    EXPECT_TRUE(ColorMatcher::canHoldRgba(ColorProfile::sRGB()));
    EXPECT_TRUE(ColorMatcher::canHoldRgba(ColorProfile::displayP3()));

    const PixelImage srgb(filled(2, 1, qRgba(100, 100, 100, 255)));
    EXPECT_FALSE(ColorMatcher::convert(srgb, gray).has_value());
    EXPECT_FALSE(ColorMatcher::convertColor(0.5, 0.5, 0.5, 1, cmyk).has_value());
    // CMYK is refused as a source too, unlike gray, because RGBA pixels can't carry its four ink
    // channels.
    EXPECT_FALSE(
        ColorMatcher::convert(PixelImage(filled(2, 1, qRgba(1, 2, 3, 255)), cmyk), ColorProfile::sRGB()).has_value());
}

TEST(ColorMatcherTest, ColourComponentsAreClampedAndNaNBecomesZero)
{
    const double nan = std::nan("");
    // The inputs become 1, 0, 0 and alpha 1. NaN needs its own handling, since comparisons with it
    // are false and an ordinary clamp can let it through.
    const auto colour = ColorMatcher::convertColor(1.5, -2, nan, 7, ColorProfile::sRGB());
    ASSERT_TRUE(colour.has_value());
    EXPECT_FLOAT_EQ(colour->redF(), 1.0f);
    EXPECT_FLOAT_EQ(colour->greenF(), 0.0f);
    EXPECT_FLOAT_EQ(colour->blueF(), 0.0f);
    EXPECT_FLOAT_EQ(colour->alphaF(), 1.0f);

    const auto p3 = ColorMatcher::convertColor(nan, 1e308, -1e308, nan, ColorProfile::displayP3());
    ASSERT_TRUE(p3.has_value());
    EXPECT_NEAR(p3->redF() * 255, 117, 0.6); // (0, 1, 0): sRGB green
    EXPECT_NEAR(p3->greenF() * 255, 251, 0.6);
    // The NaN alpha becomes 0, yet red and green keep their converted values, so the returned
    // colour isn't premultiplied.
    EXPECT_FLOAT_EQ(p3->alphaF(), 0.0f);
}

TEST(ColorMatcherTest, ConvertsIntoARectangleOfALargerImageAndLeavesTheRest)
{
    QImage destination = filled(10, 8, qRgba(1, 2, 3, 4));
    const QImage source = filled(4, 3, qRgba(255, 0, 0, 255));
    // The 4 by 3 source placed at (5, 4) covers columns 5 to 8 and rows 4 to 6. The checks below
    // read its first and last pixel, then pixels just outside on the left, beyond the lower right
    // corner, and above.
    ASSERT_TRUE(ColorMatcher::convertInto(source, std::nullopt, destination, QPoint(5, 4), ColorProfile::displayP3()));
    expectNear(pixelAt(destination, 5, 4), {234, 51, 35, 255}, 1);
    expectNear(pixelAt(destination, 8, 6), {234, 51, 35, 255}, 1);
    expectNear(pixelAt(destination, 4, 4), {1, 2, 3, 4}, 0);
    expectNear(pixelAt(destination, 9, 7 - 0), {1, 2, 3, 4}, 0);
    expectNear(pixelAt(destination, 5, 3), {1, 2, 3, 4}, 0);

    // A rectangle that does not fit is refused and nothing is written.
    EXPECT_FALSE(ColorMatcher::convertInto(source, std::nullopt, destination, QPoint(7, 0), ColorProfile::displayP3()));
    // At x = 7 the source would need columns 7 to 10, but the last column is 9. Column 7 itself
    // would fit, so its old value shows that the copy wasn't merely cut off at the edge.
    expectNear(pixelAt(destination, 7, 0), {1, 2, 3, 4}, 0);
}

TEST(ColorMatcherTest, LargeImagesConvertedInParallelMatchRowByRowConversion)
{
    const QImage image
        = Tessary::Test::makePhotographicImage(1100, 1000, 3).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const auto converted = ColorMatcher::convert(PixelImage(image), ColorProfile::displayP3());
    ASSERT_TRUE(converted.has_value());
    // Samples the first and last rows and both sides of the step from row 31 to 32, where work
    // split into blocks of rows could go wrong.
    for (const int row : {0, 31, 32, 63, 500, 998, 999}) {
        const auto single = ColorMatcher::convert(PixelImage(image.copy(0, row, 1100, 1)), ColorProfile::displayP3());
        ASSERT_TRUE(single.has_value());
        // The match must be exact, because how the work is divided may not change any byte.
        // Comparing 1100 * 4 bytes leaves out any padding at the end of a row.
        EXPECT_EQ(0, std::memcmp(single->image().constScanLine(0), converted->image().constScanLine(row), 1100 * 4))
            << "row " << row;
    }
}

TEST(ColorMatcherTest, ConcurrentConversionsAgree)
{
    const QImage image
        = Tessary::Test::makePhotographicImage(200, 150, 5).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const auto reference = ColorMatcher::convert(PixelImage(image), ColorProfile::displayP3());
    ASSERT_TRUE(reference.has_value());
    // Sized before the threads start, so each thread writes only its own element and the vector is
    // never reallocated under them.
    std::vector<QImage> results(8);
    {
        // The jthreads join when this vector leaves the inner block, so every result is complete
        // before the comparisons read it.
        std::vector<std::jthread> threads;
        for (size_t i = 0; i < results.size(); ++i)
            threads.emplace_back([&results, &image, i] {
                // Even threads convert to P3 while odd ones ask for sRGB, which leaves the pixels
                // as they were, so conversions with different targets overlap.
                const auto target = i % 2 == 0 ? ColorProfile::displayP3() : ColorProfile::sRGB();
                const auto converted = ColorMatcher::convert(PixelImage(image), target);
                // A failed conversion leaves a null image in the slot, which then fails the
                // comparison on the main thread.
                if (converted)
                    results[i] = converted->image();
            });
    }
    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i], i % 2 == 0 ? reference->image() : image) << "thread " << i;
}
