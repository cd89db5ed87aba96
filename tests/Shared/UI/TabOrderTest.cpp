#include "Shared/UI/TabOrder.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

// A window whose root steps the focus in reading order, as the main window's content does.
class ReadingOrderWindow : public QWidget
{
protected:
    bool focusNextPrevChild(bool next) override { return TabOrder::moveFocus(this, next); }
};

QPushButton *button(const char *name)
{
    auto *made = new QPushButton(QString::fromLatin1(name));
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

TEST(TabOrder, FollowsTheLayoutsNotTheOrderTheWidgetsWereMadeIn)
{
    ReadingOrderWindow window;
    auto *rows = new QVBoxLayout(&window);
    QPushButton *second = button("second");
    QPushButton *first = button("first");
    QPushButton *hidden = button("hidden");
    auto *row = new QHBoxLayout;
    row->addWidget(first);
    row->addWidget(hidden);
    rows->addLayout(row);
    rows->addWidget(second);
    // Made last, put first: the way a toolbar gets a button or a card a picker made afresh.
    QPushButton *top = button("top");
    rows->insertWidget(0, top);
    // A popup of its own is not part of the window's order.
    auto *popup = new QPushButton(QStringLiteral("popup"), first);
    popup->setWindowFlag(Qt::Popup);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    hidden->hide();

    EXPECT_EQ(TabOrder::readingOrder(&window), (QList<QWidget *>{top, first, hidden, second}));
    EXPECT_EQ(TabOrder::tabStops(&window), (QList<QWidget *>{top, first, second}));

    top->setFocus();
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), first);
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), second);
    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), top) << "wraps around";
    QTest::keyClick(&window, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), second);

    // The focus widget hidden: the focus goes on from its place.
    first->setFocus();
    first->hide();
    EXPECT_EQ(QApplication::focusWidget(), second);
}

TEST(TabOrder, ScrollsTheNewFocusWidgetIntoView)
{
    ReadingOrderWindow window;
    auto *layout = new QVBoxLayout(&window);
    QPushButton *before = button("before");
    layout->addWidget(before);
    auto *area = new QScrollArea;
    area->setFixedHeight(100);
    area->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QList<QPushButton *> buttons;
    for (int index = 0; index < 20; ++index) {
        buttons.append(button("row"));
        buttons.last()->setFixedHeight(40);
        column->addWidget(buttons.last());
    }
    area->setWidget(content);
    layout->addWidget(area);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Backwards from the first control into the area: its last row comes into view.
    before->setFocus();
    QTest::keyClick(&window, Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), buttons.last());
    const QRect shown(buttons.last()->mapTo(area->viewport(), QPoint()), buttons.last()->size());
    EXPECT_TRUE(area->viewport()->rect().contains(shown));
}

} // namespace
