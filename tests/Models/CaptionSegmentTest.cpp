/*
 * Checks how a caption template such as {camera} · {lens} is split into text, token and separator
 * segments and written back. Parsing gives each segment a fresh identifier that takes part in
 * equality, so the helpers reduce segments to their content before comparing and describe that
 * content in failure messages. A table of templates drives the parsing test; the later tests cover
 * writing, the shared default caption and identifiers, and finally a recipe whose caption text is
 * set anew.
 */
#include "Models/CaptionSegment.h"
#include "Models/RenderRecipe.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

using Content = CaptionSegment::Content;

// Drops the identifiers and keeps the order, because segments from two parses are never equal.
QList<Content> contents(const QList<CaptionSegment> &segments)
{
    QList<Content> result;
    for (const CaptionSegment &segment : segments)
        result << segment.content;
    return result;
}

// Names the kind as well as the text, since a text that spells a separator would otherwise look
// the same in a failure message. Once text and token are ruled out, std::get takes a separator for
// granted and throws std::bad_variant_access for any other alternative.
std::string describe(const Content &content)
{
    if (const auto *text = std::get_if<QString>(&content))
        return "text(\"" + text->toStdString() + "\")";
    if (const auto *token = std::get_if<MetadataToken>(&content))
        return "token(" + storedString(*token).toStdString() + ")";
    return "separator(\"" + storedString(std::get<CaptionSeparator>(content)).toStdString() + "\")";
}

std::string describe(const QList<Content> &list)
{
    std::string result;
    for (const Content &content : list)
        result += describe(content) + " ";
    return result;
}

// One row of the table. The name becomes part of the test's name, so it must be unique within the
// table and made of letters, digits or underscores.
struct ParseCase
{
    const char *name;
    QString templateText;
    QList<Content> expected;
};

class CaptionTemplateParseTest : public testing::TestWithParam<ParseCase>
{ };

TEST_P(CaptionTemplateParseTest, SplitsIntoSegmentsAndWritesBackTheSameTemplate)
{
    const ParseCase &c = GetParam();
    const QList<CaptionSegment> segments = CaptionSegment::parse(c.templateText);
    const QList<Content> parsed = contents(segments);
    EXPECT_EQ(parsed, c.expected) << "got " << describe(parsed) << "\nwanted " << describe(c.expected);
    // Parsing loses nothing: the segments write back exactly the template they came from.
    EXPECT_EQ(templateString(segments), c.templateText);
    // Every parse makes new identifiers.
    QSet<QUuid> ids;
    for (const CaptionSegment &segment : segments)
        ids.insert(segment.id);
    // A set drops duplicates, so the sizes match only when all identifiers within this parse
    // differ.
    EXPECT_EQ(ids.size(), segments.size());
    // A second parse of the same text must not reuse an identifier from the first, which rules out
    // deriving them from content or position.
    for (const CaptionSegment &again : CaptionSegment::parse(c.templateText))
        EXPECT_FALSE(ids.contains(again.id));
}

const Content camera{MetadataToken::camera};
const Content lens{MetadataToken::lens};
const Content year{MetadataToken::year};
const Content middleDot{CaptionSeparator::middleDot};
const Content verticalBar{CaptionSeparator::verticalBar};
const Content lineBreak{CaptionSeparator::lineBreak};
// Builds the QString explicitly, so the variant holds plain text even where it spells a separator,
// and decodes the bytes as UTF-8 for the dots, dashes and emoji in the table.
Content text(const char *utf8)
{
    return Content{QString::fromUtf8(utf8)};
}

// The rows spell out the splitting rule. A part runs from an opening brace to the next closing one
// and is a token only if the name inside is known; {{camera} is one text, as the name read is
// {camera. Without a closing brace the rest is a text of its own: abc {lens gives two texts. The
// run between such parts becomes a separator only if all of it matches, so in {camera} · f/2 the
// dot stays text, while in {foo} · {lens} it is a separator even after an unknown name.
INSTANTIATE_TEST_SUITE_P(
    Templates, CaptionTemplateParseTest,
    testing::Values(ParseCase{"Empty", "", {}},
                    ParseCase{"DefaultCaption", "{camera} · {lens}", {camera, middleDot, lens}},
                    ParseCase{"LeadingText", "Shot on {camera} · {lens}", {text("Shot on "), camera, middleDot, lens}},
                    ParseCase{"SeparatorRunWithMoreText", "{camera} · f/2", {camera, text(" · f/2")}},
                    ParseCase{"AdjacentTokens", "{camera}{lens}", {camera, lens}},
                    ParseCase{"LineBreakBetweenTokens", "{camera}\n{year}", {camera, lineBreak, year}},
                    ParseCase{"TokenNameIsCaseSensitive", "{Camera}", {text("{Camera}")}},
                    ParseCase{"EmptyBraces", "{}", {text("{}")}}, ParseCase{"UnknownName", "{foo}", {text("{foo}")}},
                    ParseCase{"DoubleOpeningBrace", "{{camera}", {text("{{camera}")}},
                    ParseCase{"UnclosedBrace", "{camera", {text("{camera")}},
                    ParseCase{"TextThenUnclosedBrace", "abc {lens", {text("abc "), text("{lens")}},
                    ParseCase{"TokenThenUnclosedBrace", "{camera}{", {camera, text("{")}},
                    ParseCase{"LoneClosingBrace", "a}b", {text("a}b")}},
                    ParseCase{"ClosingBraceBeforeToken", "}{camera}", {text("}"), camera}},
                    ParseCase{"ClosingBraceAfterToken", "{lens}}", {lens, text("}")}},
                    ParseCase{"WholeTemplateIsSeparator", " | ", {verticalBar}},
                    ParseCase{"SeparatorWithoutLeadingBlank", "| ", {text("| ")}},
                    ParseCase{"OnlyLineBreak", "\n", {lineBreak}},
                    ParseCase{"EmDashWithoutBlanksIsText", "{camera}—{lens}", {camera, text("—"), lens}},
                    ParseCase{"SeparatorsAtBothEnds", " · {camera} · ", {middleDot, camera, middleDot}},
                    ParseCase{"TwoSeparatorsMergeIntoText", "{camera} ·  | {lens}", {camera, text(" ·  | "), lens}},
                    ParseCase{"UnknownBracedPartKeepsRunsApart", "{foo} · {lens}", {text("{foo}"), middleDot, lens}},
                    ParseCase{"UnknownBracedPartIsNotMerged", "a{foo}b", {text("a"), text("{foo}"), text("b")}},
                    ParseCase{"TextAroundToken", "x{camera}y", {text("x"), camera, text("y")}},
                    ParseCase{"TextOutsideTheBasicPlane", "📷 {camera} 𝄞", {text("📷 "), camera, text(" 𝄞")}},
                    ParseCase{"EveryToken",
                              "{filename}{captureDate}{camera}{cameraMake}{cameraModel}{lens}{focalLength}{aperture}"
                              "{shutterSpeed}{iso}{exposureCompensation}{artist}{copyright}{title}{caption}{year}",
                              {Content{MetadataToken::filename}, Content{MetadataToken::captureDate}, camera,
                               Content{MetadataToken::cameraMake}, Content{MetadataToken::cameraModel}, lens,
                               Content{MetadataToken::focalLength}, Content{MetadataToken::aperture},
                               Content{MetadataToken::shutterSpeed}, Content{MetadataToken::iso},
                               Content{MetadataToken::exposureCompensation}, Content{MetadataToken::artist},
                               Content{MetadataToken::copyright}, Content{MetadataToken::title},
                               Content{MetadataToken::caption}, year}}),
    [](const testing::TestParamInfo<ParseCase> &param) { return std::string(param.param.name); });

TEST(CaptionSegmentTest, TemplateValueOfEachKind)
{
    // Text is written out unchanged, braces included, so this one segment would be read back as a
    // token and two texts.
    EXPECT_EQ(CaptionSegment{.content = QString("{camera} and {")}.templateValue(), "{camera} and {");
    EXPECT_EQ(CaptionSegment{.content = MetadataToken::shutterSpeed}.templateValue(), "{shutterSpeed}");
    EXPECT_EQ(CaptionSegment{.content = CaptionSeparator::emDash}.templateValue(), QString::fromUtf8(" — "));
    EXPECT_EQ(templateString({}), "");
}

TEST(CaptionSegmentTest, TextSegmentsDoNotSurviveARoundTripAsWritten)
{
    // Adjacent text segments come back as one; a text equal to a separator comes back as one.
    const QList<CaptionSegment> segments{
        CaptionSegment{.content = QString("a")}, CaptionSegment{.content = QString("b")},
        CaptionSegment{.content = MetadataToken::lens}, CaptionSegment{.content = QString(" | ")},
        CaptionSegment{.content = MetadataToken::year}};
    // The five segments write ab{lens} | {year}. Read again, a and b form one run, and the bar
    // with its blanks matches a separator exactly, so four segments come back.
    EXPECT_EQ(contents(CaptionSegment::parse(templateString(segments))),
              QList<Content>({text("ab"), lens, verticalBar, year}));
}

TEST(CaptionSegmentTest, DefaultCaptionIsOneSharedList)
{
    const QList<CaptionSegment> &first = CaptionSegment::defaultCaption();
    EXPECT_EQ(contents(first), QList<Content>({camera, middleDot, lens}));
    EXPECT_EQ(templateString(first), "{camera} · {lens}");
    // Equal addresses prove that both calls return the same list. A list built anew on each call
    // would carry new identifiers and fail the next comparison as well.
    EXPECT_EQ(&first, &CaptionSegment::defaultCaption());
    EXPECT_EQ(first, CaptionSegment::defaultCaption());
}

TEST(CaptionSegmentTest, IdentifierIsPartOfEqualityAndHashing)
{
    const QUuid id = QUuid::createUuid();
    const CaptionSegment segment{id, MetadataToken::camera};
    const CaptionSegment sameIdSameContent{id, MetadataToken::camera};
    EXPECT_EQ(segment, sameIdSameContent);
    EXPECT_EQ(qHash(segment, 3), qHash(sameIdSameContent, 3));

    // Left out of the initializer, the identifier is generated, so the same token still makes an
    // unequal segment.
    EXPECT_NE(segment, (CaptionSegment{.content = MetadataToken::camera}));
    EXPECT_NE(segment, (CaptionSegment{id, MetadataToken::lens}));
    EXPECT_NE(segment, (CaptionSegment{id, QString("camera")}));
    // A text that reads like a separator is still text.
    EXPECT_NE((CaptionSegment{id, QString(" | ")}), (CaptionSegment{id, CaptionSeparator::verticalBar}));
    // New segments get distinct identifiers.
    EXPECT_NE(CaptionSegment{}.id, CaptionSegment{}.id);
}

// Setting the caption text parses it again, even when the text is unchanged. The recipe then has
// the same content but new identifiers, and so no longer equals the one it came from.
TEST(CaptionSegmentTest, SettingTheRecipeTemplateReplacesEveryIdentifier)
{
    RenderRecipe recipe = RenderRecipe::defaultRecipe();
    recipe.setCaptionTemplate(recipe.captionTemplate());
    EXPECT_EQ(contents(recipe.captionSegments), contents(RenderRecipe::defaultRecipe().captionSegments));
    // Relies on defaultRecipe() returning the same segment identifiers on each call; otherwise the
    // segments would differ even without the setter, and putting them back below could not restore
    // equality.
    for (qsizetype i = 0; i < recipe.captionSegments.size(); ++i)
        EXPECT_NE(recipe.captionSegments[i].id, RenderRecipe::defaultRecipe().captionSegments[i].id);
    EXPECT_NE(recipe, RenderRecipe::defaultRecipe());
    EXPECT_EQ(recipe.captionTemplate(), "{camera} · {lens}");

    // Nothing else of the recipe changes.
    recipe.captionSegments = RenderRecipe::defaultRecipe().captionSegments;
    EXPECT_EQ(recipe, RenderRecipe::defaultRecipe());

    // An empty template gives no segments at all, not one empty text.
    recipe.setCaptionTemplate("");
    EXPECT_TRUE(recipe.captionSegments.isEmpty());
    EXPECT_EQ(recipe.captionTemplate(), "");
}

} // namespace
