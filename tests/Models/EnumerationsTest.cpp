/*
 * Fixes the text forms of the recipe enumerations: the stored strings, and the suffixes, labels,
 * file extensions and content types that belong to a case. One template helper,
 * expectStoredStrings, walks a full list of cases in order and checks both directions of the
 * conversion, including near misses that must be refused. The tests hand it their literals and
 * then check what is special to their enumeration. The final test passes a lookup function to the
 * JSON readers, where a refusal turns into an exception.
 */
#include "Models/BorderUnit.h"
#include "Models/CaptionAlignment.h"
#include "Models/CaptionFont.h"
#include "Models/CaptionPosition.h"
#include "Models/CaptionSeparator.h"
#include "Models/ExportFormat.h"
#include "Models/MetadataToken.h"
#include "Models/OutputColorProfile.h"
#include "Models/RecipeScope.h"
#include "Platform/JsonReading.h"

#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

// Checks the cases' order and stored strings, that every stored string reads back as its own case
// and only exactly: another letter case, surrounding blanks or the empty string read as nothing.
template<typename Enum, size_t N>
void expectStoredStrings(const std::array<Enum, N> &all, std::optional<Enum> (*fromStoredString)(const QString &),
                         const QStringList &expected)
{
    // Keeps expected[i] in range. ASSERT_EQ returns from this helper only, so after a mismatch the
    // calling test still goes on to its own checks.
    ASSERT_EQ(qsizetype(N), expected.size());
    for (size_t i = 0; i < N; ++i) {
        // Several enumerations share this loop, so a failure has to name the string being checked.
        SCOPED_TRACE(expected[qsizetype(i)].toStdString());
        EXPECT_EQ(storedString(all[i]), expected[qsizetype(i)]);
        EXPECT_EQ(fromStoredString(expected[qsizetype(i)]), all[i]);
        const QString text = storedString(all[i]);
        // The altered text is tried only if it differs, as the unchanged one must be accepted. PNG
        // is already upper case and takes just the lower-case check, filename just the upper-case
        // one, and a separator without letters neither.
        if (text.toUpper() != text) {
            EXPECT_EQ(fromStoredString(text.toUpper()), std::nullopt);
        }
        if (text.toLower() != text) {
            EXPECT_EQ(fromStoredString(text.toLower()), std::nullopt);
        }
        // Three of the separators begin and end with a blank of their own; for them this makes
        // sure that an extra one on each side is refused too.
        EXPECT_EQ(fromStoredString(u' ' + text + u' '), std::nullopt);
    }
    EXPECT_EQ(fromStoredString(QString()), std::nullopt);
}

TEST(RecipeEnumerationTest, BorderUnitStoredStringsAndSuffix)
{
    expectStoredStrings(allBorderUnits(), &borderUnitFromStoredString, {"Pixels", "Percent"});
    EXPECT_EQ(suffix(BorderUnit::pixels), "px");
    EXPECT_EQ(suffix(BorderUnit::percent), "%");
}

TEST(RecipeEnumerationTest, CaptionPositionStoredStringsAndBorderFlag)
{
    expectStoredStrings(allCaptionPositions(), &captionPositionFromStoredString,
                        {"Image · Top Left", "Image · Top Center", "Image · Top Right", "Image · Center Left",
                         "Image · Center", "Image · Center Right", "Image · Bottom Left", "Image · Bottom Center",
                         "Image · Bottom Right", "Border · Top Left", "Border · Top Center", "Border · Top Right",
                         "Border · Bottom Left", "Border · Bottom Center", "Border · Bottom Right"});
    // Compares the flag with the stored prefix for all 15 positions: nine in the image and six in
    // the border, which has no middle row.
    for (CaptionPosition position : allCaptionPositions())
        EXPECT_EQ(isInBorder(position), storedString(position).startsWith("Border"))
            << storedString(position).toStdString();
    // The joint is blank, U+00B7, blank; a plain full stop or the British spelling is no position.
    EXPECT_EQ(captionPositionFromStoredString("Image . Center"), std::nullopt);
    EXPECT_EQ(captionPositionFromStoredString("Image · Centre"), std::nullopt);
}

TEST(RecipeEnumerationTest, CaptionFontAlignmentProfileAndScopeStoredStrings)
{
    expectStoredStrings(allCaptionFonts(), &captionFontFromStoredString,
                        {"System", "Rounded", "New York", "Monospaced", "Avenir Next"});
    expectStoredStrings(allCaptionAlignments(), &captionAlignmentFromStoredString, {"Left", "Center", "Right"});
    expectStoredStrings(allOutputColorProfiles(), &outputColorProfileFromStoredString,
                        {"sRGB", "Display P3", "Preserve source profile"});
    expectStoredStrings(allRecipeScopes(), &recipeScopeFromStoredString, {"Entire Batch", "Selected Photo"});
}

TEST(RecipeEnumerationTest, ExportFormatMembers)
{
    expectStoredStrings(allExportFormats(), &exportFormatFromStoredString, {"JPEG", "PNG", "TIFF", "HEIC"});
    QStringList extensions, types;
    QList<bool> quality;
    // The lists are filled in the order of the cases, so position n stands for the same format in
    // all three: the fourth entries say that HEIC gives heic, image/heic and support for quality.
    for (ExportFormat format : allExportFormats()) {
        extensions << filenameExtension(format);
        types << contentType(format);
        quality << supportsQuality(format);
    }
    EXPECT_EQ(extensions, QStringList({"jpg", "png", "tiff", "heic"}));
    EXPECT_EQ(types, QStringList({"image/jpeg", "image/png", "image/tiff", "image/heic"}));
    EXPECT_EQ(quality, QList<bool>({true, false, false, true}));
}

TEST(RecipeEnumerationTest, MetadataTokenNamesAndTemplateValues)
{
    const QStringList names{
        "filename",    "captureDate", "camera",       "cameraMake", "cameraModel",          "lens",
        "focalLength", "aperture",    "shutterSpeed", "iso",        "exposureCompensation", "artist",
        "copyright",   "title",       "caption",      "year"};
    expectStoredStrings(allMetadataTokens(), &metadataTokenFromStoredString, names);
    QStringList displayNames;
    for (MetadataToken token : allMetadataTokens()) {
        displayNames << displayName(token);
        // The braces around the stored name tie tokens to templates: camera becomes {camera}.
        // Renaming a stored string therefore changes the template syntax as well.
        EXPECT_EQ(templateValue(token), "{" + storedString(token) + "}");
    }
    EXPECT_EQ(displayNames,
              QStringList({"Filename", "Capture Date", "Camera", "Camera Make", "Camera Model", "Lens", "Focal Length",
                           "Aperture", "Shutter Speed", "ISO", "Exposure Compensation", "Artist", "Copyright", "Title",
                           "Caption", "Year"}));
}

TEST(RecipeEnumerationTest, CaptionSeparatorTextsAndLabels)
{
    // A separator is stored as the very text it puts into a caption, surrounding blanks included,
    // so changing one also changes which templates are read as containing it.
    expectStoredStrings(allCaptionSeparators(), &captionSeparatorFromStoredString,
                        {QString::fromUtf8(" · "), " | ", QString::fromUtf8(" — "), "\n"});
    QStringList displayNames, chipLabels;
    for (CaptionSeparator separator : allCaptionSeparators()) {
        displayNames << displayName(separator);
        chipLabels << chipLabel(separator);
    }
    EXPECT_EQ(displayNames, QStringList({"Middle dot  ·", "Vertical bar  |", "Em dash  —", "Line break"}));
    EXPECT_EQ(chipLabels, QStringList({"·", "|", "—", "↵"}));
    // Only the exact text is a separator.
    EXPECT_EQ(captionSeparatorFromStoredString("| "), std::nullopt);
    // Contains the stored line break but is not equal to it, so it is refused.
    EXPECT_EQ(captionSeparatorFromStoredString("\r\n"), std::nullopt);
}

TEST(RecipeEnumerationTest, StoredEnumerationsReadFromJsonOnlyByExactString)
{
    // The entry called number holds 0 although pixels is the first case: the position of a case
    // must not be accepted in place of its text.
    const QJsonObject object{{"exact", "Pixels"}, {"lower", "pixels"}, {"number", 0}, {"null", QJsonValue::Null}};
    EXPECT_EQ(Json::requiredEnum(object, QLatin1String("exact"), &borderUnitFromStoredString), BorderUnit::pixels);
    EXPECT_THROW(Json::requiredEnum(object, QLatin1String("lower"), &borderUnitFromStoredString), JsonDecodingError);
    EXPECT_THROW(Json::requiredEnum(object, QLatin1String("number"), &borderUnitFromStoredString), JsonDecodingError);
    EXPECT_THROW(Json::requiredEnum(object, QLatin1String("absent"), &borderUnitFromStoredString), JsonDecodingError);
    // Only an absent key or an explicit null counts as no value. Text that is present but unknown
    // still throws, so a misspelled setting is not silently dropped.
    EXPECT_EQ(Json::optionalEnum(object, QLatin1String("absent"), &borderUnitFromStoredString), std::nullopt);
    EXPECT_EQ(Json::optionalEnum(object, QLatin1String("null"), &borderUnitFromStoredString), std::nullopt);
    EXPECT_THROW(Json::optionalEnum(object, QLatin1String("lower"), &borderUnitFromStoredString), JsonDecodingError);
}

} // namespace
