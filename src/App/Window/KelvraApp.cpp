#include "App/Window/KelvraApp.h"

#include "App/Window/MainWindow.h"
#include "App/Window/WindowPlacement.h"
#include "Features/Settings/SettingsView.h"
#include "Platform/ProcessMemory.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScreen>

#include <QTimer>
#include <algorithm>
#include <memory>

namespace Tessary {

KelvraApp::KelvraApp(ContentView::Shared shared, ContentView::Operations operations, QObject *parent)
    : QObject(parent)
    , m_shared(shared)
    , m_operations(std::move(operations))
{ }

KelvraApp::~KelvraApp()
{
    // Windows still open at the end (the event loop left without closing them) go first, while
    // the shared objects they use still exist.
    const QList<OpenWindow> windows = m_mainWindows;
    for (const OpenWindow &open : windows) {
        if (open.window) {
            open.window->disconnect(this);
            delete open.window.data();
        }
    }
}

MainWindow *KelvraApp::openMainWindow(QWidget *from)
{
    auto *window = new MainWindow(m_shared, m_operations);
    connect(window, &MainWindow::newWindowRequested, this, [this, window] { openMainWindow(window); });
    // The settings open over the window they were asked from.
    connect(window, &MainWindow::settingsRequested, this, [this, window] { showSettings(window); });
    connect(window, &MainWindow::quitRequested, this, &KelvraApp::quit);
    m_mainWindows.append(OpenWindow{window, window});
    connect(window, &QObject::destroyed, this, [this](QObject *gone) { mainWindowGone(gone); });
    if (from)
        placeMainWindow(window, from->window());
    window->show();
    return window;
}

void KelvraApp::placeMainWindow(MainWindow *window, const QWidget *from)
{
    // Left alone, an X11 window manager may put the window partly below the screen. A Wayland
    // compositor places windows itself and ignores the position.
    const QScreen *screen = from->screen();
    if (!screen)
        return;
    // The new window's frame is known only once it shows; it gets the decoration of the window it
    // was asked from, which is shown.
    const QRect frame = from->frameGeometry();
    const QRect geometry = from->geometry();
    QMargins margins(geometry.left() - frame.left(), geometry.top() - frame.top(), frame.right() - geometry.right(),
                     frame.bottom() - geometry.bottom());
    if (margins.isNull())
        margins = WindowPlacement::assumedFrameMargins;
    const QSize minimum = window->minimumSizeHint().expandedTo(window->minimumSize());
    const QRect placed
        = WindowPlacement::cascadedFrame(frame, screen->availableGeometry(), window->size(), minimum, margins);
    window->resize(placed.size().shrunkBy(margins));
    // A window's position is its frame's.
    window->move(placed.topLeft());
}

void KelvraApp::showSettings(QWidget *from)
{
    if (!m_settingsWindow)
        m_settingsWindow = std::make_unique<SettingsView>(m_shared.preferences);
    if (!m_settingsWindow->isVisible())
        placeSettingsWindow(from);
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
}

void KelvraApp::placeSettingsWindow(QWidget *from)
{
    // Left alone, an X11 window manager may put the window anywhere (one put it at the bottom-left,
    // partly off the screen). A Wayland compositor places windows itself and ignores this.
    if (!from || from->window() == m_settingsWindow.get())
        from = QApplication::activeWindow();
    if (!from || from == m_settingsWindow.get()) {
        const QList<MainWindow *> windows = mainWindows();
        from = windows.isEmpty() ? nullptr : windows.first();
    }
    const QWidget *over = from ? from->window() : nullptr;
    const QScreen *screen = over ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect around = over ? over->frameGeometry() : available;
    // Room for the window manager's frame, which the window does not have before it shows.
    const QMargins frame = WindowPlacement::assumedFrameMargins;
    const QSize size = m_settingsWindow->size();
    QPoint topLeft = around.center() - QPoint(size.width() / 2, size.height() / 2);
    topLeft.setX(std::clamp(topLeft.x(), available.left(),
                            std::max(available.left(), available.right() + 1 - size.width() - frame.right())));
    topLeft.setY(std::clamp(topLeft.y(), available.top() + frame.top(),
                            std::max(available.top() + frame.top(), available.bottom() + 1 - size.height())));
    m_settingsWindow->move(topLeft);
}

void KelvraApp::quit()
{
    for (MainWindow *window : mainWindows())
        window->close();
    if (m_settingsWindow)
        m_settingsWindow->close();
    QCoreApplication::quit();
}

QList<MainWindow *> KelvraApp::mainWindows() const
{
    QList<MainWindow *> windows;
    for (const OpenWindow &open : m_mainWindows) {
        // A closed window counts as gone even before its deferred deletion.
        if (open.window && open.window->isVisible())
            windows.append(open.window.data());
    }
    return windows;
}

void KelvraApp::mainWindowGone(const QObject *gone)
{
    // A widget announces its destruction while guarded pointers to it are still set.
    m_mainWindows.removeIf([gone](const OpenWindow &open) { return open.identity == gone || open.window.isNull(); });
    if (m_mainWindows.isEmpty() && m_settingsWindow)
        m_settingsWindow->close();
    // Once the window's photos are freed (after its destruction has run to its end), their memory
    // goes back to the system rather than staying with the allocator.
    QTimer::singleShot(0, this, [] { ProcessMemory::releaseFreeMemory(); });
}

} // namespace Tessary
