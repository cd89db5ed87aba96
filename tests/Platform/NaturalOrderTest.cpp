/*
 * Checks the number-aware, case-blind ordering behind naturalCompare, naturalLess and their
 * by-path variants. A table fixes the sign for single pairs, a triple loop over awkward names
 * shows that the rules combine into one consistent order, and stable sorts show the result on
 * lists. The triple loop and the locale test share trickyNames(), whose fixed order also settles
 * how ties come out of a stable sort. The locale test changes the process-wide default QLocale, so
 * it has to put the old one back before later tests run.
 */
#include "Platform/NaturalOrder.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

using namespace Tessary;

namespace {

struct Case
{
    const char *name;
    const char *a; // UTF-8
    const char *b;
    int expected; // sign of naturalCompare(a, b)
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// Case. Without it a failing row is printed as raw bytes.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

// Only the sign of a comparison carries meaning, so -7 and -1 must count as the same answer before
// they are matched with the table.
int signOf(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

class NaturalCompareTest : public ::testing::TestWithParam<Case>
{ };

// Each row is tried in both directions, so a pair needs listing only once. A row that expects 0
// also demands that naturalLess is false both ways.
TEST_P(NaturalCompareTest, OrdersBothWays)
{
    const Case &c = GetParam();
    const QString a = QString::fromUtf8(c.a);
    const QString b = QString::fromUtf8(c.b);
    EXPECT_EQ(signOf(naturalCompare(a, b)), c.expected);
    EXPECT_EQ(signOf(naturalCompare(b, a)), -c.expected);
    EXPECT_EQ(naturalLess(a, b), c.expected < 0);
    EXPECT_EQ(naturalLess(b, a), c.expected > 0);
}

// Digit runs compare by value: in "a1b10" against "a1b9" the first runs tie at 1, then 10 beats 9
// and gives 1, where plain character order would give -1. 18446744073709551616 is 2^64, one more
// than an unsigned 64-bit integer holds, so runs cannot simply be parsed into one. Accents count
// only when the base letters tie: "résumé" sorts before "resumes", because "resume" is its prefix,
// yet after "resume".
const Case kCases[] = {
    {"NumbersByValue", "Photo 2", "Photo 10", -1},
    {"NumbersByValueInside", "IMG_2.jpg", "IMG_10.jpg", -1},
    {"SeveralRuns", "a1b10", "a1b9", 1},
    {"FirstRunDecides", "a2b1", "a10b0", -1},
    {"SameNumberThenText", "Photo 2a", "Photo 2b", -1},
    {"CaseIgnored", "photo", "PHOTO", 0},
    {"CaseIgnoredWithNumbers", "IMG_2.JPG", "img_2.jpg", 0},
    {"CaseIgnoredBeforeLength", "ABC", "abcd", -1},
    {"CaseIgnoredAgainstLetterOrder", "B", "a", 1},
    {"LeadingZerosIgnored", "IMG_007", "IMG_7", 0},
    {"LeadingZerosDoNotMakeLarger", "IMG_010", "IMG_9", 1},
    {"LeadingZerosOnSmaller", "IMG_0009", "IMG_10", -1},
    {"ZerosOnly", "0", "000", 0},
    {"ZeroBeforeOne", "000", "1", -1},
    {"BeyondSixtyFourBits", "file 18446744073709551616", "file 18446744073709551615", 1},
    {"LongerRunIsLarger", "file 99999999999999999999999999", "file 100000000000000000000000000", -1},
    {"LongRunsLastDigit", "x123456789012345678901234567890", "x123456789012345678901234567891", -1},
    {"LongRunsWithZeros", "x000000000000000000000000000000001", "x1", 0},
    {"BothEmpty", "", "", 0},
    {"EmptyFirst", "", "a", -1},
    {"EmptyBeforeDigit", "", "0", -1},
    {"PrefixFirst", "Photo", "Photo 1", -1},
    {"NumberPrefixFirst", "a0", "a", 1},
    {"SpaceBeforePunctuation", "Photo 1", "Photo-1", -1},
    {"PunctuationBeforeDigits", "Photo-1", "Photo1", -1},
    {"DigitsBeforeLetters", "Photo1", "PhotoA", -1},
    {"UnderscoreBeforeDigits", "IMG_1", "IMG1", -1},
    {"SymbolBeforeLetters", "photo~", "photoa", -1},
    {"Identical", "Same name.jpg", "Same name.jpg", 0},
    {"AccentSortsWithBase", "\xC3\x89lan", "zebra", -1},
    {"AccentAfterBaseLetter", "\xC3\xA9", "e", 1},
    {"AccentOnlyBreaksTies", "r\xC3\xA9sum\xC3\xA9", "resumes", -1},
    {"UnaccentedFirstOnTie", "resume", "r\xC3\xA9sum\xC3\xA9", -1},
    {"AccentedCaseIgnored", "\xC3\x89LAN", "\xC3\xA9lan", 0},
    {"ComposedEqualsDecomposed", "caf\xC3\xA9", "cafe\xCC\x81", 0},
    {"LigatureSortsWithLetters", "\xEF\xAC\x81le", "fjord", -1},
    {"FullWidthSortsWithPlain", "\xEF\xBC\xA2", "a", 1},
    {"ArabicIndicDigitsByValue", "Photo \xD9\xA2", "Photo 10", -1},
    {"ArabicIndicEqualsAscii", "Photo \xD9\xA1\xD9\xA0", "Photo 10", 0},
    {"SupplementaryPlaneDigits", "Photo \xF0\x9E\xA5\x92", "Photo 10", -1},
    {"LettersWithoutDecompositionAfterLatin", "\xC3\xB8l", "zebra", 1},
    {"GreekCaseFolded", "\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1 2", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1 10",
     -1},
    {"DottedCapitalI", "\xC4\xB0stanbul", "istanbul", 1},
};

// The row's name becomes part of the test's name, so names in kCases must be unique and made of
// letters and digits, without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Table, NaturalCompareTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

// Names that exercise every rule at once; the order must be a consistent total order over them.
QStringList trickyNames()
{
    // Several groups here compare equal, such as "0" and "00", "a" and "A", or the composed and
    // decomposed é. They are needed to reach the tie checks of the triple loop.
    QStringList names;
    for (const char *name : {"",
                             "0",
                             "00",
                             "1",
                             "01",
                             "2",
                             "10",
                             "a",
                             "A",
                             "a0",
                             "a00",
                             "a1",
                             "a01",
                             "a 1",
                             "a-1",
                             "a_1",
                             "a.1",
                             "a~",
                             "aa",
                             "Ab",
                             "b",
                             "\xC3\xA9",
                             "e",
                             "E",
                             "e\xCC\x81",
                             "\xC3\x89",
                             "f",
                             "\xEF\xAC\x81",
                             "fi",
                             "FI",
                             "\xC3\xB8",
                             "z",
                             "\xD9\xA2",
                             "\xD9\xA1\xD9\xA0",
                             "x18446744073709551616",
                             "x18446744073709551615",
                             "x0018446744073709551616",
                             "r\xC3\xA9sum\xC3\xA9",
                             "resume",
                             "RESUMES",
                             "Photo 2",
                             "photo 10",
                             "Photo2",
                             "Photo 02"})
        names.append(QString::fromUtf8(name));
    return names;
}

TEST(NaturalOrder, IsAConsistentTotalOrder)
{
    // The 44 names give 44 * 44 * 44 = 85184 triples, so adding names makes this test grow with
    // the cube of the count.
    const QStringList names = trickyNames();
    for (const QString &a : names) {
        EXPECT_EQ(naturalCompare(a, a), 0) << a.toStdString();
        for (const QString &b : names) {
            const int ab = signOf(naturalCompare(a, b));
            // Swapping the arguments must flip the sign. ASSERT ends the test at the first broken
            // pair, since one bad rule would otherwise report thousands of triples.
            ASSERT_EQ(ab, -signOf(naturalCompare(b, a))) << a.toStdString() << " / " << b.toStdString();
            for (const QString &c : names) {
                const int bc = signOf(naturalCompare(b, c));
                const int ac = signOf(naturalCompare(a, c));
                // Order must carry over: from "a" <= "A" and "A" <= "a0" it has to follow that "a"
                // <= "a0".
                if (ab <= 0 && bc <= 0) {
                    ASSERT_LE(ac, 0) << a.toStdString() << " / " << b.toStdString() << " / " << c.toStdString();
                }
                // Ties must carry over too, or std::stable_sort has no valid strict weak ordering
                // to work with. For example, the composed é, the decomposed é and É must all tie
                // with one another.
                if (ab == 0 && bc == 0) {
                    ASSERT_EQ(ac, 0) << a.toStdString() << " / " << b.toStdString() << " / " << c.toStdString();
                }
            }
        }
    }
}

TEST(NaturalOrder, StableSortKeepsOrderOfEquivalentNames)
{
    // "Photo 2", "PHOTO 02" and "photo 002" tie, as do the three IMG names, so they must come out
    // in the order they have here. std::sort would be free to swap them.
    QStringList names = {"photo 10", "Photo 2", "PHOTO 02", "photo 002", "Photo 1", "IMG_7", "img_007", "IMG_07"};
    std::stable_sort(names.begin(), names.end(), naturalLess);
    const QStringList expected
        = {"IMG_7", "img_007", "IMG_07", "Photo 1", "Photo 2", "PHOTO 02", "photo 002", "photo 10"};
    EXPECT_EQ(names, expected);
}

TEST(NaturalOrder, SameOrderUnderEveryLocale)
{
    // A default-constructed QLocale copies the current default, which is what the last line
    // restores.
    const QLocale saved;
    QStringList reference = trickyNames();
    QLocale::setDefault(QLocale::c());
    // The reference is sorted from the same starting order as the later lists, so tied names land
    // in the same places and whole lists can be compared.
    std::stable_sort(reference.begin(), reference.end(), naturalLess);
    for (const char *name : {"de_DE", "tr_TR", "sv_SE", "ja_JP", "en_US"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        QStringList sorted = trickyNames();
        std::stable_sort(sorted.begin(), sorted.end(), naturalLess);
        // EXPECT lets the loop go on after a mismatch, so the saved locale is still restored.
        EXPECT_EQ(sorted, reference) << name;
    }
    QLocale::setDefault(saved);
}

TEST(NaturalOrder, ComparesUrlsByWholeDecodedPath)
{
    // The folder numbers and file numbers disagree on purpose: 2 < 10 must win although 9 > 1
    // further along the path.
    const QUrl two = QUrl::fromLocalFile("/Volumes/Shoot/Photos 2/IMG_9.jpg");
    const QUrl ten = QUrl::fromLocalFile("/Volumes/Shoot/Photos 10/IMG_1.jpg");
    EXPECT_TRUE(naturalLessByPath(two, ten));
    EXPECT_FALSE(naturalLessByPath(ten, two));
    EXPECT_LT(naturalCompareByPath(two, ten), 0);

    // Percent-encoding is not part of the name.
    EXPECT_EQ(naturalCompareByPath(QUrl("file:///data/Photos%202"), QUrl::fromLocalFile("/data/photos 2")), 0);

    // Sorted as whole strings: the folder name decides before the file name.
    QList<QUrl> folders = {QUrl::fromLocalFile("/p/b 10"), QUrl::fromLocalFile("/p/a/z"), QUrl::fromLocalFile("/p/b 9"),
                           QUrl::fromLocalFile("/p/a")};
    // "/p/a" is a prefix of "/p/a/z" and comes first, both precede the "b" folders, and 9 sorts
    // before 10 by value.
    std::stable_sort(folders.begin(), folders.end(), naturalLessByPath);
    const QList<QUrl> expected = {QUrl::fromLocalFile("/p/a"), QUrl::fromLocalFile("/p/a/z"),
                                  QUrl::fromLocalFile("/p/b 9"), QUrl::fromLocalFile("/p/b 10")};
    EXPECT_EQ(folders, expected);
}

} // namespace
