/*
 * Checks how a pixel size is written for the user, with digits grouped by the default locale, and
 * how it behaves as a value: equality, hash, use in a set and conversion to QSizeF. The formatting
 * rows each set the process-wide default locale, and the fixture puts it back.
 */
#include "Models/PixelSize.h"

#include <QLocale>
#include <QSet>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

struct FormatCase
{
    const char *name;
    QLocale::Language language;
    QLocale::Territory territory;
    PixelSize size;
    const char *expected;
};

class PixelSizeFormatTest : public testing::TestWithParam<FormatCase>
{
protected:
    // The default locale belongs to the whole process, so a German row would otherwise change the
    // grouping seen by later tests.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_P(PixelSizeFormatTest, UsesTheDefaultLocalesGrouping)
{
    const FormatCase &c = GetParam();
    QLocale::setDefault(QLocale(c.language, c.territory));
    EXPECT_EQ(c.size.formatted(), QString::fromUtf8(c.expected));
}

// The last row's width is above 4,294,967,295, so it would not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Locales, PixelSizeFormatTest,
    testing::Values(
        FormatCase{"EnglishPhoto", QLocale::English, QLocale::UnitedStates, {6000, 4000}, "6,000 × 4,000 px"},
        FormatCase{"GermanPhoto", QLocale::German, QLocale::Germany, {6000, 4000}, "6.000 × 4.000 px"},
        FormatCase{"EnglishSmall", QLocale::English, QLocale::UnitedStates, {280, 187}, "280 × 187 px"},
        FormatCase{"EnglishZero", QLocale::English, QLocale::UnitedStates, {0, 0}, "0 × 0 px"},
        FormatCase{"GermanLarge", QLocale::German, QLocale::Germany, {50000, 1234567}, "50.000 × 1.234.567 px"},
        FormatCase{
            "EnglishBeyond32Bits", QLocale::English, QLocale::UnitedStates, {5000000000, 1}, "5,000,000,000 × 1 px"}),
    [](const testing::TestParamInfo<FormatCase> &param) { return std::string(param.param.name); });

TEST(PixelSizeTest, EqualityHashAndFloatingPointSize)
{
    const PixelSize size{6000, 4000};
    EXPECT_EQ(size, (PixelSize{6000, 4000}));
    EXPECT_NE(size, (PixelSize{4000, 6000}));
    EXPECT_EQ(qHash(size, 2), qHash(PixelSize{6000, 4000}, 2));
    // Three entries but two distinct sizes: the second repeats the first, and the third has its
    // sides swapped.
    EXPECT_EQ((QSet<PixelSize>{size, {6000, 4000}, {4000, 6000}}).size(), 2);
    EXPECT_EQ(size.toSizeF(), QSizeF(6000, 4000));
    EXPECT_EQ(PixelSize{}, (PixelSize{0, 0}));
}

} // namespace
