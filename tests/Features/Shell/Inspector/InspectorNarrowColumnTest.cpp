// The inspector at its narrowest column with the vertical scroll bar shown: in every state of
// its cards each control lies wholly inside the scroll viewport, which cannot scroll sideways.

#include "Features/Shell/Inspector/ControlPopoverButton.h"
#include "Features/Shell/Inspector/InspectorCards.h"
#include "Features/Shell/Inspector/InspectorView.h"
#include "Features/Shell/Inspector/LogoCard.h"
#include "Shared/UI/ElidingPushButton.h"
#include "Support/QtTestPrinting.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace Tessary {
namespace {

using namespace Qt::StringLiterals;

// The main window's narrowest inspector column.
constexpr int narrowestColumn = 280;

// Three cases, not two, because a logo that is set but switched off still keeps its rows in the
// card, while a recipe without one shows none.
enum class Logo {
    absent,
    on,
    off,
};

// One state of the cards: how many photos there are, whether the caption is on, what the logo is
// like and the unit of the border.
struct NarrowCase
{
    const char *name;
    qint64 photoCount; // the scope card shows from two
    bool caption;
    Logo logo;
    // Defaulted so that a table row names the unit only when it is not pixels.
    BorderUnit unit = BorderUnit::pixels;
};

// GoogleTest finds this overload by the argument's type and prints the name in place of the raw
// bytes of the struct.
void PrintTo(const NarrowCase &row, std::ostream *out)
{
    *out << row.name;
}

// Starts from a default recipe and changes only what the row asks for. With Logo::absent the
// optional logo stays empty; with Logo::off it is filled and its isEnabled is false.
RenderRecipe recipeFor(const NarrowCase &row)
{
    RenderRecipe recipe;
    recipe.captionEnabled = row.caption;
    recipe.borderUnit = row.unit;
    if (row.unit == BorderUnit::percent)
        recipe.borderWidth = 12.5;
    if (row.logo != Logo::absent) {
        LogoConfiguration logo{
            .asset = LogoAssetReference{QUuid::createUuid(), u"studio-mark-white.png"_s, u"studio-mark-white.png"_s}};
        logo.isEnabled = row.logo == Logo::on;
        recipe.logo = logo;
    }
    return recipe;
}

// Every widget of the cards that is shown, as a path of class and object names for the message.
QString describe(const QWidget *widget, const QWidget *top)
{
    QString path;
    // Climbs the parents and puts each one in front, so the outermost comes first and top itself
    // is left out. A button "Replace" in a group box directly below top gives: QGroupBox <
    // QPushButton "Replace". A button with text adds that text, another widget its accessible name
    // if it has one.
    for (const QWidget *at = widget; at != nullptr && at != top; at = at->parentWidget()) {
        QString part = QString::fromLatin1(at->metaObject()->className());
        if (const auto *button = qobject_cast<const QAbstractButton *>(at); button && !button->text().isEmpty())
            part += u" \""_s + button->text() + u'"';
        else if (!at->accessibleName().isEmpty())
            part += u" ("_s + at->accessibleName() + u')';
        path = path.isEmpty() ? part : part + u" < "_s + path;
    }
    return path;
}

class InspectorNarrowColumnTest : public ::testing::TestWithParam<NarrowCase>
{ };

TEST_P(InspectorNarrowColumnTest, EveryControlFitsTheViewportWithTheScrollBarShown)
{
    const NarrowCase &row = GetParam();
    // The lambdas hold the recipe and the scope by shared pointer, so getter and setter work on
    // one object that lives at least as long as the bindings do.
    auto recipe = std::make_shared<RenderRecipe>(recipeFor(row));
    auto scope = std::make_shared<RecipeScope>(RecipeScope::batch);
    InspectorView view(
        RecipeBinding{[recipe] { return *recipe; }, [recipe](const RenderRecipe &written) { *recipe = written; }},
        RecipeScopeBinding{[scope] { return *scope; }, [scope](RecipeScope written) { *scope = written; }});
    ImportedPhoto photo;
    photo.url = QUrl::fromLocalFile(u"/photos/a.jpg"_s);
    photo.pixelSize = {6000, 4000};
    view.setPhoto(photo);
    view.setPhotoCount(row.photoCount);
    view.setExportPhotoCount(row.photoCount);
    view.setRecipe(*recipe);
    // Low enough that the cards scroll.
    view.setFixedSize(narrowestColumn, 420);
    view.show();
    // Geometry is meaningful only once the window is on screen and the pending layout events have
    // run; measured earlier, widgets could still have their sizes from before the layout.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();

    QScrollArea *scroll = view.scrollArea();
    // A precondition, so it is an ASSERT: without the bar the viewport could be wider than in the
    // case under test, and the checks below would prove less.
    ASSERT_TRUE(scroll->verticalScrollBar()->isVisible()) << "the cards do not scroll at this height";
    const QWidget *viewport = scroll->viewport();
    InspectorCards *cards = view.cards();
    // The first check is what the layout demands at least, the second what the cards were given.
    // Either one beyond the viewport would push part of a card out of sight.
    EXPECT_LE(cards->minimumSizeHint().width(), viewport->width());
    EXPECT_LE(cards->width(), viewport->width());

    // The cast yields null for another type, so this stops the test before the next line and the
    // button checks dereference the result.
    ASSERT_NE(qobject_cast<LogoCard *>(cards->logoCard()), nullptr);
    EXPECT_EQ(qobject_cast<LogoCard *>(cards->logoCard())->showsLogoRows(), row.logo != Logo::absent);
    // One photo hides the scope card, two show it.
    EXPECT_EQ(cards->scopeCard()->isVisible(), row.photoCount >= 2);

    int checked = 0;
    for (const QWidget *widget : cards->findChildren<QWidget *>()) {
        // findChildren also returns descendants that are windows of their own, which the column
        // does not bound, and widgets hidden in this state, whose geometry may be stale. Both are
        // skipped.
        if (widget->window() != view.window() || !widget->isVisibleTo(cards))
            continue;
        ++checked;
        // Mapped to the viewport, so nested widgets share one origin. QRect::right() is left plus
        // width minus one, and since both sides of the comparison use it, a widget flush with the
        // edge passes.
        const QRect shown(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        EXPECT_GE(shown.left(), 0) << describe(widget, cards).toStdString();
        EXPECT_LE(shown.right(), viewport->rect().right())
            << describe(widget, cards).toStdString() << " reaches " << shown.right() << " in a viewport "
            << viewport->width() << " wide";
    }
    // Keeps the loop from passing without having looked at anything, should the filter skip too
    // much.
    EXPECT_GT(checked, 20);

    // The export panel below the cards fits the column too.
    for (const QWidget *widget : view.exportPanel()->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(&view))
            continue;
        // The panel lies outside the scroll area, so the view is the reference here and not the
        // viewport.
        const QRect shown(widget->mapTo(&view, QPoint(0, 0)), widget->size());
        EXPECT_LE(shown.right(), view.rect().right()) << describe(widget, &view).toStdString();
    }

    // The logo's three buttons stay one row inside the card, in their order, and cut no text
    // while the row holds all three whole.
    auto *logoCard = qobject_cast<LogoCard *>(cards->logoCard());
    // The rows without a logo end here, as the three buttons belong to the logo rows.
    if (!logoCard->showsLogoRows())
        return;
    const QList<ElidingPushButton *> buttons{qobject_cast<ElidingPushButton *>(logoCard->replaceButton()),
                                             logoCard->advancedButton(),
                                             qobject_cast<ElidingPushButton *>(logoCard->removeButton())};
    // The inside of the group box in viewport coordinates, the same system the buttons are mapped
    // to below.
    const QRect box = logoCard->box()->contentsRect().translated(logoCard->box()->mapTo(viewport, QPoint(0, 0)));
    int wholeTexts = 0;
    // One pixel left of the box, so that the strict comparison lets the first button start exactly
    // at the box's edge.
    int previousRight = box.left() - 1;
    for (const ElidingPushButton *button : buttons) {
        ASSERT_NE(button, nullptr);
        const QRect shown(button->mapTo(viewport, QPoint(0, 0)), button->size());
        EXPECT_EQ(shown.center().y(), buttons.first()->mapTo(viewport, buttons.first()->rect().center()).y())
            << button->text().toStdString();
        EXPECT_GT(shown.left(), previousRight) << button->text().toStdString();
        EXPECT_LE(shown.right(), box.right()) << button->text().toStdString();
        previousRight = shown.right();
        wholeTexts += button->wholeTextWidth();
    }
    // The space between first and second button plus that between second and third. With x 0, 90,
    // 190 and widths 80, 90, 60 this is 10 + 10 = 20.
    const int gaps = buttons[1]->x() - (buttons[0]->x() + buttons[0]->width()) + buttons[2]->x()
        - (buttons[1]->x() + buttons[1]->width());
    // Cut text is accepted only when the row is too narrow. If the whole texts need 230 and the
    // gaps 20, a box 250 wide must show all three in full, one of 249 need not.
    if (wholeTexts + gaps <= box.width()) {
        for (const ElidingPushButton *button : buttons)
            EXPECT_EQ(button->shownText(), button->text());
    }
}

const NarrowCase narrowCases[] = {
    {"OnePhotoNoLogo", 1, true, Logo::absent}, {"ScopeRowNoLogo", 2, true, Logo::absent},
    {"ScopeRowLogoOn", 2, true, Logo::on},     {"ScopeRowLogoSwitchedOff", 2, true, Logo::off},
    {"CaptionOffLogoOn", 2, false, Logo::on},  {"CaptionOffNoLogo", 1, false, Logo::absent},
    {"OnePhotoLogoOn", 1, true, Logo::on},     {"PercentBorderLogoOn", 2, true, Logo::on, BorderUnit::percent},
};

// The name of the row becomes the last part of the test's name, so it must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(States, InspectorNarrowColumnTest, ::testing::ValuesIn(narrowCases),
                         [](const ::testing::TestParamInfo<NarrowCase> &param) { return param.param.name; });

} // namespace
} // namespace Tessary
