#include "App/Window/MainWindow.h"
#include "App/Window/KelvraApp.h"
#include "App/Window/WindowTestSupport.h"
#include "Features/Settings/SettingsView.h"
#include "Features/Shell/PhotoSidebar.h"
#include "Features/Shell/PreviewPane.h"

#include <QAction>
#include <QMenuBar>
#include <QSplitter>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace Tessary {
namespace {

namespace Support = Tessary::Test;

using Tessary::Test::processEventsUntil;

// Runs the deletions that closing windows asked for.
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class MainWindowTest : public ::testing::Test
{
protected:
    Support::ProcessObjects process;
    KelvraApp app{process.shared(), Support::fakeOperations()};

    ~MainWindowTest() override
    {
        for (MainWindow *window : app.mainWindows())
            window->close();
        runDeferredDeletes();
    }

    static void expectColumnsWithinTheirRanges(const ContentView &view)
    {
        const QList<int> widths = view.splitter()->sizes();
        ASSERT_EQ(widths.size(), 3);
        EXPECT_GE(widths[0], ContentView::sidebarWidths.minimum);
        EXPECT_LE(widths[0], ContentView::sidebarWidths.maximum);
        EXPECT_GE(widths[1], ContentView::previewWidths.minimum);
        EXPECT_GE(widths[2], ContentView::inspectorWidths.minimum);
        EXPECT_LE(widths[2], ContentView::inspectorWidths.maximum);
        EXPECT_EQ(view.sidebar()->width(), widths[0]);
        EXPECT_EQ(view.previewPane()->width(), widths[1]);
        EXPECT_EQ(view.inspectorColumn()->width(), widths[2]);
    }
};

TEST_F(MainWindowTest, OpensAtItsDefaultSizeWithIdealSideColumns)
{
    MainWindow *window = app.openMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    EXPECT_EQ(window->size(), QSize(MainWindow::defaultWidth, MainWindow::defaultHeight));
    const QList<int> widths = window->contentView()->splitter()->sizes();
    ASSERT_EQ(widths.size(), 3);
    EXPECT_EQ(widths[0], ContentView::sidebarWidths.ideal);
    EXPECT_EQ(widths[2], ContentView::inspectorWidths.ideal);
    expectColumnsWithinTheirRanges(*window->contentView());
}

TEST_F(MainWindowTest, NeverSmallerThanItsMinimumAndColumnsKeepTheirRanges)
{
    MainWindow *window = app.openMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    const QSize minimum = window->minimumSizeHint().expandedTo(window->minimumSize());
    EXPECT_GE(minimum.width(), ContentView::minimumWidth);
    EXPECT_GE(minimum.height(), ContentView::minimumHeight);
    EXPECT_GE(window->contentView()->minimumSizeHint().width(), ContentView::minimumWidth);
    EXPECT_GE(window->contentView()->minimumSizeHint().height(), ContentView::minimumHeight);

    for (const QSize &asked : {QSize(400, 300), QSize(900, 684), QSize(1100, 700), QSize(2600, 1400)}) {
        SCOPED_TRACE(testing::Message() << asked.width() << " x " << asked.height());
        window->resize(asked);
        QCoreApplication::processEvents();
        EXPECT_GE(window->width(), ContentView::minimumWidth);
        EXPECT_GE(window->height(), ContentView::minimumHeight);
        EXPECT_GE(window->contentView()->height(), ContentView::minimumHeight);
        expectColumnsWithinTheirRanges(*window->contentView());
    }
}

TEST_F(MainWindowTest, NewWindowIsIndependentAndSharesThePresetLibrary)
{
    MainWindow *first = app.openMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
    first->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(first));

    QTest::keyClick(first, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(app.mainWindows().size(), 2);
    MainWindow *second = app.mainWindows().last();
    ASSERT_NE(second, first);
    EXPECT_TRUE(second->isVisible());

    ContentView &a = *first->contentView();
    ContentView &b = *second->contentView();
    EXPECT_EQ(&a.presetLibrary(), &process.presetLibrary);
    EXPECT_EQ(&b.presetLibrary(), &process.presetLibrary);
    EXPECT_NE(&a.session(), &b.session());
    EXPECT_NE(&a.session().accessBroker(), &b.session().accessBroker());
    EXPECT_NE(&a.previewLoader(), &b.previewLoader());
    EXPECT_NE(&a.exportSession(), &b.exportSession());

    ASSERT_TRUE(Support::importAndWait(a, {process.file(QStringLiteral("only in the first.jpg"))}));
    EXPECT_EQ(a.session().photos().size(), 1);
    EXPECT_TRUE(b.session().photos().isEmpty());

    // A preset saved through one window is there for the other: one library.
    PresetPayload payload;
    process.presetLibrary.save(QStringLiteral("Gallery"), payload);
    EXPECT_EQ(b.presetLibrary().presets().size(), 1);
}

TEST_F(MainWindowTest, CloseShortcutClosesOnlyThatWindow)
{
    MainWindow *first = app.openMainWindow();
    MainWindow *second = app.openMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second));
    second->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(second));
    QPointer<MainWindow> closing(second);

    QTest::keyClick(second, Qt::Key_W, Qt::ControlModifier);
    runDeferredDeletes();

    EXPECT_TRUE(closing.isNull()) << "a closed window is deleted with its objects";
    EXPECT_EQ(app.mainWindows(), QList<MainWindow *>{first});
}

TEST_F(MainWindowTest, SettingsShortcutShowsTheOneSettingsWindow)
{
    MainWindow *window = app.openMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_EQ(app.settingsWindow(), nullptr);

    QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
    SettingsView *settings = app.settingsWindow();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_TRUE(settings->isWindow());

    settings->close();
    window->settingsAction()->trigger();
    EXPECT_EQ(app.settingsWindow(), settings) << "one settings window for the process";
    EXPECT_TRUE(settings->isVisible());

    // The last main window takes the settings window with it.
    window->close();
    runDeferredDeletes();
    EXPECT_FALSE(settings->isVisible());
}

TEST_F(MainWindowTest, QuitShortcutClosesEveryWindow)
{
    app.openMainWindow();
    MainWindow *window = app.openMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    app.showSettings();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    runDeferredDeletes();

    EXPECT_TRUE(app.mainWindows().isEmpty());
    ASSERT_NE(app.settingsWindow(), nullptr);
    EXPECT_FALSE(app.settingsWindow()->isVisible());
}

TEST_F(MainWindowTest, MenuHoldsTheFourCommandsWithTheirShortcuts)
{
    MainWindow *window = app.openMainWindow();
    const QList<QAction *> menus = window->menuBar()->actions();
    ASSERT_EQ(menus.size(), 1);
    QStringList texts;
    QList<QKeySequence> shortcuts;
    for (QAction *action : menus.first()->menu()->actions()) {
        if (action->isSeparator())
            continue;
        texts.append(action->text());
        shortcuts.append(action->shortcut());
    }
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("New Window"), QStringLiteral("Settings…"), QStringLiteral("Close"),
                           QStringLiteral("Quit")}));
    EXPECT_EQ(shortcuts,
              (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+N")), QKeySequence(QStringLiteral("Ctrl+,")),
                                   QKeySequence(QStringLiteral("Ctrl+W")), QKeySequence(QStringLiteral("Ctrl+Q"))}));
}

TEST_F(MainWindowTest, WindowTitleIsThePreviewedPhotosName)
{
    MainWindow *window = app.openMainWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Preview"));
    window->contentView()->importRoots({process.file(QStringLiteral("IMG_7.jpg"))});
    ASSERT_TRUE(processEventsUntil([&] { return window->contentView()->previewLoader().photo().has_value(); }));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("IMG_7.jpg"));
}

TEST_F(MainWindowTest, WindowTitleShowsTheFileNameAsWritten)
{
    MainWindow *window = app.openMainWindow();
    window->contentView()->importRoots({process.file(QStringLiteral("Draft [*].jpg"))});
    ASSERT_TRUE(processEventsUntil([&] { return window->contentView()->previewLoader().photo().has_value(); }));
    ASSERT_NE(window->windowHandle(), nullptr);
    EXPECT_EQ(window->windowHandle()->title(), QStringLiteral("Draft [*].jpg"));
}

} // namespace
} // namespace Tessary
