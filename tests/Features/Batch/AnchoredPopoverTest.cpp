#include "Features/Batch/AnchoredPopover.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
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
