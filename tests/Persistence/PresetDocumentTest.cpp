/*
 * Checks how a preset library is turned into JSON and back, through PresetDocument::fromJson and
 * toJson. The helpers build a valid document out of JSON objects, so that a test can change one
 * member and see whether the result is clamped, taken as stored or refused with PresetCodingError.
 * Parameterised cases cover number ranges, malformed payload values and date forms. The later
 * tests cover versions, a full round trip, the written text and the values that must not be
 * written. One malformed preset fails the whole document, while members the reader does not know
 * are skipped.
 */
#include "Persistence/PresetDocument.h"

#include "Persistence/PresetCodingError.h"
#include "Persistence/PresetPersistenceError.h"
#include "Shared/UserFacingError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace Tessary;

namespace {

// The same identifier that presetObject() writes in upper case. A QUuid compares by value, so
// every accepted spelling can be compared with this one constant.
const QUuid presetId("{6f1c2b0a-3d4e-4f50-8a61-b2c3d4e5f607}");

// The baseline comes from toJson() itself, so it holds the members the writer produces for a
// default payload. There is no logo among them, because an unset logo is not written.
QJsonObject payloadObject()
{
    return PresetPayload().toJson();
}

// Both dates have whole seconds and a zone, the only form the reader takes. The object is returned
// by value, so a test may change its copy without touching another test's baseline.
QJsonObject presetObject(const QJsonObject &payload = payloadObject())
{
    return QJsonObject{{"id", "6F1C2B0A-3D4E-4F50-8A61-B2C3D4E5F607"},
                       {"name", "Summer"},
                       {"payload", payload},
                       {"createdAt", "2024-05-01T10:00:00Z"},
                       {"modifiedAt", "2024-05-02T11:30:00Z"}};
}

// The version is a QJsonValue so that a test can pass another number; the default 2 is also what
// toJson() writes for a new document.
QByteArray documentBytes(const QJsonArray &presets, const QJsonValue &version = 2)
{
    return QJsonDocument(QJsonObject{{"presets", presets}, {"schemaVersion", version}}).toJson();
}

// Wraps the payload in an otherwise valid preset and document, so a refusal can only come from the
// payload.
QByteArray documentWithPayload(const QJsonObject &payload)
{
    return documentBytes(QJsonArray{presetObject(payload)});
}

// Reads through the whole document rather than the payload alone, so the tests see what a stored
// file would give.
PresetPayload readPayload(const QJsonObject &payload)
{
    const PresetDocument document = PresetDocument::fromJson(documentWithPayload(payload));
    // An ASSERT cannot be used in a function that returns a value, so the test goes on after a
    // wrong count. That is why the next line uses value(0), which gives a default preset for an
    // empty list where an index would be out of range.
    EXPECT_EQ(document.presets.size(), 1);
    return document.presets.value(0).payload;
}

// -- Clamping -------------------------------------------------------------------------------------

struct ClampCase
{
    std::string name;
    // The JSON member to overwrite. It has to match the field below: a misspelt key would be
    // skipped as an unknown member and the default value would be compared instead.
    const char *key;
    double stored;
    double expected;
    // A pointer to the member that the key is read into, which lets one test body check different
    // fields.
    double PresetPayload::*field;
    // The unit decides the upper limit of the border width: 600 for Pixels, 25 for Percent.
    const char *borderUnit = "Pixels";
    // Varied to show that the quality range of 0.4 to 1 does not depend on the format.
    const char *exportFormat = "JPEG";
};

// GoogleTest finds this overload by the argument's namespace and prints the name for a failing
// case; otherwise it would show the raw bytes of the struct.
void PrintTo(const ClampCase &c, std::ostream *os)
{
    *os << c.name;
}

class PresetPayloadClampTest : public ::testing::TestWithParam<ClampCase>
{ };

// Out-of-range numbers are corrected on reading and do not fail the document, unlike numbers of
// the wrong JSON type.
TEST_P(PresetPayloadClampTest, NumbersAreClampedToTheirRangeWhenRead)
{
    const ClampCase &c = GetParam();
    QJsonObject payload = payloadObject();
    payload["borderUnit"] = c.borderUnit;
    payload["exportFormat"] = c.exportFormat;
    payload[c.key] = c.stored;
    // An exact comparison works here because a clamped value is the limit itself and a value
    // inside the range comes back untouched.
    EXPECT_EQ(readPayload(payload).*(c.field), c.expected);
}

// The same stored 700 becomes 600 in pixels and 25 in percent, and 600 pixels stay 600, so the
// limit belongs to the range. A quality of 0.1 is raised to 0.4 and 1.2 lowered to 1. The names
// become part of the test names, so they must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Ranges, PresetPayloadClampTest,
    ::testing::Values(
        ClampCase{"BorderPixelsAbove", "borderWidth", 700, 600, &PresetPayload::borderWidth},
        ClampCase{"BorderPercentAbove", "borderWidth", 700, 25, &PresetPayload::borderWidth, "Percent"},
        ClampCase{"BorderPixelsBelow", "borderWidth", -5, 0, &PresetPayload::borderWidth},
        ClampCase{"BorderPercentBelow", "borderWidth", -5, 0, &PresetPayload::borderWidth, "Percent"},
        ClampCase{"BorderPercentInside", "borderWidth", 12.5, 12.5, &PresetPayload::borderWidth, "Percent"},
        ClampCase{"BorderPixelsAtTheTop", "borderWidth", 600, 600, &PresetPayload::borderWidth},
        ClampCase{"FontSizeBelow", "captionFontSize", 4, 8, &PresetPayload::captionFontSize},
        ClampCase{"FontSizeAbove", "captionFontSize", 250, 200, &PresetPayload::captionFontSize},
        ClampCase{"FontSizeInside", "captionFontSize", 48.5, 48.5, &PresetPayload::captionFontSize},
        ClampCase{"LineSpacingAbove", "captionLineSpacing", 80, 60, &PresetPayload::captionLineSpacing},
        ClampCase{"LineSpacingBelow", "captionLineSpacing", -1, 0, &PresetPayload::captionLineSpacing},
        ClampCase{"OpacityAbove", "captionOpacity", 1.5, 1, &PresetPayload::captionOpacity},
        ClampCase{"OpacityBelow", "captionOpacity", -0.5, 0, &PresetPayload::captionOpacity},
        ClampCase{"PaddingAbove", "captionPadding", 2000, 1500, &PresetPayload::captionPadding},
        ClampCase{"VerticalPaddingAbove", "captionVerticalPadding", 2000, 1500, &PresetPayload::captionVerticalPadding},
        ClampCase{"VerticalPaddingBelow", "captionVerticalPadding", -3, 0, &PresetPayload::captionVerticalPadding},
        ClampCase{"QualityBelowJpeg", "exportQuality", 0.1, 0.4, &PresetPayload::exportQuality},
        ClampCase{"QualityAboveJpeg", "exportQuality", 1.2, 1, &PresetPayload::exportQuality},
        ClampCase{"QualityBelowPng", "exportQuality", 0.1, 0.4, &PresetPayload::exportQuality, "Pixels", "PNG"},
        ClampCase{"QualityAboveTiff", "exportQuality", 1.2, 1, &PresetPayload::exportQuality, "Pixels", "TIFF"},
        ClampCase{"QualityInsideHeic", "exportQuality", 0.75, 0.75, &PresetPayload::exportQuality, "Pixels", "HEIC"}),
    [](const ::testing::TestParamInfo<ClampCase> &param) { return param.param.name; });

// The counterpart of the clamping test: colour components and logo numbers have no range on
// reading. A red of 1.5 stays 1.5 and a logo width of 250 stays 250.
TEST(PresetPayloadTest, ColoursLogoNumbersAndTextsAreTakenAsStored)
{
    QJsonObject payload = payloadObject();
    payload["borderColor"] = QJsonObject{{"red", 1.5}, {"green", -0.25}, {"blue", 0}, {"alpha", 2}};
    // Unbalanced braces and a trailing blank show that the template is neither checked nor tidied
    // when it is read.
    payload["captionTemplate"] = "{Camera} {{lens} · ";
    // Blanks at the ends and a slash come back as they are, so whoever uses the name as a folder
    // cannot rely on the reader to have cleaned it.
    payload["sourceSubfolderName"] = "  a/b  ";
    payload["logo"] = QJsonObject{{"asset",
                                   QJsonObject{{"id", "0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9"},
                                               {"displayName", "Brand"},
                                               {"managedFilename", "0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9.png"}}},
                                  {"opacity", 3},
                                  {"widthPercent", 250}};

    const PresetPayload read = readPayload(payload);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(read.borderColor, (RGBAColor{1.5, -0.25, 0, 2}));
    EXPECT_EQ(read.captionTemplate, "{Camera} {{lens} · ");
    EXPECT_EQ(read.sourceSubfolderName, "  a/b  ");
    // Fatal on failure, because the next lines dereference the optional.
    ASSERT_TRUE(read.logo.has_value());
    EXPECT_EQ(read.logo->opacity, 3);
    EXPECT_EQ(read.logo->widthPercent, 250);
    // The stored logo has no horizontal padding, so 30 is the default: within a logo that has its
    // asset, this member may be left out.
    EXPECT_EQ(read.logo->horizontalPadding, 30);
}

TEST(PresetPayloadTest, AnAbsentOrNullLogoIsNoLogoAndIsNotWritten)
{
    QJsonObject payload = payloadObject();
    // Makes sure that the first read below really tests an absent member.
    ASSERT_FALSE(payload.contains("logo"));
    EXPECT_FALSE(readPayload(payload).logo.has_value());
    payload["logo"] = QJsonValue::Null;
    EXPECT_FALSE(readPayload(payload).logo.has_value());
    EXPECT_FALSE(PresetPayload().toJson().contains("logo"));
}

// Removal and null are tested separately because they reach the reader differently. Neither falls
// back to a default, in contrast to the logo, for which both mean "none".
TEST(PresetPayloadTest, EveryRequiredMemberIsRequired)
{
    const QJsonObject complete = payloadObject();
    // Pins the number of required members. A new member makes this fail until the count is raised,
    // and an empty object could not let the loop pass without testing anything.
    ASSERT_EQ(complete.size(), 21);
    for (const QString &key : complete.keys()) {
        // A fresh copy for each key, so that exactly one member is missing or null at a time.
        QJsonObject payload = complete;
        payload.remove(key);
        EXPECT_THROW(PresetDocument::fromJson(documentWithPayload(payload)), PresetCodingError) << key.toStdString();
        payload[key] = QJsonValue::Null;
        EXPECT_THROW(PresetDocument::fromJson(documentWithPayload(payload)), PresetCodingError) << key.toStdString();
    }
}

struct MalformedCase
{
    std::string name;
    const char *key;
    // A QJsonValue rather than text, so that a case can supply the wrong JSON type as well as a
    // wrong word.
    QJsonValue value;
};

void PrintTo(const MalformedCase &c, std::ostream *os)
{
    *os << c.name;
}

class PresetPayloadMalformedTest : public ::testing::TestWithParam<MalformedCase>
{ };

TEST_P(PresetPayloadMalformedTest, FailsTheWholeDocument)
{
    QJsonObject payload = payloadObject();
    payload[GetParam().key] = GetParam().value;
    QJsonObject other = presetObject();
    other["name"] = "Other";
    // The valid preset comes first, so a reader that kept what it had read up to the fault would
    // be caught.
    const QByteArray bytes = documentBytes(QJsonArray{other, presetObject(payload)});
    try {
        PresetDocument::fromJson(bytes);
        // Reached only if nothing was thrown. ADD_FAILURE records the failure without throwing, so
        // the handler below cannot swallow it.
        ADD_FAILURE() << "read";
    } catch (const PresetCodingError &error) {
        EXPECT_EQ(error.direction(), PresetCodingError::Direction::decoding);
        // The text is the same for every case and does not name the faulty member.
        EXPECT_EQ(UserFacingError::message(error), "The data couldn’t be read because it isn’t in the correct format.");
    }
}

// Words are matched exactly, including case: "Pixels" is read, "pixels" is not. Text is not
// converted to a number or a boolean, nor a number to text. A logo may be absent, but one that is
// present must be an object with an asset, and a colour needs its alpha.
INSTANTIATE_TEST_SUITE_P(Values, PresetPayloadMalformedTest,
                         ::testing::Values(MalformedCase{"UnknownFont", "captionFont", "Helvetica"},
                                           MalformedCase{"LowerCaseBorderUnit", "borderUnit", "pixels"},
                                           MalformedCase{"LowerCaseCollisionRule", "collisionRule", "Replace existing"},
                                           MalformedCase{"PositionSpeltCentre", "captionPosition", "Image · Centre"},
                                           MalformedCase{"UnknownProfile", "outputColorProfile", "Adobe RGB"},
                                           MalformedCase{"UnknownDestination", "destinationMode", "Desktop"},
                                           MalformedCase{"FormatAsExtension", "exportFormat", "jpg"},
                                           MalformedCase{"NumberAsText", "borderWidth", "120"},
                                           MalformedCase{"BooleanAsText", "captionEnabled", "true"},
                                           MalformedCase{"TemplateAsNumber", "captionTemplate", 3},
                                           MalformedCase{"ColourWithoutAlpha", "captionColor",
                                                         QJsonObject{{"red", 0}, {"green", 0}, {"blue", 0}}},
                                           MalformedCase{"LogoAsText", "logo", "logo.png"},
                                           MalformedCase{"LogoWithoutAsset", "logo", QJsonObject{{"opacity", 1}}}),
                         [](const ::testing::TestParamInfo<MalformedCase> &param) { return param.param.name; });

// -- Dates and identifiers ------------------------------------------------------------------------

struct DateCase
{
    std::string name;
    const char *text;
    // UTC, or empty when the text must be refused.
    const char *utc;
};

void PrintTo(const DateCase &c, std::ostream *os)
{
    *os << c.name;
}

class PhotoPresetDateTest : public ::testing::TestWithParam<DateCase>
{ };

// Accepted texts are compared as instants, which is how QDateTime equality works, so an offset in
// the text does not have to survive reading.
TEST_P(PhotoPresetDateTest, OnlyWholeSecondsWithAZoneAreRead)
{
    const DateCase &c = GetParam();
    QJsonObject preset = presetObject();
    preset["createdAt"] = c.text;
    // The conversion to std::string makes this a test of the content; comparing the pointer with a
    // literal would compare addresses.
    if (std::string(c.utc).empty()) {
        EXPECT_THROW(PresetDocument::fromJson(documentBytes(QJsonArray{preset})), PresetCodingError);
        return;
    }
    const PresetDocument document = PresetDocument::fromJson(documentBytes(QJsonArray{preset}));
    ASSERT_EQ(document.presets.size(), 1);
    EXPECT_EQ(document.presets[0].createdAt, QDateTime::fromString(c.utc, Qt::ISODate));
}

// Offsets are subtracted to reach UTC: 05:30 at -04:30 is 10:00, and 00:30 on 1 May at +01:00 is
// 23:30 on 30 April. Qt's own ISO parser takes several of the refused forms, such as fractions, a
// bare date or a time without a zone, which it reads as local time. The reader therefore has to
// check the form itself before it relies on Qt.
INSTANTIATE_TEST_SUITE_P(
    Forms, PhotoPresetDateTest,
    ::testing::Values(
        DateCase{"Utc", "2024-05-01T10:00:00Z", "2024-05-01T10:00:00Z"},
        DateCase{"PositiveOffset", "2024-05-01T12:00:00+02:00", "2024-05-01T10:00:00Z"},
        DateCase{"NegativeOffsetWithMinutes", "2024-05-01T05:30:00-04:30", "2024-05-01T10:00:00Z"},
        DateCase{"OffsetWithoutColon", "2024-05-01T12:00:00+0200", "2024-05-01T10:00:00Z"},
        DateCase{"OffsetAcrossMidnight", "2024-05-01T00:30:00+01:00", "2024-04-30T23:30:00Z"},
        DateCase{"LeapDay", "2024-02-29T08:00:00Z", "2024-02-29T08:00:00Z"},
        DateCase{"Fraction", "2024-05-01T10:00:00.5Z", ""},
        DateCase{"FractionWithOffset", "2024-05-01T10:00:00.123+02:00", ""},
        DateCase{"NoZone", "2024-05-01T10:00:00", ""}, DateCase{"DateOnly", "2024-05-01", ""},
        DateCase{"NoSeconds", "2024-05-01T10:00Z", ""}, DateCase{"SpaceInsteadOfT", "2024-05-01 10:00:00Z", ""},
        DateCase{"LowerCaseT", "2024-05-01t10:00:00Z", ""}, DateCase{"LowerCaseZ", "2024-05-01T10:00:00z", ""},
        DateCase{"NoLeadingZeros", "2024-5-1T10:00:00Z", ""}, DateCase{"MonthThirteen", "2024-13-01T10:00:00Z", ""},
        DateCase{"FebruaryThirtieth", "2024-02-30T10:00:00Z", ""}, DateCase{"NotALeapYear", "2023-02-29T10:00:00Z", ""},
        DateCase{"HourTwentyFour", "2024-05-01T24:00:00Z", ""}, DateCase{"LeapSecond", "2024-05-01T23:59:60Z", ""},
        DateCase{"OffsetTooLarge", "2024-05-01T10:00:00+24:00", ""},
        DateCase{"OffsetHoursOnly", "2024-05-01T10:00:00+02", ""},
        DateCase{"TrailingText", "2024-05-01T10:00:00Z trailing", ""},
        DateCase{"LeadingBlank", " 2024-05-01T10:00:00Z", ""},
        DateCase{"OtherScriptDigits", "٢٠٢٤-05-01T10:00:00Z", ""}, DateCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<DateCase> &param) { return param.param.name; });

// Case does not matter, but the grouping does: 8-4-4-4-12 hexadecimal digits with dashes and
// nothing around them.
TEST(PhotoPresetTest, IdentifiersAreReadInEitherCaseAndStrictlyInForm)
{
    for (const char *accepted : {"6F1C2B0A-3D4E-4F50-8A61-B2C3D4E5F607", "6f1c2b0a-3d4e-4f50-8a61-b2c3d4e5f607",
                                 "6f1C2b0A-3d4E-4f50-8A61-b2C3d4E5f607"}) {
        QJsonObject preset = presetObject();
        preset["id"] = accepted;
        EXPECT_EQ(PresetDocument::fromJson(documentBytes(QJsonArray{preset})).presets.value(0).id, presetId)
            << accepted;
    }
    // Braces are refused here although QUuid itself parses them, as the definition of presetId
    // shows. The others lack dashes, end in a blank, contain a G or are empty.
    for (const char *refused : {"{6F1C2B0A-3D4E-4F50-8A61-B2C3D4E5F607}", "6F1C2B0A3D4E4F508A61B2C3D4E5F607",
                                "6F1C2B0A-3D4E-4F50-8A61-B2C3D4E5F607 ", "6F1C2B0A-3D4E-4F50-8A61-B2C3D4E5F60G", ""}) {
        QJsonObject preset = presetObject();
        preset["id"] = refused;
        EXPECT_THROW(PresetDocument::fromJson(documentBytes(QJsonArray{preset})), PresetCodingError) << refused;
    }
}

// -- The document ---------------------------------------------------------------------------------

TEST(PresetDocumentTest, ANewerVersionIsRefusedOnlyAfterTheWholeDocumentWasRead)
{
    // A well-formed document of version 3 is refused for its version alone, and the error carries
    // that number into the message.
    try {
        PresetDocument::fromJson(documentBytes(QJsonArray{presetObject()}, 3));
        ADD_FAILURE() << "read";
    } catch (const PresetPersistenceError &error) {
        EXPECT_EQ(error, PresetPersistenceError::unsupportedVersion(3));
        EXPECT_EQ(UserFacingError::message(error),
                  "These presets were saved by a newer Kelvra format (version 3).\n\n"
                  "Update Kelvra before changing this preset library.");
    }

    // Version 3 again, now with a preset that lacks its name. The coding error wins, which shows
    // that the presets are decoded before the version is judged.
    QJsonObject broken = presetObject();
    broken.remove("name");
    EXPECT_THROW(PresetDocument::fromJson(documentBytes(QJsonArray{broken}, 3)), PresetCodingError);
}

TEST(PresetDocumentTest, OlderVersionsAreAcceptedAsTheyAre)
{
    // Zero and negative numbers pass as well, since only versions above 2 are refused.
    for (const qint64 version : {qint64(2), qint64(1), qint64(0), qint64(-4)}) {
        const PresetDocument document
            = PresetDocument::fromJson(documentBytes(QJsonArray{presetObject()}, double(version)));
        // The number is kept as stored and not raised to the current version on reading.
        EXPECT_EQ(document.schemaVersion, version);
        EXPECT_EQ(document.presets.size(), 1);
    }
}

// Most of these texts have a single fault, such as a missing member, a version given as text or as
// 2.5, or a preset that is a number. Cutting a valid document in half covers a file that was only
// partly written.
TEST(PresetDocumentTest, MalformedDocumentsFailToRead)
{
    const QByteArray valid = documentBytes(QJsonArray{presetObject()});
    const std::vector<QByteArray> documents = {
        "",
        "not json",
        valid.left(valid.size() / 2),
        "[]",
        R"({"schemaVersion": 2})",
        R"({"presets": []})",
        R"({"presets": {}, "schemaVersion": 2})",
        R"({"presets": [], "schemaVersion": "2"})",
        R"({"presets": [], "schemaVersion": 2.5})",
        R"({"presets": [3], "schemaVersion": 2})",
    };
    for (const QByteArray &bytes : documents)
        EXPECT_THROW(PresetDocument::fromJson(bytes), PresetCodingError) << bytes.toStdString();
}

// One unknown member at each of three levels: payload, preset and document.
TEST(PresetDocumentTest, UnknownMembersAreIgnored)
{
    QJsonObject payload = payloadObject();
    payload["futureOption"] = true;
    QJsonObject preset = presetObject(payload);
    preset["tags"] = QJsonArray{"a"};
    const QByteArray bytes
        = QJsonDocument(QJsonObject{{"presets", QJsonArray{preset}}, {"schemaVersion", 2}, {"extra", "x"}}).toJson();
    EXPECT_EQ(PresetDocument::fromJson(bytes).presets.size(), 1);
}

// Shared by the writing tests. Many values differ from the defaults so that a forgotten member
// shows up. The identifiers are random, so two calls give presets that are not equal.
PhotoPreset samplePreset()
{
    RenderRecipe recipe = RenderRecipe::defaultRecipe();
    recipe.borderUnit = BorderUnit::percent;
    recipe.borderWidth = 40; // above the percent range: written as it is, clamped when read
    recipe.setCaptionTemplate("Shot on {camera}\n{year}");
    recipe.captionFontSize = 36;
    recipe.captionColor = RGBAColor{0.25, 0.5, 0.75, 1};
    recipe.logo = LogoConfiguration{.asset = {QUuid::createUuid(), "Brand", "brand.png"},
                                    .isEnabled = false,
                                    .position = CaptionPosition::borderTopLeft};
    recipe.outputColorProfile = OutputColorProfile::displayP3;
    BatchExportConfiguration configuration;
    configuration.destinationMode = ExportDestinationMode::sourceSubfolder;
    configuration.sourceSubfolderName = "Framed";
    configuration.collisionRule = CollisionRule::skip;
    // Set although the payload does not store it; the test of the written form checks that it
    // stays out of the file.
    configuration.chosenFolder = QUrl::fromLocalFile("/tmp/out");
    const PresetPayload payload(recipe, ExportSettings{ExportFormat::heic, 0.8}, configuration);
    // 2024-05-01 12:00:00.750 in Berlin.
    const QDateTime created(QDate(2024, 5, 1), QTime(12, 0, 0, 750), QTimeZone("Europe/Berlin"));
    // The creation time has both a fraction and a zone of +02:00, so writing has to drop one and
    // convert the other: 12:00:00.750 in Berlin becomes 10:00:00Z.
    return PhotoPreset{QUuid::createUuid(), "Summer ☀", payload, created, created.addSecs(90)};
}

// The expected preset is the original with just the known losses applied, so any other difference
// fails the comparison.
TEST(PresetDocumentTest, RoundTripKeepsEverythingButFractionsAndOutOfRangeNumbers)
{
    const PhotoPreset original = samplePreset();
    const PresetDocument read = PresetDocument::fromJson(PresetDocument({original}).toJson());
    ASSERT_EQ(read.presets.size(), 1);
    const PhotoPreset &back = read.presets[0];

    PhotoPreset expected = original;
    // The 40 was written unchanged and clamped to the percent limit when it was read back.
    expected.payload.borderWidth = 25;
    // The fraction is cut off, not rounded: .750 gives 10:00:00 and not 10:00:01.
    expected.createdAt = QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0), Qt::UTC);
    expected.modifiedAt = expected.createdAt.addSecs(90);
    EXPECT_EQ(back, expected);
    // Equal presets must have equal hashes, or a QHash or QSet could hold the same preset twice.
    EXPECT_EQ(qHash(back), qHash(expected));
    EXPECT_EQ(read.schemaVersion, 2);
}

TEST(PresetDocumentTest, WrittenFormIsSortedPrettyUpperCaseAndUtc)
{
    const PhotoPreset preset = samplePreset();
    const QByteArray bytes = PresetDocument({preset}).toJson();
    const QString text = QString::fromUtf8(bytes);

    EXPECT_TRUE(text.contains("\n    \"presets\": [")) << text.toStdString();
    // indexOf gives -1 for text that is not there. A missing version would therefore fail this
    // comparison, and a missing list is caught by the line before.
    EXPECT_LT(text.indexOf("\"presets\""), text.indexOf("\"schemaVersion\": 2"));
    EXPECT_TRUE(text.contains("\"id\": \"" + preset.id.toString(QUuid::WithoutBraces).toUpper() + "\""));
    EXPECT_TRUE(text.contains("\"createdAt\": \"2024-05-01T10:00:00Z\""));
    EXPECT_TRUE(text.contains("\"modifiedAt\": \"2024-05-01T10:01:30Z\""));
    EXPECT_TRUE(text.contains("\"name\": \"Summer ☀\""));
    // Neither the chosen folder nor the number of concurrent exports belongs to a preset, although
    // both are in the configuration it was made from.
    EXPECT_FALSE(text.contains("chosenFolder"));
    EXPECT_FALSE(text.contains("maximumConcurrentExports"));
    // The keys of every object in ascending order.
    const QStringList payloadKeys
        = {"borderColor",        "borderUnit",         "borderWidth",     "captionAlignment",       "captionColor",
           "captionEnabled",     "captionFont",        "captionFontSize", "captionLineSpacing",     "captionOpacity",
           "captionPadding",     "captionPosition",    "captionTemplate", "captionVerticalPadding", "collisionRule",
           "destinationMode",    "exportFormat",       "exportQuality",   "filenameTemplate",       "logo",
           "outputColorProfile", "sourceSubfolderName"};
    // Every search starts at the previous hit, so a key that stands too early is not found and
    // gives -1. The closing quote and colon are part of the search text, which keeps "captionFont"
    // from matching "captionFontSize".
    qsizetype at = 0;
    for (const QString &key : payloadKeys) {
        const qsizetype found = text.indexOf("\"" + key + "\":", at);
        ASSERT_GE(found, 0) << key.toStdString();
        at = found;
    }
}

// JSON has no notation for these values, and Qt would write null in their place. Since null is
// refused for a required member, such a file could not be read again, so the writer has to fail
// instead.
TEST(PresetDocumentTest, NumbersThatAreNotFiniteAreNeverWritten)
{
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (const double value : values) {
        // Three depths are tried: inside a colour, inside the optional logo and directly in the
        // payload.
        PhotoPreset inColour = samplePreset();
        inColour.payload.borderColor.red = value;
        PhotoPreset inLogo = samplePreset();
        inLogo.payload.logo->opacity = value;
        PhotoPreset inQuality = samplePreset();
        inQuality.payload.exportQuality = value;
        for (const PhotoPreset &preset : {inColour, inLogo, inQuality}) {
            try {
                // A good preset comes first, so the check must cover the whole list and not just
                // its start.
                PresetDocument({samplePreset(), preset}).toJson();
                ADD_FAILURE() << "written";
            } catch (const PresetCodingError &error) {
                EXPECT_EQ(error.direction(), PresetCodingError::Direction::encoding);
            }
        }
    }
    // An invalid date has no written form either and is refused in the same way.
    PhotoPreset undated = samplePreset();
    undated.modifiedAt = QDateTime();
    EXPECT_THROW(PresetDocument({undated}).toJson(), PresetCodingError);
}

TEST(PresetPayloadTest, ConversionsCopyTheFieldsUnchanged)
{
    RenderRecipe recipe = RenderRecipe::defaultRecipe();
    recipe.captionFontSize = 500; // out of range: copied as it is
    recipe.captionOpacity = -0.0;
    BatchExportConfiguration configuration;
    configuration.filenameTemplate = "{index}";
    // Has no place in the payload, so it does not return from the conversion.
    configuration.maximumConcurrentExports = 7;
    const PresetPayload payload(recipe, ExportSettings{ExportFormat::png, 0.2}, configuration);

    EXPECT_EQ(payload.captionTemplate, "{camera} · {lens}");
    EXPECT_EQ(payload.captionFontSize, 500);
    EXPECT_EQ(payload.exportFormat, ExportFormat::png);
    EXPECT_EQ(payload.exportQuality, 0.2);
    EXPECT_EQ(payload.filenameTemplate, "{index}");
    // 0.2 is below the 0.4 that reading would enforce. The conversions in memory do not clamp;
    // only reading a document does.
    EXPECT_EQ(payload.exportSettings(), (ExportSettings{ExportFormat::png, 0.2}));

    // The default recipe keeps its segment identifiers only as long as nobody parses its template.
    const RenderRecipe first = payload.recipe();
    // Each call parses the template again and gives its segments new identifiers. Two recipes from
    // one payload thus have equal text but do not compare equal, so recipe equality cannot show
    // whether a preset is in use.
    const RenderRecipe second = payload.recipe();
    EXPECT_EQ(first.captionTemplate(), second.captionTemplate());
    EXPECT_NE(first.captionSegments.front().id, second.captionSegments.front().id);
    EXPECT_FALSE(first == second);
    RenderRecipe expected = recipe;
    // Takes over the random identifiers, which leaves the remaining fields to be compared.
    expected.captionSegments = first.captionSegments;
    EXPECT_EQ(first, expected);
}

// The two zeros compare equal but differ in their bits, so a hash made from the raw bits would
// break the rule that equal values have equal hashes.
TEST(PresetPayloadTest, EqualityAndHashAgree)
{
    PresetPayload a;
    PresetPayload b;
    a.captionOpacity = 0.0;
    b.captionOpacity = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.logo = LogoConfiguration{.asset = {QUuid::createUuid(), "x", "x.png"}};
    EXPECT_FALSE(a == b);
    // NaN is unequal to itself, so a payload that holds one does not even equal itself.
    a.borderWidth = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(a == a);
}

} // namespace
