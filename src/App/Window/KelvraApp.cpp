#include "App/Window/KelvraApp.h"

#include "App/Window/MainWindow.h"
#include "Features/Settings/SettingsView.h"
#include "Platform/ProcessMemory.h"

#include <QCoreApplication>
#include <QTimer>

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

MainWindow *KelvraApp::openMainWindow()
{
    MainWindow::Commands commands{
        [this] { openMainWindow(); },
        [this] { showSettings(); },
        [this] { quit(); },
    };
    auto *window = new MainWindow(m_shared, m_operations, std::move(commands));
    m_mainWindows.append(OpenWindow{window, window});
    connect(window, &QObject::destroyed, this, [this](QObject *gone) { mainWindowGone(gone); });
    window->show();
    return window;
}

void KelvraApp::showSettings()
{
    if (!m_settingsWindow)
        m_settingsWindow = std::make_unique<SettingsView>(m_shared.preferences);
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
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
