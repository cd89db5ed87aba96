/*
 * Pins down how decimals are written and read in a locale. Two tables of cases are run through
 * formattedDecimal and parsedDecimal, and each row is checked in US English and in German, where
 * point and comma swap roles. Single tests then cover the C locale, number options, an Arabic
 * locale, the sign of zero and the round trip from value to text and back.
 */
#include "Platform/DecimalFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

using namespace Tessary;

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);

struct FormatCase
{
    const char *name;
    double value;
    int fractionDigits;
    const char *english; // en_US, UTF-8
    const char *german; // de_DE
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of FormatCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.name;
}

class DecimalFormatTest : public testing::TestWithParam<FormatCase>
{ };

TEST_P(DecimalFormatTest, WritesFixedDigitsInTheLocale)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(formattedDecimal(c.value, c.fractionDigits, english), QString::fromUtf8(c.english)) << "en_US";
    EXPECT_EQ(formattedDecimal(c.value, c.fractionDigits, german), QString::fromUtf8(c.german)) << "de_DE";
}

constexpr double infinity = std::numeric_limits<double>::infinity();

// Ties go to the even digit and are judged on the shortest decimal form: 0.35 lies between 0.3 and
// 0.4 and gives 0.4, while 0.25 gives 0.2. A carry may add a digit and with it a group separator,
// as 999.5 becomes 1,000. A result that rounds to zero loses its minus sign, so -0.04 with one
// digit is 0.0. A digit count of -1 acts as 0. The row names become test names, so they must be
// unique and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    DecimalFormat, DecimalFormatTest,
    testing::Values(
        FormatCase{"TieRoundsDownToEven", 2.5, 0, "2", "2"}, FormatCase{"TieRoundsUpToEven", 3.5, 0, "4", "4"},
        FormatCase{"AboveTieRoundsUp", 2.500001, 0, "3", "3"}, FormatCase{"BelowTieRoundsDown", 37.4, 0, "37", "37"},
        FormatCase{"CaptionSizeRoundsUp", 47.6, 0, "48", "48"},
        // 0.35 is a little below 0.35 in binary; its shortest form is a tie.
        FormatCase{"ShortestFormTieToEvenUp", 0.35, 1, "0.4", "0,4"},
        FormatCase{"ShortestFormTieToEvenDown", 0.25, 1, "0.2", "0,2"},
        FormatCase{"TwoDigitTie", 1.125, 2, "1.12", "1,12"}, FormatCase{"PercentOfOpacity", 7.5, 0, "8", "8"},
        FormatCase{"PadsFractionDigits", 4, 1, "4.0", "4,0"}, FormatCase{"PadsSeveralDigits", 0.5, 3, "0.500", "0,500"},
        FormatCase{"KeepsLeadingFractionZeros", 1.05, 2, "1.05", "1,05"},
        FormatCase{"CarriesIntoIntegerPart", 9.96, 1, "10.0", "10,0"},
        FormatCase{"CarriesIntoNewDigit", 999.5, 0, "1,000", "1.000"},
        FormatCase{"GroupsThousands", 1234567.25, 1, "1,234,567.2", "1.234.567,2"},
        FormatCase{"GroupsWholeNumbers", 1200, 0, "1,200", "1.200"}, FormatCase{"NegativeZero", -0.0, 0, "0", "0"},
        FormatCase{"NegativeZeroWithDigits", -0.0, 1, "0.0", "0,0"},
        FormatCase{"NegativeRoundingToZero", -0.04, 1, "0.0", "0,0"},
        FormatCase{"NegativeTieToZero", -0.5, 0, "0", "0"}, FormatCase{"NegativeKeepsSign", -2.25, 1, "-2.2", "-2,2"},
        FormatCase{"NegativeRoundsAway", -1.0 / 3, 1, "-0.3", "-0,3"},
        FormatCase{"NegativeDigitCountIsZero", 12.7, -1, "13", "13"},
        FormatCase{"TinyValue", 1e-300, 2, "0.00", "0,00"}, FormatCase{"ChannelOfSwatch", 0.18 * 255, 0, "46", "46"},
        FormatCase{"Infinity", infinity, 0, "inf", "inf"}),
    [](const testing::TestParamInfo<FormatCase> &param) { return std::string(param.param.name); });

TEST(DecimalFormat, CLocaleHasNoGrouping)
{
    EXPECT_EQ(formattedDecimal(1234567.5, 1, QLocale::c()), QStringLiteral("1234567.5"));
    EXPECT_EQ(formattedDecimal(-1200, 0, QLocale::c()), QStringLiteral("-1200"));
}

TEST(DecimalFormat, FollowsTheLocalesNumberOptions)
{
    QLocale ungrouped = english;
    // Number options belong to the locale value, so they are set on a copy and the shared constant
    // keeps its grouping for the other tests.
    ungrouped.setNumberOptions(QLocale::OmitGroupSeparator);
    EXPECT_EQ(formattedDecimal(1200, 0, ungrouped), QStringLiteral("1200"));
}

TEST(DecimalFormat, WritesTheLocalesOwnDigits)
{
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    // The expected text comes from QLocale itself, because the digits and separator depend on its
    // locale data. 12.5 is exact with one digit, so no rounding rule can make the two sides
    // differ.
    EXPECT_EQ(formattedDecimal(12.5, 1, arabic), arabic.toString(12.5, 'f', 1));
}

struct ParseCase
{
    const char *name;
    const char *text; // UTF-8
    // An empty optional means that the text must be rejected in that locale.
    std::optional<double> english;
    std::optional<double> german;
};

void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

class DecimalParseTest : public testing::TestWithParam<ParseCase>
{ };

TEST_P(DecimalParseTest, ReadsOnlyFiniteNumbersOfTheLocale)
{
    const ParseCase &c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    // Optionals compare by value and an empty one equals only another empty one. Since -0.0 ==
    // 0.0, this check cannot see the sign of a zero; NegativeZeroParsesAsPositiveZero does that.
    EXPECT_EQ(parsedDecimal(text, english), c.english) << "en_US";
    EXPECT_EQ(parsedDecimal(text, german), c.german) << "de_DE";
}

// The same text may be valid in both locales with different values: "1,200" is 1200 in English and
// 1.2 in German. "1,20" is no valid English grouping, as a group needs three digits. 1e400 is
// beyond the largest double, about 1.8e308, and is rejected rather than read as infinity.
INSTANTIATE_TEST_SUITE_P(
    DecimalFormat, DecimalParseTest,
    testing::Values(ParseCase{"Whole", "128", 128.0, 128.0}, ParseCase{"PointDecimal", "2.5", 2.5, std::nullopt},
                    ParseCase{"CommaDecimal", "2,5", std::nullopt, 2.5}, ParseCase{"Grouped", "1,200", 1200.0, 1.2},
                    ParseCase{"GroupedGerman", "1.200", 1.2, 1200.0},
                    ParseCase{"MisplacedGroup", "1,20", std::nullopt, 1.2}, ParseCase{"Negative", "-20", -20.0, -20.0},
                    ParseCase{"NegativeZeroIsZero", "-0", 0.0, 0.0}, ParseCase{"SurroundingBlanks", " 50 ", 50.0, 50.0},
                    ParseCase{"Empty", "", std::nullopt, std::nullopt},
                    ParseCase{"Letters", "abc", std::nullopt, std::nullopt},
                    ParseCase{"TrailingText", "50px", std::nullopt, std::nullopt},
                    ParseCase{"NotANumber", "nan", std::nullopt, std::nullopt},
                    ParseCase{"NotANumberCapitals", "NaN", std::nullopt, std::nullopt},
                    ParseCase{"Infinity", "inf", std::nullopt, std::nullopt},
                    ParseCase{"NegativeInfinity", "-inf", std::nullopt, std::nullopt},
                    ParseCase{"OverflowingExponent", "1e400", std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<ParseCase> &param) { return std::string(param.param.name); });

TEST(DecimalFormat, NegativeZeroParsesAsPositiveZero)
{
    const std::optional<double> zero = parsedDecimal(QStringLiteral("-0"), english);
    ASSERT_TRUE(zero.has_value());
    EXPECT_FALSE(std::signbit(*zero));
}

TEST(DecimalFormat, ParsesWhatItFormats)
{
    for (const QLocale &locale : {english, german, QLocale::c()}) {
        // Each value is exact in binary and needs at most two decimals, so formatting with two
        // digits loses nothing and the comparison can be exact.
        for (const double value : {0.0, 2.5, -37.25, 1234567.5}) {
            EXPECT_EQ(parsedDecimal(formattedDecimal(value, 2, locale), locale), value) << value;
        }
    }
}

} // namespace
