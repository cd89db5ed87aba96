/*
 * Checks how EXIF numbers become orientations and which of them exchange width and height.
 */
#include "Platform/ImageOrientation.h"

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

TEST(ImageOrientationTest, OnlyTheEightExifValuesNameAnOrientation)
{
    EXPECT_EQ(imageOrientationFromExif(1), ImageOrientation::up);
    EXPECT_EQ(imageOrientationFromExif(4), ImageOrientation::downMirrored);
    EXPECT_EQ(imageOrientationFromExif(6), ImageOrientation::right);
    EXPECT_EQ(imageOrientationFromExif(8), ImageOrientation::left);
    // The neighbours of the range and two values that conversion could disguise: 65542 is 65536 +
    // 6 and would turn into 6 if cut to 16 bits.
    for (const qint64 other : {qint64(0), qint64(9), qint64(-6), qint64(65542)})
        EXPECT_FALSE(imageOrientationFromExif(other).has_value()) << other;

    EXPECT_EQ(imageOrientationOrUp(std::nullopt), ImageOrientation::up);
    EXPECT_EQ(imageOrientationOrUp(9), ImageOrientation::up);
    EXPECT_EQ(imageOrientationOrUp(7), ImageOrientation::rightMirrored);
}

TEST(ImageOrientationTest, TheQuarterTurnsSwapWidthAndHeight)
{
    // Values 5 to 8 include a quarter turn.
    for (qint64 value = 1; value <= 8; ++value)
        EXPECT_EQ(swapsDimensions(*imageOrientationFromExif(value)), value >= 5) << value;
}

} // namespace
