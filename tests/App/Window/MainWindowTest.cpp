#include "App/Window/MainWindow.h"
#include "App/Window/KelvraApp.h"
#include "App/Window/WindowTestSupport.h"
#include "Features/Settings/SettingsView.h"
#include "Features/Shell/Preview/PreviewPane.h"
#include "Features/Shell/Sidebar/PhotoSidebar.h"
#include "Platform/WorkerPool.h"

#include <QAction>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

namespace Tessary {
namespace {

namespace Support = Tessary::Test;

using Tessary::Test::processEventsUntil;

// Runs the deletions that closing windows asked for.
void runDeferredDeletes()
{
    // A plain processEvents() leaves deferred deletions alone when no event loop is running, so
    // they are sent explicitly. The null receiver means every object. The second call handles what
    // the deletions themselves posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The application object is built from the process objects, so it is declared after them and
// destroyed before them.
class MainWindowTest : public ::testing::Test
{
protected:
    Support::ProcessObjects process;
    KelvraApp app{process.shared(), Support::fakeOperations()};

    // A destructor's body runs before the members go, so the windows are closed and deleted while
    // the application object and the shared objects still exist.
    ~MainWindowTest() override
    {
        for (MainWindow *window : app.mainWindows())
            window->close();
        runDeferredDeletes();
    }

    // The widths come in the order sidebar, preview, inspector. The preview has no upper limit
    // because it takes the space the side columns leave. The splitter's numbers are also compared
    // with the real widget widths. A failed ASSERT leaves only this helper, and the calling test
    // goes on.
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
    // Only the side columns have an ideal width to meet. The preview is checked by range, in the
    // helper below.
    EXPECT_EQ(widths[0], ContentView::sidebarWidths.ideal);
    EXPECT_EQ(widths[2], ContentView::inspectorWidths.ideal);
    expectColumnsWithinTheirRanges(*window->contentView());
}

TEST_F(MainWindowTest, NeverSmallerThanItsMinimumAndColumnsKeepTheirRanges)
{
    MainWindow *window = app.openMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    // Either the hint or the explicit minimum can set the floor, so the larger of the two counts
    // in each direction. A hint of 900 by 600 with a minimum of 800 by 650 gives 900 by 650.
    const QSize minimum = window->minimumSizeHint().expandedTo(window->minimumSize());
    EXPECT_GE(minimum.width(), ContentView::minimumWidth);
    EXPECT_GE(minimum.height(), ContentView::minimumHeight);
    EXPECT_GE(window->contentView()->minimumSizeHint().width(), ContentView::minimumWidth);
    EXPECT_GE(window->contentView()->minimumSizeHint().height(), ContentView::minimumHeight);

    // The same window goes through all sizes in turn, so each round starts from the column widths
    // the previous one left.
    for (const QSize &asked : {QSize(400, 300), QSize(900, 684), QSize(1100, 700), QSize(2600, 1400)}) {
        // The same checks run four times, and the trace adds the requested size to a failure.
        SCOPED_TRACE(testing::Message() << asked.width() << " x " << asked.height());
        window->resize(asked);
        // Lets the layout settle, since the splitter's sizes are read straight after.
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
    // Shortcuts depend on the active window, so the key press below has to wait for the
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(first));

    QTest::keyClick(first, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(app.mainWindows().size(), 2);
    MainWindow *second = app.mainWindows().last();
    ASSERT_NE(second, first);
    EXPECT_TRUE(second->isVisible());

    ContentView &a = *first->contentView();
    ContentView &b = *second->contentView();
    // Comparing addresses shows that both windows use the very same library object. The
    // inequalities below show the reverse for the parts that each window must own.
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
    // No waiting is needed, because the second window reads the same object that was just changed.
    EXPECT_EQ(b.presetLibrary().presets().size(), 1);
}

TEST_F(MainWindowTest, NewWindowOpensWhollyOnTheScreenOfTheWindowItWasAskedFrom)
{
    MainWindow *first = app.openMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
    first->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(first));
    const QRect available = first->screen()->availableGeometry();
    // The test platform's screen is smaller than the default size.
    ASSERT_LT(available.width(), MainWindow::defaultWidth);

    QTest::keyClick(first, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(app.mainWindows().size(), 2);
    MainWindow *second = app.mainWindows().last();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second));
    EXPECT_EQ(second->screen(), first->screen());
    const QSize minimum = second->minimumSizeHint().expandedTo(second->minimumSize());
    // Shrunk to the screen, never below the minimum; where the next step leaves no room, at the
    // area's top-left.
    EXPECT_LE(second->frameGeometry().height(), available.height());
    EXPECT_LT(second->height(), MainWindow::defaultHeight);
    // The wanted width is the default cut to the screen, but never below the minimum. With a
    // default of 1200, a screen of 800 and a minimum of 900, the inner step gives 800 and the
    // outer one 900. The window may thus be wider than the screen, so only its height is checked
    // against the available area.
    EXPECT_EQ(second->width(), std::max(minimum.width(), std::min(MainWindow::defaultWidth, available.width())));
    EXPECT_GE(second->height(), minimum.height());
    EXPECT_EQ(second->frameGeometry().topLeft(), available.topLeft());
}

TEST_F(MainWindowTest, CloseShortcutClosesOnlyThatWindow)
{
    MainWindow *first = app.openMainWindow();
    MainWindow *second = app.openMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second));
    second->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(second));
    // A QPointer becomes null when its object is destroyed, which a plain pointer could not show.
    QPointer<MainWindow> closing(second);

    QTest::keyClick(second, Qt::Key_W, Qt::ControlModifier);
    runDeferredDeletes();

    EXPECT_TRUE(closing.isNull()) << "a closed window is deleted with its objects";
    EXPECT_EQ(app.mainWindows(), QList<MainWindow *>{first});
}

// Thumbnails whose pixels count themselves: the count falls when the last copy of one is freed.
class CountedThumbnails
{
public:
    // The image wraps the buffer without copying it, and Qt calls the cleanup function when the
    // last QImage sharing it goes. Ordinary copies of the photo therefore count as one. A deep
    // copy of the pixels would have a buffer of its own and would not be counted.
    ImportedPhoto photo(const QUrl &url)
    {
        ImportedPhoto photo = Support::fakePhoto(url);
        constexpr int width = 64;
        constexpr int height = 48;
        // The buffer holds 64 × 48 × 4 = 12288 bytes, with rows of 256 bytes to match the stride
        // given below.
        auto *pixels = new Pixels{std::vector<uchar>(size_t(width) * height * 4, 0x80), m_alive};
        ++*m_alive;
        photo.previewSource = PixelImage(QImage(
            pixels->bytes.data(), width, height, width * 4, QImage::Format_RGBA8888_Premultiplied,
            [](void *info) { delete static_cast<Pixels *>(info); }, pixels));
        return photo;
    }

    int alive() const { return *m_alive; }

private:
    struct Pixels
    {
        std::vector<uchar> bytes;
        // Each buffer shares ownership of the counter, so one freed after the CountedThumbnails
        // object still has a valid counter to lower. The counter is atomic because photos may be
        // made and freed on different threads.
        std::shared_ptr<std::atomic<int>> alive;
        ~Pixels() { --*alive; }
    };

    std::shared_ptr<std::atomic<int>> m_alive = std::make_shared<std::atomic<int>>(0);
};

TEST_F(MainWindowTest, ClosingAWindowFreesItsSessionAndItsPhotos)
{
    const auto thumbnails = std::make_shared<CountedThumbnails>();
    ContentView::Operations operations = Support::fakeOperations();
    // The operation holds its own reference to the counter object, so a load still running at the
    // end of the test would not be left with a dangling one.
    operations.load = [thumbnails](const QList<QUrl> &urls, std::stop_token) {
        BatchImportResult result;
        for (const QUrl &url : urls)
            result.photos.append(thumbnails->photo(url));
        return result;
    };
    KelvraApp own{process.shared(), operations};
    // This window stays open to show that closing the other one removes just that one from the
    // list.
    MainWindow *staying = own.openMainWindow();
    MainWindow *closing = own.openMainWindow();
    ContentView *view = closing->contentView();
    ASSERT_TRUE(Support::importAndWait(*view,
                                       {process.file(QStringLiteral("a.jpg")), process.file(QStringLiteral("b.jpg")),
                                        process.file(QStringLiteral("c.jpg"))}));
    ASSERT_EQ(view->session().photos().size(), 3);
    // Confirms that three buffers are alive before the close, so the zero below means they were
    // freed and not that they were never made.
    ASSERT_EQ(thumbnails->alive(), 3);
    // These have to be taken while the view exists, since the plain pointer is invalid once the
    // window is deleted.
    const QPointer<PhotoSession> session(&view->session());
    const QPointer<PreviewLoader> loader(&view->previewLoader());
    const QPointer<ExportSession> exports(&view->exportSession());
    const QPointer<ContentView> content(view);

    closing->close();
    runDeferredDeletes();

    EXPECT_TRUE(content.isNull());
    EXPECT_TRUE(session.isNull());
    EXPECT_TRUE(loader.isNull());
    EXPECT_TRUE(exports.isNull());
    // The count also covers copies held outside the session, such as in a cache or a waiting job.
    EXPECT_EQ(thumbnails->alive(), 0) << "photos of the closed window are still held";
    EXPECT_EQ(own.mainWindows(), QList<MainWindow *>{staying});
    staying->close();
    runDeferredDeletes();
}

TEST_F(MainWindowTest, QuittingDuringAnImportStopsTheImport)
{
    // The load runs until it is asked to stop (20 s at most: a hang guard only).
    auto loadStarted = std::make_shared<std::atomic<bool>>(false);
    // The flag and the promise are shared with the load, so they stay valid for as long as either
    // side needs them.
    auto stopSeen = std::make_shared<std::promise<bool>>();
    std::future<bool> stopped = stopSeen->get_future();
    ContentView::Operations operations = Support::fakeOperations();
    operations.load = [loadStarted, stopSeen](const QList<QUrl> &, std::stop_token stopToken) {
        *loadStarted = true;
        std::mutex mutex;
        std::condition_variable_any changed;
        std::unique_lock lock(mutex);
        // The predicate never holds, so the wait ends only on a stop request or after the 20
        // seconds. A stop request wakes it at once, because the token is passed to the wait.
        changed.wait_for(lock, stopToken, std::chrono::seconds(20), [] { return false; });
        // Reports true when the stop request ended the wait and false after the timeout. A promise
        // accepts one value, so this load may run only once in the test.
        stopSeen->set_value(stopToken.stop_requested());
        return BatchImportResult{};
    };
    {
        // As the application ends: quit, then the application's objects go.
        KelvraApp own{process.shared(), operations};
        MainWindow *window = own.openMainWindow();
        window->contentView()->importRoots({process.file(QStringLiteral("a.jpg"))});
        // Makes sure the load is already running, so the quit falls in the middle of it and not
        // before it starts.
        ASSERT_TRUE(processEventsUntil([&] { return loadStarted->load(); }));
        own.quit();
    }

    // The 30 seconds are longer than the load's own 20, so a load that is never stopped still
    // delivers its false and fails at the next check with its message.
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(stopped.get()) << "the import ran on after the quit";
    // Waits for the workers to finish, so no job of this test is still running when the fixture is
    // taken down.
    EXPECT_TRUE(WorkerPool::waitForAll(std::chrono::seconds(30)));
}

TEST_F(MainWindowTest, SettingsShortcutShowsTheOneSettingsWindow)
{
    MainWindow *window = app.openMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The settings window is made on first use, so there is none yet.
    EXPECT_EQ(app.settingsWindow(), nullptr);

    QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
    SettingsView *settings = app.settingsWindow();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_TRUE(settings->isWindow());

    // Closing only hides the settings window. The object has to survive, because the next request
    // must show the same one.
    settings->close();
    window->settingsAction()->trigger();
    EXPECT_EQ(app.settingsWindow(), settings) << "one settings window for the process";
    EXPECT_TRUE(settings->isVisible());

    // The last main window takes the settings window with it.
    window->close();
    runDeferredDeletes();
    EXPECT_FALSE(settings->isVisible());
}

TEST_F(MainWindowTest, SettingsOpenOverTheirWindowWhollyOnItsScreen)
{
    MainWindow *window = app.openMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QRect available = window->screen()->availableGeometry();
    window->move(available.left() + 300, available.top() + 250);
    QAction *settingsCommand = nullptr;
    // The command is looked up by its visible text, which ends in the single ellipsis character
    // and not in three dots.
    for (QAction *action : window->menuBar()->actions().first()->menu()->actions()) {
        if (action->text() == QStringLiteral("Settings…"))
            settingsCommand = action;
    }
    ASSERT_NE(settingsCommand, nullptr);
    settingsCommand->trigger();
    QWidget *settings = app.settingsWindow();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    // The frame geometry is used so that the title bar and borders have to fit on the screen too,
    // not just the content.
    EXPECT_TRUE(available.contains(settings->frameGeometry()))
        << settings->frameGeometry().x() << "," << settings->frameGeometry().y() << " on a screen of "
        << available.width() << "×" << available.height();
    // Only the centre has to lie over the main window; the edges may reach beyond it.
    EXPECT_TRUE(window->frameGeometry().contains(settings->frameGeometry().center()));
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
    // Quitting closes the settings window but keeps its object, so it can still be asked whether
    // it is visible.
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
        // Separators are actions too and would otherwise add empty entries to both lists.
        if (action->isSeparator())
            continue;
        texts.append(action->text());
        shortcuts.append(action->shortcut());
    }
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("New Window"), QStringLiteral("Settings…"), QStringLiteral("Close"),
                           QStringLiteral("Quit")}));
    // Key sequences are compared by their keys, in the same order as the texts above, so each
    // shortcut is matched to its command.
    EXPECT_EQ(shortcuts,
              (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+N")), QKeySequence(QStringLiteral("Ctrl+,")),
                                   QKeySequence(QStringLiteral("Ctrl+W")), QKeySequence(QStringLiteral("Ctrl+Q"))}));
}

TEST_F(MainWindowTest, WindowTitleIsThePreviewedPhotosName)
{
    MainWindow *window = app.openMainWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Preview"));
    window->contentView()->importRoots({process.file(QStringLiteral("IMG_7.jpg"))});
    // importRoots() returns before the photo is there, so the title is read only once the loader
    // has one. Until then it is "Preview".
    ASSERT_TRUE(processEventsUntil([&] { return window->contentView()->previewLoader().photo().has_value(); }));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("IMG_7.jpg"));
}

TEST_F(MainWindowTest, WindowTitleShowsTheFileNameAsWritten)
{
    MainWindow *window = app.openMainWindow();
    window->contentView()->importRoots({process.file(QStringLiteral("Draft [*].jpg"))});
    ASSERT_TRUE(processEventsUntil([&] { return window->contentView()->previewLoader().photo().has_value(); }));
    ASSERT_NE(window->windowHandle(), nullptr);
    // Qt treats "[*]" in a window title as the place for its modified mark and removes it from
    // what is shown. The native window's title is therefore read here, since windowTitle() returns
    // the text as it was set.
    EXPECT_EQ(window->windowHandle()->title(), QStringLiteral("Draft [*].jpg"));
}

} // namespace
} // namespace Tessary
