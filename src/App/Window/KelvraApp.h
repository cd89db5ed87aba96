#pragma once

#include "App/Window/ContentView.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace Tessary {

class MainWindow;
class SettingsView;

// The application: its main windows, each with a ContentView and objects of its own, and the one
// settings window. Windows share only what Shared names: the process's one preset library (so a
// save in one window is never dropped by another), the preferences and the dialogs.
//
// "New Window" opens another main window, cascaded from the one it was asked from; "Settings…" shows the settings
// window (made the first time it is asked for, then raised); "Quit" closes every window, each running its disappearance
// handling, and ends the event loop. When the last main window closes, the settings window closes
// with it, so the application ends. A closed main window is destroyed with its photos, and the
// memory they held is handed back to the system. The appearance is applied to every window by
// the process's AppearanceController, not here. GUI thread only.
class KelvraApp : public QObject
{
    Q_OBJECT

public:
    // `operations` are handed to every main window (tests substitute fakes).
    explicit KelvraApp(ContentView::Shared shared, ContentView::Operations operations = {}, QObject *parent = nullptr);
    ~KelvraApp() override;

    // Opens and shows another main window at its default size. Asked `from` a window, it opens
    // wholly on that window's screen, within the available area, set off from that window as
    // window managers cascade (back at the area's top-left where the next step would leave it),
    // and shrunk to a screen smaller than the default size, never below its minimum.
    MainWindow *openMainWindow(QWidget *from = nullptr);
    // Shows the settings window; when it was not showing, it opens centred over `from` (else the
    // active window, else the first main window), wholly on that window's screen.
    void showSettings(QWidget *from = nullptr);
    void quit();

    // The main windows open now, in the order they were opened.
    QList<MainWindow *> mainWindows() const;
    // None until first shown.
    SettingsView *settingsWindow() const { return m_settingsWindow.get(); }

private:
    void mainWindowGone(const QObject *gone);
    void placeSettingsWindow(QWidget *from);
    static void placeMainWindow(MainWindow *window, const QWidget *from);

    ContentView::Shared m_shared;
    ContentView::Operations m_operations;
    struct OpenWindow
    {
        QPointer<MainWindow> window;
        // The same object, to recognise it while it is being destroyed (no cast then).
        const QObject *identity = nullptr;
    };
    QList<OpenWindow> m_mainWindows;
    std::unique_ptr<SettingsView> m_settingsWindow;
};

} // namespace Tessary
