#pragma once

#include "Export/ExportPlanner.h"
#include "Features/Batch/BatchExportOptionsView.h"
#include "Features/Batch/BatchExportReportSheet.h"
#include "Models/BatchExportPlan.h"
#include "Models/BatchExportReport.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class QWidget;

namespace Tessary {

class DialogService;
class ExportSession;
class ExportToolbarButton;
class PhotoSession;
class Preferences;

// The main window's share of an export: the toolbar's export button with its options popover, the
// checks before a run (access to the source folders, confirming replacement), planning and
// starting the run, cancelling it, and the report sheet at its end. Planning, running, progress
// and the report's figures are the sessions' work; this object asks the user and hands on.
//
// Owned by the window; the sessions, the preferences, the dialog service and the export button
// must outlive it. GUI thread only. Every dialog runs modally through the dialog service, and the
// action that opens one waits for it; an answer other than the confirming one ends that action
// silently.
//
// The export button (a widget of the window's toolbar, which the flow does not own) is kept in
// step with the sessions: its title and enabled state follow the included photos, the format, an
// import and an export. The flow puts the export options view into its popover and keeps that
// view and the sessions in step both ways (the colour profile edits the active recipe only).
class ExportFlow : public QObject
{
    Q_OBJECT

public:
    using FolderOpener = BatchExportReportSheet::FolderOpener;

    // `window`: the window's content (the parent of this object); its top-level window is the
    // parent of the panels, alerts and report sheet.
    ExportFlow(PhotoSession &session, ExportSession &exportSession, Preferences &preferences, DialogService &dialogs,
               ExportToolbarButton *exportButton, QWidget *window);
    ~ExportFlow() override;

    ExportFlow(const ExportFlow &) = delete;
    ExportFlow &operator=(const ExportFlow &) = delete;

    // The options shown in the export button's popover.
    BatchExportOptionsView *optionsView() const { return m_options; }
    // The report sheet while one is shown.
    BatchExportReportSheet *reportSheet() const { return m_sheet; }

    // Whether the options popover is open (it may be hidden behind a modal dialog meanwhile).
    bool isShowingExportOptions() const;
    // Opens (the inspector's export button) or closes the options popover; it always hangs below
    // the toolbar's export button, and opens only while that button is visible.
    void setShowingExportOptions(bool showing);

    // The options' "Choose Folder…": closes the popover, and on the next turn of the event loop
    // runs the folder panel. A chosen folder becomes the configuration's chosen folder (its access
    // retained by the broker, the destination mode unchanged); then, in every case, the popover
    // opens again.
    void chooseExportFolder();

    // The options' "Start Export". Beside the sources: makes sure every source folder is
    // writable, asking for the missing ones (a refusal stops here, with a notice for a wrong or
    // inaccessible folder). Under "Replace Existing": asks first ("Replace and Export" goes on).
    // Then closes the popover, plans and starts the run over the included photos. A refusal leaves
    // the popover open. Does nothing while an export runs.
    void startExport();

    // True when every source folder of the included photos is writable (after asking for those
    // that were not).
    bool ensureSourceFolderAccess();

    // The grant panel for one source folder, `position` (from 0) of `count` source folders:
    // returns the folder the user chose, or none.
    std::optional<QUrl> requestSourceFolderGrant(const QUrl &sourceFolder, qsizetype position, qsizetype count);

    // The plan of the included photos with the current configuration, settings and recipes; no
    // photo of the list, excluded ones too, is written over. Makes the subfolders beside the
    // sources.
    BatchExportPlan makeExportPlan() const;

    // How the report's "Done" opens an output folder (the desktop's file manager by default).
    void setFolderOpener(FolderOpener opener);
    // The planner's file operations (the real file system by default).
    void setPlanner(ExportPlanner planner);

signals:
    // A report sheet was opened over the window.
    void reportSheetShown(Tessary::BatchExportReportSheet *sheet);
    // One of the flow's notices (a title and a message, for an alert with one "OK" button), for
    // the window to show; the action that raised it has ended.
    void noticeRaised(const QString &title, const QString &message);

private:
    void bindExportButton();
    void bindOptionsView();
    QWidget *dialogParent() const;
    void runExportFolderPanel();
    void reportChanged(const std::optional<BatchExportReport> &report);
    void showReportSheet(const BatchExportReport &report);
    void reportSheetDismissed(BatchExportReportSheet *sheet);

    PhotoSession &m_session;
    ExportSession &m_exportSession;
    Preferences &m_preferences;
    DialogService &m_dialogs;
    QPointer<ExportToolbarButton> m_exportButton;
    QPointer<QWidget> m_window;
    QPointer<BatchExportOptionsView> m_options;
    QPointer<BatchExportReportSheet> m_sheet;
    FolderOpener m_folderOpener = &BatchExportReportSheet::openWithDesktop;
    ExportPlanner m_planner;
};

} // namespace Tessary
