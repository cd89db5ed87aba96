/*
 * Checks how raw TIFF, EXIF, IPTC and XMP values become the display fields of a photo. The tests
 * build property groups, pass them with XMP values and a file name through
 * MetadataExtractor::extract, and compare one field or the whole result. Four tables cover which
 * source supplies a text, where long text is cut, how numbers are written in two locales, and how
 * capture dates are read. Number text depends on the default locale, and dates without an offset
 * on the time zone, so the tables concerned set these before they call extract.
 */
#include "Metadata/MetadataExtractor.h"

#include "MetadataTestSupport.h"

#include <QDateTime>
#include <QTimeZone>
#include <QVariantHash>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace Tessary;
namespace Key = Tessary::ImagePropertyKey;

namespace {

using Field = std::optional<QString> PhotoMetadata::*;

// The rows fill this by position, so {{}, {...}, {}} means EXIF values alone. Reordering the
// members would silently move the values of the tables into other groups, because the three have
// the same type.
struct Groups
{
    QVariantMap tiff;
    QVariantMap exif;
    QVariantMap iptc;
};

// Leaves an empty group out instead of inserting an empty map, so a row that fills one group also
// tests that the extractor copes with the other two keys being absent.
ImageProperties properties(const Groups &groups)
{
    ImageProperties result;
    if (!groups.tiff.isEmpty())
        result.insert(Key::tiffGroup, groups.tiff);
    if (!groups.exif.isEmpty())
        result.insert(Key::exifGroup, groups.exif);
    if (!groups.iptc.isEmpty())
        result.insert(Key::iptcGroup, groups.iptc);
    return result;
}

// Wraps the value in one map per level, from the inside out: nested("Deep", 2) is {level: {level:
// "Deep"}}. With zero levels the value comes back as it is. The text search is tested on both
// sides of its depth limit with 4 and 5 levels.
QVariant nested(const QVariant &value, int levels)
{
    QVariant result = value;
    for (int i = 0; i < levels; ++i)
        result = QVariantMap{{QStringLiteral("level"), result}};
    return result;
}

// ---- Text search -------------------------------------------------------------------------------

struct TextCase
{
    // Used as the test's name by the generator at the end of the table, so it must be unique and a
    // valid part of an identifier.
    const char *name;
    Groups groups;
    XmpValues xmp;
    Field field;
    // std::nullopt demands that the field is absent; an empty string in its place would fail.
    std::optional<QString> expected;
};

// Without this overload GoogleTest would describe a failing row by its raw bytes.
void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << c.name;
}

// The kind of value decides how the search goes on. Blank text, a number, a date object and a list
// with a non-text element are passed over. A text list yields its first element, untrimmed. A map
// or hash is searched for text down to four levels and ends the search even when it holds none: an
// empty map as the EXIF lens hides a good lens in XMP.
class TextSearch : public testing::TestWithParam<TextCase>
{ };

// The file name is the same for each row and plays no part in the result, as a single field is
// compared.
TEST_P(TextSearch, FindsFirstUsableSource)
{
    const TextCase &c = GetParam();
    const PhotoMetadata metadata = MetadataExtractor::extract(properties(c.groups), c.xmp, QStringLiteral("a.jpg"));
    // The dot binds tighter than the pointer-to-member operator, so c.field is read first and then
    // applied to metadata.
    EXPECT_EQ(metadata.*c.field, c.expected);
}

// Serves both as input and as expected value, so a row that expects it shows that the text came
// through unchanged or merely trimmed.
const QString lens = QStringLiteral("RF 50mm F1.2");

INSTANTIATE_TEST_SUITE_P(
    MetadataExtractor, TextSearch,
    testing::Values(
        TextCase{"TextIsTrimmed",
                 {{}, {{Key::exifLensModel, QStringLiteral(" \t RF 50mm F1.2\n ")}}, {}},
                 {},
                 &PhotoMetadata::lens,
                 lens},
        TextCase{"LensOnlyInXmpLensModel", {}, {{XmpKey::exifEXLensModel, lens}}, &PhotoMetadata::lens, lens},
        TextCase{"BlankExifLensFallsBackToXmp",
                 {{}, {{Key::exifLensModel, QStringLiteral("   ")}}, {}},
                 {{XmpKey::auxLens, lens}, {XmpKey::exifEXLensModel, QStringLiteral("other")}},
                 &PhotoMetadata::lens,
                 lens},
        TextCase{"ExifLensBeforeXmp",
                 {{}, {{Key::exifLensModel, lens}}, {}},
                 {{XmpKey::auxLens, QStringLiteral("x")}},
                 &PhotoMetadata::lens,
                 lens},
        TextCase{
            "TiffArtistBeforeIptc",
            {{{Key::tiffArtist, QStringLiteral("Ann")}}, {}, {{Key::iptcByline, QStringList{QStringLiteral("Bob")}}}},
            {},
            &PhotoMetadata::artist,
            QStringLiteral("Ann")},
        TextCase{"ListGivesFirstElement",
                 {{}, {}, {{Key::iptcByline, QVariantList{QStringLiteral("Ann"), QStringLiteral("Bob")}}}},
                 {},
                 &PhotoMetadata::artist,
                 QStringLiteral("Ann")},
        TextCase{"ListElementIsNotTrimmed",
                 {{}, {}, {{Key::iptcByline, QStringList{QStringLiteral(" Ann ")}}}},
                 {},
                 &PhotoMetadata::artist,
                 QStringLiteral(" Ann ")},
        TextCase{"ListWithEmptyFirstElementGivesNothing",
                 {{}, {}, {{Key::iptcByline, QVariantList{QString(), QStringLiteral("Bob")}}}},
                 {},
                 &PhotoMetadata::artist,
                 std::nullopt},
        TextCase{"EmptyListGivesNothing",
                 {{}, {}, {{Key::iptcByline, QVariantList{}}}},
                 {},
                 &PhotoMetadata::artist,
                 std::nullopt},
        TextCase{"ListOfMixedValuesIsSkipped",
                 {{}, {}, {{Key::iptcByline, QVariantList{QStringLiteral("Ann"), 5.0}}}},
                 {},
                 &PhotoMetadata::artist,
                 std::nullopt},
        TextCase{"NumberIsNoText",
                 {{{Key::tiffArtist, 42.0}}, {}, {{Key::iptcByline, QStringList{QStringLiteral("Ann")}}}},
                 {},
                 &PhotoMetadata::artist,
                 QStringLiteral("Ann")},
        TextCase{"DateValueIsNoText",
                 {{{Key::tiffCopyright, QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC)}},
                  {},
                  {{Key::iptcCopyrightNotice, QStringLiteral("© Ann")}}},
                 {},
                 &PhotoMetadata::copyright,
                 QStringLiteral("© Ann")},
        TextCase{"MapValueIsSearched",
                 {},
                 {{XmpKey::dcDescription, nested(QStringLiteral("Harbour at dawn"), 1)}},
                 &PhotoMetadata::caption,
                 QStringLiteral("Harbour at dawn")},
        TextCase{"HashValueIsSearched",
                 {},
                 {{XmpKey::dcTitle, QVariantHash{{QStringLiteral("x-default"), QStringLiteral("Dawn")}}}},
                 &PhotoMetadata::title,
                 QStringLiteral("Dawn")},
        TextCase{"FourNestedLevelsAreSearched",
                 {},
                 {{XmpKey::dcTitle, nested(QStringLiteral("Deep"), 4)}},
                 &PhotoMetadata::title,
                 QStringLiteral("Deep")},
        TextCase{"FifthNestedLevelGivesNothing",
                 {},
                 {{XmpKey::dcTitle, nested(QStringLiteral("Deep"), 5)}},
                 &PhotoMetadata::title,
                 std::nullopt},
        TextCase{"MapEndsTheSearchEvenWhenEmpty",
                 {{}, {{Key::exifLensModel, QVariantMap{}}}, {}},
                 {{XmpKey::auxLens, lens}},
                 &PhotoMetadata::lens,
                 std::nullopt},
        TextCase{"MapWithoutTextEndsTheSearch",
                 {{}, {}, {{Key::iptcObjectName, QVariantMap{{QStringLiteral("n"), 1.0}}}}},
                 {{XmpKey::dcTitle, QStringLiteral("Dawn")}},
                 &PhotoMetadata::title,
                 std::nullopt},
        TextCase{"IptcTitleBeforeXmp",
                 {{}, {}, {{Key::iptcObjectName, QStringLiteral("Iptc")}}},
                 {{XmpKey::dcTitle, QStringLiteral("Xmp")}},
                 &PhotoMetadata::title,
                 QStringLiteral("Iptc")},
        TextCase{"CaptionFromTiffBeforeXmp",
                 {{{Key::tiffImageDescription, QStringLiteral("Tiff")}}, {}, {}},
                 {{XmpKey::dcDescription, QStringLiteral("Xmp")}},
                 &PhotoMetadata::caption,
                 QStringLiteral("Tiff")},
        TextCase{"CaptionFromIptcFirst",
                 {{{Key::tiffImageDescription, QStringLiteral("Tiff")}},
                  {},
                  {{Key::iptcCaptionAbstract, QStringLiteral("Iptc")}}},
                 {},
                 &PhotoMetadata::caption,
                 QStringLiteral("Iptc")},
        TextCase{
            "CopyrightFallsBackToIptc",
            {{{Key::tiffCopyright, QStringLiteral("\n")}}, {}, {{Key::iptcCopyrightNotice, QStringLiteral("© Ann")}}},
            {},
            &PhotoMetadata::copyright,
            QStringLiteral("© Ann")},
        TextCase{"MakeFromTiff",
                 {{{Key::tiffMake, QStringLiteral("Canon ")}}, {}, {}},
                 {},
                 &PhotoMetadata::cameraMake,
                 QStringLiteral("Canon")},
        TextCase{"ModelFromTiff",
                 {{{Key::tiffModel, QStringLiteral("EOS R5")}}, {}, {}},
                 {},
                 &PhotoMetadata::cameraModel,
                 QStringLiteral("EOS R5")}),
    [](const testing::TestParamInfo<TextCase> &param) { return std::string(param.param.name); });

// Text or a list where a group's map belongs must not fail the extraction. The properties are
// built by hand because the Groups helper can hold nothing but maps.
TEST(MetadataExtractor, GroupThatIsNoMapCountsAsEmpty)
{
    ImageProperties props{{Key::tiffGroup, QStringLiteral("Canon")}, {Key::exifGroup, QVariantList{}}};
    const PhotoMetadata metadata = MetadataExtractor::extract(props, {}, QStringLiteral("a.jpg"));
    // Comparing the whole struct shows that no other field was filled from the malformed groups.
    EXPECT_EQ(metadata, PhotoMetadata{.filename = QStringLiteral("a.jpg")});
}

// Qt offers two associative containers for variants, and a QVariantHash does not hold the same
// type as a QVariantMap, so the group lookup has to accept both.
TEST(MetadataExtractor, GroupsMayBeHashes)
{
    const ImageProperties props{{Key::tiffGroup, QVariantHash{{Key::tiffMake, QStringLiteral("Canon")}}}};
    EXPECT_EQ(MetadataExtractor::extract(props, {}, QStringLiteral("a.jpg")).cameraMake, QStringLiteral("Canon"));
}

// The file name is taken over with its blank and its extension. A missing exposure time leaves the
// shutter speed absent, unlike a stored zero, which gives "0 s".
TEST(MetadataExtractor, NoPropertiesGiveOnlyTheFilename)
{
    const PhotoMetadata metadata = MetadataExtractor::extract({}, {}, QStringLiteral("IMG 0001.JPG"));
    EXPECT_EQ(metadata, PhotoMetadata{.filename = QStringLiteral("IMG 0001.JPG")});
}

// One unknown key per group and one in XMP, with text, list and number values. None may leak into
// a field, even where the value would be usable text.
TEST(MetadataExtractor, OtherKeysAreIgnored)
{
    const ImageProperties props = properties({{{QStringLiteral("Software"), QStringLiteral("Editor")}},
                                              {{QStringLiteral("UserComment"), QStringLiteral("Hello")}},
                                              {{QStringLiteral("Keywords"), QStringList{QStringLiteral("sea")}}}});
    EXPECT_EQ(MetadataExtractor::extract(props, {{QStringLiteral("xmp:Rating"), 5.0}}, QStringLiteral("a.jpg")),
              PhotoMetadata{.filename = QStringLiteral("a.jpg")});
}

// ---- Length limit ------------------------------------------------------------------------------

const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // one character, 8 code units

// Input and expected result for the limit of 4096 characters. Characters are counted as a reader
// sees them, not as UTF-16 code units.
struct LengthCase
{
    const char *name;
    QString title;
    // A plain string, though the field is optional: an absent title compares unequal to it, so a
    // dropped title fails too.
    QString expected;
};

void PrintTo(const LengthCase &c, std::ostream *os)
{
    *os << c.name;
}

// The title stands in for the text fields here; the artist, taken from a list, has its own test
// after the table.
class LengthLimit : public testing::TestWithParam<LengthCase>
{ };

// The text goes in through the IPTC title, the first source searched for that field, so nothing
// else can supply it.
TEST_P(LengthLimit, CutsWholeCharacters)
{
    const LengthCase &c = GetParam();
    const ImageProperties props = properties({{}, {}, {{Key::iptcObjectName, c.title}}});
    EXPECT_EQ(MetadataExtractor::extract(props, {}, QStringLiteral("a.jpg")).title, c.expected);
}

// 4095 letters plus the family emoji are 4096 characters but 4103 code units, and must survive
// whole; cutting by code units would split the emoji. Repeated 4100 times, it is cut to 4096
// repeats, which is 32768 code units. In the last row the ten blanks go before counting starts;
// counted first, they would leave just 4086 letters.
INSTANTIATE_TEST_SUITE_P(
    MetadataExtractor, LengthLimit,
    testing::Values(LengthCase{"ExactlyTheLimit", QString(4096, u'a'), QString(4096, u'a')},
                    LengthCase{"LongTitleIsCut", QString(5000, u'a'), QString(4096, u'a')},
                    LengthCase{"ClusterAtTheCutIsKept", QString(4095, u'a') + family + u"bc",
                               QString(4095, u'a') + family},
                    LengthCase{"ClusterAfterTheCutIsDropped", QString(4096, u'a') + family, QString(4096, u'a')},
                    LengthCase{"ClustersCountAsOne", family.repeated(4100), family.repeated(4096)},
                    LengthCase{"TrimmedBeforeCounting", QString(10, u' ') + QString(4096, u'a'), QString(4096, u'a')}),
    [](const testing::TestParamInfo<LengthCase> &param) { return std::string(param.param.name); });

// List elements skip the trimming that plain text gets, yet the length limit still applies to
// them: 5000 letters become 4096.
TEST(MetadataExtractor, ListElementIsCutToo)
{
    const ImageProperties props = properties({{}, {}, {{Key::iptcByline, QStringList{QString(5000, u'x')}}}});
    EXPECT_EQ(MetadataExtractor::extract(props, {}, QStringLiteral("a.jpg")).artist, QString(4096, u'x'));
}

// ---- Numbers -----------------------------------------------------------------------------------

struct NumberCase
{
    // Becomes the test name, under the same rules as in the text table.
    const char *name;
    QString key; // EXIF key
    // The stored type is part of the case. Doubles, floats, signed and unsigned integers count as
    // numbers, while "50" as text does not and leaves the field absent, although QVariant could
    // convert it.
    QVariant value;
    Field field;
    std::optional<QString> english; // en_US
    std::optional<QString> german; // de_DE
};

// Prints the row's name in failure messages.
void PrintTo(const NumberCase &c, std::ostream *os)
{
    *os << c.name;
}

class NumberFormat : public testing::TestWithParam<NumberCase>
{ };

// Extracts twice from the same properties. The locale has to be in place before the call, because
// the field holds finished text and not a number to be formatted later.
TEST_P(NumberFormat, WritesTextInTheCurrentLocale)
{
    const NumberCase &c = GetParam();
    const ImageProperties props = properties({{}, {{c.key, c.value}}, {}});
    {
        // The enclosing block ends this guard's life before the German one is created, so the two
        // settings do not overlap.
        Testing::ScopedDefaultLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
        // The streamed suffix tells which of the two locales failed, as both checks share one row
        // name.
        EXPECT_EQ(MetadataExtractor::extract(props, {}, QStringLiteral("a.jpg")).*c.field, c.english) << "en_US";
    }
    {
        Testing::ScopedDefaultLocale locale(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(MetadataExtractor::extract(props, {}, QStringLiteral("a.jpg")).*c.field, c.german) << "de_DE";
    }
}

// Shared by focal length, exposure time, bias and ISO. The exposure time answers it with "0 s",
// the other three with an absent field.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Returns an optional so that a cell can hold either a text or std::nullopt without a cast.
std::optional<QString> text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

INSTANTIATE_TEST_SUITE_P(
    MetadataExtractor, NumberFormat,
    testing::Values(
        NumberCase{"FocalLengthWhole", Key::exifFocalLength, 50.0, &PhotoMetadata::focalLength, text("50 mm"),
                   text("50 mm")},
        NumberCase{"FocalLengthGrouped", Key::exifFocalLength, 1200.0, &PhotoMetadata::focalLength, text("1,200 mm"),
                   text("1.200 mm")},
        NumberCase{"FocalLengthLargeWithFraction", Key::exifFocalLength, 1234567.5, &PhotoMetadata::focalLength,
                   text("1,234,567.5 mm"), text("1.234.567,5 mm")},
        NumberCase{"FocalLengthFromInteger", Key::exifFocalLength, QVariant::fromValue<qint64>(35),
                   &PhotoMetadata::focalLength, text("35 mm"), text("35 mm")},
        NumberCase{"FocalLengthAsTextIsNoNumber", Key::exifFocalLength, QStringLiteral("50"),
                   &PhotoMetadata::focalLength, std::nullopt, std::nullopt},
        NumberCase{"FocalLengthNaNIsAbsent", Key::exifFocalLength, nan, &PhotoMetadata::focalLength, std::nullopt,
                   std::nullopt},
        NumberCase{"FocalLengthInfinityIsAbsent", Key::exifFocalLength, infinity, &PhotoMetadata::focalLength,
                   std::nullopt, std::nullopt},
        NumberCase{"ApertureOneDigit", Key::exifFNumber, 2.8, &PhotoMetadata::aperture, text("f/2.8"), text("f/2,8")},
        NumberCase{"ApertureRoundsToOneDigit", Key::exifFNumber, 2.04, &PhotoMetadata::aperture, text("f/2.0"),
                   text("f/2,0")},
        NumberCase{"ApertureKeepsTrailingZero", Key::exifFNumber, 2.96, &PhotoMetadata::aperture, text("f/3.0"),
                   text("f/3,0")},
        NumberCase{"ApertureWhole", Key::exifFNumber, 8.0, &PhotoMetadata::aperture, text("f/8"), text("f/8")},
        NumberCase{"ApertureFromFloat", Key::exifFNumber, QVariant::fromValue(5.6f), &PhotoMetadata::aperture,
                   text("f/5.6"), text("f/5,6")},
        NumberCase{"ApertureFromUnsigned", Key::exifFNumber, QVariant::fromValue(11u), &PhotoMetadata::aperture,
                   text("f/11"), text("f/11")},
        NumberCase{"ShutterSubSecond", Key::exifExposureTime, 0.004, &PhotoMetadata::shutterSpeed, text("1/250 s"),
                   text("1/250 s")},
        NumberCase{"ShutterThird", Key::exifExposureTime, 0.3, &PhotoMetadata::shutterSpeed, text("1/3 s"),
                   text("1/3 s")},
        NumberCase{"ShutterRoundsReciprocal", Key::exifExposureTime, 0.6, &PhotoMetadata::shutterSpeed, text("1/2 s"),
                   text("1/2 s")},
        NumberCase{"ShutterNearOneSecond", Key::exifExposureTime, 0.8, &PhotoMetadata::shutterSpeed, text("1/1 s"),
                   text("1/1 s")},
        NumberCase{"ShutterReciprocalTieRoundsAway", Key::exifExposureTime, 0.4, &PhotoMetadata::shutterSpeed,
                   text("1/3 s"), text("1/3 s")},
        NumberCase{"ShutterVeryShort", Key::exifExposureTime, 0.000125, &PhotoMetadata::shutterSpeed, text("1/8000 s"),
                   text("1/8000 s")},
        NumberCase{"ShutterDenominatorIsNotGrouped", Key::exifExposureTime, 1.0 / 16000, &PhotoMetadata::shutterSpeed,
                   text("1/16000 s"), text("1/16000 s")},
        NumberCase{"ShutterLongWithFraction", Key::exifExposureTime, 2.5, &PhotoMetadata::shutterSpeed, text("2.5 s"),
                   text("2,5 s")},
        NumberCase{"ShutterOneSecond", Key::exifExposureTime, 1.0, &PhotoMetadata::shutterSpeed, text("1 s"),
                   text("1 s")},
        NumberCase{"ShutterThirtySeconds", Key::exifExposureTime, 30.0, &PhotoMetadata::shutterSpeed, text("30 s"),
                   text("30 s")},
        NumberCase{"ShutterLongIsGrouped", Key::exifExposureTime, 1500.0, &PhotoMetadata::shutterSpeed, text("1,500 s"),
                   text("1.500 s")},
        NumberCase{"ShutterZero", Key::exifExposureTime, 0.0, &PhotoMetadata::shutterSpeed, text("0 s"), text("0 s")},
        NumberCase{"ShutterNegative", Key::exifExposureTime, -0.5, &PhotoMetadata::shutterSpeed, text("0 s"),
                   text("0 s")},
        NumberCase{"ShutterNaN", Key::exifExposureTime, nan, &PhotoMetadata::shutterSpeed, text("0 s"), text("0 s")},
        NumberCase{"ShutterInfinity", Key::exifExposureTime, infinity, &PhotoMetadata::shutterSpeed, text("0 s"),
                   text("0 s")},
        NumberCase{"ShutterReciprocalBeyondIntegersIsAbsent", Key::exifExposureTime, 1e-300,
                   &PhotoMetadata::shutterSpeed, std::nullopt, std::nullopt},
        NumberCase{"ShutterSubnormalIsAbsent", Key::exifExposureTime, std::numeric_limits<double>::denorm_min(),
                   &PhotoMetadata::shutterSpeed, std::nullopt, std::nullopt},
        NumberCase{"ShutterAsTextIsNoNumber", Key::exifExposureTime, QStringLiteral("1/250"),
                   &PhotoMetadata::shutterSpeed, std::nullopt, std::nullopt},
        NumberCase{"BiasPositive", Key::exifExposureBiasValue, 0.7, &PhotoMetadata::exposureCompensation,
                   text("+0.7 EV"), text("+0,7 EV")},
        NumberCase{"BiasZero", Key::exifExposureBiasValue, 0.0, &PhotoMetadata::exposureCompensation, text("0 EV"),
                   text("0 EV")},
        NumberCase{"BiasNegativeZero", Key::exifExposureBiasValue, -0.0, &PhotoMetadata::exposureCompensation,
                   text("0 EV"), text("0 EV")},
        NumberCase{"BiasNegativeWhole", Key::exifExposureBiasValue, -1.0, &PhotoMetadata::exposureCompensation,
                   text("-1 EV"), text("-1 EV")},
        NumberCase{"BiasNegativeThird", Key::exifExposureBiasValue, -1.0 / 3, &PhotoMetadata::exposureCompensation,
                   text("-0.3 EV"), text("-0,3 EV")},
        NumberCase{"BiasTieRoundsToEvenDown", Key::exifExposureBiasValue, 0.25, &PhotoMetadata::exposureCompensation,
                   text("+0.2 EV"), text("+0,2 EV")},
        NumberCase{"BiasTieRoundsToEvenUp", Key::exifExposureBiasValue, 0.35, &PhotoMetadata::exposureCompensation,
                   text("+0.4 EV"), text("+0,4 EV")},
        NumberCase{"BiasNegativeTie", Key::exifExposureBiasValue, -2.25, &PhotoMetadata::exposureCompensation,
                   text("-2.2 EV"), text("-2,2 EV")},
        NumberCase{"BiasRoundingCarries", Key::exifExposureBiasValue, 1.96, &PhotoMetadata::exposureCompensation,
                   text("+2.0 EV"), text("+2,0 EV")},
        NumberCase{"BiasNaNIsAbsent", Key::exifExposureBiasValue, nan, &PhotoMetadata::exposureCompensation,
                   std::nullopt, std::nullopt},
        NumberCase{"IsoFirstOfList", Key::exifISOSpeedRatings, QVariantList{12800.0, 100.0}, &PhotoMetadata::iso,
                   text("12800"), text("12800")},
        NumberCase{"IsoFractionDropped", Key::exifISOSpeedRatings, QVariantList{100.9}, &PhotoMetadata::iso,
                   text("100"), text("100")},
        NumberCase{"IsoFromIntegers", Key::exifISOSpeedRatings, QVariantList{200, 400}, &PhotoMetadata::iso,
                   text("200"), text("200")},
        NumberCase{"IsoSingleNumberIsAbsent", Key::exifISOSpeedRatings, 12800.0, &PhotoMetadata::iso, std::nullopt,
                   std::nullopt},
        NumberCase{"IsoEmptyListIsAbsent", Key::exifISOSpeedRatings, QVariantList{}, &PhotoMetadata::iso, std::nullopt,
                   std::nullopt},
        NumberCase{"IsoListOfTextsIsAbsent", Key::exifISOSpeedRatings, QVariantList{QStringLiteral("100")},
                   &PhotoMetadata::iso, std::nullopt, std::nullopt},
        NumberCase{"IsoBeyondIntegersIsAbsent", Key::exifISOSpeedRatings, QVariantList{1e30}, &PhotoMetadata::iso,
                   std::nullopt, std::nullopt},
        NumberCase{"IsoNaNIsAbsent", Key::exifISOSpeedRatings, QVariantList{nan}, &PhotoMetadata::iso, std::nullopt,
                   std::nullopt},
        NumberCase{"IsoUnsignedBeyondIntegersIsAbsent", Key::exifISOSpeedRatings,
                   QVariantList{QVariant::fromValue(std::numeric_limits<quint64>::max())}, &PhotoMetadata::iso,
                   std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<NumberCase> &param) { return std::string(param.param.name); });

// The C locale writes no group separators, so 1200 stays "1200 mm" where en_US gives "1,200 mm".
// The decimal sign is a point, as in English.
TEST(MetadataExtractor, NumbersInTheCLocaleHaveNoGrouping)
{
    Testing::ScopedDefaultLocale locale(QLocale::c());
    const ImageProperties props = properties({{}, {{Key::exifFocalLength, 1200.0}, {Key::exifFNumber, 2.8}}, {}});
    const PhotoMetadata metadata = MetadataExtractor::extract(props, {}, QStringLiteral("a.jpg"));
    EXPECT_EQ(metadata.focalLength, QStringLiteral("1200 mm"));
    EXPECT_EQ(metadata.aperture, QStringLiteral("f/2.8"));
}

// ---- Capture date ------------------------------------------------------------------------------

struct DateCase
{
    // Again the source of the test name.
    const char *name;
    const char *zone; // TZ of the run
    Groups groups;
    XmpValues xmp;
    // Given in UTC. An empty value means that no date may be returned, whether the text was
    // missing or could not be read.
    std::optional<QDateTime> expected;
};

// Keeps failure output to the row's name.
void PrintTo(const DateCase &c, std::ostream *os)
{
    *os << c.name;
}

// Builds the expected instants in UTC, so that they do not depend on the zone a row runs in. QTime
// rejects hour 24 or minute 60 and would yield an invalid time.
QDateTime utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// Two forms are read. Colon dates need a blank before the time and carry no offset; dash dates
// need a T and may end in Z or an offset with a colon. Both need two-digit fields, seconds and
// nothing after them, so "2024:5:1 14:30:00" and a fraction of a second are refused.
class CaptureDate : public testing::TestWithParam<DateCase>
{ };

// The first usable text decides. If it cannot be parsed the date is absent, and later sources are
// not tried: "yesterday" as the original date hides a valid TIFF date. Blank text and date objects
// do not count as found, so the search moves on past them.
TEST_P(CaptureDate, ParsesTheFirstTextFound)
{
    const DateCase &c = GetParam();
    // Must be set before extract runs, because a date without an offset is read as local time in
    // the zone of the process.
    Testing::ScopedTimeZone zone(c.zone);
    const std::optional<QDateTime> date
        = MetadataExtractor::extract(properties(c.groups), c.xmp, QStringLiteral("a.jpg")).captureDate;
    // Presence is compared first and ends the test on a mismatch, so that the expected value is
    // not dereferenced when empty. The message shows the date that was returned unexpectedly.
    ASSERT_EQ(date.has_value(), c.expected.has_value()) << (date ? date->toString(Qt::ISODate).toStdString() : "");
    if (date) {
        // Both sides are in UTC, so the check is about the instant: 14:30 at +05:30 has to equal
        // 09:00 UTC, whatever offset the returned date carries.
        EXPECT_EQ(date->toUTC(), *c.expected) << date->toUTC().toString(Qt::ISODate).toStdString();
    }
}

// An EXIF group with the original date as its sole entry. Decoding as UTF-8 matters for the row
// with non-ASCII digits, which must reach the parser intact.
QVariantMap original(const char *text)
{
    return {{Key::exifDateTimeOriginal, QString::fromUtf8(text)}};
}

// The XMP counterpart, used for dash dates and to show that XMP comes after the EXIF date.
XmpValues created(const char *text)
{
    return {{XmpKey::photoshopDateCreated, QString::fromUtf8(text)}};
}

// Summer and winter rows check that the zone's rules for that day apply: in Berlin 14:30 in May is
// 12:30 UTC, while 08:00:05 in January is 07:00:05 UTC. On 31 March 2024 Berlin clocks jumped from
// 02:00 to 03:00, so 02:30 did not exist and yields no date instead of a shifted one. 29 February
// is accepted in 2020 and refused in 2023.
INSTANTIATE_TEST_SUITE_P(
    MetadataExtractor, CaptureDate,
    testing::Values(
        DateCase{"ExifFormIsLocalTimeBerlin",
                 "Europe/Berlin",
                 {{}, original("2024:05:01 14:30:00"), {}},
                 {},
                 utc(2024, 5, 1, 12, 30)},
        DateCase{"ExifFormIsLocalTimeNewYork",
                 "America/New_York",
                 {{}, original("2024:05:01 14:30:00"), {}},
                 {},
                 utc(2024, 5, 1, 18, 30)},
        DateCase{"ExifFormInWinter",
                 "Europe/Berlin",
                 {{}, original("2024:01:15 08:00:05"), {}},
                 {},
                 utc(2024, 1, 15, 7, 0, 5)},
        DateCase{"SurroundingBlanksAreTrimmed",
                 "UTC",
                 {{}, original(" 2024:05:01 14:30:00 \n"), {}},
                 {},
                 utc(2024, 5, 1, 14, 30)},
        DateCase{"DigitizedWhenNoOriginal",
                 "UTC",
                 {{}, {{Key::exifDateTimeDigitized, QStringLiteral("2023:12:31 23:59:59")}}, {}},
                 {},
                 utc(2023, 12, 31, 23, 59, 59)},
        DateCase{"TiffDateWhenNoExifDate",
                 "UTC",
                 {{{Key::tiffDateTime, QStringLiteral("2020:02:29 12:00:00")}}, {}, {}},
                 {},
                 utc(2020, 2, 29, 12, 0)},
        DateCase{"UnparsableOriginalHidesTiffDate",
                 "UTC",
                 {{{Key::tiffDateTime, QStringLiteral("2020:02:29 12:00:00")}}, original("yesterday"), {}},
                 {},
                 std::nullopt},
        DateCase{"BlankOriginalFallsThrough",
                 "UTC",
                 {{{Key::tiffDateTime, QStringLiteral("2020:02:29 12:00:00")}}, original("   "), {}},
                 {},
                 utc(2020, 2, 29, 12, 0)},
        DateCase{"DateObjectIsSkipped",
                 "UTC",
                 {{{Key::tiffDateTime, QStringLiteral("2020:02:29 12:00:00")}},
                  {{Key::exifDateTimeOriginal, utc(2001, 1, 1, 0, 0)}},
                  {}},
                 {},
                 utc(2020, 2, 29, 12, 0)},
        DateCase{"XmpWithOffsetUsesThatOffset",
                 "America/New_York",
                 {},
                 created("2024-05-01T14:30:00+05:30"),
                 utc(2024, 5, 1, 9, 0)},
        DateCase{"XmpWithNegativeOffset",
                 "Europe/Berlin",
                 {},
                 created("2024-05-01T14:30:00-08:00"),
                 utc(2024, 5, 1, 22, 30)},
        DateCase{"XmpWithZulu", "Europe/Berlin", {}, created("2024-05-01T14:30:00Z"), utc(2024, 5, 1, 14, 30)},
        DateCase{
            "XmpWithoutOffsetIsLocal", "Europe/Berlin", {}, created("2024-05-01T14:30:00"), utc(2024, 5, 1, 12, 30)},
        DateCase{"XmpAfterExifSources",
                 "UTC",
                 {{}, original("2024:05:01 14:30:00"), {}},
                 created("1999-01-01T00:00:00Z"),
                 utc(2024, 5, 1, 14, 30)},
        DateCase{"DateWithoutTimeDoesNotParse", "UTC", {}, created("2024-05-01"), std::nullopt},
        DateCase{"FractionOfSecondDoesNotParse", "UTC", {}, created("2024-05-01T14:30:00.5+02:00"), std::nullopt},
        DateCase{"MissingSecondsDoNotParse", "UTC", {}, created("2024-05-01T14:30+02:00"), std::nullopt},
        DateCase{"OffsetWithoutColonDoesNotParse", "UTC", {}, created("2024-05-01T14:30:00+0200"), std::nullopt},
        DateCase{"DashesWithBlankDoNotParse", "UTC", {{}, original("2024-05-01 14:30:00"), {}}, {}, std::nullopt},
        DateCase{"ColonsWithTDoNotParse", "UTC", {{}, original("2024:05:01T14:30:00"), {}}, {}, std::nullopt},
        DateCase{"ShortFieldsDoNotParse", "UTC", {{}, original("2024:5:1 14:30:00"), {}}, {}, std::nullopt},
        DateCase{"TrailingTextDoesNotParse", "UTC", {{}, original("2024:05:01 14:30:00 UTC"), {}}, {}, std::nullopt},
        DateCase{"ImpossibleDayDoesNotParse", "UTC", {{}, original("2023:02:29 12:00:00"), {}}, {}, std::nullopt},
        DateCase{"HourTwentyFourDoesNotParse", "UTC", {{}, original("2024:05:01 24:00:00"), {}}, {}, std::nullopt},
        DateCase{"ZeroDateDoesNotParse", "UTC", {{}, original("0000:00:00 00:00:00"), {}}, {}, std::nullopt},
        DateCase{"NonAsciiDigitsDoNotParse", "UTC", {{}, original("٢٠٢٤:05:01 14:30:00"), {}}, {}, std::nullopt},
        DateCase{"SkippedLocalTimeDoesNotParse",
                 "Europe/Berlin",
                 {{}, original("2024:03:31 02:30:00"), {}},
                 {},
                 std::nullopt}),
    [](const testing::TestParamInfo<DateCase> &param) { return std::string(param.param.name); });

// 09:00 in Tokyo is midnight UTC. A date that kept just its wall-clock time could be read again in
// Los Angeles as 16:00 UTC, so the zone is changed between extracting and checking.
TEST(MetadataExtractor, CaptureDateIsAnInstantIndependentOfLaterZoneChanges)
{
    std::optional<QDateTime> date;
    {
        // Lives in an inner block so that it is gone before the second guard sets the other zone.
        Testing::ScopedTimeZone zone("Asia/Tokyo");
        date = MetadataExtractor::extract(properties({{}, original("2024:05:01 09:00:00"), {}}), {},
                                          QStringLiteral("a.jpg"))
                   .captureDate;
    }
    Testing::ScopedTimeZone zone("America/Los_Angeles");
    ASSERT_TRUE(date);
    // Milliseconds since the epoch identify the instant, so the comparison does not depend on how
    // either date is displayed.
    EXPECT_EQ(date->toMSecsSinceEpoch(), utc(2024, 5, 1, 0, 0).toMSecsSinceEpoch());
}

// ---- Whole photo -------------------------------------------------------------------------------

TEST(MetadataExtractor, ReadsEveryField)
{
    // Locale and zone are both pinned, because the decimal sign in "f/1.2" and the capture time
    // would otherwise depend on the machine that runs the test.
    Testing::ScopedDefaultLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
    Testing::ScopedTimeZone zone("UTC");
    // IPTC supplies the title but no caption, so the caption has to come from the TIFF
    // description. XMP stays empty, which means that these three groups must be enough to fill the
    // whole struct.
    const ImageProperties props = properties({
        {{Key::tiffMake, QStringLiteral("Canon")},
         {Key::tiffModel, QStringLiteral("Canon EOS R5")},
         {Key::tiffArtist, QStringLiteral("Ann Example")},
         {Key::tiffCopyright, QStringLiteral("© 2024 Ann Example")},
         {Key::tiffImageDescription, QStringLiteral("Harbour")}},
        {{Key::exifLensModel, QStringLiteral("RF 50mm F1.2 L USM")},
         {Key::exifFocalLength, 50.0},
         {Key::exifFNumber, 1.2},
         {Key::exifExposureTime, 0.004},
         {Key::exifISOSpeedRatings, QVariantList{100.0}},
         {Key::exifExposureBiasValue, -1.0 / 3},
         {Key::exifDateTimeOriginal, QStringLiteral("2024:05:01 14:30:00")}},
        {{Key::iptcObjectName, QStringLiteral("Morning")}},
    });
    // Has two dots on purpose of the check: the name must come back whole, without an extension
    // being stripped.
    PhotoMetadata expected{.filename = QStringLiteral("IMG_0001.CR3.jpg")};
    expected.captureDate = utc(2024, 5, 1, 14, 30);
    expected.cameraMake = QStringLiteral("Canon");
    expected.cameraModel = QStringLiteral("Canon EOS R5");
    expected.lens = QStringLiteral("RF 50mm F1.2 L USM");
    expected.focalLength = QStringLiteral("50 mm");
    expected.aperture = QStringLiteral("f/1.2");
    expected.shutterSpeed = QStringLiteral("1/250 s");
    expected.iso = QStringLiteral("100");
    // A bias of -1 ÷ 3 is rounded to one decimal and keeps its sign.
    expected.exposureCompensation = QStringLiteral("-0.3 EV");
    expected.artist = QStringLiteral("Ann Example");
    expected.copyright = QStringLiteral("© 2024 Ann Example");
    expected.title = QStringLiteral("Morning");
    expected.caption = QStringLiteral("Harbour");
    // Comparing whole structs catches a value that landed in the wrong field as well as a missing
    // one. A field added to the extractor needs an input and an expected value here to be covered.
    EXPECT_EQ(MetadataExtractor::extract(props, {}, QStringLiteral("IMG_0001.CR3.jpg")), expected);
}

} // namespace
