#include "Shared/UI/AnchoredPopover.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

// A window with a toggle button that anchors the popover, as a toolbar button would, and another
// button elsewhere.
class PopoverWindow
{
public:
    PopoverWindow()
    {
        window.resize(600, 500);
        auto *layout = new QVBoxLayout(&window);
        anchor = new QPushButton(QStringLiteral("Anchor"), &window);
        other = new QPushButton(QStringLiteral("Other"), &window);
        layout->addWidget(anchor, 0, Qt::AlignTop);
        layout->addStretch();
        layout->addWidget(other, 0, Qt::AlignBottom);
        popover = new AnchoredPopover(anchor);
        auto *content = new QLabel(QStringLiteral("Content"));
        content->setFixedSize(200, 120);
        popover->setContentWidget(content);
        QObject::connect(anchor, &QPushButton::clicked, popover, [this] { popover->setOpen(!popover->isOpen()); });
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    QPushButton *anchor = nullptr;
    QPushButton *other = nullptr;
    AnchoredPopover *popover = nullptr;
};

// Runs a modal dialog from the event loop and closes it from inside, reporting what it saw.
struct ModalRun
{
    bool popoverVisibleDuringModal = true;
    bool popoverOpenDuringModal = false;
};

void runModalDialog(QWidget *parent, AnchoredPopover *popover, ModalRun &run,
                    const std::function<void()> &whileModal = {})
{
    QDialog dialog(parent);
    dialog.setModal(true);
    QTimer::singleShot(0, &dialog, [&] {
        QTimer::singleShot(0, &dialog, [&] {
            run.popoverVisibleDuringModal = popover->isVisible();
            run.popoverOpenDuringModal = popover->isOpen();
            if (whileModal)
                whileModal();
            dialog.reject();
        });
    });
    dialog.exec();
}

// Clicks through the window system, so that Qt routes the press to an open popup first and
// replays it as it does for a real pointer.
void clickThroughWindow(QWidget *target)
{
    QWindow *window = target->window()->windowHandle();
    const QPoint position = target->mapTo(target->window(), target->rect().center());
    QTest::mousePress(window, Qt::LeftButton, {}, position);
    // A press replayed after a popup closed is posted: let it arrive before the release does.
    QCoreApplication::processEvents();
    QTest::mouseRelease(window, Qt::LeftButton, {}, position);
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

TEST(AnchoredPopoverTest, OpensBelowItsAnchorAndReportsChanges)
{
    PopoverWindow w;
    QSignalSpy changes(w.popover, &AnchoredPopover::openChanged);
    w.popover->setOpen(true);
    ASSERT_TRUE(w.popover->isVisible());
    EXPECT_EQ(changes.count(), 1);
    const QPoint anchorBottom = w.anchor->mapToGlobal(QPoint(0, w.anchor->height()));
    EXPECT_GE(w.popover->geometry().top(), anchorBottom.y());
    EXPECT_EQ(w.popover->size(), QSize(200, 120) + QSize(2 * w.popover->frameWidth(), 2 * w.popover->frameWidth()));

    w.popover->setOpen(true); // no change, no signal
    EXPECT_EQ(changes.count(), 1);
    w.popover->setOpen(false);
    EXPECT_FALSE(w.popover->isVisible());
    EXPECT_EQ(changes.count(), 2);
    EXPECT_FALSE(changes.at(1).at(0).toBool());
}

TEST(AnchoredPopoverTest, DoesNotOpenWithoutAVisibleAnchor)
{
    PopoverWindow w;
    w.window.hide();
    QSignalSpy changes(w.popover, &AnchoredPopover::openChanged);
    w.popover->setOpen(true);
    EXPECT_FALSE(w.popover->isOpen());
    EXPECT_FALSE(w.popover->isVisible());
    EXPECT_EQ(changes.count(), 0);
}

TEST(AnchoredPopoverTest, PressOnItsAnchorClosesItWithoutReopening)
{
    PopoverWindow w;
    clickThroughWindow(w.anchor);
    ASSERT_TRUE(w.popover->isOpen());
    ASSERT_TRUE(w.popover->isVisible());

    clickThroughWindow(w.anchor);
    settle();
    EXPECT_FALSE(w.popover->isOpen());
    EXPECT_FALSE(w.popover->isVisible());
    // Where the platform replays a closing press, this keeps it from reaching the anchor.
    EXPECT_TRUE(w.popover->testAttribute(Qt::WA_NoMouseReplay));

    // And the next press opens it again.
    clickThroughWindow(w.anchor);
    EXPECT_TRUE(w.popover->isOpen());
}

TEST(AnchoredPopoverTest, PressElsewhereClosesItAndIsPassedOn)
{
    PopoverWindow w;
    w.popover->setOpen(true);
    QSignalSpy changes(w.popover, &AnchoredPopover::openChanged);
    clickThroughWindow(w.other);
    settle();
    EXPECT_FALSE(w.popover->isOpen());
    EXPECT_FALSE(w.popover->isVisible());
    ASSERT_EQ(changes.count(), 1);
    EXPECT_FALSE(changes.at(0).at(0).toBool());
    EXPECT_FALSE(w.popover->testAttribute(Qt::WA_NoMouseReplay));
}

TEST(AnchoredPopoverTest, EscapeClosesIt)
{
    PopoverWindow w;
    w.popover->setOpen(true);
    QTest::keyClick(w.popover, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(w.popover->isOpen());
    EXPECT_FALSE(w.popover->isVisible());
}

// Keys as a user's arrive: at the window that has the keyboard, which Qt hands to the topmost
// popup. A key sent straight to the list widget would skip the route on which the fault lies.
void typeIntoFocusWindow(Qt::Key key)
{
    QWindow *window = QGuiApplication::focusWindow();
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window, key);
    settle();
}

TEST(AnchoredPopoverTest, EscapeInAnOpenDropDownListClosesOnlyTheList)
{
    PopoverWindow w;
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("JPEG"), QStringLiteral("PNG"), QStringLiteral("TIFF")});
    w.popover->setContentWidget(combo);
    w.popover->setOpen(true);
    ASSERT_TRUE(w.popover->isVisible());
    QSignalSpy changes(w.popover, &AnchoredPopover::openChanged);
    for (int round = 0; round < 2; ++round) {
        combo->showPopup();
        settle();
        QWidget *list = combo->view()->window();
        ASSERT_TRUE(list->isVisible());
        typeIntoFocusWindow(Qt::Key_Escape);
        EXPECT_FALSE(list->isVisible()) << round;
        EXPECT_TRUE(w.popover->isOpen()) << round;
        EXPECT_TRUE(w.popover->isVisible()) << round;
        EXPECT_EQ(changes.count(), 0) << round;
        EXPECT_EQ(combo->currentText(), QStringLiteral("JPEG")) << round;
    }
    // With the list closed, Escape is the popover's again.
    typeIntoFocusWindow(Qt::Key_Escape);
    EXPECT_FALSE(w.popover->isOpen());
    EXPECT_FALSE(w.popover->isVisible());
    ASSERT_EQ(changes.count(), 1);
    EXPECT_FALSE(changes.at(0).at(0).toBool());
}

TEST(AnchoredPopoverTest, ItsAnchorsShortcutClosesItWhileOpen)
{
    PopoverWindow w;
    w.anchor->setShortcut(QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_P));
    auto *field = new QLineEdit;
    w.popover->setContentWidget(field);
    w.popover->setOpen(true);
    ASSERT_TRUE(w.popover->isVisible());
    QSignalSpy changes(w.popover, &AnchoredPopover::openChanged);
    // A key the popover does not know is typed as usual.
    QTest::keyClick(field, Qt::Key_P);
    EXPECT_TRUE(w.popover->isOpen());
    QTest::keyClick(field, Qt::Key_P, Qt::AltModifier | Qt::ControlModifier);
    settle();
    EXPECT_FALSE(w.popover->isOpen());
    EXPECT_FALSE(w.popover->isVisible());
    ASSERT_EQ(changes.count(), 1);
    EXPECT_FALSE(changes.at(0).at(0).toBool());
    EXPECT_EQ(field->text(), "p");
}

TEST(AnchoredPopoverTest, StaysOpenBehindModalDialogsAndShowsAgainAfterThem)
{
    PopoverWindow w;
    w.popover->setOpen(true);
    QSignalSpy changes(w.popover, &AnchoredPopover::openChanged);

    ModalRun first;
    ModalRun second;
    runModalDialog(&w.window, w.popover, first);
    // A second dialog right after the first, as a sequence of panels and alerts does.
    runModalDialog(&w.window, w.popover, second);
    settle();

    EXPECT_FALSE(first.popoverVisibleDuringModal);
    EXPECT_TRUE(first.popoverOpenDuringModal);
    EXPECT_FALSE(second.popoverVisibleDuringModal);
    EXPECT_TRUE(second.popoverOpenDuringModal);
    EXPECT_TRUE(w.popover->isOpen());
    EXPECT_TRUE(w.popover->isVisible());
    EXPECT_EQ(changes.count(), 0);
}

TEST(AnchoredPopoverTest, ClosedWhileBehindAModalDialogStaysClosed)
{
    PopoverWindow w;
    w.popover->setOpen(true);
    ModalRun run;
    runModalDialog(&w.window, w.popover, run, [&] { w.popover->setOpen(false); });
    settle();
    EXPECT_FALSE(w.popover->isOpen());
    EXPECT_FALSE(w.popover->isVisible());
}

TEST(AnchoredPopoverTest, OpenedWhileAModalDialogIsUpShowsAfterIt)
{
    PopoverWindow w;
    ModalRun run;
    runModalDialog(&w.window, w.popover, run, [&] { w.popover->setOpen(true); });
    EXPECT_FALSE(run.popoverVisibleDuringModal);
    settle();
    EXPECT_TRUE(w.popover->isOpen());
    EXPECT_TRUE(w.popover->isVisible());
}

} // namespace

namespace Tessary {
namespace {

struct PlacementCase
{
    const char *name;
    AnchoredPopover::Placement placement;
    Qt::LayoutDirection direction;
    QRect anchor;
    QSize size;
    QPoint expected;
};

void PrintTo(const PlacementCase &c, std::ostream *os)
{
    *os << c.name;
}

// A screen of 1000 × 800 at the origin; popovers of 200 × 100 unless the case says otherwise.
class AnchoredPopoverPlacementTest : public ::testing::TestWithParam<PlacementCase>
{ };

TEST_P(AnchoredPopoverPlacementTest, PlacesBesideTheAnchorAndOnScreen)
{
    const PlacementCase &c = GetParam();
    EXPECT_EQ(AnchoredPopover::placedTopLeft(c.placement, c.anchor, c.size, QRect(0, 0, 1000, 800), c.direction),
              c.expected);
}

using Placement = AnchoredPopover::Placement;

INSTANTIATE_TEST_SUITE_P(Cases, AnchoredPopoverPlacementTest,
                         ::testing::Values(
                             // Below: centred under the anchor, 4 apart; above it when there is no room below.
                             PlacementCase{"BelowCentred", Placement::below, Qt::LeftToRight, QRect(400, 100, 100, 30),
                                           QSize(200, 100), QPoint(349, 134)},
                             PlacementCase{"BelowFlipsAbove", Placement::below, Qt::LeftToRight,
                                           QRect(400, 740, 100, 30), QSize(200, 100), QPoint(349, 636)},
                             // Leading in a left-to-right layout: to the left, its right edge 4 before the anchor's.
                             PlacementCase{"LeadingLeftToRight", Placement::leading, Qt::LeftToRight,
                                           QRect(700, 300, 100, 30), QSize(200, 100), QPoint(496, 264)},
                             PlacementCase{"LeadingRightToLeft", Placement::leading, Qt::RightToLeft,
                                           QRect(300, 300, 100, 30), QSize(200, 100), QPoint(404, 264)},
                             PlacementCase{"TrailingLeftToRight", Placement::trailing, Qt::LeftToRight,
                                           QRect(300, 300, 100, 30), QSize(200, 100), QPoint(404, 264)},
                             // No room on the leading side: the trailing side.
                             PlacementCase{"LeadingWithoutRoomGoesTrailing", Placement::leading, Qt::LeftToRight,
                                           QRect(100, 300, 100, 30), QSize(200, 100), QPoint(204, 264)},
                             PlacementCase{"TrailingWithoutRoomGoesLeading", Placement::trailing, Qt::LeftToRight,
                                           QRect(850, 300, 100, 30), QSize(200, 100), QPoint(646, 264)},
                             // Room on neither side: kept on screen.
                             PlacementCase{"TooWideForEitherSide", Placement::leading, Qt::LeftToRight,
                                           QRect(400, 300, 100, 30), QSize(600, 100), QPoint(0, 264)},
                             // A tall popover near the bottom is lifted so that it ends at the screen's bottom; one
                             // taller than the screen starts at its top.
                             PlacementCase{"TallNearTheBottom", Placement::leading, Qt::LeftToRight,
                                           QRect(700, 700, 100, 30), QSize(200, 400), QPoint(496, 400)},
                             PlacementCase{"TallerThanTheScreen", Placement::leading, Qt::LeftToRight,
                                           QRect(700, 100, 100, 30), QSize(200, 900), QPoint(496, 0)}),
                         [](const ::testing::TestParamInfo<PlacementCase> &param) {
                             return std::string(param.param.name);
                         });

// A window whose anchor sits at its right edge, as the inspector's buttons do.
class SideAnchorWindow
{
public:
    SideAnchorWindow()
    {
        window.setGeometry(200, 100, 500, 400);
        auto *layout = new QVBoxLayout(&window);
        anchor = new QPushButton(QStringLiteral("Anchor"), &window);
        layout->addWidget(anchor, 0, Qt::AlignRight | Qt::AlignVCenter);
        popover = new AnchoredPopover(anchor);
        popover->setPlacement(AnchoredPopover::Placement::leading);
        content = new QLabel(QStringLiteral("Content"));
        content->setFixedSize(150, 80);
        popover->setContentWidget(content);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    QPushButton *anchor = nullptr;
    AnchoredPopover *popover = nullptr;
    QLabel *content = nullptr;
};

TEST(AnchoredPopoverSideTest, OpensTowardsTheLeadingSideAndFollowsItsContentsGrowth)
{
    SideAnchorWindow w;
    w.popover->setOpen(true);
    ASSERT_TRUE(w.popover->isVisible());
    const QRect anchorRect(w.anchor->mapToGlobal(QPoint(0, 0)), w.anchor->size());
    EXPECT_LT(w.popover->geometry().right(), anchorRect.left());
    EXPECT_NEAR(w.popover->geometry().center().y(), anchorRect.center().y(), 1);

    // The content grows (chips wrap onto more rows): the popover grows, stays centred beside the
    // anchor, and stays on the screen.
    w.content->setFixedSize(150, 300);
    settle();
    EXPECT_EQ(w.popover->height(), 300 + 2 * w.popover->frameWidth());
    EXPECT_NEAR(w.popover->geometry().center().y(), anchorRect.center().y(), 1);
    w.content->setFixedSize(150, 2000);
    settle();
    const QRect available = w.anchor->screen()->availableGeometry();
    EXPECT_EQ(w.popover->geometry().top(), available.top());
    EXPECT_LT(w.popover->geometry().right(), anchorRect.left());
}

TEST(AnchoredPopoverSideTest, ClosesWhenItsAnchorGoesAway)
{
    SideAnchorWindow w;
    w.popover->setOpen(true);
    ASSERT_TRUE(w.popover->isVisible());
    QSignalSpy changes(w.popover, &AnchoredPopover::openChanged);
    w.anchor->hide();
    settle();
    EXPECT_FALSE(w.popover->isOpen());
    EXPECT_FALSE(w.popover->isVisible());
    ASSERT_EQ(changes.count(), 1);
    EXPECT_FALSE(changes.at(0).at(0).toBool());

    // Shown again, it does not reopen by itself.
    w.anchor->show();
    settle();
    EXPECT_FALSE(w.popover->isOpen());
}

} // namespace
} // namespace Tessary
