/*
 * Assembles the photo window's content: it owns the photo session, the preview loader and the
 * export session, and wires them to a toolbar and three columns. Requests travel from the views to
 * these model objects or to the flow objects; changes come back as signals that set the views,
 * after one initial push of the current values. Files chosen in a dialog or dropped meet in
 * importRoots(), and its notices join a queue of alerts shown one after another. A new selection
 * restarts the preview decode and mutes the one before. An event filter on the application catches
 * file drags over the window's widgets and keeps the toolbar's underlay aligned with the preview
 * column.
 */
#include "App/Window/ContentView.h"

#include "App/Window/DropTargetOverlay.h"
#include "App/Window/ExportFlow.h"
#include "App/Window/LogoFlow.h"
#include "App/Window/MainToolbar.h"
#include "App/Window/PresetFlow.h"
#include "Features/Batch/ExportToolbarButton.h"
#include "Features/Presets/PresetsToolbarButton.h"
#include "Features/Shell/Inspector/InspectorView.h"
#include "Features/Shell/Preview/PreviewPane.h"
#include "Features/Shell/Sidebar/PhotoSidebar.h"
#include "Persistence/PresetLibrary.h"
#include "Shared/UI/DialogService.h"
#include "Shared/UI/Palette.h"
#include "Shared/UI/Preferences.h"
#include "Shared/UI/TabOrder.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFutureWatcher>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

// Failures beyond this number are counted, not named: with 7 failures the alert lists 5 and ends
// with "…and 2 more."
constexpr qsizetype listedImportFailures = 5;

void applyWidths(QWidget *column, const ContentView::ColumnWidths &widths)
{
    column->setMinimumWidth(widths.minimum);
    // A maximum of 0 means no upper limit: the column then keeps Qt's default maximum width.
    if (widths.maximum > 0)
        column->setMaximumWidth(widths.maximum);
}

// The local files of a drag, in the order delivered; other URLs are not ours to import.
QList<QUrl> droppedFiles(const QMimeData *data)
{
    QList<QUrl> files;
    // Missing data and a drag without URLs both give an empty list, so callers need only one test.
    if (data == nullptr || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            files.append(url);
    }
    return files;
}

// Copy, never move: a move would let the file manager delete the originals after the drop.
bool chooseCopyAction(QDropEvent *event)
{
    // A source offering Move and Copy gets Copy, one offering Move and Link gets Link. One
    // offering only Move is refused, and the event is left untouched.
    if (event->possibleActions() & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    else if (event->possibleActions() & Qt::LinkAction)
        event->setDropAction(Qt::LinkAction);
    else
        return false;
    event->accept();
    return true;
}

} // namespace

ContentView::ContentView(Shared shared, QWidget *parent)
    : ContentView(shared, Operations{}, parent)
{ }

// The members of `operations` moved in the initializers must not be read in the body.
// `startAccess` and `stopAccess` are passed on unmoved because the logo flow needs them again
// below, and `renderPreview` is still to be used by buildColumns(). The session takes a reference
// to the broker, so the broker has to be constructed first and outlive it.
ContentView::ContentView(Shared shared, Operations operations, QWidget *parent)
    : QWidget(parent)
    , m_shared(shared)
    , m_accessBroker(std::make_unique<SandboxAccessBroker>(operations.startAccess, operations.stopAccess,
                                                           std::move(operations.isDirectory)))
    , m_session(std::make_unique<PhotoSession>(*m_accessBroker, std::move(operations.scan), std::move(operations.load)))
    , m_previewLoader(std::make_unique<PreviewLoader>(std::move(operations.decodePreview)))
    , m_exportSession(std::make_unique<ExportSession>(std::move(operations.exportJob)))
{
    setAcceptDrops(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolbar = new MainToolbar(this);
    connect(m_toolbar, &MainToolbar::addPhotosRequested, this, &ContentView::choosePhotos);
    connect(m_toolbar, &MainToolbar::addFolderRequested, this, &ContentView::chooseFolder);
    layout->addWidget(m_toolbar);

    // Creates m_splitter, which the next line adds to the layout.
    buildColumns(operations);
    layout->addWidget(m_splitter, 1);

    // Made after the toolbar and the splitter, so it is stacked above both.
    m_dropOverlay = new DropTargetOverlay(this);

    // Writes to the toolbar, the sidebar, the preview pane and the inspector at once, so it can
    // run only when they all exist.
    bindState();

    // The trailing group reads "Add", "Presets", then the export button.
    auto *presetsButton = new PresetsToolbarButton;
    m_toolbar->addTrailingControl(presetsButton);
    m_presetFlow
        = new PresetFlow(m_shared.presetLibrary, *m_session, *m_exportSession, m_shared.dialogs, presetsButton, this);
    connect(m_presetFlow, &PresetFlow::noticeRaised, this, &ContentView::raiseNotice);

    m_logoFlow = new LogoFlow(*m_session, m_shared.dialogs, this);
    m_logoFlow->setAccessCalls(operations.startAccess, operations.stopAccess);
    connect(m_logoFlow, &LogoFlow::noticeRaised, this, &ContentView::raiseNotice);

    auto *exportButton = new ExportToolbarButton;
    m_toolbar->addTrailingControl(exportButton);
    m_exportFlow
        = new ExportFlow(*m_session, *m_exportSession, m_shared.preferences, m_shared.dialogs, exportButton, this);
    connect(m_exportFlow, &ExportFlow::noticeRaised, this, &ContentView::raiseNotice);

    // These connections are made here and not in bindInspector(), because that runs from
    // bindState(), before the flows are created.
    connect(m_inspector, &InspectorView::logoImportRequested, m_logoFlow, &LogoFlow::importLogo);
    connect(m_inspector, &InspectorView::logoRemoveRequested, m_logoFlow, &LogoFlow::removeLogo);
    // The flow is both the context object and the captured pointer, so the connection ends with
    // the flow and the lambda never runs on one that is gone.
    connect(m_inspector, &InspectorView::exportRequested, m_exportFlow,
            [flow = m_exportFlow] { flow->setShowingExportOptions(true); });

    // Drops on any widget of the window, text fields included, are the window's.
    qApp->installEventFilter(this);

    // The selection task starts with the window: with nothing selected it clears the loader.
    loadSelectedPreview();
}

ContentView::~ContentView()
{
    // QObject would drop the filter by itself, but only after this class's members are destroyed;
    // events sent in between would reach eventFilter() with its state gone.
    qApp->removeEventFilter(this);
    // Has to run in the destructor's body, while the three model objects it calls still exist.
    stopAllAccess();
    // The child views outlive the model objects by a moment: their requests are connected to the
    // model objects themselves and the inspector's bindings check that the session still exists,
    // so nothing they do while going reaches one that is gone.
}

void ContentView::buildColumns(const Operations &operations)
{
    m_splitter = new QSplitter(Qt::Horizontal, this);
    // Dragging a handle stops at a column's minimum width instead of hiding the column.
    m_splitter->setChildrenCollapsible(false);

    m_sidebar = new PhotoSidebar(m_splitter);
    applyWidths(m_sidebar, sidebarWidths);

    m_previewPane = new PreviewPane(operations.renderPreview, m_splitter);
    applyWidths(m_previewPane, previewWidths);

    // Every edit reads the active recipe afresh and writes it through the session; the scope
    // changes through the session's scope write. The inspector outlives the session by a moment
    // (a focused field may finish its edit as it goes): a write then goes nowhere.
    const QPointer<PhotoSession> session(m_session.get());
    // The QPointer turns null when the session is destroyed. The getters then answer with a
    // default recipe and the batch scope, so the inspector can read its bindings at any time.
    m_inspector = new InspectorView(
        RecipeBinding{[session] { return session ? session->activeRecipe() : RenderRecipe(); },
                      [session](const RenderRecipe &recipe) {
                          if (session)
                              session->applyRecipe(recipe);
                      }},
        RecipeScopeBinding{[session] { return session ? session->recipeScope() : RecipeScope::batch; },
                           [session](RecipeScope scope) {
                               if (session)
                                   session->setScope(scope);
                           }},
        m_splitter);
    applyWidths(m_inspector, inspectorWidths);

    // A splitter takes in its child widgets as they are created; adding one again moves it to the
    // end. These three calls therefore settle the order, and the indices 0, 1 and 2 below depend
    // on it.
    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(m_previewPane);
    m_splitter->addWidget(m_inspector);
    // Extra width goes to the preview; the side columns keep their ideal widths.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setStretchFactor(2, 0);
    // When the sum differs from the splitter's real width, Qt shares out the difference according
    // to these sizes, so they act as proportions too.
    m_splitter->setSizes({sidebarWidths.ideal, previewWidths.ideal, inspectorWidths.ideal});
}

void ContentView::bindState()
{
    PhotoSession *session = m_session.get();
    PreviewLoader *loader = m_previewLoader.get();
    ExportSession *exports = m_exportSession.get();

    connect(session, &PhotoSession::photosChanged, m_sidebar, &PhotoSidebar::setPhotos);
    // The id serves only the sidebar; loadSelectedPreview() asks the session for the photo itself.
    connect(session, &PhotoSession::selectedPhotoIDChanged, this, [this](const std::optional<QUrl> &id) {
        m_sidebar->setSelectedPhotoID(id);
        loadSelectedPreview();
    });
    // The views' requests go to the model objects themselves, so none reaches one that is gone.
    connect(m_sidebar, &PhotoSidebar::selectedPhotoIDEdited, session, &PhotoSession::setSelectedPhotoID);
    connect(m_sidebar, &PhotoSidebar::inclusionToggled, session, &PhotoSession::toggleIncluded);
    connect(m_sidebar, &PhotoSidebar::removeRequested, session, &PhotoSession::removeSelected);
    // Clearing empties the preview as well, after the list.
    connect(m_sidebar, &PhotoSidebar::clearRequested, session, &PhotoSession::clearAll);
    // Slots run in the order they were connected, so this connection has to stay below the
    // session's. Whatever clearAll() sets off in the loader is then followed by the clear.
    connect(m_sidebar, &PhotoSidebar::clearRequested, loader, &PreviewLoader::clear);
    connect(session, &PhotoSession::excludedPhotoIDsChanged, m_sidebar, &PhotoSidebar::setExcludedPhotoIDs);
    connect(session, &PhotoSession::isImportingChanged, this, [this](bool importing) {
        m_sidebar->setLoading(importing);
        refreshControls();
    });
    connect(session, &PhotoSession::activeRecipeChanged, m_previewPane, &PreviewPane::setRecipe);

    connect(loader, &PreviewLoader::photoChanged, this, [this](const std::optional<ImportedPhoto> &photo) {
        m_previewPane->setPhoto(photo);
        refreshTitle();
    });
    connect(loader, &PreviewLoader::isLoadingChanged, m_previewPane, &PreviewPane::setLoading);

    connect(exports, &ExportSession::isExportingChanged, this, [this](bool exporting) {
        m_sidebar->setExporting(exporting);
        m_previewPane->setExporting(exporting);
        refreshControls();
    });
    connect(exports, &ExportSession::progressChanged, m_previewPane, &PreviewPane::setExportProgress);
    connect(m_previewPane, &PreviewPane::exportCancelRequested, exports, &ExportSession::cancel);

    connect(m_previewPane, &PreviewPane::backdropEdited, this,
            [this](PreviewBackdrop backdrop) { setPreviewBackdrop(backdrop); });
    // Each colour scheme has its own remembered backdrop. Both signals lead to the same fresh
    // read, so a change to the scheme not in use just sets the current backdrop again.
    connect(&m_shared.preferences, &Preferences::previewBackdropLightChanged, this, [this] { refreshBackdrop(); });
    connect(&m_shared.preferences, &Preferences::previewBackdropDarkChanged, this, [this] { refreshBackdrop(); });

    // The signals report only later changes, so each view is given the present values once here. A
    // new connection above that carries state usually needs its line here too.
    m_sidebar->setPhotos(session->photos());
    m_sidebar->setSelectedPhotoID(session->selectedPhotoID());
    m_sidebar->setExcludedPhotoIDs(session->excludedPhotoIDs());
    m_sidebar->setLoading(session->isImporting());
    m_sidebar->setExporting(exports->isExporting());
    m_previewPane->setRecipe(session->activeRecipe());
    m_previewPane->setPhoto(loader->photo());
    m_previewPane->setLoading(loader->isLoading());
    m_previewPane->setExporting(exports->isExporting());
    m_previewPane->setExportProgress(exports->progress());
    refreshBackdrop();
    refreshControls();
    refreshTitle();
    bindInspector();
}

void ContentView::bindInspector()
{
    PhotoSession *session = m_session.get();
    ExportSession *exports = m_exportSession.get();
    InspectorView *inspector = m_inspector;
    // The session's selected photo, not the preview loader's, which lags behind.
    connect(session, &PhotoSession::selectedPhotoChanged, inspector, &InspectorView::setPhoto);
    connect(session, &PhotoSession::photosChanged, inspector,
            [inspector](const QList<ImportedPhoto> &photos) { inspector->setPhotoCount(photos.size()); });
    // Kept apart from the count above: this one covers only the photos included in an export.
    connect(session, &PhotoSession::includedPhotosChanged, inspector,
            [inspector](const QList<ImportedPhoto> &photos) { inspector->setExportPhotoCount(photos.size()); });
    connect(session, &PhotoSession::activeRecipeChanged, inspector, &InspectorView::setRecipe);
    connect(session, &PhotoSession::recipeScopeChanged, inspector, &InspectorView::setRecipeScope);
    connect(exports, &ExportSession::settingsChanged, inspector, &InspectorView::setExportSettings);
    connect(exports, &ExportSession::isExportingChanged, inspector, &InspectorView::setExporting);

    inspector->setPhotoCount(session->photos().size());
    inspector->setExportPhotoCount(session->includedPhotos().size());
    inspector->setRecipeScope(session->recipeScope());
    inspector->setRecipe(session->activeRecipe());
    inspector->setExportSettings(exports->settings());
    inspector->setExporting(exports->isExporting());
    inspector->setPhoto(session->selectedPhoto());
}

// Failures take precedence: "No New Photos" appears only when nothing failed. An import that went
// well and brought something new gives no message.
std::optional<PresentedError> ContentView::importMessage(const ImportOutcome &outcome)
{
    const qsizetype failures = outcome.failures.size();
    if (failures == 0) {
        if (outcome.hadNothingNew)
            return PresentedError(tr("No New Photos"), tr("The selection contained no new supported images."), false);
        return std::nullopt;
    }
    QStringList lines;
    for (qsizetype index = 0; index < std::min(failures, listedImportFailures); ++index) {
        const BatchExportFailure &failure = outcome.failures.at(index);
        // The two-argument arg() fills both places in one pass. With two chained calls, a file
        // name containing "%2" would have the message inserted into it.
        lines.append(tr("%1: %2").arg(failure.filename, failure.message));
    }
    if (failures > listedImportFailures)
        lines.append(tr("…and %1 more.").arg(QString::number(failures - listedImportFailures)));
    return PresentedError(tr("Some Files Weren’t Added"), lines.join(u'\n'));
}

QStringList ContentView::imageNameFilters()
{
    QStringList patterns;
    // The patterns come from the MIME database, not from what the image loader can decode, so a
    // file that passes the filter may still end up among the import failures.
    const QList<QMimeType> types = QMimeDatabase().allMimeTypes();
    for (const QMimeType &type : types) {
        if (!type.name().startsWith("image/"_L1))
            continue;
        for (const QString &pattern : type.globPatterns()) {
            // Extension patterns only ("*.jpg"), not whole names.
            if (pattern.startsWith("*."_L1) && !patterns.contains(pattern))
                patterns.append(pattern);
        }
    }
    // The database promises no order; sorting gives the dialog a stable list.
    std::sort(patterns.begin(), patterns.end());
    // Qt reads the patterns from the parentheses, separated by spaces, as in "Images (*.bmp
    // *.jpg)". A translation has to keep the parentheses and the %1.
    return {tr("Images (%1)").arg(patterns.join(u' ')), tr("All Files (*)")};
}

void ContentView::choosePhotos()
{
    OpenPanelRequest request;
    request.title = tr("Add Photos");
    request.prompt = tr("Add");
    request.nameFilters = imageNameFilters();
    request.allowsMultipleSelection = true;
    // An empty result starts no import, so neither a notice nor importFinished follows.
    const QList<QUrl> files = m_shared.dialogs.chooseFiles(window(), request);
    if (!files.isEmpty())
        importRoots(files);
}

void ContentView::chooseFolder()
{
    OpenPanelRequest request;
    request.title = tr("Add a Folder of Photos");
    request.prompt = tr("Add Folder");
    const std::optional<QUrl> folder = m_shared.dialogs.chooseFolder(window(), request);
    // The folder goes in as a single root, by the same way as chosen and dropped files.
    if (folder)
        importRoots({*folder});
}

void ContentView::importRoots(const QList<QUrl> &roots)
{
    // The watcher is the window's: a window closed meanwhile drops the outcome with it.
    auto *watcher = new QFutureWatcher<ImportOutcome>(this);
    // Connected before setFuture() below: with a future that finishes quickly, the signal could
    // otherwise be missed.
    connect(watcher, &QFutureWatcher<ImportOutcome>::finished, this, [this, watcher] {
        // Each import has a watcher of its own. It is emitting the signal being handled, so its
        // deletion has to wait for the event loop; the reads below are still valid.
        watcher->deleteLater();
        // result() needs a result to be there. An import that was cancelled or ended without one
        // raises no notice and emits no importFinished.
        if (watcher->isCanceled() || watcher->future().resultCount() == 0)
            return;
        const ImportOutcome outcome = watcher->result();
        if (std::optional<PresentedError> notice = importMessage(outcome))
            raiseError(*notice);
        // A notice is already queued by now but not yet on screen, since raiseError() leaves
        // showing it to the event loop.
        emit importFinished(outcome);
    });
    watcher->setFuture(m_session->importPhotos(roots));
}

void ContentView::raiseError(const PresentedError &error)
{
    // The queue is the only thing to update when a timer is pending or presentAlerts() is already
    // looping: either will reach the new entry.
    m_presentedErrors.append(error);
    if (m_alertScheduled || m_presentingAlert)
        return;
    m_alertScheduled = true;
    // The delay lets the caller finish before an alert blocks. With `this` as context, the timer
    // does nothing once the window is gone.
    QTimer::singleShot(0, this, [this] { presentAlerts(); });
}

void ContentView::raiseNotice(const QString &title, const QString &message)
{
    raiseError(PresentedError(title, message));
}

void ContentView::presentAlerts()
{
    m_alertScheduled = false;
    // Other code runs while an alert is up. The flag keeps an error raised then from starting a
    // second loop inside this one.
    m_presentingAlert = true;
    const QPointer<ContentView> self(this);
    while (!m_presentedErrors.isEmpty()) {
        // A copy, because the list may grow or go away with the window during alert(). The entry
        // itself stays at the front until dismissed, so presentedError() reports the alert on
        // screen.
        const PresentedError shown = m_presentedErrors.constFirst();
        m_shared.dialogs.alert(window(),
                               AlertRequest{shown.title,
                                            shown.message,
                                            {tr("OK")},
                                            shown.reportsFailure ? AlertStyle::warning : AlertStyle::informational});
        // The window may have been closed while the alert was up.
        if (!self)
            return;
        // Dismissed; alerts raised meanwhile follow in their order.
        m_presentedErrors.removeFirst();
    }
    // Reached only with an empty queue, so the next raiseError() schedules a new run.
    m_presentingAlert = false;
}

std::optional<PresentedError> ContentView::presentedError() const
{
    if (m_presentedErrors.isEmpty())
        return std::nullopt;
    return m_presentedErrors.constFirst();
}

QSize ContentView::minimumSizeHint() const
{
    // The columns' own minimums add up to more than the window's minimum width.
    return QWidget::minimumSizeHint().expandedTo(QSize(minimumWidth, minimumHeight));
}

QWidget *ContentView::inspectorColumn() const
{
    return m_inspector;
}

bool ContentView::isExporting() const
{
    return m_exportSession->isExporting();
}

void ContentView::stopAllAccess()
{
    // Stopping the token does not interrupt a decode: the loader reads it when the decode ends,
    // then publishes no photo and hands back no error. The readers are told to stop before file
    // access is withdrawn below.
    m_previewDecode.request_stop();
    m_exportSession->cancel();
    m_session->accessBroker().stopAllAccess();
}

void ContentView::loadSelectedPreview()
{
    // A new selection supersedes the decode under way: its failure raises nothing.
    m_previewDecode.request_stop();
    // A stopped source cannot be reset, so each request gets a new one. Example: photo A is
    // decoding when B is selected. A's token is stopped, so if A fails its completion gets a null
    // error and no alert appears, while B's token is still live.
    m_previewDecode = std::stop_source();
    const QPointer<ContentView> self(this);
    m_previewLoader->load(
        m_session->selectedPhoto(),
        [self](std::exception_ptr error) {
            // The error is null after a success, a stopped request or an empty selection. `self`
            // covers a completion that comes when the window is gone.
            if (error && self)
                self->raiseError(PresentedError(tr("Couldn’t Preview Photo"), error));
        },
        m_previewDecode.get_token());
}

void ContentView::refreshControls()
{
    // Runs on each change of the importing or the exporting state, as either alone is enough to
    // disable the button.
    m_toolbar->setAddEnabled(!m_session->isImporting() && !m_exportSession->isExporting());
}

void ContentView::refreshTitle()
{
    // The title follows the loaded preview, not the selection: while a decode runs and after a
    // failed one there is no photo, and the title is the one for an empty name.
    const std::optional<ImportedPhoto> &photo = m_previewLoader->photo();
    const QString title = MainToolbar::titleText(photo ? photo->filename() : QString());
    m_toolbar->setTitle(title);
    // "[*]" in a window title marks where a modified flag goes; doubled, it shows as written.
    setWindowTitle(QString(title).replace("[*]"_L1, "[*][*]"_L1));
}

bool ContentView::isDark() const
{
    return Palette::isDark(palette());
}

PreviewBackdrop ContentView::previewBackdrop() const
{
    // Inside the class the plain name finds the member; the qualifier selects the free function of
    // the same name, without which this would not compile.
    return Tessary::previewBackdrop(m_shared.preferences, isDark());
}

void ContentView::setPreviewBackdrop(PreviewBackdrop backdrop)
{
    // Stored for the colour scheme in use now; the other scheme keeps its own choice. The refresh
    // that follows does not rely on the preferences signalling a change.
    Tessary::setPreviewBackdrop(m_shared.preferences, isDark(), backdrop);
    refreshBackdrop();
}

void ContentView::refreshBackdrop()
{
    // The pane comes first, because placeToolbarUnderlay() reads the backdrop back from it.
    m_previewPane->setBackdrop(previewBackdrop());
    placeToolbarUnderlay();
}

void ContentView::changeEvent(QEvent *event)
{
    // An appearance switch: the backdrop remembered for the other scheme applies.
    if (event->type() == QEvent::PaletteChange)
        refreshBackdrop();
    QWidget::changeEvent(event);
}

bool ContentView::focusNextPrevChild(bool next)
{
    // Qt's own order is the order in which the controls were made, and several are made late
    // (the toolbar's flow buttons, colour pickers made afresh, the logo card).
    return TabOrder::moveFocus(this, next);
}

// The pane lies inside the splitter, so its left edge is mapped to this widget and then made
// relative to the toolbar: a pane at 260 with the toolbar at 0 gives 260. It has to run again
// whenever the pane moves or changes width, and when the backdrop changes.
void ContentView::placeToolbarUnderlay()
{
    // The backdrop runs on under the toolbar, over the preview column's width.
    const int left = m_previewPane->mapTo(this, QPoint(0, 0)).x() - m_toolbar->x();
    const PreviewBackdrop backdrop = m_previewPane->backdrop();
    m_toolbar->setUnderlay(left, m_previewPane->width(), color(backdrop), primaryForegroundColor(backdrop));
}

// Installed on the application, so it sees the events of other windows and of objects that are not
// widgets too. Returning true keeps an event from its receiver.
bool ContentView::eventFilter(QObject *watched, QEvent *event)
{
    // The pane already has its new geometry when these events are delivered. The event is not
    // consumed and still reaches the pane.
    if (watched == m_previewPane && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeToolbarUnderlay();
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop: {
        // Drag events also go to window objects that are not widgets; the cast leaves those out.
        // The window test leaves dialogs to handle their own drags.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget != nullptr && widget->window() == window())
            return handleDragEvent(event);
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool ContentView::handleDragEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // A drag without local files, such as selected text, goes on to the widget under the
        // pointer, so text fields can still take it.
        if (droppedFiles(drag->mimeData()).isEmpty())
            return false;
        if (!chooseCopyAction(drag))
            return false;
        setDropTargeted(true);
        return true;
    }
    // Passed on, so the widget that was under the pointer can end its own drag state as well.
    case QEvent::DragLeave:
        setDropTargeted(false);
        return false;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QList<QUrl> files = droppedFiles(drop->mimeData());
        // No leave event follows a drop, so the overlay is taken down here, whatever becomes of
        // the files.
        setDropTargeted(false);
        if (files.isEmpty()) {
            drop->ignore();
            return false;
        }
        // Consumed although nothing is imported, so a text field under the pointer does not take
        // in the file URLs as text.
        if (!chooseCopyAction(drop))
            return true;
        importRoots(files);
        return true;
    }
    default:
        return false;
    }
}

void ContentView::setDropTargeted(bool targeted)
{
    // Move events arrive in a stream during a drag; only the first one shows the overlay and emits
    // the signal.
    if (m_isDropTargeted == targeted)
        return;
    m_isDropTargeted = targeted;
    m_dropOverlay->setVisible(targeted);
    // Brings the overlay back above siblings that were raised or added since it was made.
    if (targeted)
        m_dropOverlay->raise();
    emit isDropTargetedChanged(targeted);
}

} // namespace Tessary
