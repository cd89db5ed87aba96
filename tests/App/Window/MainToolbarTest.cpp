/*
 * Checks the window's toolbar on its own, without a main window: the Add menu, its accessibility
 * actions, the title and the controls added at the end. A small fixture shows a toolbar of fixed
 * size and counts the requests it emits, so a test triggers an action and then reads the counters.
 * Title and layout tests process events first, because positions and the shortened text are only
 * settled once the layout has run.
 */
#include "App/Window/MainToolbar.h"
#include "App/Window/AddPhotosMenuButton.h"
#include "Shared/UI/AppWordmark.h"
#include "Shared/UI/TypeScale.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolButton>

#include <gtest/gtest.h>

namespace Tessary {
namespace {

struct ToolbarFixture
{
    // The counters are declared before the toolbar, so they exist before it can emit and are
    // destroyed after it.
    int photosPanels = 0;
    int folderPanels = 0;
    MainToolbar toolbar;

    ToolbarFixture()
    {
        QObject::connect(&toolbar, &MainToolbar::addPhotosRequested, [this] { ++photosPanels; });
        QObject::connect(&toolbar, &MainToolbar::addFolderRequested, [this] { ++folderPanels; });
        // 1000 wide leaves room for a short title in the middle, while the 204-character name used
        // below cannot fit.
        toolbar.resize(1000, 40);
        toolbar.show();
    }
};

TEST(MainToolbarTest, AddMenuCarriesItsIdentifierLabelsAndShortcuts)
{
    ToolbarFixture fixture;
    AddPhotosMenuButton *add = fixture.toolbar.addMenu();
    EXPECT_EQ(add->objectName(), QStringLiteral("addPhotosMenu"));
    EXPECT_EQ(add->text(), QStringLiteral("Add"));
    EXPECT_FALSE(add->icon().isNull());
    EXPECT_EQ(add->toolTip(), QStringLiteral("Add individual photos or recursively add a folder"));
    EXPECT_EQ(add->accessibleName(), QStringLiteral("Add photos or folder"));

    ASSERT_NE(add->menu(), nullptr);
    const QList<QAction *> items = add->menu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Add Photos…"));
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Add Folder…"));
    EXPECT_EQ(items[1]->shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_O));

    // Triggering each item once and finding 1 in both counters shows that neither item raises the
    // other's request or raises its own twice.
    items[0]->trigger();
    items[1]->trigger();
    EXPECT_EQ(fixture.photosPanels, 1);
    EXPECT_EQ(fixture.folderPanels, 1);
}

TEST(MainToolbarTest, AccessibilityPressAddsPhotosAndNamedActionAddsAFolder)
{
    ToolbarFixture fixture;
    // Qt keeps ownership of the interface, so it is not deleted here.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(fixture.toolbar.addMenu());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Add photos or folder"));
    QAccessibleActionInterface *actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    EXPECT_TRUE(actions->actionNames().contains(QStringLiteral("Add Folder")));

    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(fixture.photosPanels, 1);
    EXPECT_EQ(fixture.folderPanels, 0);
    actions->doAction(QStringLiteral("Add Folder"));
    EXPECT_EQ(fixture.folderPanels, 1);

    // Assistive tools call the actions directly and not through a click, so the disabled state has
    // to be respected there too; both counters must stay where they were.
    fixture.toolbar.setAddEnabled(false);
    actions->doAction(QAccessibleActionInterface::pressAction());
    actions->doAction(QStringLiteral("Add Folder"));
    EXPECT_EQ(fixture.photosPanels, 1) << "a disabled menu does nothing";
    EXPECT_EQ(fixture.folderPanels, 1);
}

TEST(MainToolbarTest, DisablingTheAddMenuDisablesItsItems)
{
    ToolbarFixture fixture;
    AddPhotosMenuButton *add = fixture.toolbar.addMenu();
    fixture.toolbar.setAddEnabled(false);
    EXPECT_FALSE(add->isEnabled());
    // The items are checked apart from the button, because their shortcuts could otherwise still
    // fire while the button is disabled.
    EXPECT_FALSE(add->addPhotosAction()->isEnabled());
    EXPECT_FALSE(add->addFolderAction()->isEnabled());
    fixture.toolbar.setAddEnabled(true);
    EXPECT_TRUE(add->addPhotosAction()->isEnabled());
    EXPECT_TRUE(add->addFolderAction()->isEnabled());
}

TEST(MainToolbarTest, TitleIsCentredPlainTextAndGivesWayWhenNarrow)
{
    // An empty title falls back to "Preview"; any other text is used unchanged.
    EXPECT_EQ(MainToolbar::titleText({}), QStringLiteral("Preview"));
    EXPECT_EQ(MainToolbar::titleText(QStringLiteral("IMG_1.jpg")), QStringLiteral("IMG_1.jpg"));

    ToolbarFixture fixture;
    QLabel *title = fixture.toolbar.titleLabel();
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->font(), TypeScale::panelTitle());
    // With plain text as the format, the tags of such a file name are shown as characters and not
    // taken as bold type.
    fixture.toolbar.setTitle(QStringLiteral("<b>IMG_1.jpg</b>"));
    QCoreApplication::processEvents();
    EXPECT_EQ(title->text(), QStringLiteral("<b>IMG_1.jpg</b>"));
    const QWidget *bar = title->parentWidget();
    // Centred on the whole bar and not on the space left between the wordmark and the Add menu;
    // one pixel is allowed for rounding.
    EXPECT_NEAR(title->geometry().center().x(), bar->rect().center().x(), 1);

    const QString longName = QString(200, QLatin1Char('x')) + QStringLiteral(".jpg");
    fixture.toolbar.setTitle(longName);
    QCoreApplication::processEvents();
    // The toolbar keeps the full title, and only the label's text is shortened, so the name can be
    // elided afresh for another width.
    EXPECT_EQ(fixture.toolbar.title(), longName);
    EXPECT_NE(title->text(), longName) << "elided";
    // U+2026 is the ellipsis that Qt puts in place of the text it cuts.
    EXPECT_TRUE(title->text().contains(QChar(0x2026)));
    EXPECT_FALSE(title->geometry().intersects(fixture.toolbar.wordmark()->geometry()));
    EXPECT_FALSE(title->geometry().intersects(fixture.toolbar.addMenu()->parentWidget()->geometry()));
    // A screen reader gets the full name even when the visible one is cut.
    EXPECT_EQ(title->accessibleName(), longName);
}

TEST(MainToolbarTest, TitleTooltipShowsTheFileNameAsWritten)
{
    ToolbarFixture fixture;
    QLabel *title = fixture.toolbar.titleLabel();
    for (const QString &name :
         {QStringLiteral("<b>IMG_1</b>.jpg"), QStringLiteral("Tom & Jerry.jpg"), QStringLiteral("Preview")}) {
        fixture.toolbar.setTitle(name);
        // What the tooltip shows: it guesses the format of its text.
        const QString tip = title->toolTip();
        // Repeats the tooltip's own decision. "<b>IMG_1</b>.jpg" set as it stands would be taken
        // for rich text and lose its tags; escaped, it decodes to the original name. A name that
        // is not taken for rich text is compared directly.
        const QString shown = Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
        EXPECT_EQ(shown, name);
    }
}

TEST(MainToolbarTest, TrailingControlsFollowTheAddMenuAtTheEnd)
{
    ToolbarFixture fixture;
    // Created without a parent; adding it puts it in the Add menu's group, which then deletes it
    // with the toolbar.
    auto *control = new QToolButton;
    control->setText(QStringLiteral("Later"));
    fixture.toolbar.addTrailingControl(control);
    QCoreApplication::processEvents();

    const QWidget *group = fixture.toolbar.addMenu()->parentWidget();
    EXPECT_EQ(control->parentWidget(), group);
    EXPECT_GT(control->x(), fixture.toolbar.addMenu()->x());
    // The group's geometry is in its parent's coordinates, so equal right edges mean that it ends
    // flush with the bar, with no margin after it.
    EXPECT_EQ(group->geometry().right(), group->parentWidget()->rect().right());
    EXPECT_TRUE(control->isVisible());
}

} // namespace
} // namespace Tessary
