/*
 * Drives the JSON reading and writing, the equality and the hash of a logo configuration. Most of
 * the work is done by a table of ReadCase rows: one parameterized test parses each row's text,
 * passes the object to fromJson, and expects either a JsonDecodingError or the row's value, which
 * it then writes out and reads again. The rows lean on the shared constants s_asset and
 * s_defaults, so the ASSET text must keep describing the same asset as those constants. Plain
 * tests below the table cover what the rows can't express, such as values that are not objects,
 * signed zeros and NaN.
 */
#include "Models/LogoConfiguration.h"

#include "Platform/JsonDecodingError.h"

#include <QJsonDocument>

#include <functional>
#include <limits>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

// QUuid holds the value and not its spelling, so this lower-case form in braces equals the
// upper-case form without braces in the JSON texts.
const QUuid s_assetId("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}");
// Initialized after s_assetId and before s_defaults, which copies it. Constants within one source
// file are initialized in the order they are written, so that order has to stay.
const LogoAssetReference s_asset{s_assetId, "Studio Mark", "1B4E28BA-2FA1-11D2-883F-0016D3CCA427.png"};

// The asset member written out, for the readers' cases.
#define ASSET                                                                                                          \
    R"("asset": {"id": "1B4E28BA-2FA1-11D2-883F-0016D3CCA427", "displayName": "Studio Mark", )"                        \
    R"("managedFilename": "1B4E28BA-2FA1-11D2-883F-0016D3CCA427.png"})"

// The braces fill the members in their declared order. The last four arguments are all double, so
// two of them swapped, here or in a caller, would still compile and only show up as a failing
// comparison.
LogoConfiguration logo(bool isEnabled, CaptionPosition position, double widthPercent, double horizontalPadding,
                       double verticalPadding, double opacity)
{
    return {s_asset, isEnabled, position, widthPercent, horizontalPadding, verticalPadding, opacity};
}

// What a reader must produce when a member is absent or null: enabled, bottom right on the image,
// 18 percent wide, 30 for both paddings, full opacity.
const LogoConfiguration s_defaults = logo(true, CaptionPosition::imageBottomRight, 18, 30, 30, 1);

struct ReadCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    const char *json;
    std::optional<LogoConfiguration> expected; // nullopt: the reading fails
};

class LogoConfigurationReadTest : public testing::TestWithParam<ReadCase>
{ };

TEST_P(LogoConfigurationReadTest, ReadsOrFails)
{
    const ReadCase &c = GetParam();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(c.json, &error);
    // Stops here when the row's own text is malformed. Its object would be empty and fromJson
    // would throw for want of an asset, so a typo in a row that expects failure would otherwise
    // pass unnoticed.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << c.json;
    if (!c.expected) {
        EXPECT_THROW(LogoConfiguration::fromJson(document.object()), JsonDecodingError);
        // The rest dereferences c.expected, which is empty for these rows.
        return;
    }
    const LogoConfiguration read = LogoConfiguration::fromJson(document.object());
    EXPECT_EQ(read, *c.expected);
    // Written back: every field, "padding" never.
    const QJsonObject written = read.toJson();
    EXPECT_FALSE(written.contains("padding"));
    // QJsonObject returns its keys sorted, which is why the list is alphabetical. Comparing the
    // whole list catches a missing key as well as an extra one.
    EXPECT_EQ(written.keys(),
              QStringList({"asset", "horizontalPadding", "isEnabled", "opacity", "position", "verticalPadding",
                           "widthPercent"}));
    // The written object holds the two separate paddings, so a value that came from a shared
    // "padding" has to survive without that key.
    EXPECT_EQ(LogoConfiguration::fromJson(written), read);
}

// The shared "padding" fills only the side that has no value of its own: 12 with a horizontal 5
// gives 5 and 12, while 12 beside 5 and 6 changes nothing. It must still be a number even when
// both sides are given. Null counts as absent for the optional members but fails for the asset.
// Numbers are not limited on reading, so an opacity of 3 and a width of 250 stay as they are.
// Positions must match exactly, including case, and an asset id may be in either case but not in
// braces.
INSTANTIATE_TEST_SUITE_P(
    Objects, LogoConfigurationReadTest,
    testing::Values(
        ReadCase{"OnlyAsset", "{" ASSET "}", s_defaults},
        ReadCase{"NullMembersTakeTheirDefaults",
                 "{" ASSET R"(, "isEnabled": null, "position": null, "widthPercent": null, "padding": null,
                    "horizontalPadding": null, "verticalPadding": null, "opacity": null})",
                 s_defaults},
        ReadCase{"EveryMember",
                 "{" ASSET R"(, "isEnabled": false, "position": "Border · Top Center", "widthPercent": 25.5,
                    "horizontalPadding": 4, "verticalPadding": 5, "opacity": 0.75})",
                 logo(false, CaptionPosition::borderTopCenter, 25.5, 4, 5, 0.75)},
        ReadCase{"SharedPaddingForBoth", "{" ASSET R"(, "padding": 12})",
                 logo(true, CaptionPosition::imageBottomRight, 18, 12, 12, 1)},
        ReadCase{"SharedPaddingWhereAbsent", "{" ASSET R"(, "padding": 12, "horizontalPadding": 5})",
                 logo(true, CaptionPosition::imageBottomRight, 18, 5, 12, 1)},
        ReadCase{"SharedPaddingUnusedWhenBothGiven",
                 "{" ASSET R"(, "padding": 12, "horizontalPadding": 5, "verticalPadding": 6})",
                 logo(true, CaptionPosition::imageBottomRight, 18, 5, 6, 1)},
        ReadCase{"ValuesOutOfRangeAreKept", "{" ASSET R"(, "opacity": 3, "widthPercent": 250, "padding": -7})",
                 logo(true, CaptionPosition::imageBottomRight, 250, -7, -7, 3)},
        ReadCase{"LowerCaseAssetId",
                 R"({"asset": {"id": "1b4e28ba-2fa1-11d2-883f-0016d3cca427", "displayName": "Studio Mark",
                    "managedFilename": "1B4E28BA-2FA1-11D2-883F-0016D3CCA427.png"}})",
                 s_defaults},
        ReadCase{"UnknownPosition", "{" ASSET R"(, "position": "Image · Centre"})", std::nullopt},
        ReadCase{"PositionInOtherCase", "{" ASSET R"(, "position": "image · bottom right"})", std::nullopt},
        ReadCase{"PositionNotAString", "{" ASSET R"(, "position": 8})", std::nullopt},
        ReadCase{"EnabledAsString", "{" ASSET R"(, "isEnabled": "true"})", std::nullopt},
        ReadCase{"EnabledAsNumber", "{" ASSET R"(, "isEnabled": 1})", std::nullopt},
        ReadCase{"WidthAsString", "{" ASSET R"(, "widthPercent": "18"})", std::nullopt},
        ReadCase{"SharedPaddingAsString",
                 "{" ASSET R"(, "padding": "12", "horizontalPadding": 1, "verticalPadding": 2})", std::nullopt},
        ReadCase{"VerticalPaddingAsBoolean", "{" ASSET R"(, "verticalPadding": false})", std::nullopt},
        ReadCase{"OpacityAsObject", "{" ASSET R"(, "opacity": {}})", std::nullopt},
        ReadCase{"NoAsset", R"({"isEnabled": true})", std::nullopt},
        ReadCase{"NullAsset", R"({"asset": null})", std::nullopt},
        ReadCase{"AssetNotAnObject", R"({"asset": "mark.png"})", std::nullopt},
        ReadCase{"AssetWithoutFilename", R"({"asset": {"id": "1B4E28BA-2FA1-11D2-883F-0016D3CCA427",
                    "displayName": "Studio Mark"}})",
                 std::nullopt},
        ReadCase{"AssetWithoutDisplayName", R"({"asset": {"id": "1B4E28BA-2FA1-11D2-883F-0016D3CCA427",
                    "managedFilename": "a.png"}})",
                 std::nullopt},
        ReadCase{"AssetWithoutId", R"({"asset": {"displayName": "Studio Mark", "managedFilename": "a.png"}})",
                 std::nullopt},
        ReadCase{"AssetIdInBraces", R"({"asset": {"id": "{1B4E28BA-2FA1-11D2-883F-0016D3CCA427}",
                    "displayName": "Studio Mark", "managedFilename": "a.png"}})",
                 std::nullopt},
        ReadCase{"AssetIdNotAUuid", R"({"asset": {"id": "studio-mark", "displayName": "Studio Mark",
                    "managedFilename": "a.png"}})",
                 std::nullopt},
        ReadCase{"AssetIdAsNumber", R"({"asset": {"id": 7, "displayName": "Studio Mark", "managedFilename": "a.png"}})",
                 std::nullopt},
        ReadCase{"AssetNameAsNumber", R"({"asset": {"id": "1B4E28BA-2FA1-11D2-883F-0016D3CCA427", "displayName": 7,
                    "managedFilename": "a.png"}})",
                 std::nullopt}),
    [](const testing::TestParamInfo<ReadCase> &param) { return std::string(param.param.name); });

TEST(LogoConfigurationTest, NewConfigurationTakesTheDefaults)
{
    // Only the asset is named, so the other members come from the type's own initializers. This
    // ties those initializers to the values the reader fills in.
    EXPECT_EQ(LogoConfiguration{.asset = s_asset}, s_defaults);
}

TEST(LogoConfigurationTest, NotAnObjectFailsToRead)
{
    EXPECT_THROW(LogoConfiguration::fromJson(QJsonValue(3)), JsonDecodingError);
    // A default QJsonValue is null. Null is accepted for an optional member, but not in place of
    // the whole configuration.
    EXPECT_THROW(LogoConfiguration::fromJson(QJsonValue()), JsonDecodingError);
    EXPECT_THROW(LogoAssetReference::fromJson(QJsonValue("x")), JsonDecodingError);
}

TEST(LogoConfigurationTest, WritesTheAssetIdInUpperCase)
{
    const QJsonObject written = s_defaults.toJson();
    const QJsonObject asset = written.value("asset").toObject();
    // QUuid's own toString gives lower case in braces by default. The writer has to drop the
    // braces at least, because the reader refuses an id that has them.
    EXPECT_EQ(asset.value("id").toString(), "1B4E28BA-2FA1-11D2-883F-0016D3CCA427");
    EXPECT_EQ(asset.value("displayName").toString(), "Studio Mark");
    EXPECT_EQ(asset.value("managedFilename").toString(), "1B4E28BA-2FA1-11D2-883F-0016D3CCA427.png");
    EXPECT_EQ(asset.keys(), QStringList({"displayName", "id", "managedFilename"}));
    EXPECT_EQ(written.value("position").toString(), "Image · Bottom Right");
    // Comparing as QJsonValue checks the JSON type too: the string "true" would not be equal.
    EXPECT_EQ(written.value("isEnabled"), QJsonValue(true));
    EXPECT_EQ(written.value("widthPercent"), QJsonValue(18));
}

TEST(LogoConfigurationTest, EqualityAndHashOverEveryField)
{
    const LogoConfiguration base = s_defaults;
    // Both calls use the same seed, since hashes are comparable only under one seed.
    EXPECT_EQ(qHash(base, 1), qHash(LogoConfiguration(base), 1));
    // Each entry alters a single field, the asset's three included, so an equality that leaves a
    // field out fails for that entry. A new field needs an entry here as well.
    const std::function<void(LogoConfiguration &)> changes[] = {
        [](LogoConfiguration &l) { l.asset.id = QUuid::createUuid(); },
        [](LogoConfiguration &l) { l.asset.displayName = "Other"; },
        [](LogoConfiguration &l) { l.asset.managedFilename = "other.png"; },
        [](LogoConfiguration &l) { l.isEnabled = false; },
        [](LogoConfiguration &l) { l.position = CaptionPosition::imageTopLeft; },
        [](LogoConfiguration &l) { l.widthPercent = 19; },
        [](LogoConfiguration &l) { l.horizontalPadding = 31; },
        [](LogoConfiguration &l) { l.verticalPadding = 31; },
        [](LogoConfiguration &l) { l.opacity = 0.5; },
    };
    for (const auto &change : changes) {
        LogoConfiguration changed = base;
        change(changed);
        // Only equality is asked for here. Two different values may share a hash, so unequal
        // hashes can't be demanded.
        EXPECT_NE(changed, base);
    }

    LogoConfiguration negativeZero = base;
    // The two zeros compare equal but differ in their sign bit. A hash taken over the raw bytes
    // would tell them apart and break the rule that equal values hash alike.
    negativeZero.horizontalPadding = -0.0;
    LogoConfiguration zero = base;
    zero.horizontalPadding = 0.0;
    EXPECT_EQ(negativeZero, zero);
    EXPECT_EQ(qHash(negativeZero, 8), qHash(zero, 8));

    LogoConfiguration notANumber = base;
    notANumber.widthPercent = std::numeric_limits<double>::quiet_NaN();
    // NaN differs from itself, so a configuration that holds one is unequal even to its own copy.
    EXPECT_NE(notANumber, LogoConfiguration(notANumber));
}

} // namespace
