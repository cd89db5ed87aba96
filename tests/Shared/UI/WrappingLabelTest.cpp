// The label that wraps a text whole: at word boundaries, inside a word only when one word is
// wider than a line, at the text's own line breaks, with its height following its width.

#include "Shared/UI/WrappingLabel.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace Tessary {
namespace {

using namespace Qt::StringLiterals;

QStringList shownLines(const WrappingLabel &label, int width)
{
    QStringList lines;
    for (const WrappingLabel::Line &line : label.lines(width))
        lines.append(label.text().mid(line.start, line.length));
    return lines;
}

TEST(WrappingLabelTest, BreaksAtWordsAndInsideAWordOnlyWhereItMust)
{
    const WrappingLabel label(u"alpha beta gamma"_s);
    const QFontMetrics metrics(label.font());
    const int twoWords = metrics.horizontalAdvance(u"alpha beta"_s) + 1;
    EXPECT_EQ(shownLines(label, twoWords), QStringList({u"alpha beta "_s, u"gamma"_s}));

    // A word wider than the line is cut where the line ends, and nothing is lost.
    const WrappingLabel word(u"Harbourwarehouseweddingeveninglight"_s);
    const int width = metrics.horizontalAdvance(u"Harbourware"_s);
    const QList<WrappingLabel::Line> lines = word.lines(width);
    ASSERT_GT(lines.size(), 2);
    EXPECT_EQ(shownLines(word, width).join(QString()), word.text());
    for (const WrappingLabel::Line &line : lines)
        EXPECT_LE(line.width, width + 0.5);
}

TEST(WrappingLabelTest, KeepsTheTextsLineBreaksAndItsHeightFollowsItsWidth)
{
    const WrappingLabel label(u"first\nsecond line"_s);
    EXPECT_EQ(label.text(), u"first\nsecond line"_s);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    const int spacing = QFontMetrics(label.font()).lineSpacing();
    EXPECT_EQ(label.lines(1000).size(), 2);
    EXPECT_TRUE(label.hasHeightForWidth());
    EXPECT_EQ(label.heightForWidth(1000), 2 * spacing);
    EXPECT_EQ(label.sizeHint().height(), 2 * spacing);
    const int narrow = QFontMetrics(label.font()).horizontalAdvance(u"second"_s) + 1;
    EXPECT_EQ(label.heightForWidth(narrow), 3 * spacing);
    EXPECT_LT(label.minimumSizeHint().width(), narrow);
}

} // namespace
} // namespace Tessary
