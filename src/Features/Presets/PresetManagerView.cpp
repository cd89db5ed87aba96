/*
 * Lists the presets of a library, keeps track of which one is selected and turns button presses
 * into request signals, without changing a preset itself. The library's signals drive the view: a
 * changed preset list rebuilds the rows and repairs the selection, a changed load error refreshes
 * the banner. m_selection is the truth and the list widget only mirrors it, so clicks go through
 * setSelection and code that touches the widget's selection raises m_fillingList to keep its
 * signals from coming back. m_listedIDs remembers the last listed ids, to tell a change of
 * membership or order from a mere change of content.
 */
#include "Features/Presets/PresetManagerView.h"

#include "Features/Batch/ExportWarningLabel.h"
#include "Features/Presets/PresetRow.h"
#include "Persistence/PresetLibrary.h"
#include "Shared/UI/EmptyStateView.h"
#include "Shared/UI/Icons.h"
#include "Shared/UI/Palette.h"
#include "Shared/UI/TypeScale.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

constexpr int padding = 18;
constexpr int stackSpacing = 14;
constexpr int contentMinimumHeight = 205;
constexpr int titleSymbolSize = 18;
constexpr int bannerSymbolSize = 14;
// Each item carries its preset's id as a string under this role; clicks and showSelection read it
// back to find the preset.
constexpr int idRole = Qt::UserRole;

// Keeps the order of the presets, so comparing two results also reveals a reordering.
QList<QUuid> idsOf(const QList<PhotoPreset> &presets)
{
    QList<QUuid> ids;
    ids.reserve(presets.size());
    for (const PhotoPreset &preset : presets)
        ids.append(preset.id);
    return ids;
}

std::optional<QUuid> firstOf(const QList<QUuid> &ids)
{
    if (ids.isEmpty())
        return std::nullopt;
    return ids.first();
}

} // namespace

// The library is held by reference and must outlive the view.
PresetManagerView::PresetManagerView(PresetLibrary &library, QWidget *parent)
    : QWidget(parent)
    , m_library(library)
{
    setFixedSize(fixedWidth, fixedHeight);
    setAccessibleName(tr("Presets"));

    // Created before the build functions, which fetch it through layout() and cast it to
    // QVBoxLayout. The order of their calls is the order from top to bottom.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(stackSpacing);
    buildHeader();
    buildBanner();
    buildList();
    buildActionRow();

    connect(&m_library, &PresetLibrary::presetsChanged, this, &PresetManagerView::presetsChanged);
    connect(&m_library, &PresetLibrary::loadErrorMessageChanged, this, [this] { refreshBanner(); });

    // The first fill is done by hand, as the library signals only later changes. It selects
    // nothing and emits nothing; showSelection then leaves the action row disabled until
    // prepareForOpening or a click selects a preset.
    refreshBanner();
    fillList(m_library.presets());
    m_listedIDs = idsOf(m_library.presets());
    showSelection();
    applyProminentColors();
}

PresetManagerView::~PresetManagerView() = default;

void PresetManagerView::buildHeader()
{
    auto *header = new QHBoxLayout;
    auto *symbol = new QLabel(this);
    symbol->setPixmap(Icons::icon(u"square.stack.3d.up"_s).pixmap(titleSymbolSize, titleSymbolSize));
    header->addWidget(symbol);
    auto *title = new QLabel(tr("Presets"), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(TypeScale::popoverTitle());
    header->addWidget(title);
    header->addStretch(1);

    m_saveCurrent = new QPushButton(tr("Save Current…"), this);
    // Passed on directly and not through requestForSelection, since saving the current state needs
    // no selected preset.
    connect(m_saveCurrent, &QPushButton::clicked, this, &PresetManagerView::saveCurrentRequested);
    header->addWidget(m_saveCurrent);
    static_cast<QVBoxLayout *>(layout())->addLayout(header);
}

void PresetManagerView::buildBanner()
{
    m_banner = new QWidget(this);
    auto *row = new QHBoxLayout(m_banner);
    row->setContentsMargins(0, 0, 0, 0);
    m_bannerSymbol = new QLabel(m_banner);
    m_bannerSymbol->setFixedSize(bannerSymbolSize, bannerSymbolSize);
    row->addWidget(m_bannerSymbol, 0, Qt::AlignTop);
    m_bannerText = new QLabel(m_banner);
    // The library's message as it is: never a rich text, never cut.
    m_bannerText->setTextFormat(Qt::PlainText);
    m_bannerText->setWordWrap(true);
    m_bannerText->setFont(TypeScale::secondary());
    // Minimum makes the height hint a lower bound, so the layout does not squeeze a wrapped
    // message.
    m_bannerText->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    row->addWidget(m_bannerText, 1);
    static_cast<QVBoxLayout *>(layout())->addWidget(m_banner);
}

void PresetManagerView::buildList()
{
    auto *stack = static_cast<QVBoxLayout *>(layout());
    m_emptyState
        = new EmptyStateView(tr("No Presets"), u"square.stack.3d.up.slash"_s,
                             tr("Save the current frame, caption, logo, and export settings for reuse."), this);
    // The empty state and the list share the same minimum height and stretch, and fillList shows
    // one of them at a time, so swapping them keeps the rest in place.
    m_emptyState->setMinimumHeight(contentMinimumHeight);
    m_emptyState->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    stack->addWidget(m_emptyState, 1);

    m_list = new QListWidget(this);
    m_list->setAccessibleName(tr("Presets"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMinimumHeight(contentMinimumHeight);
    // A long name wraps: the rows' heights follow the list's width (fitRowHeights).
    m_list->viewport()->installEventFilter(this);
    stack->addWidget(m_list, 1);
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        // Changes made by fillList and showSelection are not the user's; taking them as clicks
        // would clear or overwrite m_selection halfway through.
        if (m_fillingList)
            return;
        const QList<QListWidgetItem *> selected = m_list->selectedItems();
        // Single selection still lets the user deselect the row with Ctrl and a click, which
        // arrives here as an empty list.
        if (selected.isEmpty())
            setSelection(std::nullopt);
        else
            setSelection(QUuid(selected.first()->data(idRole).toString()));
    });
}

void PresetManagerView::buildActionRow()
{
    // The four buttons share one parent widget, so that showSelection can enable or disable them
    // together.
    m_actionRow = new QWidget(this);
    auto *row = new QHBoxLayout(m_actionRow);
    row->setContentsMargins(0, 0, 0, 0);
    m_apply = new QPushButton(tr("Apply"), m_actionRow);
    row->addWidget(m_apply);
    row->addStretch(1);
    m_rename = new QPushButton(tr("Rename…"), m_actionRow);
    row->addWidget(m_rename);
    m_duplicate = new QPushButton(tr("Duplicate"), m_actionRow);
    row->addWidget(m_duplicate);
    m_delete = new QPushButton(tr("Delete"), m_actionRow);
    row->addWidget(m_delete);
    static_cast<QVBoxLayout *>(layout())->addWidget(m_actionRow);

    connect(m_apply, &QPushButton::clicked, this, [this] { requestForSelection(&PresetManagerView::applyRequested); });
    connect(m_rename, &QPushButton::clicked, this,
            [this] { requestForSelection(&PresetManagerView::renameRequested); });
    connect(m_duplicate, &QPushButton::clicked, this,
            [this] { requestForSelection(&PresetManagerView::duplicateRequested); });
    connect(m_delete, &QPushButton::clicked, this,
            [this] { requestForSelection(&PresetManagerView::deleteRequested); });
}

// The widget is updated before the signal goes out, so receivers find both in agreement. An
// unchanged id emits nothing.
void PresetManagerView::setSelection(const std::optional<QUuid> &id)
{
    if (m_selection == id)
        return;
    m_selection = id;
    showSelection();
    emit selectionChanged(m_selection);
}

void PresetManagerView::prepareForOpening()
{
    // Opened anew: nothing selected, then the first preset.
    setSelection(std::nullopt);
    // Going through no selection first makes this a real change even if the first preset was
    // already selected: with A selected and listed first, receivers get none and then A. With no
    // presets listed, the selection stays empty.
    setSelection(firstOf(m_listedIDs));
}

// A selection that still exists is kept. With [A, B, C] listed and B selected, deleting B selects
// A. If the ids are the same as before, an empty selection stays empty.
void PresetManagerView::presetsChanged(const QList<PhotoPreset> &presets)
{
    // Names and summaries may change under the same ids (a rename): the rows are made again.
    fillList(presets);
    const QList<QUuid> ids = idsOf(presets);
    if (ids != m_listedIDs) {
        m_listedIDs = ids;
        if (m_selection && !ids.contains(*m_selection))
            setSelection(firstOf(ids));
        else if (!m_selection)
            setSelection(firstOf(ids));
    }
    // Needed even when m_selection has not changed, because fillList has replaced the items and
    // the new ones are not selected.
    showSelection();
}

// With no message the text and both accessible names are emptied as well, so that no old warning
// stays behind in the hidden banner.
void PresetManagerView::refreshBanner()
{
    const std::optional<QString> &message = m_library.loadErrorMessage();
    m_banner->setVisible(message.has_value());
    const QString text = message.value_or(QString());
    m_bannerText->setText(text);
    const QString accessible = message ? tr("Preset library warning: %1").arg(text) : QString();
    m_banner->setAccessibleName(accessible);
    m_bannerText->setAccessibleName(accessible);
}

void PresetManagerView::fillList(const QList<PhotoPreset> &presets)
{
    m_fillingList = true;
    // Deletes the old items together with their row widgets, so no pointer to either may be kept
    // across a refill.
    m_list->clear();
    for (const PhotoPreset &preset : presets) {
        auto *item = new QListWidgetItem(m_list);
        // QUuid reads the form without braces back to the same id.
        item->setData(idRole, preset.id.toString(QUuid::WithoutBraces));
        // The item's own text is for assistive technologies and keyboard search; the row draws.
        item->setData(Qt::AccessibleTextRole, preset.name);
        m_list->setItemWidget(item, new PresetRow(preset));
    }
    fitRowHeights();
    m_fillingList = false;
    const bool empty = presets.isEmpty();
    m_emptyState->setVisible(empty);
    m_list->setVisible(!empty);
}

// Gives each item the viewport's width and the height its row needs at that width, so it has to
// run after a refill and after each change of width.
void PresetManagerView::fitRowHeights()
{
    const int width = m_list->viewport()->width();
    for (int index = 0; index < m_list->count(); ++index) {
        QListWidgetItem *item = m_list->item(index);
        if (QWidget *row = m_list->itemWidget(item)) {
            const QSize size(width, row->heightForWidth(width));
            // Setting a size hint makes the list lay itself out again, which may resize the
            // viewport and lead back here; skipping equal sizes lets that settle.
            if (item->sizeHint() != size)
                item->setSizeHint(size);
        }
    }
}

bool PresetManagerView::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport narrows when the list's scroll bar appears: the names wrap anew.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize)
        fitRowHeights();
    // The resize is only observed, never consumed: the viewport still has to handle it.
    return QWidget::eventFilter(watched, event);
}

void PresetManagerView::showSelection()
{
    m_fillingList = true;
    m_list->clearSelection();
    for (int index = 0; index < m_list->count(); ++index) {
        QListWidgetItem *item = m_list->item(index);
        if (m_selection && QUuid(item->data(idRole).toString()) == *m_selection) {
            item->setSelected(true);
            // NoUpdate moves the current item, from which the arrow keys continue, without
            // touching the selection just made.
            m_list->setCurrentItem(item, QItemSelectionModel::NoUpdate);
            m_list->scrollToItem(item);
            break;
        }
    }
    m_fillingList = false;
    // Follows m_selection and not the widget, so the buttons agree with what requestForSelection
    // will send.
    m_actionRow->setEnabled(m_selection.has_value());
}

// Takes the signal to emit as a member pointer, so the four buttons share one check: without a
// selection nothing is emitted.
void PresetManagerView::requestForSelection(void (PresetManagerView::*request)(const QUuid &))
{
    // A copy: a receiver may change the selection from within the call.
    if (const std::optional<QUuid> selection = m_selection)
        emit(this->*request)(*selection);
}

void PresetManagerView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The colours set below are derived from the view's palette and do not follow it by
    // themselves, so a switch between light and dark must set them again. The flag keeps a palette
    // change that arrives while they are being set from starting another round.
    if (event->type() == QEvent::PaletteChange && !m_applyingColors)
        applyProminentColors();
}

void PresetManagerView::applyProminentColors()
{
    m_applyingColors = true;
    // "Save Current…" and "Apply" are the prominent buttons: filled with the accent colour.
    for (QPushButton *button : {m_saveCurrent, m_apply})
        button->setPalette(Palette::prominentButton(palette()));
    const QColor warning = ExportWarningLabel::warningColor(palette());
    // Starts from the label's own palette, so that only the text colour differs.
    QPalette bannerPalette = m_bannerText->palette();
    bannerPalette.setColor(QPalette::WindowText, warning);
    m_bannerText->setPalette(bannerPalette);
    // The colour is drawn into the pixmap, so the symbol has to be rendered anew for each palette.
    m_bannerSymbol->setPixmap(
        Icons::icon(u"exclamationmark.triangle.fill"_s, warning).pixmap(bannerSymbolSize, bannerSymbolSize));
    m_applyingColors = false;
}

} // namespace Tessary
