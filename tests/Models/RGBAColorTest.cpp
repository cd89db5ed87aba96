/*
 * Pins down that a color keeps its components as given and limits them only on the way out.
 * Reading JSON, equality and hash work on the stored doubles, even those outside 0 to 1, while the
 * spoken description and toQColor clamp. The tables and tests therefore feed NaN, infinities and
 * huge values to the outputs, and check that reading leaves unusual numbers alone.
 */
#include "Models/RGBAColor.h"

#include "Platform/JsonDecodingError.h"

#include <QJsonDocument>

#include <limits>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

struct DescriptionCase
{
    const char *name;
    RGBAColor color;
    const char *expected;
};

class RGBAColorDescriptionTest : public testing::TestWithParam<DescriptionCase>
{ };

TEST_P(RGBAColorDescriptionTest, NamesTheThreeComponentsAsBytes)
{
    EXPECT_EQ(GetParam().color.accessibilityDescription(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Colors, RGBAColorDescriptionTest,
    testing::Values(DescriptionCase{"Black", RGBAColor::black(), "red 0, green 0, blue 0"},
                    DescriptionCase{"White", RGBAColor::white(), "red 255, green 255, blue 255"},
                    DescriptionCase{"HalvesRoundAwayFromZero", {0.5, 0.25, 1, 0.3}, "red 128, green 64, blue 255"},
                    DescriptionCase{"AlphaIsNotMentioned", {0.2, 0.4, 0.6, 0}, "red 51, green 102, blue 153"},
                    DescriptionCase{"AboveOneClampsTo255", {1.5, 1.0000001, 3, 1}, "red 255, green 255, blue 255"},
                    DescriptionCase{"BelowZeroClampsTo0", {-0.2, -1e-9, -0.0, 1}, "red 0, green 0, blue 0"},
                    DescriptionCase{"NaNReadsAs0", {nan, 0.5, nan, nan}, "red 0, green 128, blue 0"},
                    DescriptionCase{"Infinities", {infinity, -infinity, 1e308, 1}, "red 255, green 0, blue 255"},
                    DescriptionCase{"BeyondTheIntegerRange", {-1e308, 1e20, 0.1, 1}, "red 0, green 255, blue 26"}),
    [](const testing::TestParamInfo<DescriptionCase> &param) { return std::string(param.param.name); });

TEST(RGBAColorTest, QColorIsSRGBWithClampedComponents)
{
    const QColor inRange = RGBAColor{0.5, 0.25, 1, 0.3}.toQColor();
    EXPECT_TRUE(inRange.isValid());
    EXPECT_EQ(inRange.spec(), QColor::Rgb);
    // QColor stores a component in 16 bits, in steps of about 0.000015, so 0.25 or 0.3 does not
    // come back exactly. The tolerance covers that step.
    EXPECT_NEAR(inRange.redF(), 0.5, 1e-4);
    EXPECT_NEAR(inRange.greenF(), 0.25, 1e-4);
    EXPECT_NEAR(inRange.blueF(), 1, 1e-4);
    EXPECT_NEAR(inRange.alphaF(), 0.3, 1e-4);

    const QColor wild = RGBAColor{1.5, nan, -3, 1e308}.toQColor();
    EXPECT_TRUE(wild.isValid());
    // The ends of the range are stored exactly, so clamped components can be compared without a
    // tolerance.
    EXPECT_EQ(wild.redF(), 1);
    EXPECT_EQ(wild.greenF(), 0);
    EXPECT_EQ(wild.blueF(), 0);
    EXPECT_EQ(wild.alphaF(), 1);
    // Alpha follows the same rule as the colors: NaN becomes 0, which makes the result fully
    // transparent.
    EXPECT_EQ((RGBAColor{infinity, -infinity, nan, nan}.toQColor()), QColor::fromRgbF(1, 0, 0, 0));
}

TEST(RGBAColorTest, EqualityAndHashFollowNumericValue)
{
    EXPECT_EQ((RGBAColor{0, 0.5, 1, 1}), (RGBAColor{-0.0, 0.5, 1, 1}));
    // Equal colors must hash alike, so the sign of a zero may not reach the hash.
    EXPECT_EQ(qHash(RGBAColor{0, 0.5, 1, 1}, 4), qHash(RGBAColor{-0.0, 0.5, 1, 1}, 4));
    EXPECT_NE((RGBAColor{nan, 0, 0, 1}), (RGBAColor{nan, 0, 0, 1}));
    EXPECT_NE(RGBAColor::black(), (RGBAColor{0, 0, 0, 0.99}));
}

// Needs well-formed text. A parse failure yields an empty object, which fromJson rejects like any
// other object without components.
RGBAColor readColor(const char *json)
{
    return RGBAColor::fromJson(QJsonDocument::fromJson(json).object());
}

TEST(RGBAColorJsonTest, ReadsTheFourComponentsAsTheyStand)
{
    // 1.5 and -0.25 must arrive unchanged, since limiting them is left to the outputs.
    EXPECT_EQ(readColor(R"({"red": 1.5, "green": -0.25, "blue": 0, "alpha": 1})"), (RGBAColor{1.5, -0.25, 0, 1}));
    EXPECT_EQ(readColor(R"({"alpha": 0.5, "blue": 3, "green": 2, "red": 1, "extra": "ignored"})"),
              (RGBAColor{1, 2, 3, 0.5}));
}

// No component has a default: absent, null, string and boolean all fail, and alpha is no
// exception.
TEST(RGBAColorJsonTest, EveryComponentIsARequiredNumber)
{
    for (const char *json :
         {R"({"red": 1, "green": 1, "blue": 1})", R"({"red": 1, "green": 1, "blue": 1, "alpha": null})",
          R"({"red": "1", "green": 1, "blue": 1, "alpha": 1})", R"({"red": 1, "green": true, "blue": 1, "alpha": 1})",
          R"({})"}) {
        // Adds the text to a failure message, as the loop would otherwise not show which one
        // failed.
        SCOPED_TRACE(json);
        EXPECT_THROW(readColor(json), JsonDecodingError);
    }
    EXPECT_THROW(RGBAColor::fromJson(QJsonValue("white")), JsonDecodingError);
    EXPECT_THROW(RGBAColor::fromJson(QJsonValue()), JsonDecodingError);
}

TEST(RGBAColorJsonTest, WritesAndReadsBack)
{
    const RGBAColor color{0.1, 0.2, 0.3, 0.4};
    const QJsonObject object = color.toJson();
    EXPECT_EQ(object.keys(), QStringList({"alpha", "blue", "green", "red"}));
    EXPECT_EQ(RGBAColor::fromJson(object), color);
    // Through text as well: doubles survive exactly.
    const QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Compact);
    EXPECT_EQ(RGBAColor::fromJson(QJsonDocument::fromJson(text).object()), color);
}

} // namespace
