/*
 * Lays out two stacked pages, an empty state and an editing page with scrolling cards above a
 * fixed export panel, and switches between them as a photo comes and goes. State arrives through
 * the setters: each stores or forwards its value, then derives again just the parts that depend on
 * it, the summary line or the export button. Edits take another path: the cards write them through
 * the bindings, and they come back here by way of setRecipe. The summary, title and enabled rules
 * are static functions of their arguments, so they can be checked without a widget.
 */
#include "Features/Shell/Inspector/InspectorView.h"

#include "Features/Shell/Inspector/InspectorCards.h"
#include "Platform/DecimalFormat.h"
#include "Shared/UI/EmptyStateView.h"
#include "Shared/UI/FocusRing.h"
#include "Shared/UI/Icons.h"
#include "Shared/UI/Palette.h"
#include "Shared/UI/SymbolLabel.h"
#include "Shared/UI/TypeScale.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

// A large control: taller than an ordinary push button.
constexpr int exportButtonHeight = 32;

} // namespace

// The order matters: the cards and the export panel must exist before the first refreshes, which
// use m_cards, m_summary and m_exportButton without a null check.
InspectorView::InspectorView(RecipeBinding recipe, RecipeScopeBinding recipeScope, QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(tr("Inspector"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);

    auto *emptyPage = new QWidget(m_pages);
    auto *emptyLayout = new QVBoxLayout(emptyPage);
    m_emptyState = new EmptyStateView(tr("No Selection"), u"sidebar.right"_s,
                                      tr("Open a photo to see framing controls."), emptyPage);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(m_emptyState);
    emptyLayout->addStretch(1);
    // Must be the first page added: setPhoto finds the empty page again as widget(0).
    m_pages->addWidget(emptyPage);

    m_editingPage = new QWidget(m_pages);
    auto *editing = new QVBoxLayout(m_editingPage);
    editing->setContentsMargins(0, 0, 0, 0);
    editing->setSpacing(0);
    m_scroll = new QScrollArea(m_editingPage);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab reaches every control of the cards and scrolls it into view: the area is no stop of its own.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // Both bindings are moved away here, so the parameters must not be used below; the first
    // recipe is read back through recipeBinding(). The cards get no parent because setWidget hands
    // them to the scroll area, which then owns them.
    m_cards = new InspectorCards(std::move(recipe), std::move(recipeScope));
    connect(m_cards, &InspectorCards::logoImportRequested, this, &InspectorView::logoImportRequested);
    connect(m_cards, &InspectorCards::logoRemoveRequested, this, &InspectorView::logoRemoveRequested);
    m_scroll->setWidget(m_cards);
    // Stretch 1 gives the scroll area the spare height, so the panel below keeps its own height
    // and stays in place while the cards scroll.
    editing->addWidget(m_scroll, 1);
    auto *line = new QFrame(m_editingPage);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    editing->addWidget(line);
    buildExportPanel();
    editing->addWidget(m_exportPanel);
    m_pages->addWidget(m_editingPage);

    // The getter may be empty; the summary then starts from a default RenderRecipe.
    if (m_cards->recipeBinding().get)
        m_recipe = m_cards->recipeBinding().get();
    m_pages->setCurrentWidget(emptyPage);
    refreshSummary();
    refreshExportButton();
}

InspectorView::~InspectorView() = default;

void InspectorView::buildExportPanel()
{
    m_exportPanel = new QWidget(m_editingPage);
    m_exportPanel->setObjectName(u"exportPanel"_s);
    // The toolbar's look: the window colour, set apart from the cards by the divider.
    m_exportPanel->setBackgroundRole(QPalette::Window);
    // Without this a plain child widget does not paint its background role.
    m_exportPanel->setAutoFillBackground(true);
    auto *panel = new QVBoxLayout(m_exportPanel);
    panel->setContentsMargins(panelPadding, panelPadding, panelPadding, panelPadding);
    panel->setSpacing(panelSpacing);

    auto *title = new SymbolLabel(u"list.bullet.rectangle"_s, tr("Summary"), m_exportPanel);
    title->setTextFont(TypeScale::panelTitle());
    panel->addWidget(title);

    m_summary = new QLabel(m_exportPanel);
    m_summary->setObjectName(u"summary"_s);
    // The line holds stored names such as the caption font, which must not be read as markup.
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_summary->setFont(TypeScale::secondary());
    m_summary->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    Palette::followTextColor(m_summary, Palette::TextColor::secondary);
    panel->addWidget(m_summary);

    m_exportButton = new QPushButton(m_exportPanel);
    m_exportButton->setObjectName(u"inspectorExportButton"_s);
    m_exportButton->setIcon(Icons::icon(u"square.and.arrow.up"_s));
    m_exportButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_exportButton->setMinimumHeight(exportButtonHeight);
    FocusRing::attach(m_exportButton);
    connect(m_exportButton, &QPushButton::clicked, this, &InspectorView::exportRequested);
    panel->addWidget(m_exportButton);
    // The button is still enabled at this point and takes the filled look; the constructor's
    // refreshExportButton disables and repaints it, as the count starts at 0.
    paintExportButton();

    auto *note = new QLabel(m_exportPanel);
    note->setTextFormat(Qt::PlainText);
    note->setText(tr("Preview uses the export renderer"));
    note->setFont(TypeScale::tertiary());
    note->setAlignment(Qt::AlignCenter);
    Palette::followTextColor(note, Palette::TextColor::tertiary);
    panel->addWidget(note);
}

void InspectorView::setPhoto(const std::optional<ImportedPhoto> &photo)
{
    m_photo = photo;
    m_cards->setPhoto(photo);
    // Switched after the cards have the photo, so the editing page does not appear with the
    // previous one.
    m_pages->setCurrentWidget(photo ? m_editingPage : m_pages->widget(0));
}

bool InspectorView::showsEmptyState() const
{
    // Asks the stack rather than m_photo, so the answer is the page really shown.
    return m_pages->currentWidget() != m_editingPage;
}

void InspectorView::setPhotoCount(qint64 count)
{
    m_cards->setPhotoCount(count);
}

// Kept apart from setPhotoCount, which feeds the cards: this count decides the button's title and
// whether it can be pressed.
void InspectorView::setExportPhotoCount(qint64 count)
{
    m_exportPhotoCount = count;
    refreshExportButton();
}

void InspectorView::setRecipe(const RenderRecipe &recipe)
{
    // This copy serves the summary alone; edits in the cards start from the binding, not from
    // here.
    m_recipe = recipe;
    m_cards->setRecipe(recipe);
    refreshSummary();
}

void InspectorView::setRecipeScope(RecipeScope scope)
{
    m_cards->setRecipeScope(scope);
}

void InspectorView::setExportSettings(const ExportSettings &settings)
{
    m_exportSettings = settings;
    // The format appears in the summary and, below two photos, in the button's title, so both are
    // refreshed.
    refreshSummary();
    refreshExportButton();
}

void InspectorView::setExporting(bool exporting)
{
    m_exporting = exporting;
    refreshExportButton();
}

void InspectorView::refreshSummary()
{
    m_summary->setText(summary(m_recipe, m_exportSettings));
}

void InspectorView::refreshExportButton()
{
    m_exportButton->setText(exportButtonTitle(m_exportPhotoCount, m_exportSettings.format));
    // Must come before the painting, which chooses its colours by isEnabled().
    m_exportButton->setEnabled(isExportEnabled(m_exportPhotoCount, m_exporting));
    paintExportButton();
}

// Starts from the view's palette each time, not the button's, so the highlight of an earlier call
// is dropped once the button is disabled.
void InspectorView::paintExportButton()
{
    // The prominent style: filled with the selection colour while it can be pressed.
    QPalette own = palette();
    if (m_exportButton->isEnabled()) {
        // Set without a colour group, the colour holds for the active, inactive and disabled
        // groups alike.
        own.setColor(QPalette::Button, own.color(QPalette::Highlight));
        own.setColor(QPalette::ButtonText, own.color(QPalette::HighlightedText));
    }
    m_exportButton->setPalette(own);
}

void InspectorView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The button carries explicit colours copied from the old palette and would keep them after a
    // theme change. Setting the button's palette sends its change event to the button, not to this
    // view, so this does not loop.
    if (event->type() == QEvent::PaletteChange)
        paintExportButton();
}

QString InspectorView::summary(const RenderRecipe &recipe, const ExportSettings &settings, const QLocale &locale)
{
    // A percent width of 2.5 keeps its digit; a pixel width of 120 is shown as "120".
    const int widthDigits = recipe.borderUnit == BorderUnit::percent ? 1 : 0;
    const QString frame
        = tr("%1 %2 frame").arg(formattedDecimal(recipe.borderWidth, widthDigits, locale), suffix(recipe.borderUnit));
    // Position, font and size are left out altogether when the caption is off, whatever the recipe
    // still holds for them.
    const QString caption = recipe.captionEnabled
        ? tr("%1; %2 %3 px")
              .arg(storedString(recipe.captionPosition), storedString(recipe.captionFont),
                   formattedDecimal(recipe.captionFontSize, 0, locale))
        : tr("caption off");
    // A logo that is present but switched off reads the same as no logo.
    const QString logo = recipe.logo && recipe.logo->isEnabled ? tr("logo on") : tr("logo off");
    // The two halves have different sources: the format comes from the export settings, the colour
    // profile from the recipe.
    const QString output = tr("%1, %2").arg(storedString(settings.format), storedString(recipe.outputColorProfile));
    // One arg call fills the four places in a single pass, so a "%1" inside an inserted name is
    // left as it is.
    return tr("%1 · %2 · %3 · %4").arg(frame, caption, logo, output);
}

QString InspectorView::exportButtonTitle(qint64 exportPhotoCount, ExportFormat format)
{
    // Zero and one photo share this title, so JPEG gives "Export JPEG…" for both; from two the
    // count replaces the format.
    if (exportPhotoCount < 2)
        return tr("Export %1…").arg(storedString(format));
    // Plain digits, no grouping.
    return tr("Export %1 Photos…").arg(exportPhotoCount);
}

bool InspectorView::isExportEnabled(qint64 exportPhotoCount, bool exporting)
{
    // A running export blocks the button whatever the count; otherwise one photo is enough.
    return !exporting && exportPhotoCount > 0;
}

} // namespace Tessary
