/*
 * Takes the user from the export button to the report sheet, while the two sessions hold the state
 * and do the work. Construction copies the sessions' current values into the button and the
 * options view, then signals carry later changes, for the options view in both directions.
 * startExport runs its checks in turn, and only when they pass does it close the popover, plan and
 * start the run. From there control returns through the export session's reportChanged signal,
 * which opens, keeps or replaces the report sheet. Dismissing a sheet clears the session's report,
 * provided it is still the one that sheet showed.
 */
#include "App/Window/ExportFlow.h"

#include "App/ExportSession.h"
#include "App/PhotoSession.h"
#include "Features/Batch/ExportToolbarButton.h"
#include "Persistence/SandboxAccessBroker.h"
#include "Shared/UI/AnchoredPopover.h"
#include "Shared/UI/DialogService.h"
#include "Shared/UI/Preferences.h"

#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

// The name a folder is known by in the texts: its last path component ("/" for the root).
QString folderName(const QUrl &folder)
{
    // The slash has to go first: fileName() of "/photos/Italy/" is empty, while "/photos/Italy"
    // gives "Italy". The root still yields an empty name after stripping, so its whole path is
    // used instead.
    const QString name = folder.adjusted(QUrl::StripTrailingSlash).fileName();
    if (name.isEmpty() && folder.isLocalFile())
        return folder.toLocalFile();
    return name;
}

// For "/photos/Italy/" this gives "/photos". With the trailing slash left on, path() would return
// "/photos/Italy", the folder itself. The root is its own parent.
QUrl parentFolder(const QUrl &folder)
{
    return QUrl::fromLocalFile(QFileInfo(folder.adjusted(QUrl::StripTrailingSlash).toLocalFile()).path());
}

} // namespace

ExportFlow::ExportFlow(PhotoSession &session, ExportSession &exportSession, Preferences &preferences,
                       DialogService &dialogs, ExportToolbarButton *exportButton, QWidget *window)
    : QObject(window)
    , m_session(session)
    , m_exportSession(exportSession)
    , m_preferences(preferences)
    , m_dialogs(dialogs)
    , m_exportButton(exportButton)
    , m_window(window)
{
    bindExportButton();
    bindOptionsView();
    connect(&m_exportSession, &ExportSession::reportChanged, this, &ExportFlow::reportChanged);
    // A report the session already holds sends no change signal, so its sheet is opened directly
    // here.
    if (m_exportSession.report())
        showReportSheet(*m_exportSession.report());
}

ExportFlow::~ExportFlow() = default;

// The values are pushed once by hand because the signals report only later changes. Each
// connection has the button as its context object, so it ends with the button and the captured raw
// pointer is never used after that.
void ExportFlow::bindExportButton()
{
    if (!m_exportButton)
        return;
    ExportToolbarButton *button = m_exportButton;
    button->setIncludedPhotoCount(m_session.includedPhotos().size());
    button->setExportFormat(m_exportSession.settings().format);
    button->setImporting(m_session.isImporting());
    button->setExporting(m_exportSession.isExporting());
    connect(&m_session, &PhotoSession::includedPhotosChanged, button,
            [button](const QList<ImportedPhoto> &photos) { button->setIncludedPhotoCount(photos.size()); });
    connect(&m_session, &PhotoSession::isImportingChanged, button, &ExportToolbarButton::setImporting);
    connect(&m_exportSession, &ExportSession::isExportingChanged, button, &ExportToolbarButton::setExporting);
    connect(&m_exportSession, &ExportSession::settingsChanged, button,
            [button](const ExportSettings &settings) { button->setExportFormat(settings.format); });
}

void ExportFlow::bindOptionsView()
{
    // Starts from the sessions' present values; the connections below keep it current from then
    // on.
    m_options
        = new BatchExportOptionsView(m_session.includedPhotos().size(), m_session.activeRecipe().outputColorProfile,
                                     m_exportSession.settings(), m_exportSession.configuration());
    BatchExportOptionsView *options = m_options;
    // The view lives in the button's popover and may outlive the flow: its requests end with it.
    connect(options, &BatchExportOptionsView::chooseFolderRequested, this, &ExportFlow::chooseExportFolder);
    connect(options, &BatchExportOptionsView::startExportRequested, this, &ExportFlow::startExport);
    if (m_exportButton)
        m_exportButton->optionsPopover()->setContentWidget(options);

    // From here the sessions feed the view, with the view as context so that the captured pointer
    // cannot outlive it. The connections after these carry the user's edits the other way.
    connect(&m_session, &PhotoSession::includedPhotosChanged, options,
            [options](const QList<ImportedPhoto> &photos) { options->setPhotoCount(photos.size()); });
    connect(&m_session, &PhotoSession::activeRecipeChanged, options,
            [options](const RenderRecipe &recipe) { options->setOutputColorProfile(recipe.outputColorProfile); });
    connect(&m_exportSession, &ExportSession::settingsChanged, options, &BatchExportOptionsView::setSettings);
    connect(&m_exportSession, &ExportSession::configurationChanged, options, &BatchExportOptionsView::setConfiguration);

    connect(options, &BatchExportOptionsView::settingsEdited, &m_exportSession, &ExportSession::setSettings);
    connect(options, &BatchExportOptionsView::configurationEdited, &m_exportSession, &ExportSession::setConfiguration);
    // The profile belongs to the active recipe: only that field of it changes.
    connect(options, &BatchExportOptionsView::outputColorProfileEdited, &m_session, [this](OutputColorProfile profile) {
        RenderRecipe recipe = m_session.activeRecipe();
        recipe.outputColorProfile = profile;
        m_session.applyRecipe(recipe);
    });
}

// Without a button, or once the toolbar has destroyed it, the options count as closed and
// setShowingExportOptions does nothing.
bool ExportFlow::isShowingExportOptions() const
{
    return m_exportButton && m_exportButton->isShowingOptions();
}

void ExportFlow::setShowingExportOptions(bool showing)
{
    if (m_exportButton)
        m_exportButton->setShowingOptions(showing);
}

void ExportFlow::chooseExportFolder()
{
    setShowingExportOptions(false);
    // The panel opens once the popover is gone.
    QTimer::singleShot(0, this, &ExportFlow::runExportFolderPanel);
}

void ExportFlow::runExportFolderPanel()
{
    OpenPanelRequest request;
    request.title = tr("Choose Export Folder");
    request.prompt = tr("Choose");
    request.canCreateDirectories = true;
    const std::optional<QUrl> chosen = m_dialogs.chooseFolder(dialogParent(), request);
    // No value and an empty URL both mean that nothing was chosen, and the configuration stays as
    // it was.
    if (chosen && !chosen->isEmpty()) {
        m_session.accessBroker().retainDestination(*chosen);
        // Stored even when the access could not be started: writing there then fails per job.
        BatchExportConfiguration configuration = m_exportSession.configuration();
        configuration.chosenFolder = *chosen;
        m_exportSession.setConfiguration(configuration);
    }
    setShowingExportOptions(true);
}

// Whatever can stop the run comes before makeExportPlan, because planning already creates
// subfolders on disk. Each early return also comes before the popover is closed, so the user can
// change the options and try again.
void ExportFlow::startExport()
{
    // A second run cannot start; planning now would only make folders for nothing.
    if (m_exportSession.isExporting())
        return;
    // The access check may open panels, so the mode is tested first: a run into a chosen folder
    // never asks about source folders.
    if (m_exportSession.configuration().destinationMode == ExportDestinationMode::sourceSubfolder
        && !ensureSourceFolderAccess())
        return;
    if (m_exportSession.configuration().collisionRule == CollisionRule::replace) {
        const AlertRequest confirmation{
            tr("Replace Existing Files?"),
            tr("Existing output files with matching names will be replaced. Source photos can never be replaced."),
            {tr("Replace and Export"), tr("Cancel")},
            AlertStyle::warning,
        };
        // The answer is the index into the button list above: 0 is "Replace and Export", and any
        // other result stops the run. Reordering the buttons means changing this test too.
        if (m_dialogs.alert(dialogParent(), confirmation) != 0)
            return;
    }
    setShowingExportOptions(false);
    // The included photos, not the jobs: skips and planning failures count towards the total.
    const qint64 batchCount = m_session.includedPhotos().size();
    // With 10 included photos of which planning skips 2, the plan holds 8 jobs while batchCount
    // stays 10. Both are read after the last dialog has closed, so they describe the same list.
    const BatchExportPlan plan = makeExportPlan();
    m_exportSession.start(plan, batchCount);
}

bool ExportFlow::ensureSourceFolderAccess()
{
    QList<QUrl> photoURLs;
    const QList<ImportedPhoto> photos = m_session.includedPhotos();
    photoURLs.reserve(photos.size());
    for (const ImportedPhoto &photo : photos)
        photoURLs.append(photo.url);

    // The broker calls back for a folder that needs the user's grant. The panels run inside this
    // call, so the outcome is final when it returns.
    const SandboxAccessBroker::SourceAccessOutcome outcome = m_session.accessBroker().ensureSourceFolderAccess(
        photoURLs, [this](const QUrl &sourceFolder, qsizetype position, qsizetype count) {
            return requestSourceFolderGrant(sourceFolder, position, count);
        });
    // Only a grant lets the export go on. Cancelling ends it silently, since the user has just
    // decided that; the other two outcomes raise a notice that says what to do next.
    switch (outcome.kind()) {
    case SandboxAccessBroker::SourceAccessOutcome::Kind::granted:
        return true;
    case SandboxAccessBroker::SourceAccessOutcome::Kind::cancelled:
        return false;
    case SandboxAccessBroker::SourceAccessOutcome::Kind::outsideScope:
        emit noticeRaised(
            tr("Choose the Source Folder"),
            tr("Select “%1” or one of its parent folders to allow this export.").arg(folderName(outcome.folder())));
        return false;
    case SandboxAccessBroker::SourceAccessOutcome::Kind::accessDenied:
        emit noticeRaised(
            tr("Folder Access Wasn’t Granted"),
            tr("Kelvra still cannot write beside the source photos. Please choose an export folder instead."));
        return false;
    }
    return false;
}

// Positions count from 0 and the title from 1, so position 1 of 3 reads "2 of 3". A single folder
// gets the title without numbers.
std::optional<QUrl> ExportFlow::requestSourceFolderGrant(const QUrl &sourceFolder, qsizetype position, qsizetype count)
{
    OpenPanelRequest request;
    // Numbered over all source folders, also those that need no panel.
    request.title = count > 1
        ? tr("Allow Access to Source Folder %1 of %2").arg(QString::number(position + 1), QString::number(count))
        : tr("Allow Access to Source Folder");
    // Both names go into one arg() call, which substitutes in a single pass. Chained calls would
    // replace a "%2" occurring in the subfolder's name.
    request.message = tr("To create “%1” beside these photos, select “%2” and click Allow.")
                          .arg(m_exportSession.configuration().sourceSubfolderName, folderName(sourceFolder));
    request.prompt = tr("Allow");
    // Starting one level up shows the source folder as an item that can be selected.
    request.startFolder = parentFolder(sourceFolder);
    const std::optional<QUrl> chosen = m_dialogs.chooseFolder(dialogParent(), request);
    // An empty URL becomes no value, so the broker sees either a real choice or none.
    if (chosen && chosen->isEmpty())
        return std::nullopt;
    return chosen;
}

BatchExportPlan ExportFlow::makeExportPlan() const
{
    // Photos, configuration, settings and recipes are read from the sessions at the moment of the
    // call; nothing is cached between runs.
    return m_planner.plan(m_session.includedPhotos(), m_exportSession.configuration(), m_exportSession.settings(),
                          m_session.recipeScope(), m_session.batchRecipe(), m_session.photoRecipes(),
                          m_session.photos());
}

void ExportFlow::setFolderOpener(FolderOpener opener)
{
    // Kept for sheets opened later and also handed to the one now open.
    m_folderOpener = std::move(opener);
    if (m_sheet)
        m_sheet->setFolderOpener(m_folderOpener);
}

void ExportFlow::setPlanner(ExportPlanner planner)
{
    m_planner = std::move(planner);
}

QWidget *ExportFlow::dialogParent() const
{
    // Looked up for each dialog, and null once the window's content is gone.
    return m_window ? m_window->window() : nullptr;
}

void ExportFlow::reportChanged(const std::optional<BatchExportReport> &report)
{
    // The same report announced again keeps its sheet, so the user does not see it close and
    // reopen.
    if (m_sheet && report && m_sheet->report().id == report->id)
        return;
    // The sheet shows the session's report and nothing else: a report cleared or replaced
    // elsewhere takes its sheet along, without opening any folder.
    if (BatchExportReportSheet *stale = std::exchange(m_sheet, nullptr))
        stale->reject();
    if (report)
        showReportSheet(*report);
}

void ExportFlow::showReportSheet(const BatchExportReport &report)
{
    // The checkbox state starts from the preference, and the two connections below keep sheet and
    // preference in step while the sheet exists.
    auto *sheet = new BatchExportReportSheet(report, m_preferences.openExportFoldersAfterCompletion(), dialogParent());
    connect(sheet, &BatchExportReportSheet::dismissed, this, [this, sheet] { reportSheetDismissed(sheet); });
    sheet->setFolderOpener(m_folderOpener);
    connect(sheet, &BatchExportReportSheet::openExportFoldersEdited, &m_preferences,
            &Preferences::setOpenExportFoldersAfterCompletion);
    connect(&m_preferences, &Preferences::openExportFoldersAfterCompletionChanged, sheet,
            &BatchExportReportSheet::setOpenExportFolders);
    // Set before the sheet opens, so that a receiver of reportSheetShown already finds it through
    // reportSheet().
    m_sheet = sheet;
    sheet->open();
    emit reportSheetShown(sheet);
}

void ExportFlow::reportSheetDismissed(BatchExportReportSheet *sheet)
{
    // A replaced sheet may be dismissed after m_sheet has moved on, and must not clear the pointer
    // to its successor. Clearing it before dismissReport also means that the resulting change
    // finds no sheet left to reject.
    if (m_sheet == sheet)
        m_sheet = nullptr;
    const QUuid reportId = sheet->report().id;
    // Deletion waits for the event loop because this runs inside the sheet's own signal.
    sheet->deleteLater();
    // "Done" has opened the folders if asked to; every way out clears the report it showed.
    const std::optional<BatchExportReport> &current = m_exportSession.report();
    // If the sheet showed report A and the session now holds B, the ids differ and B is left in
    // place.
    if (current && current->id == reportId)
        m_exportSession.dismissReport();
}

} // namespace Tessary
