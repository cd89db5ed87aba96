/*
 * Checks that the two built-in profiles survive a round trip through their ICC bytes, that
 * unusable bytes are rejected, and that PixelImage converts its input to premultiplied RGBA while
 * keeping the profile.
 */
#include "Platform/ColorProfile.h"
#include "Platform/PixelImage.h"

#include <gtest/gtest.h>

using namespace Tessary;

TEST(ColorProfileTest, StandardProfilesReadBackWithTheirModelAndName)
{
    for (const ColorProfile *profile : {&ColorProfile::sRGB(), &ColorProfile::displayP3()}) {
        ASSERT_TRUE(profile->isValid());
        const auto parsed = ColorProfile::fromIcc(profile->icc());
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->model(), ColorProfile::Model::rgb);
        EXPECT_EQ(parsed->name(), profile->name());
    }
    EXPECT_FALSE(ColorProfile::sRGB() == ColorProfile::displayP3());
}

TEST(ColorProfileTest, GarbageBytesAreNoProfile)
{
    EXPECT_FALSE(ColorProfile::fromIcc(QByteArray()).has_value());
    // 200 bytes are more than the 128-byte ICC header, so this input has to be rejected for its
    // content, not just for being too short.
    EXPECT_FALSE(ColorProfile::fromIcc(QByteArray(200, 'x')).has_value());
}

TEST(PixelImageTest, ConvertsToPremultipliedRgba)
{
    // RGB32 has no alpha channel and a different byte order, so the constructor really has to
    // convert it.
    QImage source(4, 3, QImage::Format_RGB32);
    source.fill(Qt::red);
    const PixelImage image(source, ColorProfile::sRGB());
    EXPECT_EQ(image.image().format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(image.width(), 4);
    EXPECT_EQ(image.image().pixelColor(1, 1), QColor(Qt::red));
    ASSERT_TRUE(image.profile().has_value());
}
