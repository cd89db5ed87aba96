/*
 * Checks the helpers that read typed members out of a JSON object, convert UUIDs to and from text
 * and look for numbers that are not finite. The required readers throw JsonDecodingError for a
 * member that is absent, null or of another type, while the optional ones return nothing for
 * absent or null and still throw for a wrong type. Most of these checks read the one constant
 * object s_object, so changing a member there affects several tests.
 */
#include "Platform/JsonReading.h"

#include <QJsonArray>

#include <limits>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

struct UuidCase
{
    const char *name;
    const char *text;
    bool accepted;
};

class JsonUuidTest : public testing::TestWithParam<UuidCase>
{ };

// Accepted texts are also written back, which ties parseUuid and uuidString together: whatever the
// case of the input, the output is upper case with hyphens and no braces.
TEST_P(JsonUuidTest, AcceptsOnlyTheHyphenatedForm)
{
    const UuidCase &c = GetParam();
    // Decoding as UTF-8 matters for the full-width digit, which takes several bytes in the source
    // but becomes a single QChar.
    const std::optional<QUuid> uuid = Json::parseUuid(QString::fromUtf8(c.text));
    EXPECT_EQ(uuid.has_value(), c.accepted);
    if (uuid) {
        EXPECT_EQ(Json::uuidString(*uuid), QString::fromLatin1(c.text).toUpper());
    }
}

// Several refused texts, among them the moved hyphen, the leading blank and the full-width digit,
// are still 36 characters long, so a length check alone would let them through. The nil UUID is
// valid input, which is why failure is signalled by an empty optional and not by a null QUuid.
INSTANTIATE_TEST_SUITE_P(Texts, JsonUuidTest,
                         testing::Values(UuidCase{"UpperCase", "1B4E28BA-2FA1-11D2-883F-0016D3CCA427", true},
                                         UuidCase{"LowerCase", "1b4e28ba-2fa1-11d2-883f-0016d3cca427", true},
                                         UuidCase{"MixedCase", "1b4E28bA-2Fa1-11d2-883F-0016d3CCA427", true},
                                         UuidCase{"Nil", "00000000-0000-0000-0000-000000000000", true},
                                         UuidCase{"Braces", "{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}", false},
                                         UuidCase{"NoHyphens", "1B4E28BA2FA111D2883F0016D3CCA427", false},
                                         UuidCase{"HyphenMoved", "1B4E28B-A2FA1-11D2-883F-0016D3CCA427", false},
                                         UuidCase{"LeadingBlank", " 1B4E28BA-2FA1-11D2-883F-0016D3CCA42", false},
                                         UuidCase{"TrailingCharacter", "1B4E28BA-2FA1-11D2-883F-0016D3CCA4270", false},
                                         UuidCase{"TooShort", "1B4E28BA-2FA1-11D2-883F-0016D3CCA42", false},
                                         UuidCase{"NotHex", "1B4E28BA-2FA1-11D2-883F-0016D3CCA42G", false},
                                         UuidCase{"FullWidthDigit", "1B4E28BA-2FA1-11D2-883F-0016D3CCA42１", false},
                                         UuidCase{"Empty", "", false}),
                         [](const testing::TestParamInfo<UuidCase> &param) { return std::string(param.param.name); });

// Holds one member of each JSON type, plus a whole and a fractional number. The key "absent" is
// left out on purpose, so that a missing member can be told from one that is present but null.
const QJsonObject s_object{{"number", 2.5},
                           {"integer", 3},
                           {"bool", false},
                           {"string", "text"},
                           {"null", QJsonValue::Null},
                           {"array", QJsonArray{1}},
                           {"object", QJsonObject{{"a", 1}}}};

TEST(JsonReadingTest, RequiredMembersMustBePresentNotNullAndOfTheirType)
{
    EXPECT_EQ(Json::requiredDouble(s_object, QLatin1String("number")), 2.5);
    // JSON has a single number type, so a whole number reads as a double as well.
    EXPECT_EQ(Json::requiredDouble(s_object, QLatin1String("integer")), 3);
    EXPECT_EQ(Json::requiredBool(s_object, QLatin1String("bool")), false);
    EXPECT_EQ(Json::requiredString(s_object, QLatin1String("string")), "text");
    EXPECT_EQ(Json::requiredObject(s_object, QLatin1String("object")).value("a"), QJsonValue(1));
    // Runs through a missing member and each type other than number.
    for (const char *key : {"absent", "null", "string", "bool", "array", "object"}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(Json::requiredDouble(s_object, QLatin1String(key)), JsonDecodingError);
    }
    // Nothing is converted: 3 does not pass for true, nor 2.5 for a string.
    EXPECT_THROW(Json::requiredBool(s_object, QLatin1String("integer")), JsonDecodingError);
    EXPECT_THROW(Json::requiredString(s_object, QLatin1String("number")), JsonDecodingError);
    EXPECT_THROW(Json::requiredObject(s_object, QLatin1String("array")), JsonDecodingError);
    // Even the reader that asks for no particular type refuses null.
    EXPECT_THROW(Json::requiredValue(s_object, QLatin1String("null")), JsonDecodingError);
}

TEST(JsonReadingTest, OptionalMembersReadAbsentAndNullAsNothingButRefuseOtherTypes)
{
    EXPECT_EQ(Json::optionalDouble(s_object, QLatin1String("absent")), std::nullopt);
    EXPECT_EQ(Json::optionalDouble(s_object, QLatin1String("null")), std::nullopt);
    EXPECT_EQ(Json::optionalDouble(s_object, QLatin1String("number")), 2.5);
    EXPECT_EQ(Json::optionalBool(s_object, QLatin1String("null")), std::nullopt);
    // A stored false must come back as a value; an empty optional would not compare equal to
    // false.
    EXPECT_EQ(Json::optionalBool(s_object, QLatin1String("bool")), false);
    EXPECT_EQ(Json::optionalString(s_object, QLatin1String("absent")), std::nullopt);
    EXPECT_EQ(Json::optionalString(s_object, QLatin1String("string")), "text");
    EXPECT_EQ(Json::optionalValue(s_object, QLatin1String("null")), std::nullopt);
    // A member of the wrong type is an error and not a missing value, so bad input cannot quietly
    // turn into a default.
    EXPECT_THROW(Json::optionalDouble(s_object, QLatin1String("string")), JsonDecodingError);
    EXPECT_THROW(Json::optionalBool(s_object, QLatin1String("integer")), JsonDecodingError);
    EXPECT_THROW(Json::optionalString(s_object, QLatin1String("array")), JsonDecodingError);
}

TEST(JsonReadingTest, FailureNamesTheMember)
{
    try {
        Json::requiredString(s_object, QLatin1String("integer"));
        // Reached only if the call above did not throw, which would otherwise let the test pass
        // without checking anything.
        FAIL() << "no failure";
    } catch (const JsonDecodingError &error) {
        // Looks for the key together with its quotes, so the word integer used as a type name in
        // the message would not be enough.
        EXPECT_TRUE(error.reason().contains("\"integer\"")) << error.what();
        EXPECT_EQ(QString::fromUtf8(error.what()), error.reason());
    }
}

TEST(JsonReadingTest, RequiredUuidChecksTheForm)
{
    const QJsonObject object{{"good", "1b4e28ba-2fa1-11d2-883f-0016d3cca427"},
                             {"braced", "{1b4e28ba-2fa1-11d2-883f-0016d3cca427}"},
                             {"number", 1}};
    // The QUuid constructor takes the braced form that requiredUuid refuses, so the expected value
    // can be written with braces.
    EXPECT_EQ(Json::requiredUuid(object, QLatin1String("good")), QUuid("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}"));
    EXPECT_THROW(Json::requiredUuid(object, QLatin1String("braced")), JsonDecodingError);
    EXPECT_THROW(Json::requiredUuid(object, QLatin1String("number")), JsonDecodingError);
    EXPECT_THROW(Json::requiredUuid(object, QLatin1String("absent")), JsonDecodingError);
}

// A QJsonValue can hold NaN or infinity in memory although JSON text has no way to write them, so
// they have to be found before saving.
TEST(JsonReadingTest, FindsNonFiniteNumbersAnywhere)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(Json::allNumbersFinite(QJsonValue(s_object)));
    // The largest finite double must still pass, being the last value before infinity.
    EXPECT_TRUE(Json::allNumbersFinite(QJsonValue(std::numeric_limits<double>::max())));
    EXPECT_FALSE(Json::allNumbersFinite(QJsonValue(nan)));
    EXPECT_FALSE(Json::allNumbersFinite(QJsonValue(-infinity)));
    // The bad number sits in an array inside two nested objects, and below in an object inside an
    // array, so the search has to descend through both kinds of container.
    EXPECT_FALSE(Json::allNumbersFinite(QJsonObject{{"a", QJsonObject{{"b", QJsonArray{1, infinity}}}}}));
    EXPECT_FALSE(Json::allNumbersFinite(QJsonArray{QJsonObject{{"n", nan}}}));
}

} // namespace
