/*
 * Checks the text that MetadataTemplateExpander::expand makes from a caption template and a
 * PhotoMetadata, using three tables of cases. The first varies the template to pin down
 * replacement and clean-up, the second tries one token at a time against a filled record and an
 * empty one, and the third formats {captureDate} under different locales and zones. Each table
 * feeds a parameterised test, so a new case is a new row. Tests that depend on locale or zone set
 * them through scoped guards before they call expand.
 */
#include "Metadata/MetadataTemplateExpander.h"

#include "Models/MetadataToken.h"

#include "MetadataTestSupport.h"

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

// Sets only make, model and lens. The other optional fields stay absent, and cases rely on that:
// the {title} line vanishes in EmptyLineDropped because there is no title here.
PhotoMetadata canon()
{
    PhotoMetadata metadata{.filename = QStringLiteral("IMG_0001.JPG")};
    metadata.cameraMake = QStringLiteral("Canon");
    metadata.cameraModel = QStringLiteral("EOS R5");
    metadata.lens = QStringLiteral("RF 50mm");
    return metadata;
}

// The record comes in by value, so the caller's one is untouched and calls can be nested to clear
// several fields. The member pointer fits the optional text fields, not filename or captureDate.
PhotoMetadata without(PhotoMetadata metadata, std::optional<QString> PhotoMetadata::*field)
{
    metadata.*field = std::nullopt;
    return metadata;
}

PhotoMetadata with(PhotoMetadata metadata, std::optional<QString> PhotoMetadata::*field, const char *value)
{
    metadata.*field = QString::fromUtf8(value);
    return metadata;
}

// ---- Replacement and clean-up ------------------------------------------------------------------

struct ExpandCase
{
    // Becomes the last part of the GoogleTest name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char *name;
    const char *captionTemplate; // UTF-8
    PhotoMetadata metadata;
    const char *expected; // UTF-8
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ExpandCase.
void PrintTo(const ExpandCase &c, std::ostream *os)
{
    *os << c.name;
}

class Expand : public testing::TestWithParam<ExpandCase>
{ };

TEST_P(Expand, GivesTheCaptionText)
{
    const ExpandCase &c = GetParam();
    // The literals hold characters beyond ASCII, such as · and —, so both sides are decoded as
    // UTF-8 before they are compared.
    EXPECT_EQ(MetadataTemplateExpander::expand(QString::fromUtf8(c.captionTemplate), c.metadata),
              QString::fromUtf8(c.expected));
}

// Lacks the fields that {camera} and {lens} draw on, so "{camera} · {lens}" shrinks to a lone
// separator, which must be cleaned away to an empty text.
const PhotoMetadata noCamera
    = without(without(without(canon(), &PhotoMetadata::cameraMake), &PhotoMetadata::cameraModel), &PhotoMetadata::lens);

// Separators are trimmed only at the ends of a line: without a lens, "{camera} · {lens} · {iso}"
// keeps both dots and just the doubled blank between them collapses. A leading hyphen goes too,
// unless it is the sign of a number, so "· -0.3 EV" becomes "-0.3 EV". A carriage return plus line
// feed makes an extra empty line, which is dropped like other blank lines. A title of "{year}"
// comes out unchanged because inserted values are not searched for tokens; a second pass would
// leave nothing, as canon() has no date.
INSTANTIATE_TEST_SUITE_P(
    MetadataTemplateExpander, Expand,
    testing::Values(
        ExpandCase{"DefaultCaption", "{camera} · {lens}", canon(), "Canon EOS R5 · RF 50mm"},
        ExpandCase{"DanglingSeparatorTrimmed", "{camera} · {lens}", without(canon(), &PhotoMetadata::lens),
                   "Canon EOS R5"},
        ExpandCase{"LeadingSeparatorTrimmed", "{camera} · {lens}",
                   without(without(canon(), &PhotoMetadata::cameraMake), &PhotoMetadata::cameraModel), "RF 50mm"},
        ExpandCase{"NothingLeftIsEmpty", "{camera} · {lens}", noCamera, ""},
        ExpandCase{"InnerSeparatorsStay", "{camera} · {lens} · {iso}",
                   with(without(canon(), &PhotoMetadata::lens), &PhotoMetadata::iso, "100"), "Canon EOS R5 · · 100"},
        ExpandCase{"EmptyLineDropped", "{camera}\n{title}", canon(), "Canon EOS R5"},
        ExpandCase{"LinesJoinedWithLineFeed", "{camera}\n{lens}", canon(), "Canon EOS R5\nRF 50mm"},
        ExpandCase{"CarriageReturnLineFeedSplitsTwice", "{camera}\r\n{lens}", canon(), "Canon EOS R5\nRF 50mm"},
        ExpandCase{"EveryLineBreakSplits", "a\rb\u000Bc\u000Cd\u0085e\u2028f\u2029g", canon(), "a\nb\nc\nd\ne\nf\ng"},
        ExpandCase{"NoTrailingLineBreak", "{camera}\n\n", canon(), "Canon EOS R5"},
        ExpandCase{"WrongCaseStays", "{ISO} {Lens}", canon(), "{ISO} {Lens}"},
        ExpandCase{"UnknownTokenStays", "{foo} {lens}", canon(), "{foo} RF 50mm"},
        ExpandCase{"EmptyBracesStay", "{}{lens}", canon(), "{}RF 50mm"},
        ExpandCase{"DoubleOpeningBrace", "{{camera}", canon(), "{Canon EOS R5"},
        ExpandCase{"UnclosedBraceStays", "{camera", canon(), "{camera"},
        ExpandCase{"UnclosedBraceBeforeToken", "{x {lens}", canon(), "{x RF 50mm"},
        ExpandCase{"EveryOccurrenceReplaced", "{lens}/{lens}", canon(), "RF 50mm/RF 50mm"},
        ExpandCase{"InsertedTextIsNotExpandedAgain", "{title}", with(canon(), &PhotoMetadata::title, "{year}"),
                   "{year}"},
        ExpandCase{"OnlySeparatorsIsEmpty", " · | — \n · ", canon(), ""}, ExpandCase{"EmptyTemplate", "", canon(), ""},
        ExpandCase{"TrimsEveryCleanUpCharacterAtTheEnds", " -|—·a·—|- ", canon(), "a"},
        ExpandCase{"HyphenSeparatorTrimmed", "- {lens} -", canon(), "RF 50mm"},
        ExpandCase{"LeadingNegativeNumberKeepsItsSign", "{exposureCompensation} · {iso}",
                   with(with(canon(), &PhotoMetadata::exposureCompensation, "-1 EV"), &PhotoMetadata::iso, "100"),
                   "-1 EV · 100"},
        ExpandCase{"NegativeNumberAfterTrimmedSeparator", "{lens} · {exposureCompensation}",
                   with(without(canon(), &PhotoMetadata::lens), &PhotoMetadata::exposureCompensation, "-0.3 EV"),
                   "-0.3 EV"},
        ExpandCase{"PositiveNumberKeepsPlus", "{exposureCompensation}",
                   with(canon(), &PhotoMetadata::exposureCompensation, "+0.7 EV"), "+0.7 EV"},
        ExpandCase{"TrailingHyphenAfterDigitTrimmed", "{iso}-", with(canon(), &PhotoMetadata::iso, "100"), "100"},
        ExpandCase{"TabsAndBlanksCollapse", "{camera}\t \t{lens}  x", canon(), "Canon EOS R5 RF 50mm x"},
        ExpandCase{"NoBreakSpaceInsideStays", "a\u00A0\u00A0b", canon(), "a\u00A0\u00A0b"},
        ExpandCase{"NoBreakSpaceAtTheEndsTrimmed", "\u00A0a\u00A0", canon(), "a"},
        ExpandCase{"SeparatorsInsideStay", "a — b | c - d", canon(), "a — b | c - d"},
        ExpandCase{"BlankLinesDropped", "a\n \t \nb", canon(), "a\nb"},
        ExpandCase{"ValuesAreCleanedLikeText", "{title}", with(canon(), &PhotoMetadata::title, " · Dawn\tat sea · "),
                   "Dawn at sea"}),
    [](const testing::TestParamInfo<ExpandCase> &param) { return std::string(param.param.name); });

// ---- Every token -------------------------------------------------------------------------------

struct TokenCase
{
    MetadataToken token;
    const char *expected; // en_US, UTC
};

void PrintTo(const TokenCase &c, std::ostream *os)
{
    *os << storedString(c.token).toStdString();
}

class TokenValue : public testing::TestWithParam<TokenCase>
{ };

TEST_P(TokenValue, FillsItsPlaceholder)
{
    // {captureDate} follows the default locale, so without this guard the expected "May 1, 2024"
    // would depend on the machine.
    Testing::ScopedDefaultLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
    // Pins the day as well: 14:30 UTC is already May 2 in zones ten hours ahead.
    Testing::ScopedTimeZone zone("UTC");
    PhotoMetadata metadata{.filename = QStringLiteral("IMG_0001.JPG")};
    // Each field gets a value that no other field has, so a token that reads the wrong one fails.
    metadata.captureDate = QDateTime(QDate(2024, 5, 1), QTime(14, 30), Qt::UTC);
    metadata.cameraMake = QStringLiteral("Canon");
    metadata.cameraModel = QStringLiteral("EOS R5");
    metadata.lens = QStringLiteral("RF 50mm");
    metadata.focalLength = QStringLiteral("50 mm");
    metadata.aperture = QStringLiteral("f/1.2");
    metadata.shutterSpeed = QStringLiteral("1/250 s");
    metadata.iso = QStringLiteral("100");
    metadata.exposureCompensation = QStringLiteral("+0.7 EV");
    metadata.artist = QStringLiteral("Ann");
    metadata.copyright = QStringLiteral("© Ann");
    metadata.title = QStringLiteral("Dawn");
    metadata.caption = QStringLiteral("Harbour");
    const TokenCase &c = GetParam();
    // templateValue() supplies the template text for the token. The second check uses an empty
    // filename and no optional fields; QString() compares equal to any empty string, null or not.
    EXPECT_EQ(MetadataTemplateExpander::expand(templateValue(c.token), metadata), QString::fromUtf8(c.expected));
    // Absent values leave nothing behind.
    EXPECT_EQ(MetadataTemplateExpander::expand(templateValue(c.token), PhotoMetadata{.filename = QString()}),
              QString());
}

// camera and year have no field of their own: one joins make and model, the other comes from
// captureDate. The rows are listed by hand, so a new token is covered only once it gets a row
// here.
INSTANTIATE_TEST_SUITE_P(
    MetadataTemplateExpander, TokenValue,
    testing::Values(TokenCase{MetadataToken::filename, "IMG_0001.JPG"},
                    TokenCase{MetadataToken::captureDate, "May 1, 2024"},
                    TokenCase{MetadataToken::camera, "Canon EOS R5"}, TokenCase{MetadataToken::cameraMake, "Canon"},
                    TokenCase{MetadataToken::cameraModel, "EOS R5"}, TokenCase{MetadataToken::lens, "RF 50mm"},
                    TokenCase{MetadataToken::focalLength, "50 mm"}, TokenCase{MetadataToken::aperture, "f/1.2"},
                    TokenCase{MetadataToken::shutterSpeed, "1/250 s"}, TokenCase{MetadataToken::iso, "100"},
                    TokenCase{MetadataToken::exposureCompensation, "+0.7 EV"}, TokenCase{MetadataToken::artist, "Ann"},
                    TokenCase{MetadataToken::copyright, "© Ann"}, TokenCase{MetadataToken::title, "Dawn"},
                    TokenCase{MetadataToken::caption, "Harbour"}, TokenCase{MetadataToken::year, "2024"}),
    [](const testing::TestParamInfo<TokenCase> &param) { return storedString(param.param.token).toStdString(); });

// ---- Capture date ------------------------------------------------------------------------------

struct DateCase
{
    const char *name;
    QLocale locale;
    const char *zone;
    // Given in UTC; the day printed is the one this instant falls on in the row's zone.
    QDateTime instant;
    const char *expected; // UTF-8
};

void PrintTo(const DateCase &c, std::ostream *os)
{
    *os << c.name;
}

class CaptureDateText : public testing::TestWithParam<DateCase>
{ };

TEST_P(CaptureDateText, IsAnAbbreviatedDateInTheCurrentLocaleAndZone)
{
    const DateCase &c = GetParam();
    // Both guards must exist before expand runs. They restore the old values when the test body
    // ends, even after a failed check.
    Testing::ScopedDefaultLocale locale(c.locale);
    Testing::ScopedTimeZone zone(c.zone);
    PhotoMetadata metadata{.filename = QStringLiteral("a.jpg")};
    metadata.captureDate = c.instant;
    EXPECT_EQ(MetadataTemplateExpander::expand(QStringLiteral("{captureDate}"), metadata),
              QString::fromUtf8(c.expected));
}

// Noon is far from a day boundary, and its rows all use UTC, so they differ only in how the locale
// writes the date.
const QDateTime mayFirstNoon(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
// This is 01:30 on May 2 in Berlin, two hours ahead in summer, and 19:30 on May 1 in New York,
// four hours behind.
const QDateTime lateOnMayFirst(QDate(2024, 5, 1), QTime(23, 30), Qt::UTC);

// German has two rows because "Mai" is written in full while February is shortened to "Feb." with
// a period. The last two rows keep locale and instant fixed and change only the zone.
INSTANTIATE_TEST_SUITE_P(
    MetadataTemplateExpander, CaptureDateText,
    testing::Values(
        DateCase{"EnglishUS", QLocale(QLocale::English, QLocale::UnitedStates), "UTC", mayFirstNoon, "May 1, 2024"},
        DateCase{"EnglishUK", QLocale(QLocale::English, QLocale::UnitedKingdom), "UTC", mayFirstNoon, "1 May 2024"},
        DateCase{"German", QLocale(QLocale::German, QLocale::Germany), "UTC", mayFirstNoon, "1. Mai 2024"},
        DateCase{"GermanAbbreviatedMonth", QLocale(QLocale::German, QLocale::Germany), "UTC",
                 QDateTime(QDate(2024, 2, 9), QTime(12, 0), Qt::UTC), "9. Feb. 2024"},
        DateCase{"French", QLocale(QLocale::French, QLocale::France), "UTC", mayFirstNoon, "1 mai 2024"},
        DateCase{"Japanese", QLocale(QLocale::Japanese, QLocale::Japan), "UTC", mayFirstNoon, "2024年5月1日"},
        DateCase{"Hungarian", QLocale(QLocale::Hungarian, QLocale::Hungary), "UTC", mayFirstNoon, "2024. máj. 1."},
        DateCase{"Danish", QLocale(QLocale::Danish, QLocale::Denmark), "UTC", mayFirstNoon, "1. maj 2024"},
        DateCase{"DayOfTheLocalZoneEast", QLocale(QLocale::English, QLocale::UnitedStates), "Europe/Berlin",
                 lateOnMayFirst, "May 2, 2024"},
        DateCase{"DayOfTheLocalZoneWest", QLocale(QLocale::English, QLocale::UnitedStates), "America/New_York",
                 lateOnMayFirst, "May 1, 2024"}),
    [](const testing::TestParamInfo<DateCase> &param) { return std::string(param.param.name); });

} // namespace
