/*
 * Builds the photo sidebar and keeps its widgets in step with a few values: the photos, the
 * selected URL, the excluded set, and the loading and exporting states. The owner's setters store
 * a value and call refresh, which derives the visible page, texts and enabled states from scratch.
 * User actions travel the other way as signals; a new highlight is taken over at once and then
 * reported, while inclusion, removal and clearing are only requested. The metadata panel's height
 * runs through setMetadataHeight, whether it comes from a fit, a drag or the handle's keyboard
 * steps.
 */
#include "Features/Shell/Sidebar/PhotoSidebar.h"

#include "Features/Shell/Sidebar/MetadataResizeHandle.h"
#include "Features/Shell/Sidebar/PhotoListModel.h"
#include "Features/Shell/Sidebar/PhotoRowDelegate.h"
#include "Features/Shell/Sidebar/SelectedPhotoMetadataPanel.h"
#include "Shared/UI/EmptyStateView.h"
#include "Shared/UI/FocusRing.h"
#include "Shared/UI/Palette.h"
#include "Shared/UI/SymbolLabel.h"
#include "Shared/UI/TranslucentCard.h"
#include "Shared/UI/TypeScale.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

constexpr int listMinimumHeight = 170;
constexpr int headerSpacing = 2;
constexpr int headerBottomPadding = 5;
constexpr int capsulePadding = 10;
constexpr int capsuleMargin = 8;
constexpr int footerHorizontalPadding = 12;
constexpr int footerVerticalPadding = 8;
constexpr int footerSpacing = 6;
constexpr int busyIndicatorWidth = 48;

QProgressBar *makeBusyIndicator(QWidget *parent)
{
    // The minimum width of a progress bar would otherwise be left to the style; callers place this
    // one by its fixed width.
    auto *bar = new QProgressBar(parent);
    // A range of 0…0 is Qt's indeterminate indicator.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedWidth(busyIndicatorWidth);
    return bar;
}

QPushButton *makeLinkButton(const QString &text, const QString &help, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFlat(true);
    // Inside a dialog a push button is auto-default and would answer Enter; these are to react
    // only when used directly.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(TypeScale::secondary());
    button->setToolTip(help);
    // The tooltip's text doubles as the description, so a screen reader conveys what a hovering
    // pointer shows.
    button->setAccessibleDescription(help);
    FocusRing::attach(button);
    return button;
}

} // namespace

PhotoSidebar::PhotoSidebar(QWidget *parent)
    : QWidget(parent)
    , m_metadataHeight(SelectedPhotoMetadataPanel::initialHeight)
{
    setObjectName(u"photoSidebar"_s);
    setWindowTitle(tr("Photos"));
    setAccessibleName(tr("Photos"));

    // Has to exist before buildListPage, which hands it to the list view.
    m_model = new PhotoListModel(this);
    connect(m_model, &PhotoListModel::inclusionToggled, this, &PhotoSidebar::inclusionToggled);

    m_pages = new QStackedLayout(this);
    m_pages->setContentsMargins(0, 0, 0, 0);
    buildEmptyPage();
    buildListPage();

    // Window-wide, like the menu commands they stand for; enabled exactly with their buttons.
    m_removeAction = new QAction(tr("Remove Highlighted"), this);
    m_removeAction->setObjectName(u"removeHighlightedAction"_s);
    // Two key combinations per action, for keyboards whose delete key sends Backspace as well as
    // those with a separate Delete. On macOS Qt takes CTRL to mean the Command key.
    m_removeAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Backspace), QKeySequence(Qt::CTRL | Qt::Key_Delete)});
    m_removeAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_removeAction, &QAction::triggered, this, &PhotoSidebar::removeHighlighted);
    // An action's shortcut works only once the action belongs to a widget.
    addAction(m_removeAction);

    m_clearAction = new QAction(tr("Clear List"), this);
    m_clearAction->setObjectName(u"clearListAction"_s);
    m_clearAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backspace), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete)});
    m_clearAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_clearAction, &QAction::triggered, this, &PhotoSidebar::clearList);
    addAction(m_clearAction);

    applyLinkColors();
    // These last calls need the finished pages: the height goes to both the panel and the handle,
    // and refresh touches widgets on either page.
    setMetadataHeight(m_metadataHeight);
    refresh();
}

PhotoSidebar::~PhotoSidebar() = default;

void PhotoSidebar::buildEmptyPage()
{
    m_emptyPage = new QWidget(this);
    m_emptyPage->setObjectName(u"photoSidebarEmptyPage"_s);
    auto *layout = new QVBoxLayout(m_emptyPage);
    layout->addStretch(1);
    m_emptyState = new EmptyStateView(tr("No Photos"), u"photo.on.rectangle.angled"_s,
                                      tr("Add photos, choose a folder, or drop images here."), m_emptyPage);
    m_emptyState->setObjectName(u"photoSidebarEmptyState"_s);
    layout->addWidget(m_emptyState);
    m_emptyProgress = makeBusyIndicator(m_emptyPage);
    m_emptyProgress->setObjectName(u"photoSidebarEmptyProgress"_s);
    layout->addWidget(m_emptyProgress, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    m_pages->addWidget(m_emptyPage);
}

void PhotoSidebar::buildListPage()
{
    m_listPage = new QWidget(this);
    m_listPage->setObjectName(u"photoSidebarListPage"_s);
    auto *layout = new QVBoxLayout(m_listPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The list area alone has a stretch factor, so it absorbs the height that the metadata panel
    // gives up or takes.
    layout->addWidget(buildListArea(), 1);
    layout->addWidget(buildMetadataHandle());
    m_metadataPanel = new SelectedPhotoMetadataPanel(m_listPage);
    layout->addWidget(m_metadataPanel);
    layout->addWidget(buildDivider());
    layout->addWidget(buildFooter());
    m_pages->addWidget(m_listPage);
}

// The list on the base colour: the count line and its note over the rows, the "Adding photos…"
// badge floating over the rows' bottom edge.
QWidget *PhotoSidebar::buildListArea()
{
    m_listArea = new QWidget(m_listPage);
    m_listArea->setObjectName(u"photoListArea"_s);
    m_listArea->setBackgroundRole(QPalette::Base);
    m_listArea->setAutoFillBackground(true);
    m_listArea->setMinimumHeight(listMinimumHeight);
    // The loading capsule floats outside any layout, so its position must be recomputed by
    // eventFilter when this area is resized.
    m_listArea->installEventFilter(this);
    auto *areaLayout = new QVBoxLayout(m_listArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(0);
    areaLayout->addWidget(buildListHeader());
    areaLayout->addWidget(buildList(), 1);
    // Created after the header and the list, so that it stacks above these siblings.
    buildLoadingCapsule();
    return m_listArea;
}

QWidget *PhotoSidebar::buildListHeader()
{
    auto *header = new QWidget(m_listArea);
    header->setObjectName(u"photoListHeader"_s);
    auto *headerLayout = new QVBoxLayout(header);
    // The side margins are the row delegate's own padding, which lines the count up with the
    // checkboxes below it.
    headerLayout->setContentsMargins(PhotoRowDelegate::horizontalPadding, 8, PhotoRowDelegate::horizontalPadding,
                                     headerBottomPadding);
    headerLayout->setSpacing(headerSpacing);
    m_countLine = new QLabel(header);
    m_countLine->setObjectName(u"photoCountLine"_s);
    m_countLine->setTextFormat(Qt::PlainText);
    m_countLine->setFont(TypeScale::sectionHeading());
    Palette::followTextColor(m_countLine, Palette::TextColor::secondary);
    headerLayout->addWidget(m_countLine);
    auto *note = new QLabel(header);
    note->setObjectName(u"photoListNote"_s);
    note->setTextFormat(Qt::PlainText);
    note->setText(tr("Checked photos are included in export."));
    note->setFont(TypeScale::tertiary());
    note->setWordWrap(true);
    Palette::followTextColor(note, Palette::TextColor::secondary);
    headerLayout->addWidget(note);
    return header;
}

QListView *PhotoSidebar::buildList()
{
    m_list = new QListView(m_listArea);
    m_list->setObjectName(u"photoList"_s);
    m_list->setAccessibleName(tr("Photos"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new PhotoRowDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // No editor opens on a row. The checkbox does not depend on edit triggers, since the view
    // passes mouse and key events to the delegate's editorEvent regardless.
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FocusRing::attach(m_list);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows differ in height (the excluded line); a long list is laid out in batches between events.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setMouseTracking(true);
    // The selection model is created by setModel, so the connection has to follow that call, and
    // giving the list another model would leave it attached to the old one.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PhotoSidebar::listSelectionChanged);
    return m_list;
}

// A translucent capsule in the window colour, placed by placeLoadingCapsule.
void PhotoSidebar::buildLoadingCapsule()
{
    m_loadingCapsule = new TranslucentCard(std::nullopt, m_listArea);
    m_loadingCapsule->setObjectName(u"addingPhotosIndicator"_s);
    auto *capsuleLayout = new QHBoxLayout(m_loadingCapsule);
    capsuleLayout->setContentsMargins(capsulePadding, capsulePadding, capsulePadding, capsulePadding);
    capsuleLayout->setSpacing(8);
    capsuleLayout->addWidget(makeBusyIndicator(m_loadingCapsule), 0, Qt::AlignVCenter);
    auto *capsuleText = new QLabel(tr("Adding photos…"), m_loadingCapsule);
    capsuleText->setTextFormat(Qt::PlainText);
    capsuleLayout->addWidget(capsuleText, 0, Qt::AlignVCenter);
    m_loadingCapsule->setAccessibleName(tr("Adding photos…"));
    m_loadingCapsule->hide();
}

QWidget *PhotoSidebar::buildMetadataHandle()
{
    m_handle = new MetadataResizeHandle(m_listPage);
    connect(m_handle, &MetadataResizeHandle::dragMoved, this, &PhotoSidebar::metadataDragMoved);
    // Forgets the drag's starting height, so that the next drag starts from the height reached by
    // then.
    connect(m_handle, &MetadataResizeHandle::dragFinished, this, [this] { m_metadataDragStart.reset(); });
    // The handle has already clamped the requested height; setMetadataHeight hands it back through
    // setHeightValue, which is what makes the slider show it.
    connect(m_handle, &MetadataResizeHandle::adjustmentRequested, this, &PhotoSidebar::setMetadataHeight);
    return m_handle;
}

QWidget *PhotoSidebar::buildDivider()
{
    auto *divider = new QFrame(m_listPage);
    divider->setObjectName(u"photoSidebarDivider"_s);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    return divider;
}

// The note on the originals over "Remove Highlighted" and "Clear List".
QWidget *PhotoSidebar::buildFooter()
{
    auto *footer = new QWidget(m_listPage);
    footer->setObjectName(u"photoSidebarFooter"_s);
    footer->setBackgroundRole(QPalette::Window);
    footer->setAutoFillBackground(true);
    auto *footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(footerHorizontalPadding, footerVerticalPadding, footerHorizontalPadding,
                                     footerVerticalPadding);
    footerLayout->setSpacing(footerSpacing);
    m_footerNote = new SymbolLabel(u"lock.shield"_s, tr("Original files are never changed"), footer);
    m_footerNote->setObjectName(u"originalsNote"_s);
    m_footerNote->setTextFont(TypeScale::secondary());
    m_footerNote->setTextColor(Palette::TextColor::secondary);
    footerLayout->addWidget(m_footerNote);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    m_removeButton = makeLinkButton(
        tr("Remove Highlighted"),
        tr("Remove the highlighted photo from this list. Its original file remains untouched."), footer);
    m_removeButton->setObjectName(u"removeHighlightedButton"_s);
    connect(m_removeButton, &QPushButton::clicked, this, &PhotoSidebar::removeHighlighted);
    buttons->addWidget(m_removeButton);
    m_clearButton = makeLinkButton(tr("Clear List"),
                                   tr("Remove every photo from this list. Original files remain untouched."), footer);
    m_clearButton->setObjectName(u"clearListButton"_s);
    connect(m_clearButton, &QPushButton::clicked, this, &PhotoSidebar::clearList);
    buttons->addWidget(m_clearButton);
    footerLayout->addLayout(buttons);
    return footer;
}

// Resetting the model silently drops the view's selection, so it is put back from
// m_selectedPhotoID. The stored URL itself is not touched: if its photo has gone, nothing is
// highlighted and the panel hides, and the highlight returns if a later list contains it again.
void PhotoSidebar::setPhotos(const QList<ImportedPhoto> &photos)
{
    m_model->setPhotos(photos);
    applySelectionToList();
    refresh();
}

const QList<ImportedPhoto> &PhotoSidebar::photos() const
{
    return m_model->photos();
}

// For the owner's side of the selection: nothing is emitted, and a repeated value returns early,
// so handing back what selectedPhotoIDEdited reported has no further effect. The fit comes last
// and replaces a height the user had dragged.
void PhotoSidebar::setSelectedPhotoID(const std::optional<QUrl> &id)
{
    if (id == m_selectedPhotoID)
        return;
    m_selectedPhotoID = id;
    applySelectionToList();
    refresh();
    fitMetadata(m_selectedPhotoID);
}

void PhotoSidebar::setExcludedPhotoIDs(const QSet<QUrl> &excluded)
{
    m_model->setExcludedPhotoIDs(excluded);
    refresh();
}

const QSet<QUrl> &PhotoSidebar::excludedPhotoIDs() const
{
    return m_model->excludedPhotoIDs();
}

void PhotoSidebar::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    refresh();
}

void PhotoSidebar::setExporting(bool exporting)
{
    if (exporting == m_exporting)
        return;
    m_exporting = exporting;
    refresh();
}

qint64 PhotoSidebar::includedCount() const
{
    return includedCount(m_model->photos(), m_model->excludedPhotoIDs());
}

qint64 PhotoSidebar::includedCount(const QList<ImportedPhoto> &photos, const QSet<QUrl> &excluded)
{
    // Collects the excluded URLs that are really listed, since the set may name others. With
    // photos A, B, C and excluded B, X the result is 3 - 1 = 2, where subtracting the set's full
    // size would give 1.
    QSet<QUrl> excludedListed;
    for (const ImportedPhoto &photo : photos) {
        if (excluded.contains(photo.url))
            excludedListed.insert(photo.url);
    }
    return qint64(photos.size()) - qint64(excludedListed.size());
}

QString PhotoSidebar::countLine(qint64 included, qint64 total)
{
    return tr("Photos · %1 of %2 included").arg(QString::number(included), QString::number(total));
}

// Empty both when nothing is selected and when the selected URL names no listed photo; callers
// need not tell the two apart. The result is a copy and stays valid after the model's list is
// replaced.
std::optional<ImportedPhoto> PhotoSidebar::selectedPhoto() const
{
    if (!m_selectedPhotoID)
        return std::nullopt;
    const int row = m_model->row(*m_selectedPhotoID);
    if (row < 0)
        return std::nullopt;
    return m_model->photos().at(row);
}

// Sizes the panel to one photo's details at the sidebar's present width. Without a listed photo
// the current height stays as it is.
void PhotoSidebar::fitMetadata(const std::optional<QUrl> &id)
{
    if (!id)
        return;
    const int row = m_model->row(*id);
    if (row < 0)
        return;
    setMetadataHeight(
        SelectedPhotoMetadataPanel::fittedHeight(m_model->photos().at(row), m_metadataPanel->fitMetrics(width())));
}

// The one place where the height changes, so that the stored value, the panel and the handle's
// slider agree. It does not clamp; drags and slider steps arrive within the handle's limits.
void PhotoSidebar::setMetadataHeight(double height)
{
    m_metadataHeight = height;
    m_metadataPanel->setPanelHeight(height);
    m_handle->setHeightValue(height);
}

void PhotoSidebar::metadataDragMoved(double translation)
{
    // The travel is counted from the press, not from the previous move, so it must be taken off
    // the height at the start of the drag; using the current height would add the same travel
    // again with each move.
    if (!m_metadataDragStart)
        m_metadataDragStart = m_metadataHeight;
    // Up (a negative travel) makes the panel taller.
    setMetadataHeight(std::clamp(*m_metadataDragStart - translation, MetadataResizeHandle::minimumHeight,
                                 MetadataResizeHandle::maximumHeight));
}

// Brings the view's highlight in line with m_selectedPhotoID. A URL that is not listed is treated
// like no selection: the highlight and the current row are both cleared.
void PhotoSidebar::applySelectionToList()
{
    QItemSelectionModel *selection = m_list->selectionModel();
    const int row = m_selectedPhotoID ? m_model->row(*m_selectedPhotoID) : -1;
    const QModelIndex wanted = row >= 0 ? m_model->index(row) : QModelIndex();
    const QModelIndexList current = selection->selectedIndexes();
    // Already as wanted, so the selection model is left alone.
    if (wanted.isValid() && current.size() == 1 && current.first() == wanted)
        return;
    // The calls below trigger listSelectionChanged at once. Without this flag, clearing the
    // highlight because the stored URL is not listed would pass for the user's doing, wipe
    // m_selectedPhotoID and be reported to the owner.
    m_applyingSelection = true;
    if (wanted.isValid()) {
        selection->setCurrentIndex(wanted, QItemSelectionModel::ClearAndSelect);
    } else {
        selection->clearSelection();
        // clearSelection leaves the current index in place, and the keyboard would go on from that
        // row; NoUpdate moves it without selecting anything.
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    m_applyingSelection = false;
}

// Reached for changes made in the list itself, by mouse or keyboard; those made by
// applySelectionToList are filtered out first.
void PhotoSidebar::listSelectionChanged()
{
    if (m_applyingSelection)
        return;
    const QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
    std::optional<QUrl> id;
    if (!selected.isEmpty())
        id = selected.first().data(PhotoListModel::urlRole).toUrl();
    if (id == m_selectedPhotoID)
        return;
    m_selectedPhotoID = id;
    refresh();
    fitMetadata(m_selectedPhotoID);
    // Emitted last, when the panel and buttons already match the new selection, so a receiver that
    // calls back into the sidebar finds it consistent.
    emit selectedPhotoIDEdited(m_selectedPhotoID);
}

// Recomputes the whole display from the current values, so it can be called after whichever change
// and as often as needed. The model must be up to date first, because the page, the count and the
// selected photo are read from it.
void PhotoSidebar::refresh()
{
    const QList<ImportedPhoto> &photos = m_model->photos();
    const bool hasPhotos = !photos.isEmpty();

    m_emptyState->setTitle(m_loading ? tr("Adding Photos") : tr("No Photos"));
    m_emptyState->setMessage(m_loading ? tr("Reading thumbnails and metadata…")
                                       : tr("Add photos, choose a folder, or drop images here."));
    m_emptyProgress->setVisible(m_loading);
    m_pages->setCurrentWidget(hasPhotos ? m_listPage : m_emptyPage);

    m_countLine->setText(countLine(includedCount(), qint64(photos.size())));
    // Locks the checkboxes during an export; the model does nothing if the value is unchanged.
    m_model->setCanChangeInclusion(!m_exporting);
    m_loadingCapsule->setVisible(hasPhotos && m_loading);
    // isHidden reflects the capsule's own setting, whereas isVisible would also be false while the
    // sidebar itself is not on screen, and the capsule would then miss its placement.
    if (!m_loadingCapsule->isHidden()) {
        placeLoadingCapsule();
        m_loadingCapsule->raise();
    }

    const std::optional<ImportedPhoto> selected = selectedPhoto();
    // Without a selected photo the panel keeps its former contents, which do not show because it
    // is hidden just below together with the handle.
    if (selected)
        m_metadataPanel->setPhoto(*selected);
    m_handle->setVisible(selected.has_value());
    m_metadataPanel->setVisible(selected.has_value());

    const bool canRemove = hasPhotos && m_selectedPhotoID.has_value() && !m_exporting;
    const bool canClear = hasPhotos && !m_exporting;
    // Button and action are always set as a pair: removeHighlighted and clearList test the action
    // even when the button was clicked.
    m_removeButton->setEnabled(canRemove);
    m_removeAction->setEnabled(canRemove);
    m_clearButton->setEnabled(canClear);
    m_clearAction->setEnabled(canClear);
}

void PhotoSidebar::placeLoadingCapsule()
{
    const QSize size = m_loadingCapsule->sizeHint();
    const QRect area = m_listArea->rect();
    // Centred, 8 px above the lower edge. In an area of 260 × 400 a hint of 180 × 40 lands at (40,
    // 352). In one only 150 wide the capsule shrinks to 150 - 16 = 134 and starts at 8.
    const int width = std::min(size.width(), std::max(0, area.width() - 2 * capsuleMargin));
    m_loadingCapsule->setGeometry((area.width() - width) / 2, area.height() - capsuleMargin - size.height(), width,
                                  size.height());
}

void PhotoSidebar::applyLinkColors()
{
    for (QPushButton *button : {m_removeButton, m_clearButton}) {
        QPalette colors = button->palette();
        const QColor link = palette().color(QPalette::Link);
        // Only the active and inactive groups get the link colour, so a disabled button keeps the
        // palette's disabled text colour and looks unavailable.
        colors.setColor(QPalette::Active, QPalette::ButtonText, link);
        colors.setColor(QPalette::Inactive, QPalette::ButtonText, link);
        button->setPalette(colors);
    }
}

void PhotoSidebar::removeHighlighted()
{
    // The shortcut and the button share this; both are off while removing is not allowed.
    if (!m_removeAction->isEnabled())
        return;
    emit removeRequested();
}

void PhotoSidebar::clearList()
{
    // The same guard as in removeHighlighted. The list itself changes only when the owner answers
    // with setPhotos.
    if (!m_clearAction->isEnabled())
        return;
    emit clearRequested();
}

void PhotoSidebar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The fit depends on the sidebar's width, so it is taken again whenever the sidebar is shown;
    // a height dragged earlier gives way to it.
    fitMetadata(m_selectedPhotoID);
}

void PhotoSidebar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Setting the buttons' palettes overrides the inherited text colour, so a light or dark switch
    // would leave the old link colour in place. The new palettes go to the buttons and not to the
    // sidebar, so this does not trigger itself.
    if (event->type() == QEvent::PaletteChange)
        applyLinkColors();
}

// Only observes: the event is passed on in either case, so the list area still handles its own
// resize. A hidden capsule is skipped, as refresh places it when it appears.
bool PhotoSidebar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_listArea && event->type() == QEvent::Resize && !m_loadingCapsule->isHidden())
        placeLoadingCapsule();
    return QWidget::eventFilter(watched, event);
}

} // namespace Tessary
