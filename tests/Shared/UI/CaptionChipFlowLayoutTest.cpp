/*
 * Checks a layout that flows children into rows and breaks when the next one no longer fits. The
 * table tests the static arithmetic on plain sizes, without widgets. The later tests put
 * fixed-size widgets into a real layout and compare their geometry after setGeometry, including
 * hidden children, a changed order and an animated move.
 */
#include "Shared/UI/CaptionChipFlowLayout.h"

#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace Tessary;

namespace {

using Row = CaptionChipFlowLayout::Row;

// Holds the input sizes with the rows and total size expected from them. Without an
// `availableWidth` nothing limits a row, so the children stay in one.
struct FlowCase
{
    const char *name;
    std::vector<QSizeF> sizes;
    std::optional<qreal> availableWidth;
    std::vector<Row> rows;
    QSizeF size;
};

class FlowRowsTest : public ::testing::TestWithParam<FlowCase>
{ };

TEST_P(FlowRowsTest, FlowsChildrenIntoRowsAndMeasures)
{
    const FlowCase &c = GetParam();
    const QList<QSizeF> sizes(c.sizes.begin(), c.sizes.end());
    // The gap of 8 counts between neighbours only: three children of 100 need 100 + 8 + 100 + 8 +
    // 100 = 316, so they fit at 316 and the third breaks at 315.
    const QList<Row> rows = CaptionChipFlowLayout::rows(sizes, c.availableWidth, 8);
    ASSERT_EQ(rows.size(), qsizetype(c.rows.size()));
    for (qsizetype index = 0; index < rows.size(); ++index) {
        EXPECT_EQ(rows[index].items, c.rows[size_t(index)].items) << "row " << index;
        EXPECT_DOUBLE_EQ(rows[index].width, c.rows[size_t(index)].width) << "row " << index;
        EXPECT_DOUBLE_EQ(rows[index].height, c.rows[size_t(index)].height) << "row " << index;
    }
    // A given width is reported back as it is, even when a row is narrower or wider:
    // WideChildStandsAlone reports 300 although one row measures 400. Its height is three rows and
    // two gaps, 24 + 8 + 24 + 8 + 24 = 88.
    const QSizeF size = CaptionChipFlowLayout::sizeThatFits(sizes, c.availableWidth, 8);
    EXPECT_DOUBLE_EQ(size.width(), c.size.width());
    EXPECT_DOUBLE_EQ(size.height(), c.size.height());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlowRowsTest,
    ::testing::Values(
        FlowCase{"ThreeFitExactly", {{100, 24}, {100, 24}, {100, 24}}, 316, {Row{{0, 1, 2}, 316, 24}}, {316, 24}},
        FlowCase{"ThirdBreaksOnePixelShort",
                 {{100, 24}, {100, 24}, {100, 24}},
                 315,
                 {Row{{0, 1}, 208, 24}, Row{{2}, 100, 24}},
                 {315, 56}},
        FlowCase{"NoChildrenWithWidth", {}, 300, {}, {300, 0}},
        FlowCase{"NoChildrenWithoutWidth", {}, std::nullopt, {}, {0, 0}},
        FlowCase{
            "NoWidthKeepsOneRow", {{100, 24}, {60, 30}, {250, 20}}, std::nullopt, {Row{{0, 1, 2}, 426, 30}}, {426, 30}},
        FlowCase{"WideChildStandsAlone",
                 {{50, 24}, {400, 24}, {50, 24}},
                 300,
                 {Row{{0}, 50, 24}, Row{{1}, 400, 24}, Row{{2}, 50, 24}},
                 {300, 88}},
        FlowCase{
            "WideFirstChildStandsAlone", {{400, 24}, {50, 24}}, 300, {Row{{0}, 400, 24}, Row{{1}, 50, 24}}, {300, 56}},
        FlowCase{"RowAsTallAsTallestChild", {{40, 24}, {40, 30}}, 300, {Row{{0, 1}, 88, 30}}, {300, 30}},
        FlowCase{"TwoRowsOfDifferentHeights",
                 {{200, 24}, {200, 30}},
                 300,
                 {Row{{0}, 200, 24}, Row{{1}, 200, 30}},
                 {300, 62}}),
    [](const ::testing::TestParamInfo<FlowCase> &row) { return std::string(row.param.name); });

// A child of a fixed ideal size.
QWidget *fixedChild(QWidget *parent, int width, int height)
{
    // An equal minimum and maximum size fix what the layout item reports, as a plain QWidget has
    // no size hint of its own. The parent owns the child.
    auto *child = new QWidget(parent);
    child->setFixedSize(width, height);
    return child;
}

TEST(CaptionChipFlowLayoutTest, PlacesChildrenLeftAlignedAndTopAlignedInTheirRows)
{
    QWidget area;
    auto *flow = new CaptionChipFlowLayout(8, &area);
    QWidget *a = fixedChild(&area, 100, 24);
    QWidget *b = fixedChild(&area, 100, 30);
    QWidget *c = fixedChild(&area, 100, 20);
    for (QWidget *child : {a, b, c})
        flow->addWidget(child);
    QSignalSpy placed(flow, &CaptionChipFlowLayout::placed);

    EXPECT_TRUE(flow->hasHeightForWidth());
    // At 316 all three share a row as tall as the tallest, 30. One pixel less sends the third to a
    // row of its own.
    EXPECT_EQ(flow->heightForWidth(316), 30);
    EXPECT_EQ(flow->heightForWidth(315), 30 + 8 + 20);
    EXPECT_EQ(flow->sizeHint(), QSize(316, 30));

    // The first row is 30 tall because of `b`, so `c` starts at 30 + 8 = 38, while the shorter `a`
    // keeps to the top of its row.
    flow->setGeometry(QRect(0, 0, 315, 58));
    EXPECT_EQ(a->geometry(), QRect(0, 0, 100, 24));
    EXPECT_EQ(b->geometry(), QRect(108, 0, 100, 30));
    EXPECT_EQ(c->geometry(), QRect(0, 38, 100, 20));
    EXPECT_EQ(flow->placedGeometry(c), c->geometry());
    EXPECT_EQ(placed.count(), 1);

    // The order of the layout is the order of the flow.
    flow->moveWidget(c, 0);
    // The first row now holds `c` and `a` and is 24 tall, which puts `b` at 24 + 8 = 32.
    flow->setGeometry(QRect(0, 0, 315, 58));
    EXPECT_EQ(c->geometry(), QRect(0, 0, 100, 20));
    EXPECT_EQ(a->geometry(), QRect(108, 0, 100, 24));
    EXPECT_EQ(b->geometry(), QRect(0, 32, 100, 30));
}

TEST(CaptionChipFlowLayoutTest, HiddenChildrenTakeNoPlace)
{
    QWidget area;
    auto *flow = new CaptionChipFlowLayout(8, &area);
    QWidget *a = fixedChild(&area, 100, 24);
    QWidget *b = fixedChild(&area, 100, 24);
    flow->addWidget(a);
    flow->addWidget(b);
    area.show();
    a->hide();
    // The hidden child loses its gap as well as its width: `b` starts at 0 instead of 108, and the
    // hint is 100 wide instead of 208.
    flow->setGeometry(QRect(0, 0, 300, 24));
    EXPECT_EQ(b->geometry(), QRect(0, 0, 100, 24));
    EXPECT_EQ(flow->sizeHint(), QSize(100, 24));
}

TEST(CaptionChipFlowLayoutTest, AnimatedPlacementReportsTheFinalRectangles)
{
    QWidget area;
    area.resize(400, 100);
    auto *flow = new CaptionChipFlowLayout(8, &area);
    QWidget *a = fixedChild(&area, 100, 24);
    QWidget *b = fixedChild(&area, 100, 24);
    flow->addWidget(a);
    flow->addWidget(b);
    area.show();
    flow->setGeometry(QRect(0, 0, 400, 100));
    // The later check that `b` has not moved yet means something only if it starts from here.
    ASSERT_EQ(b->pos(), QPoint(108, 0));

    // Asked for before the placement it applies to; the setGeometry call that follows uses it up,
    // and later ones place directly.
    flow->animateNextPlacement(Motion::chipReorder());
    flow->moveWidget(b, 0);
    flow->setGeometry(QRect(0, 0, 400, 100));
    // The move has only begun, but the frames are the final ones.
    EXPECT_EQ(flow->placedGeometry(b), QRect(0, 0, 100, 24));
    EXPECT_EQ(flow->placedGeometry(a), QRect(108, 0, 100, 24));
    // No event loop runs in between, so the animation has had no chance to advance and the widget
    // is still at its old place.
    EXPECT_EQ(b->pos(), QPoint(108, 0));

    // A placement that is not animated puts the children in place at once.
    flow->setGeometry(QRect(0, 0, 400, 100));
    // The order was `b`, `a` after the animated move; this restores `a`, `b`, with `b` back at 100
    // + 8 = 108.
    flow->moveWidget(a, 0);
    flow->setGeometry(QRect(0, 0, 400, 100));
    EXPECT_EQ(a->pos(), QPoint(0, 0));
    EXPECT_EQ(b->pos(), QPoint(108, 0));
}

} // namespace
