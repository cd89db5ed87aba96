#pragma once

#include "App/Window/ContentView.h"

#include <QMainWindow>

class QAction;

namespace Tessary {

// One main window: its ContentView and a minimal menu ("New Window" Ctrl+N, "Settings…" Ctrl+,,
// "Close" Ctrl+W, "Quit" Ctrl+Q). It opens at 1280 × 800 and cannot be made smaller than its
// content allows (at least 900 × 684). Closing it runs the content's disappearance (a running
// export is cancelled, folder access stopped); the window is deleted once closed.
//
// The application-wide commands are the caller's: the window signals them. GUI thread only.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int defaultWidth = 1280;
    static constexpr int defaultHeight = 800;

    MainWindow(ContentView::Shared shared, ContentView::Operations operations, QWidget *parent = nullptr);
    ~MainWindow() override;

    ContentView *contentView() const { return m_content; }

    QAction *newWindowAction() const { return m_newWindow; }
    QAction *settingsAction() const { return m_settings; }
    QAction *closeAction() const { return m_close; }
    QAction *quitAction() const { return m_quit; }

signals:
    // "New Window", "Settings…" (to open over this window) and "Quit".
    void newWindowRequested();
    void settingsRequested();
    void quitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Tab with the focus on no control goes to the content's first (Shift+Tab: last) control.
    bool focusNextPrevChild(bool next) override;

private:
    ContentView *m_content = nullptr;
    QAction *m_newWindow = nullptr;
    QAction *m_settings = nullptr;
    QAction *m_close = nullptr;
    QAction *m_quit = nullptr;
};

} // namespace Tessary
