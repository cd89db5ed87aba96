/*
 * Builds a window around one ContentView and a File menu, and passes on what it cannot do alone.
 * New Window, Settings and Quit leave as signals, while Close is handled by the window itself
 * through closeEvent.
 */
#include "App/Window/MainWindow.h"

#include "Shared/UI/TabOrder.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

QAction *addCommand(QMenu *menu, const QString &text, const QKeySequence &shortcut)
{
    QAction *action = menu->addAction(text);
    action->setShortcut(shortcut);
    // With several windows open, the keys reach the action of the active one.
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

} // namespace

MainWindow::MainWindow(ContentView::Shared shared, ContentView::Operations operations, QWidget *parent)
    : QMainWindow(parent)
{
    // Needs a window made with new; whoever keeps a pointer to it must expect it to go after a
    // close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Files dropped on the menu bar are the window's too.
    setAcceptDrops(true);

    m_content = new ContentView(shared, std::move(operations), this);
    setCentralWidget(m_content);
    // Set once by hand, as the signal connected next reports only later changes.
    setWindowTitle(m_content->windowTitle());
    connect(m_content, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);

    QMenu *file = menuBar()->addMenu(tr("&File"));
    m_newWindow = addCommand(file, tr("New Window"), QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(m_newWindow, &QAction::triggered, this, &MainWindow::newWindowRequested);
    m_settings = addCommand(file, tr("Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(m_settings, &QAction::triggered, this, &MainWindow::settingsRequested);
    file->addSeparator();
    m_close = addCommand(file, tr("Close"), QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(m_close, &QAction::triggered, this, &QWidget::close);
    m_quit = addCommand(file, tr("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(m_quit, &QAction::triggered, this, &MainWindow::quitRequested);
    m_settings->setMenuRole(QAction::PreferencesRole);
    m_quit->setMenuRole(QAction::QuitRole);

    resize(defaultWidth, defaultHeight);
}

MainWindow::~MainWindow() = default;

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Comes first, while the content still exists: the window's deletion follows the accepted
    // close.
    m_content->stopAllAccess();
    QMainWindow::closeEvent(event);
}

bool MainWindow::focusNextPrevChild(bool next)
{
    return TabOrder::moveFocus(m_content, next);
}

} // namespace Tessary
