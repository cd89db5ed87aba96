#pragma once

#include "App/ExportSession.h"
#include "App/ImportOutcome.h"
#include "App/PhotoSession.h"
#include "App/PreviewLoader.h"
#include "App/Window/PresentedError.h"
#include "Features/Shell/Preview/PreviewBackdrop.h"
#include "Imaging/Preview/PreviewRenderQueue.h"
#include "Persistence/SandboxAccessBroker.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>
#include <stop_token>

class QSplitter;

namespace Tessary {

class DialogService;
class DropTargetOverlay;
class ExportFlow;
class InspectorView;
class LogoFlow;
class MainToolbar;
class PresetFlow;
class Preferences;
class PresetLibrary;
class PhotoSidebar;
class PreviewPane;

// The whole content of one main window: the toolbar over three columns (the photo sidebar, the
// preview pane and the inspector) in a splitter, the drop target over all of it, and the window's
// error alert. It owns the window's model objects for its lifetime (the folder-access broker, the
// photo session, the preview loader and the export session) and carries out every request its
// child views signal; they receive only values and setters. The preview pane alone drives a
// service itself: its own render queue.
//
// Each window has its own objects; windows share only what Shared names (the process's one preset
// library, the preferences and the dialogs) and the process-wide logo cache.
//
// Import: the toolbar's "Add Photos…" and "Add Folder…" panels and drops of local files anywhere
// over the window (text fields included) hand their URLs to importRoots. At most one alert follows
// an import: "No New Photos" when nothing new was found, "Some Files Weren’t Added" listing up to
// five failures. The selected photo is decoded for the preview whenever the selection changes; a
// failure of the photo still selected raises "Couldn’t Preview Photo".
//
// Presets: the toolbar's "Presets" button and its manager popover; saving, applying, renaming,
// duplicating and deleting are the PresetFlow's, whose notices come to this window's alert.
//
// Logos: the inspector's logo card asks the LogoFlow to import (open panel, managed store) or
// remove the active recipe's logo; its notices come to this window's alert.
//
// Export: the toolbar's export button and its options popover, the checks before a run, the run's
// progress in the preview pane and the report sheet are the ExportFlow's, whose notices come to
// this window's alert.
//
// The keyboard: Tab and Shift+Tab walk every control in reading order, whenever it was made: the
// toolbar, the sidebar, the preview's controls, the inspector's cards top to bottom, then its
// export panel.
//
// Alerts are shown through the DialogService, one at a time, on a later turn of the event loop
// than the one that raised them; a raise while one is shown replaces any not yet shown.
//
// GUI thread only. Closing the window (or destroying the view) cancels a running export and stops
// all folder access.
class ContentView : public QWidget
{
    Q_OBJECT

public:
    // What every main window of the process shares; all of it outlives the window.
    struct Shared
    {
        PresetLibrary &presetLibrary;
        Preferences &preferences;
        DialogService &dialogs;
    };

    // The window's background work; the defaults are the real operations (tests substitute fakes).
    struct Operations
    {
        PhotoSession::ScanOperation scan = &PhotoSession::defaultScan;
        PhotoSession::LoadOperation load = &PhotoSession::defaultLoad;
        PreviewLoader::DecodeOperation decodePreview = PreviewLoader::defaultDecodeOperation();
        PreviewRenderQueue::RenderOperation renderPreview = PreviewRenderQueue::defaultRenderOperation();
        ExportSession::ExportOperation exportJob = &ExportSession::defaultExport;
        // The folder-access broker's calls.
        SandboxAccessBroker::StartAccess startAccess = SandboxAccessBroker::defaultStartAccess();
        SandboxAccessBroker::StopAccess stopAccess = SandboxAccessBroker::defaultStopAccess();
        SandboxAccessBroker::IsDirectory isDirectory = SandboxAccessBroker::defaultIsDirectory();
    };

    // The smallest content, in device-independent pixels.
    static constexpr int minimumWidth = 900;
    static constexpr int minimumHeight = 684;
    // Column widths: minimum, ideal and (0: none) maximum.
    struct ColumnWidths
    {
        int minimum;
        int ideal;
        int maximum;
    };
    static constexpr ColumnWidths sidebarWidths{230, 280, 360};
    static constexpr ColumnWidths previewWidths{440, 720, 0};
    static constexpr ColumnWidths inspectorWidths{280, 320, 380};

    explicit ContentView(Shared shared, QWidget *parent = nullptr);
    ContentView(Shared shared, Operations operations, QWidget *parent = nullptr);
    ~ContentView() override;

    ContentView(const ContentView &) = delete;
    ContentView &operator=(const ContentView &) = delete;

    // The alert for an import's outcome: "No New Photos" when nothing new was found and nothing
    // failed; "Some Files Weren’t Added" with one "name: message" line for each of the first five
    // failures and "…and N more." for the rest; none for a clean import.
    static std::optional<PresentedError> importMessage(const ImportOutcome &outcome);

    // The open panels' filter: every image type the system's MIME database knows, by extension.
    static QStringList imageNameFilters();

    // Hands the files and folders to the photo session's import (refused without a word while
    // another import runs) and raises the alert its outcome calls for when it ends. Returns at once.
    void importRoots(const QList<QUrl> &roots);

    // Queues the alert and shows it on a later turn of the event loop. Alerts raised while one
    // waits or shows follow it, each in turn, in the order raised.
    void raiseError(const PresentedError &error);
    // The alert shown now, or the next one to show; none once every raised alert was dismissed.
    std::optional<PresentedError> presentedError() const;

    bool isExporting() const;
    // A drag of local files is over the window.
    bool isDropTargeted() const { return m_isDropTargeted; }

    // The window's disappearance: cancels a running export, then stops all folder access. Safe to
    // call more than once.
    void stopAllAccess();

    PresetLibrary &presetLibrary() const { return m_shared.presetLibrary; }
    PhotoSession &session() const { return *m_session; }
    PreviewLoader &previewLoader() const { return *m_previewLoader; }
    ExportSession &exportSession() const { return *m_exportSession; }

    MainToolbar *toolbar() const { return m_toolbar; }
    QSplitter *splitter() const { return m_splitter; }
    PhotoSidebar *sidebar() const { return m_sidebar; }
    PreviewPane *previewPane() const { return m_previewPane; }
    QWidget *inspectorColumn() const;
    InspectorView *inspector() const { return m_inspector; }
    DropTargetOverlay *dropOverlay() const { return m_dropOverlay; }
    ExportFlow *exportFlow() const { return m_exportFlow; }
    PresetFlow *presetFlow() const { return m_presetFlow; }
    LogoFlow *logoFlow() const { return m_logoFlow; }

    // At least minimumWidth × minimumHeight, and never less than the columns' minimums need.
    QSize minimumSizeHint() const override;

signals:
    void isDropTargetedChanged(bool targeted);
    // An import started by importRoots has ended (its alert, if any, raised).
    void importFinished(const Tessary::ImportOutcome &outcome);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void buildColumns(const Operations &operations);
    void bindState();
    void bindInspector();

    // The add menu's two panels.
    void choosePhotos();
    void chooseFolder();

    void loadSelectedPreview();

    // A flow's notice, as one of the window's alerts.
    void raiseNotice(const QString &title, const QString &message);

    void refreshControls();
    void refreshTitle();
    void refreshBackdrop();
    void placeToolbarUnderlay();
    bool isDark() const;
    PreviewBackdrop previewBackdrop() const;
    void setPreviewBackdrop(PreviewBackdrop backdrop);

    void presentAlerts();

    // Drops of local files anywhere over the window.
    bool handleDragEvent(QEvent *event);
    void setDropTargeted(bool targeted);

    Shared m_shared;
    // Created before the session and destroyed after it: the session holds a reference.
    std::unique_ptr<SandboxAccessBroker> m_accessBroker;
    std::unique_ptr<PhotoSession> m_session;
    std::unique_ptr<PreviewLoader> m_previewLoader;
    std::unique_ptr<ExportSession> m_exportSession;

    QList<PresentedError> m_presentedErrors;
    bool m_alertScheduled = false;
    bool m_presentingAlert = false;
    bool m_isDropTargeted = false;
    // The running preview decode of the selection; stopped when the selection changes.
    std::stop_source m_previewDecode;

    MainToolbar *m_toolbar = nullptr;
    QSplitter *m_splitter = nullptr;
    PhotoSidebar *m_sidebar = nullptr;
    PreviewPane *m_previewPane = nullptr;
    InspectorView *m_inspector = nullptr;
    DropTargetOverlay *m_dropOverlay = nullptr;
    ExportFlow *m_exportFlow = nullptr;
    PresetFlow *m_presetFlow = nullptr;
    LogoFlow *m_logoFlow = nullptr;
};

} // namespace Tessary
