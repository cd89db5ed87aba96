#include "App/Window/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

QAction *addCommand(QMenu *menu, const QString &text, const QKeySequence &shortcut, MainWindow::Command command)
{
    QAction *action = menu->addAction(text);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(action, &QAction::triggered, menu, [command = std::move(command)] {
        if (command)
            command();
    });
    return action;
}

} // namespace

MainWindow::MainWindow(ContentView::Shared shared, ContentView::Operations operations, Commands commands,
                       QWidget *parent)
    : QMainWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Files dropped on the menu bar are the window's too.
    setAcceptDrops(true);

    m_content = new ContentView(shared, std::move(operations), this);
    setCentralWidget(m_content);
    setWindowTitle(m_content->windowTitle());
    connect(m_content, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);

    QMenu *file = menuBar()->addMenu(tr("&File"));
    m_newWindow = addCommand(file, tr("New Window"), QKeySequence(Qt::CTRL | Qt::Key_N), std::move(commands.newWindow));
    m_settings
        = addCommand(file, tr("Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma), std::move(commands.showSettings));
    file->addSeparator();
    m_close = addCommand(file, tr("Close"), QKeySequence(Qt::CTRL | Qt::Key_W), [this] { close(); });
    m_quit = addCommand(file, tr("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), std::move(commands.quit));
    m_settings->setMenuRole(QAction::PreferencesRole);
    m_quit->setMenuRole(QAction::QuitRole);

    resize(defaultWidth, defaultHeight);
}

MainWindow::~MainWindow() = default;

void MainWindow::closeEvent(QCloseEvent *event)
{
    m_content->stopAllAccess();
    QMainWindow::closeEvent(event);
}

} // namespace Tessary
