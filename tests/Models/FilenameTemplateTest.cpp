/*
 * Covers two ways of dealing with names for the file system: FilenameTemplate::filename builds an
 * output name from a template, a source path, an index and an extension, and
 * SafePathComponent::isValid judges a folder name. The builder repairs what it is given by
 * replacing, trimming, cutting and falling back to framed, while the check merely accepts or
 * refuses. Both are driven by tables of named rows, and both turn on a limit of 180 UTF-8 bytes.
 */
#include "Models/FilenameTemplate.h"
#include "Models/SafePathComponent.h"

#include <QString>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

// The index counts from zero while {index} in the output counts from one, so 9 produces 10.png.
// The extension is given without a dot.
struct FilenameCase
{
    const char *name;
    QString templateText;
    QString sourcePath;
    qint64 index;
    QString extension;
    QString expected;
};

// GoogleTest finds this overload through the type's namespace and prints the row's name; otherwise
// it would dump the raw bytes of the struct.
void PrintTo(const FilenameCase &testCase, std::ostream *os)
{
    *os << testCase.name;
}

// Has no set-up of its own; it ties the row type to the test so that each row runs as a separate
// test.
class FilenameTemplateTest : public testing::TestWithParam<FilenameCase>
{ };

TEST_P(FilenameTemplateTest, BuildsTheOutputName)
{
    const FilenameCase &c = GetParam();
    const QString result
        = FilenameTemplate::filename(c.templateText, QUrl::fromLocalFile(c.sourcePath), c.index, c.extension);
    EXPECT_EQ(result, c.expected);
    EXPECT_FALSE(result.isEmpty());
}

// Lengths chosen around the 180-byte limit: 200 lies above it, 180 just fits, and 179 leaves a
// single byte, so an added two-byte é must be dropped whole.
const QString s_letters200(200, u'a');
const QString s_letters180(180, u'a');
const QString s_letters179(179, u'a');

// "e" followed by 100 combining acute accents: one user-perceived character of 201 bytes.
const QString s_hugeCluster = QStringLiteral("e") + QString(100, QChar(0x0301));

// The rows fix the order of the steps. {filename} is filled in before {index}, so a source named
// x{index}.jpg with index 4 gives x5. Forbidden characters become dashes before trimming, which is
// why a trailing tab ends up as a dash. Cutting comes after trimming: 179 letters plus a blank and
// bcd keep the blank. The cut falls between user-perceived characters and does not count the
// extension. If nothing is left, as with blanks alone or a first character of 201 bytes, framed
// takes its place.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilenameTemplateTest,
    testing::Values(
        FilenameCase{"DefaultTemplate", "{filename}_framed", "/p/IMG_0042.HEIC", 0, "jpg", "IMG_0042_framed.jpg"},
        FilenameCase{"OnlyTheLastExtensionIsRemoved", "{filename}", "/p/a.b.jpg", 0, "png", "a.b.png"},
        FilenameCase{"NameWithoutExtensionIsUsedWhole", "{filename}", "/p/README", 0, "png", "README.png"},
        FilenameCase{"LeadingDotIsNoExtension", "{filename}", "/p/.hidden", 0, "png", ".hidden.png"},
        FilenameCase{"IndexCountsFromOne", "{index}", "/p/a.jpg", 0, "png", "1.png"},
        FilenameCase{"IndexIsNotPadded", "{index}", "/p/a.jpg", 9, "png", "10.png"},
        FilenameCase{"EveryOccurrenceIsReplaced", "{filename}-{index}-{filename}-{index}", "/p/a.jpg", 2, "jpg",
                     "a-3-a-3.jpg"},
        FilenameCase{"TokensAreCaseSensitive", "{Filename}", "/p/a.jpg", 0, "jpg", "{Filename}.jpg"},
        FilenameCase{"UnknownTokensStay", "{date}_{filename}", "/p/a.jpg", 0, "jpg", "{date}_a.jpg"},
        FilenameCase{"IndexInsideTheStemIsReplacedToo", "{filename}", "/p/x{index}.jpg", 4, "jpg", "x5.jpg"},
        FilenameCase{"SlashAndColonBecomeDashes", "a:b/c", "/p/a.jpg", 0, "tiff", "a-b-c.tiff"},
        FilenameCase{"BackslashBecomesADash", "a\\b", "/p/a.jpg", 0, "jpg", "a-b.jpg"},
        FilenameCase{"OneDashPerCharacter", "a//b", "/p/a.jpg", 0, "jpg", "a--b.jpg"},
        FilenameCase{"LineBreakBecomesADash", "a\nb", "/p/a.jpg", 0, "jpg", "a-b.jpg"},
        FilenameCase{"TabAtTheEndIsADashNotTrimmed", "a\t", "/p/a.jpg", 0, "jpg", "a-.jpg"},
        FilenameCase{"FormatCharactersBecomeDashes",
                     QStringLiteral("a") + QChar(0x00AD) + QChar(0x200D) + QChar(0x202E) + QStringLiteral("b"),
                     "/p/a.jpg", 0, "jpg", "a---b.jpg"},
        FilenameCase{"C1ControlBecomesADash", QStringLiteral("a") + QChar(0x0085) + QStringLiteral("b"), "/p/a.jpg", 0,
                     "jpg", "a-b.jpg"},
        FilenameCase{"AstralFormatCharacterIsOneDash",
                     QStringLiteral("a") + QString::fromUcs4(U"\U000E0001", 1) + QStringLiteral("b"), "/p/a.jpg", 0,
                     "jpg", "a-b.jpg"},
        FilenameCase{"AstralLettersStay", QString::fromUcs4(U"\U0001F600", 1), "/p/a.jpg", 0, "jpg",
                     QString::fromUcs4(U"\U0001F600", 1) + QStringLiteral(".jpg")},
        FilenameCase{"ForbiddenCharactersInTheStemBecomeDashes", "{filename}", "/p/a:b.jpg", 0, "jpg", "a-b.jpg"},
        FilenameCase{"EmptyTemplate", "", "/p/a.jpg", 0, "jpg", "framed.jpg"},
        FilenameCase{"BlanksOnly", QStringLiteral("  ") + QChar(0x3000) + QChar(0x2028), "/p/a.jpg", 0, "jpg",
                     "framed.jpg"},
        FilenameCase{"BlanksAroundAreTrimmed", " x ", "/p/a.jpg", 0, "jpg", "x.jpg"},
        FilenameCase{"LongStemIsCut", "{filename}", "/p/" + s_letters200 + ".jpg", 0, "jpg", s_letters180 + ".jpg"},
        FilenameCase{"ExactlyTheLimitIsKept", "{filename}", "/p/" + s_letters180 + ".jpg", 0, "jpg",
                     s_letters180 + ".jpg"},
        FilenameCase{"TwoByteCharacterOverTheLimitIsDropped", s_letters179 + QStringLiteral("é"), "/p/a.jpg", 0, "jpg",
                     s_letters179 + ".jpg"},
        FilenameCase{"ClusterIsNotSplit", s_letters179 + QStringLiteral("e") + QChar(0x0301) + QStringLiteral("zzz"),
                     "/p/a.jpg", 0, "jpg", s_letters179 + ".jpg"},
        FilenameCase{"SurrogatePairIsNotSplit", s_letters179 + QString::fromUcs4(U"\U0001F600", 1), "/p/a.jpg", 0,
                     "jpg", s_letters179 + ".jpg"},
        FilenameCase{"CutEndingOnABlankKeepsIt", QString(179, u'a') + QStringLiteral(" bcd"), "/p/a.jpg", 0, "jpg",
                     s_letters179 + QStringLiteral(" .jpg")},
        FilenameCase{"FirstCharacterOverTheBudgetGivesFramed", s_hugeCluster, "/p/a.jpg", 0, "jpg", "framed.jpg"}),
    [](const testing::TestParamInfo<FilenameCase> &param) { return std::string(param.param.name); });

struct SubfolderCase
{
    const char *name;
    QString folderName;
    bool valid;
};

void PrintTo(const SubfolderCase &testCase, std::ostream *os)
{
    *os << testCase.name;
}

class SafePathComponentTest : public testing::TestWithParam<SubfolderCase>
{ };

// A bad name is reported, not repaired: a:b gives false here, while the same stem in a filename
// template turns into a-b.
TEST_P(SafePathComponentTest, DecidesWhetherTheSubfolderNameMayBeUsed)
{
    EXPECT_EQ(SafePathComponent::isValid(GetParam().folderName), GetParam().valid);
}

// Blanks are trimmed before the name is judged, unlike in the filename builder, where a tab turns
// into a dash first. So a tab at the ends passes, one inside does not, and 180 letters with a
// trailing tab still fit. The limit counts bytes: 90 times é makes 180 and passes, one more letter
// makes 181 and fails. One or two dots are refused because they refer to the current and the
// parent directory, but three dots are an ordinary name.
INSTANTIATE_TEST_SUITE_P(
    Cases, SafePathComponentTest,
    testing::Values(SubfolderCase{"Plain", "Kelvra Export", true},
                    SubfolderCase{"BlanksAroundAreTrimmed", " Kelvra Export ", true}, SubfolderCase{"Empty", "", false},
                    SubfolderCase{"BlanksOnly", " \t\n ", false}, SubfolderCase{"Dot", ".", false},
                    SubfolderCase{"DotDot", "..", false}, SubfolderCase{"DotDotWithBlanks", " .. ", false},
                    SubfolderCase{"ThreeDots", "...", true}, SubfolderCase{"Slash", "a/b", false},
                    SubfolderCase{"Colon", "a:b", false}, SubfolderCase{"Backslash", "a\\b", false},
                    SubfolderCase{"InnerTab", "a\tb", false}, SubfolderCase{"OuterTabsAreTrimmed", "\ta\t", true},
                    SubfolderCase{"ZeroWidthJoiner", QStringLiteral("a") + QChar(0x200D) + QStringLiteral("b"), false},
                    SubfolderCase{"BidiMark", QStringLiteral("a") + QChar(0x200F), false},
                    SubfolderCase{"AstralFormatCharacter", QStringLiteral("a") + QString::fromUcs4(U"\U000E0001", 1),
                                  false},
                    SubfolderCase{"Limit", QString(180, u'a'), true},
                    SubfolderCase{"OverTheLimit", QString(181, u'a'), false},
                    SubfolderCase{"LimitWithTrimmedTab", QString(180, u'a') + QStringLiteral("\t"), true},
                    SubfolderCase{"LimitInTwoByteCharacters", QString(90, QChar(0x00E9)), true},
                    SubfolderCase{"OverTheLimitInTwoByteCharacters", QString(90, QChar(0x00E9)) + "a", false},
                    SubfolderCase{"NonLatin", QStringLiteral("Экспорт 写真"), true}),
    [](const testing::TestParamInfo<SubfolderCase> &param) { return std::string(param.param.name); });

} // namespace
