/*
 * Builds a tool button with two menu actions and gives it a screen-reader interface. Menu picks,
 * shortcuts and the two import actions of a screen reader end in the same QAction, whose triggered
 * signal is passed on as the button's request signal. The accessible object keeps no state: it
 * asks the button for its actions and shortcuts at each call.
 */
#include "App/Window/AddPhotosMenuButton.h"

#include "Shared/UI/AccessibleFactory.h"
#include "Shared/UI/FocusRing.h"
#include "Shared/UI/Icons.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QEvent>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

// A screen reader's press adds photos (a menu button would only open its menu); the folder
// import gets a named action of its own.
class AddPhotosMenuAccessible : public QAccessibleWidget
{
public:
    explicit AddPhotosMenuAccessible(AddPhotosMenuButton *button)
        : QAccessibleWidget(button, QAccessible::ButtonMenu)
    { }

    // Replaces the base class's list. doAction() handles just these names, so a name added here
    // needs a branch there.
    QStringList actionNames() const override
    {
        return {pressAction(), AddPhotosMenuButton::addFolderActionName(), showMenuAction()};
    }

    void doAction(const QString &actionName) override
    {
        auto *button = static_cast<AddPhotosMenuButton *>(widget());
        if (!button->isEnabled())
            return;
        // trigger() goes through the QAction, so it takes the same path as a menu pick. showMenu()
        // returns only once the menu is closed.
        if (actionName == pressAction())
            button->addPhotosAction()->trigger();
        else if (actionName == AddPhotosMenuButton::addFolderActionName())
            button->addFolderAction()->trigger();
        else if (actionName == showMenuAction())
            button->showMenu();
    }

    QStringList keyBindingsForAction(const QString &actionName) const override
    {
        auto *button = static_cast<AddPhotosMenuButton *>(widget());
        if (actionName == pressAction())
            return {button->addPhotosAction()->shortcut().toString(QKeySequence::NativeText)};
        if (actionName == AddPhotosMenuButton::addFolderActionName())
            return {button->addFolderAction()->shortcut().toString(QKeySequence::NativeText)};
        // Opening the menu has no shortcut, so its name ends here with an empty list.
        return {};
    }
};

QAccessibleInterface *addPhotosMenuAccessibleFactory(const QString &className, QObject *object)
{
    // Qt asks with the class names up an object's inheritance chain; a null answer lets it try
    // other factories and base classes. The name test is what makes the downcast valid.
    if (className == "Tessary::AddPhotosMenuButton"_L1 && object != nullptr)
        return new AddPhotosMenuAccessible(static_cast<AddPhotosMenuButton *>(object));
    return nullptr;
}

} // namespace

AddPhotosMenuButton::AddPhotosMenuButton(QWidget *parent)
    : QToolButton(parent)
{
    installAccessibleFactoryOnce<&addPhotosMenuAccessibleFactory>();

    setObjectName(u"addPhotosMenu"_s);
    setText(tr("Add"));
    setIcon(Icons::icon(u"plus"_s));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    // A raised-on-hover button shows the focus only as a faint panel.
    FocusRing::attach(this);
    setPopupMode(QToolButton::InstantPopup);
    setAccessibleName(tr("Add photos or folder"));
    setToolTip(tr("Add individual photos or recursively add a folder"));

    auto *menu = new QMenu(this);
    m_addPhotos = menu->addAction(tr("Add Photos…"));
    m_addPhotos->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_addFolder = menu->addAction(tr("Add Folder…"));
    m_addFolder->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_O));
    for (QAction *action : {m_addPhotos, m_addFolder}) {
        // The menu is a window of its own: the button carries the shortcuts in the main window.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    // Signal to signal: the `checked` argument of triggered() is dropped.
    connect(m_addPhotos, &QAction::triggered, this, &AddPhotosMenuButton::addPhotosRequested);
    connect(m_addFolder, &QAction::triggered, this, &AddPhotosMenuButton::addFolderRequested);
    setMenu(menu);
}

AddPhotosMenuButton::~AddPhotosMenuButton() = default;

QString AddPhotosMenuButton::addFolderActionName()
{
    return tr("Add Folder");
}

void AddPhotosMenuButton::changeEvent(QEvent *event)
{
    // Also sent when a parent is disabled or enabled, so the actions follow the effective state
    // that isEnabled() reports.
    if (event->type() == QEvent::EnabledChange) {
        m_addPhotos->setEnabled(isEnabled());
        m_addFolder->setEnabled(isEnabled());
    }
    QToolButton::changeEvent(event);
}

} // namespace Tessary
