#include "App/Window/KelvraApp.h"

#include "App/Window/MainWindow.h"
#include "Features/Settings/SettingsView.h"

#include <QCoreApplication>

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
    for (const QPointer<MainWindow> &window : std::as_const(m_mainWindows)) {
        if (window) {
            window->disconnect(this);
            delete window.data();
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
    m_mainWindows.append(window);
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
    for (const QPointer<MainWindow> &window : m_mainWindows) {
        // A closed window counts as gone even before its deferred deletion.
        if (window && window->isVisible())
            windows.append(window.data());
    }
    return windows;
}

void KelvraApp::mainWindowGone(QObject *gone)
{
    // A widget announces its destruction while pointers to it are still set.
    m_mainWindows.removeIf(
        [gone](const QPointer<MainWindow> &window) { return window.isNull() || window.data() == gone; });
    if (m_mainWindows.isEmpty() && m_settingsWindow)
        m_settingsWindow->close();
}

} // namespace Tessary
