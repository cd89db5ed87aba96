/*
 * Shows one of two sets of rows, depending on whether the recipe has a logo: a hint with an import
 * button, or the logo's controls. setRecipe swaps the sets only when that changes and otherwise
 * updates the controls in place, so an open popover survives ordinary edits. Edits read the recipe
 * through the binding, change its logo and write it back, while importing and removing go out as
 * signals for the owner to carry out. The pointers into a set are valid only while that set is
 * shown and are null otherwise.
 */
#include "Features/Shell/Inspector/LogoCard.h"

#include "Features/Shell/Inspector/ControlPopoverButton.h"
#include "Features/Shell/Inspector/LogoAdvancedPopover.h"
#include "Features/Shell/Inspector/PositionPicker.h"
#include "Shared/UI/ButtonRowLayout.h"
#include "Shared/UI/ElidingPushButton.h"
#include "Shared/UI/FocusRing.h"
#include "Shared/UI/Icons.h"
#include "Shared/UI/Palette.h"
#include "Shared/UI/TypeScale.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QUuid>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

// The rows go at once from the card; the widgets themselves on the next turn of the event loop,
// since the button whose press changed the recipe may still be inside its click.
void retire(QPointer<QWidget> &rows)
{
    // Nothing to retire when the other set was not shown, as on the first build.
    if (!rows)
        return;
    rows->hide();
    rows->deleteLater();
    // Cleared now, not when the deferred deletion happens, so setRecipe's checks see at once that
    // these rows are gone.
    rows = nullptr;
}

// A single ampersand in a button's title marks a shortcut letter; doubled, it shows as written: "A
// & B" becomes "A && B".
QString buttonText(const QString &title)
{
    return QString(title).replace(u'&', u"&&"_s);
}

} // namespace

LogoCard::LogoCard(RecipeBinding recipe, QWidget *parent)
    : InspectorCard(tr("Logo"), u"camera.aperture"_s, parent)
    , m_recipe(std::move(recipe))
{
    setObjectName(u"logoCard"_s);
    contentLayout()->setSpacing(rowSpacing);
    // Without a getter there is no recipe to ask, and the card starts with the import rows.
    if (m_recipe.get)
        setRecipe(m_recipe.get());
    else
        showEmptyRows();
}

LogoCard::~LogoCard() = default;

LogoConfiguration LogoCard::defaultConfiguration()
{
    // Each call makes a new asset id, so two default configurations do not share one.
    LogoConfiguration logo{.asset = LogoAssetReference{QUuid::createUuid(), u"Logo"_s, QString()}};
    logo.isEnabled = true;
    logo.position = CaptionPosition::imageBottomRight;
    logo.widthPercent = 18;
    logo.horizontalPadding = 30;
    logo.verticalPadding = 30;
    logo.opacity = 1;
    return logo;
}

void LogoCard::setRecipe(const RenderRecipe &recipe)
{
    // The logo rows are built when a logo first appears and reused after that; a recipe without a
    // logo changes nothing while the empty rows are up.
    if (recipe.logo) {
        if (!m_logoRows)
            showLogoRows();
        updateLogoRows(*recipe.logo);
    } else if (!m_emptyRows) {
        showEmptyRows();
    }
}

void LogoCard::showEmptyRows()
{
    // The logo rows go, and the Advanced button's popover with them.
    retire(m_logoRows);
    // These widgets live on until the event loop deletes them, but must not be reached any more.
    // With null here, advancedPopover and refreshAssetText stop early, and the event filter no
    // longer matches the old label.
    m_showLogo = nullptr;
    m_asset = nullptr;
    m_anchor = nullptr;
    m_replace = nullptr;
    m_advanced = nullptr;
    m_remove = nullptr;

    m_emptyRows = new QWidget(this);
    auto *rows = new QVBoxLayout(m_emptyRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(rowSpacing);

    m_hint
        = new QLabel(tr("Add a transparent camera mark or other user-owned logo to the image or frame."), m_emptyRows);
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setWordWrap(true);
    m_hint->setFont(TypeScale::secondary());
    Palette::followTextColor(m_hint, Palette::TextColor::secondary);
    rows->addWidget(m_hint);

    m_importButton = new QPushButton(Icons::icon(u"plus"_s), buttonText(tr("Import Logo…")), m_emptyRows);
    // The plain title, so that doubled ampersands are not read out.
    m_importButton->setAccessibleName(tr("Import Logo…"));
    m_importButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FocusRing::attach(m_importButton);
    connect(m_importButton, &QPushButton::clicked, this, &LogoCard::importRequested);
    rows->addWidget(m_importButton);

    m_note = new QLabel(tr("Best results: a tightly cropped transparent PNG or vector PDF. TIFF is also supported; SVG "
                           "is not yet supported."),
                        m_emptyRows);
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_note->setFont(TypeScale::tertiary());
    Palette::followTextColor(m_note, Palette::TextColor::tertiary);
    rows->addWidget(m_note);

    contentLayout()->addWidget(m_emptyRows);
    // A child made after its parent has become visible stays hidden until it is shown.
    m_emptyRows->show();
    // Needs m_importButton, so it runs after the button is made.
    applyImportButtonColors();
}

void LogoCard::showLogoRows()
{
    retire(m_emptyRows);
    // applyImportButtonColors checks the button for null, so a palette change while a logo is
    // shown does not touch the retired one.
    m_hint = nullptr;
    m_importButton = nullptr;
    m_note = nullptr;

    m_logoRows = new QWidget(this);
    auto *rows = new QVBoxLayout(m_logoRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(rowSpacing);

    m_showLogo = new QCheckBox(tr("Show logo"), m_logoRows);
    // toggled also fires when code changes the box, which is why updateLogoRows blocks the signals
    // around setChecked.
    connect(m_showLogo, &QCheckBox::toggled, this, [this](bool enabled) { writeLogoEnabled(enabled); });
    rows->addWidget(m_showLogo);

    // The name takes the room the row leaves beside its label, elided to fit it.
    auto *assetRow = new QWidget(m_logoRows);
    auto *assetLayout = new QHBoxLayout(assetRow);
    assetLayout->setContentsMargins(0, 0, 0, 0);
    auto *assetTitle = new QLabel(tr("Asset"), assetRow);
    assetTitle->setTextFormat(Qt::PlainText);
    assetLayout->addWidget(assetTitle);
    m_asset = new QLabel(assetRow);
    m_asset->setTextFormat(Qt::PlainText);
    m_asset->setWordWrap(false);
    // With Ignored the name's length does not count towards the row's width; otherwise a long name
    // would widen the column instead of being elided.
    m_asset->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_asset->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label's own resize and font change decide how much of the name fits, and the card sees
    // them only through this filter.
    m_asset->installEventFilter(this);
    assetTitle->setBuddy(m_asset);
    assetLayout->addWidget(m_asset, 1);
    rows->addWidget(assetRow);

    m_anchor = new PositionPicker(tr("Anchor"));
    connect(m_anchor, &PositionPicker::positionChosen, this,
            [this](CaptionPosition position) { writeLogoPosition(position); });
    rows->addWidget(InspectorCard::labelledRow(tr("Anchor"), m_anchor, m_logoRows, Qt::AlignRight));

    // In a narrow column the three share the row's width, eliding their titles if need be.
    auto *buttons = new ButtonRowLayout;
    m_replace = new ElidingPushButton(buttonText(tr("Replace…")), m_logoRows);
    m_replace->setAccessibleName(tr("Replace…"));
    // Replacing sends the same request as a first import; the receiver can tell them apart by the
    // recipe.
    connect(m_replace, &QPushButton::clicked, this, &LogoCard::importRequested);
    buttons->addWidget(m_replace);
    // The popover edits the whole logo, read afresh and written back in one write.
    m_advanced = new ControlPopoverButton(
        tr("Advanced"), u"slider.horizontal.3"_s,
        [this] {
            // Both lambdas go through the card to the recipe binding, so the popover holds no
            // recipe of its own.
            return new LogoAdvancedPopover({[this] { return logoConfiguration(); },
                                            [this](const LogoConfiguration &logo) { setLogoConfiguration(logo); }});
        },
        m_logoRows);
    buttons->addWidget(m_advanced);
    m_remove = new ElidingPushButton(tr("Remove"), m_logoRows);
    connect(m_remove, &QPushButton::clicked, this, &LogoCard::removeRequested);
    buttons->addWidget(m_remove);
    rows->addLayout(buttons);

    contentLayout()->addWidget(m_logoRows);
    m_logoRows->show();
}

void LogoCard::updateLogoRows(const LogoConfiguration &logo)
{
    {
        // Without the blocker, showing a recipe would call writeLogoEnabled and write the recipe
        // back.
        const QSignalBlocker blocker(m_showLogo);
        m_showLogo->setChecked(logo.isEnabled);
    }
    m_anchor->setPosition(logo.position);
    // Null while the button has no popover content; there is then nothing to update.
    if (LogoAdvancedPopover *advanced = advancedPopover())
        advanced->setLogo(logo);
    // m_assetName outlives the rows. If a logo of the same name returns after a removal, the names
    // match but the new label is still blank; its empty tooltip reveals that and gets it filled.
    if (m_assetName != logo.asset.displayName || m_asset->toolTip().isEmpty()) {
        m_assetName = logo.asset.displayName;
        // Plain text: a name like "<b>mark</b>" shows as written.
        m_asset->setToolTip(Qt::convertFromPlainText(m_assetName, Qt::WhiteSpaceNoWrap));
        m_asset->setAccessibleName(m_assetName);
        refreshAssetText();
    }
}

void LogoCard::refreshAssetText()
{
    if (m_asset == nullptr)
        return;
    const QFontMetrics metrics(m_asset->font());
    // Cutting in the middle keeps both the start and the end of the name in view. The full name
    // stays in m_assetName, so a wider label can show more again.
    const QString shown = metrics.elidedText(m_assetName, Qt::ElideMiddle, std::max(0, m_asset->width()));
    // Setting the text can cause a new layout and so another resize; skipping an unchanged text
    // ends that round.
    if (m_asset->text() != shown)
        m_asset->setText(shown);
}

bool LogoCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_asset && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        refreshAssetText();
    // The event is only observed and still goes on to the label, unless the base class filters it.
    return InspectorCard::eventFilter(watched, event);
}

void LogoCard::changeEvent(QEvent *event)
{
    InspectorCard::changeEvent(event);
    // The flag keeps a palette change that arrives during applyImportButtonColors from starting it
    // again.
    if (event->type() == QEvent::PaletteChange && !m_applyingColors)
        applyImportButtonColors();
}

void LogoCard::applyImportButtonColors()
{
    if (m_importButton == nullptr)
        return;
    // The prominent button: filled with the accent colour, its symbol in the text colour on it.
    m_applyingColors = true;
    // Derived from the card's palette, not the button's, so repeated calls do not build on their
    // own result.
    m_importButton->setPalette(Palette::prominentButton(palette()));
    // The symbol is drawn in a fixed colour, so it has to be made again with each palette change.
    m_importButton->setIcon(Icons::icon(u"plus"_s, palette().color(QPalette::Active, QPalette::HighlightedText)));
    m_applyingColors = false;
}

// Shared path of the single-field edits: read the recipe afresh, let the change alter its logo,
// write the whole recipe once. Other fields keep whatever value they have at that moment, even if
// the card has not shown it yet.
template<typename Change>
void LogoCard::editLogo(Change &&change)
{
    if (!m_recipe.get || !m_recipe.set)
        return;
    RenderRecipe recipe = m_recipe.get();
    // The logo may be gone from the recipe since the rows were last updated; the edit is then
    // dropped without a write.
    if (!recipe.logo)
        return;
    std::forward<Change>(change)(*recipe.logo);
    m_recipe.set(recipe);
}

void LogoCard::writeLogoEnabled(bool enabled)
{
    editLogo([enabled](LogoConfiguration &logo) { logo.isEnabled = enabled; });
}

void LogoCard::writeLogoPosition(CaptionPosition position)
{
    editLogo([position](LogoConfiguration &logo) { logo.position = position; });
}

LogoAdvancedPopover *LogoCard::advancedPopover() const
{
    // Null in three cases: no logo rows, no popover content yet, or content of another type.
    return m_advanced ? qobject_cast<LogoAdvancedPopover *>(m_advanced->popoverContent()) : nullptr;
}

LogoConfiguration LogoCard::logoConfiguration() const
{
    if (m_recipe.get) {
        // Copied out, because the recipe returned by the getter may be a temporary.
        if (const std::optional<LogoConfiguration> logo = m_recipe.get().logo)
            return *logo;
    }
    // Gives the popover something to show when there is no getter or no logo; nothing is written
    // by reading it.
    return defaultConfiguration();
}

void LogoCard::setLogoConfiguration(const LogoConfiguration &logo)
{
    if (!m_recipe.get || !m_recipe.set)
        return;
    // Assigns the whole logo, so unlike editLogo it also puts one into a recipe that has none.
    m_recipe.edit([&logo](RenderRecipe &recipe) { recipe.logo = logo; });
}

} // namespace Tessary
