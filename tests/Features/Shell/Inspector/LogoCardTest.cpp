// The inspector's logo card: its rows without and with a logo, the writes of its toggle and
// anchor (none without a logo), the asset's elided name, and its buttons calling the window.

#include "Features/Shell/Inspector/LogoCard.h"
#include "Features/Shell/Inspector/ControlPopoverButton.h"
#include "Features/Shell/Inspector/LogoAdvancedPopover.h"
#include "Features/Shell/Inspector/PositionPicker.h"
#include "Shared/UI/AnchoredPopover.h"
#include "Shared/UI/PreciseSlider.h"
#include "Support/LocaleGuard.h"
#include "Support/QtTestPrinting.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

namespace Tessary {
namespace {

using namespace Qt::StringLiterals;

// The id is random and the width, paddings and opacity are set by hand. The width of 25 differs
// from the 18 of the fallback logo, so an edit that started again from a default logo would show
// up in the checks.
LogoConfiguration logoNamed(const QString &name)
{
    LogoConfiguration logo{.asset = LogoAssetReference{QUuid::createUuid(), name, u"mark.png"_s}};
    logo.widthPercent = 25;
    logo.horizontalPadding = 11;
    logo.verticalPadding = 13;
    logo.opacity = 0.75;
    return logo;
}

// The card over a recipe held here, as the session would hold it: every write is counted, and
// the card is shown what was written.
class LogoCardTest : public ::testing::Test
{
protected:
    // Stands for the stored recipe. It is declared before the card, as are the counters, because
    // the card's callbacks and signal handlers use them and members are destroyed in reverse
    // order.
    RenderRecipe recipe;
    int writes = 0;
    QStringList calls;
    // The first callback hands out a copy of the recipe and the second takes the edited one. The
    // second also uses the card itself, so it can run only once the card is constructed.
    LogoCard card{{[this] { return recipe; },
                   [this](const RenderRecipe &written) {
                       // Stored before the card is shown the recipe, so that a read through the
                       // first callback during setRecipe already gets the new value.
                       recipe = written;
                       ++writes;
                       card.setRecipe(written);
                   }}};

    LogoCardTest()
    {
        QObject::connect(&card, &LogoCard::importRequested, [this] { calls.append(u"import"_s); });
        // The card only asks for the removal; the logo goes away because this handler clears it
        // and shows the result, as the window would. It bypasses the write callback, so a removal
        // does not add to the count of writes.
        QObject::connect(&card, &LogoCard::removeRequested, [this] {
            calls.append(u"remove"_s);
            RenderRecipe removed = recipe;
            removed.logo.reset();
            recipe = removed;
            card.setRecipe(removed);
        });
        // Without a shown top-level widget, isVisible would be false for the card's children and
        // their widths would not be laid out.
        card.resize(320, 400);
        card.show();
    }

    // Sets the recipe directly, not through the write callback, so the count of writes is still 0
    // when a test begins its edits.
    void showLogo(const LogoConfiguration &logo)
    {
        recipe.logo = logo;
        card.setRecipe(recipe);
        // Lay the new rows out, as the next turn of the event loop would.
        QCoreApplication::processEvents();
    }
};

TEST_F(LogoCardTest, WithoutALogoItShowsTheHintTheImportButtonAndTheNote)
{
    EXPECT_EQ(card.title(), u"Logo"_s);
    ASSERT_FALSE(card.showsLogoRows());
    ASSERT_NE(card.hint(), nullptr);
    EXPECT_EQ(card.hint()->text(), u"Add a transparent camera mark or other user-owned logo to the image or frame."_s);
    EXPECT_EQ(card.importButton()->text(), u"Import Logo…"_s);
    EXPECT_EQ(card.note()->text(),
              u"Best results: a tightly cropped transparent PNG or vector PDF. TIFF is also "
              u"supported; SVG is not yet supported."_s);
    EXPECT_TRUE(card.hint()->isVisible());
    EXPECT_TRUE(card.note()->isVisible());
    // Stretched across the card.
    EXPECT_GE(card.importButton()->width(), card.hint()->width() - 1);
    // A null accessor could also mean a widget that is merely forgotten, so the search through the
    // children confirms that the logo rows were not built at all.
    EXPECT_EQ(card.showLogoToggle(), nullptr);
    EXPECT_EQ(card.anchorPicker(), nullptr);
    EXPECT_EQ(card.findChild<QCheckBox *>(), nullptr);
    EXPECT_EQ(card.findChild<PositionPicker *>(), nullptr);

    QTest::mouseClick(card.importButton(), Qt::LeftButton);
    EXPECT_EQ(calls, QStringList{u"import"_s});

    // Without a logo the toggle's and the anchor's writes are dropped.
    card.writeLogoEnabled(false);
    card.writeLogoPosition(CaptionPosition::borderTopLeft);
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(recipe.logo.has_value());
    // The advanced settings read a default logo, which nothing stores.
    const LogoConfiguration fallback = card.logoConfiguration();
    EXPECT_EQ(fallback.asset.displayName, u"Logo"_s);
    EXPECT_TRUE(fallback.asset.managedFilename.isEmpty());
    EXPECT_EQ(fallback.position, CaptionPosition::imageBottomRight);
    EXPECT_EQ(fallback.widthPercent, 18);
    // Counted a second time because reading the fallback must not put it into the recipe.
    EXPECT_EQ(writes, 0);
}

TEST_F(LogoCardTest, WithALogoItShowsItsRowsAndTheAnchorStoresTheFullPosition)
{
    showLogo(logoNamed(u"Mark"_s));
    ASSERT_TRUE(card.showsLogoRows());
    // A widget given to deleteLater stays a child of the card until its DeferredDelete event is
    // handled, and processEvents leaves that event alone. Sending it here lets the search below
    // find only labels that are really left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(card.hint(), nullptr);
    for (const QLabel *label : card.findChildren<QLabel *>())
        EXPECT_FALSE(label->text().startsWith(u"Add a"_s)) << "the hint is gone";
    EXPECT_EQ(card.showLogoToggle()->text(), u"Show logo"_s);
    EXPECT_TRUE(card.showLogoToggle()->isChecked());
    EXPECT_EQ(card.assetLabel()->text(), u"Mark"_s);
    EXPECT_EQ(card.anchorPicker()->position(), CaptionPosition::imageBottomRight);
    EXPECT_LE(card.anchorPicker()->width(), PositionPicker::maximumWidth);
    EXPECT_EQ(card.replaceButton()->text(), u"Replace…"_s);
    EXPECT_EQ(card.advancedButton()->title(), u"Advanced"_s);
    EXPECT_EQ(card.advancedButton()->systemImage(), u"slider.horizontal.3"_s);
    EXPECT_EQ(card.removeButton()->text(), u"Remove"_s);

    PositionPicker *picker = card.anchorPicker();
    // The signal is emitted by hand with the row of the position, so no list has to be opened. The
    // border anchor and then an image anchor show that the whole position is stored, not just the
    // corner.
    emit picker->activated(picker->rowOf(CaptionPosition::borderTopLeft));
    EXPECT_EQ(recipe.logo->position, CaptionPosition::borderTopLeft);
    emit picker->activated(picker->rowOf(CaptionPosition::imageCenter));
    EXPECT_EQ(recipe.logo->position, CaptionPosition::imageCenter);
    EXPECT_EQ(writes, 2);

    // "Replace…" calls the same import as "Import Logo…".
    QTest::mouseClick(card.replaceButton(), Qt::LeftButton);
    EXPECT_EQ(calls, QStringList{u"import"_s});
}

TEST_F(LogoCardTest, SwitchingTheLogoOffAndOnKeepsEveryOtherSetting)
{
    LogoConfiguration logo = logoNamed(u"Mark"_s);
    // Differs from the default imageBottomRight, so a write that lost the position would fail the
    // comparison at the end.
    logo.position = CaptionPosition::borderBottomLeft;
    showLogo(logo);
    // A QPointer turns null when its widget is deleted. The comparisons below therefore prove that
    // the same checkbox is still in use; a plain pointer could dangle and even match a new widget
    // at the same address.
    QPointer<QCheckBox> toggle = card.showLogoToggle();

    toggle->click();
    ASSERT_TRUE(recipe.logo);
    EXPECT_FALSE(recipe.logo->isEnabled);
    // The rows stay, usable, with the logo switched off.
    EXPECT_EQ(card.showLogoToggle(), toggle);
    EXPECT_TRUE(card.anchorPicker()->isEnabled());
    toggle->click();
    // The whole configuration is compared after off and on, which takes in the asset, the paddings
    // and the opacity as well as the switch.
    EXPECT_EQ(*recipe.logo, logo);
    EXPECT_EQ(writes, 2);

    // Showing the recipe again updates in place and writes nothing.
    card.setRecipe(recipe);
    EXPECT_EQ(card.showLogoToggle(), toggle);
    // Setting the checkbox from a recipe must not come back as an edit, or showing a recipe would
    // write it again.
    EXPECT_EQ(writes, 2);
}

TEST_F(LogoCardTest, ALongAssetNameIsElidedInTheMiddleWithTheWholeNameAsTooltip)
{
    // The tags check that the name is treated as plain text, and the length that it cannot fit the
    // card's 320 px.
    const QString name = u"An <i>exceptionally</i> long name for the studio's logo file, version 12 final"_s;
    showLogo(logoNamed(name));
    QCoreApplication::processEvents();
    QLabel *asset = card.assetLabel();
    const QString shown = asset->text();
    EXPECT_NE(shown, name);
    EXPECT_TRUE(shown.contains(u'…'));
    // Both ends have to survive: the shown text begins with "An" and ends with "al", which eliding
    // at either end would break.
    EXPECT_TRUE(shown.startsWith(name.left(2)));
    EXPECT_TRUE(shown.endsWith(name.right(2)));
    EXPECT_EQ(asset->textFormat(), Qt::PlainText);
    EXPECT_LE(asset->fontMetrics().horizontalAdvance(shown), asset->width());
    // One line of the font plus margin and frame above and below; a label that wrapped would ask
    // for more.
    EXPECT_EQ(asset->sizeHint().height(), asset->fontMetrics().height() + 2 * asset->margin() + 2 * asset->frameWidth())
        << "one line";
    // Tooltips detect rich text by themselves, so the name has to be escaped or its tags would be
    // taken as formatting and vanish from the tooltip.
    EXPECT_EQ(asset->toolTip(), Qt::convertFromPlainText(name, Qt::WhiteSpaceNoWrap));
    EXPECT_EQ(asset->accessibleName(), name);
}

TEST_F(LogoCardTest, TheAdvancedPopoverEditsTheWholeLogoAndFollowsTheRecipe)
{
    // The fields' texts depend on the locale: "25.0" would be written "25,0" in German.
    const Tessary::Test::LocaleGuard locale{QLocale(u"en_US"_s)};
    showLogo(logoNamed(u"Mark"_s));
    LogoAdvancedPopover *advanced = card.advancedPopover();
    ASSERT_NE(advanced, nullptr);
    card.advancedButton()->click();
    EXPECT_TRUE(card.advancedButton()->isPresented());
    EXPECT_EQ(advanced->widthRow()->field()->text(), u"25.0"_s);

    advanced->widthRow()->writeSliderValue(40);
    // The row shows opacity as a percentage and the recipe holds a fraction, so 50 is stored as
    // 0.5.
    advanced->opacityRow()->writeDisplayValue(50);
    ASSERT_TRUE(recipe.logo);
    EXPECT_EQ(recipe.logo->widthPercent, 40);
    EXPECT_DOUBLE_EQ(recipe.logo->opacity, 0.5);
    // Name and padding are unchanged, so both edits began from the current logo and not from the
    // fallback, whose name is "Logo".
    EXPECT_EQ(recipe.logo->asset.displayName, u"Mark"_s);
    EXPECT_EQ(recipe.logo->horizontalPadding, 11);

    // A change from elsewhere reaches the open popover.
    RenderRecipe changed = recipe;
    changed.logo->widthPercent = 12;
    // The held recipe is changed together with the shown one, since the card also reads it back
    // through its callback.
    recipe = changed;
    card.setRecipe(changed);
    EXPECT_EQ(advanced->widthRow()->field()->text(), u"12.0"_s);
}

TEST_F(LogoCardTest, RemovingGoesBackToTheImportRowsAndTakesTheAdvancedButtonAlong)
{
    showLogo(logoNamed(u"Mark"_s));
    // Both QPointers outlive the widgets they watch, which lets the end of the test see that the
    // button and its popover were deleted and not just hidden.
    QPointer<ControlPopoverButton> advanced = card.advancedButton();
    advanced->click();
    ASSERT_TRUE(advanced->isPresented());
    QPointer<AnchoredPopover> popover = advanced->popover();
    QTest::mouseClick(card.removeButton(), Qt::LeftButton);
    EXPECT_EQ(calls, QStringList{u"remove"_s});
    EXPECT_FALSE(card.showsLogoRows());
    ASSERT_NE(card.importButton(), nullptr);
    EXPECT_TRUE(card.importButton()->isVisible());
    // Right after the click the button may still exist, waiting for its deferred deletion, so
    // being hidden is enough at this point.
    EXPECT_FALSE(advanced && advanced->isVisible());
    // Runs the pending deletions; from here on the button and the popover have to be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(advanced.isNull());
    EXPECT_TRUE(popover.isNull());
    EXPECT_EQ(card.advancedButton(), nullptr);
}

} // namespace
} // namespace Tessary
