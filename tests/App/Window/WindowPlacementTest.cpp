#include "App/Window/WindowPlacement.h"

#include "Support/QtTestPrinting.h"

#include <gtest/gtest.h>

#include <ostream>

namespace Tessary {
namespace {

// The decoration of an ordinary window manager: a title bar and thin borders.
constexpr QMargins frame{1, 24, 1, 1};
// The main window's default size and its smallest.
constexpr QSize defaultSize{1280, 800};
constexpr QSize minimumSize{900, 709};

struct PlacementCase
{
    const char *name;
    QRect from;
    QRect available;
    QRect expected;
    QSize size = defaultSize;
};

void PrintTo(const PlacementCase &c, std::ostream *os)
{
    *os << c.name;
}

class WindowPlacementTest : public ::testing::TestWithParam<PlacementCase>
{ };

TEST_P(WindowPlacementTest, CascadesWhollyWithinTheScreensAvailableArea)
{
    const PlacementCase &c = GetParam();
    const QRect placed = WindowPlacement::cascadedFrame(c.from, c.available, c.size, minimumSize, frame);
    EXPECT_EQ(placed, c.expected);
    const QSize own = placed.size().shrunkBy(frame);
    EXPECT_GE(own.width(), minimumSize.width());
    EXPECT_GE(own.height(), minimumSize.height());
}

// A 1600 × 1000 screen with a 30-pixel panel at the top; a second one of 1920 × 1080 to its right.
constexpr QRect screen{0, 30, 1600, 970};
constexpr QRect second{1600, 0, 1920, 1080};
constexpr QSize framed{1282, 825};

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowPlacementTest,
    ::testing::Values(
        PlacementCase{"CascadesRightAndDown", {QPoint(100, 60), framed}, screen, {QPoint(132, 92), framed}},
        PlacementCase{"CascadesAgainFromTheLastOne", {QPoint(132, 92), framed}, screen, {QPoint(164, 124), framed}},
        PlacementCase{"FitsExactlyAtTheBottom", {QPoint(0, 143), framed}, screen, {QPoint(32, 175), framed}},
        PlacementCase{"WrapsToTheTopLeftPastTheBottom", {QPoint(0, 144), framed}, screen, {QPoint(0, 30), framed}},
        PlacementCase{"WrapsToTheTopLeftPastTheRight", {QPoint(300, 40), framed}, screen, {QPoint(0, 30), framed}},
        PlacementCase{
            "AskedFromAWindowPartlyOffTheScreen", {QPoint(-400, -20), framed}, screen, {QPoint(0, 30), framed}},
        PlacementCase{
            "OnTheScreenOfTheWindowAskedFrom", {QPoint(1700, 50), framed}, second, {QPoint(1732, 82), framed}},
        PlacementCase{"WrapsOnThatScreen", {QPoint(1700, 240), framed}, second, {QPoint(1600, 0), framed}},
        // 1024 × 768 less the panel: the window shrinks to the area, decoration included.
        PlacementCase{"ShrinksOnASmallScreen",
                      {QPoint(0, 30), QSize(1024, 738)},
                      {0, 30, 1024, 738},
                      {QPoint(0, 30), QSize(1024, 738)}},
        // 800 × 600: the minimum stands, the title bar on screen.
        PlacementCase{"NeverBelowTheMinimum",
                      {QPoint(0, 0), QSize(800, 600)},
                      {0, 0, 800, 600},
                      {QPoint(0, 0), minimumSize.grownBy(frame)}},
        PlacementCase{"ASmallerWindowKeepsItsSize",
                      {QPoint(10, 40), QSize(1002, 735)},
                      screen,
                      {QPoint(42, 72), QSize(1002, 735)},
                      QSize(1000, 710)}),
    [](const ::testing::TestParamInfo<PlacementCase> &param) { return std::string(param.param.name); });

} // namespace
} // namespace Tessary
