// A row of buttons sharing out a narrow width: the widths the row gives, and the eliding button
// that draws its text shortened where it must.

#include "Shared/UI/ButtonRowLayout.h"
#include "Shared/UI/ElidingPushButton.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

namespace Tessary {
namespace {

using namespace Qt::StringLiterals;
using Widths = ButtonRowLayout::Widths;

struct ShareCase
{
    const char *name;
    QList<Widths> items;
    int available;
    QList<int> expected;
};

void PrintTo(const ShareCase &row, std::ostream *out)
{
    *out << row.name;
}

class ButtonRowShareTest : public ::testing::TestWithParam<ShareCase>
{ };

TEST_P(ButtonRowShareTest, GivesUpSlackBeyondTheWholeTextsFirstThenShrinksAlike)
{
    const ShareCase &row = GetParam();
    EXPECT_EQ(ButtonRowLayout::sharedWidths(row.items, row.available), row.expected);
}

// The logo card's three: "Replace…" and "Remove" held at 80 by the style with texts that need
// 63 and 55, "Advanced" with its symbol needing all of its 84.
const QList<Widths> logoButtons{{80, 63, 17}, {84, 84, 37}, {80, 55, 17}};

const ShareCase shareCases[] = {
    {"RoomForTheHints", logoButtons, 300, {80, 84, 80}},
    {"ExactlyTheHints", logoButtons, 244, {80, 84, 80}},
    // 38 short of the hints: the slack (17 and 25) gives it up in proportion.
    {"SlackOnly", logoButtons, 206, {65, 84, 57}},
    {"ExactlyTheWholeTexts", logoButtons, 202, {63, 84, 55}},
    // 12 short of the whole texts: 4 off each.
    {"BelowTheWholeTexts", logoButtons, 190, {59, 80, 51}},
    // 42 short: 14 off each would take the last below its minimum; the others take the rest alike.
    {"OneAtItsMinimum", {{80, 63, 17}, {84, 84, 37}, {80, 55, 50}}, 160, {44, 66, 50}},
    {"BelowTheMinimums", logoButtons, 20, {17, 37, 17}},
    {"NoButtons", {}, 100, {}},
};

INSTANTIATE_TEST_SUITE_P(Widths, ButtonRowShareTest, ::testing::ValuesIn(shareCases),
                         [](const ::testing::TestParamInfo<ShareCase> &param) { return param.param.name; });

TEST(ButtonRowLayoutTest, CentresItsButtonsAndSharesANarrowRow)
{
    QWidget row;
    auto *layout = new ButtonRowLayout(&row);
    auto *first = new ElidingPushButton(u"Replace…"_s);
    auto *second = new ElidingPushButton(u"Remove"_s);
    layout->addWidget(first);
    layout->addWidget(second);
    const int gap = layout->buttonSpacing();
    EXPECT_GE(gap, 0);
    EXPECT_EQ(layout->sizeHint().width(), first->sizeHint().width() + gap + second->sizeHint().width());
    EXPECT_EQ(layout->minimumSize().width(),
              first->minimumSizeHint().width() + gap + second->minimumSizeHint().width());

    row.resize(layout->sizeHint().width() + 40, layout->sizeHint().height());
    row.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(first->width(), first->sizeHint().width());
    EXPECT_EQ(first->x(), 20);
    EXPECT_EQ(second->x(), first->geometry().right() + 1 + gap);

    const int narrow = first->wholeTextWidth() + gap + second->wholeTextWidth();
    row.resize(narrow, row.height());
    QCoreApplication::processEvents();
    EXPECT_EQ(first->x(), 0);
    EXPECT_EQ(second->geometry().right(), narrow - 1);
    EXPECT_EQ(first->shownText(), first->text());
    EXPECT_EQ(second->shownText(), second->text());
}

TEST(ElidingPushButtonTest, ElidesItsTextOnlyBelowTheWidthThatShowsItWhole)
{
    QWidget parent;
    auto *button = new ElidingPushButton(u"Replace && Keep"_s, &parent);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    EXPECT_LT(button->minimumSizeHint().width(), button->wholeTextWidth());
    EXPECT_LE(button->wholeTextWidth(), button->sizeHint().width());
    EXPECT_EQ(button->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);

    button->resize(button->wholeTextWidth(), button->sizeHint().height());
    EXPECT_EQ(button->shownText(), button->text());

    button->resize(button->wholeTextWidth() - 10, button->sizeHint().height());
    const QString shown = button->shownText();
    EXPECT_TRUE(shown.endsWith(u'…')) << shown.toStdString();
    EXPECT_TRUE((u"Replace && Keep"_s).startsWith(shown.chopped(1)));
    EXPECT_EQ(button->text(), u"Replace && Keep"_s);
    // Drawn elided, the whole text is its tooltip, with the ampersand as it shows.
    button->repaint();
    EXPECT_TRUE(button->toolTip().contains(u"Replace &amp; Keep"_s)) << button->toolTip().toStdString();

    button->resize(button->sizeHint());
    button->repaint();
    EXPECT_EQ(button->shownText(), button->text());
    EXPECT_TRUE(button->toolTip().isEmpty());
}

} // namespace
} // namespace Tessary
