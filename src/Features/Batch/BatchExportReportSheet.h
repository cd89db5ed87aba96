#pragma once

#include "Models/BatchExportReport.h"

#include <QDialog>
#include <QUrl>

#include <functional>

namespace Tessary {

class BatchExportReportView;

// The export report as a window-modal dialog over the main window (shown with open(), it does
// not block). GUI thread only.
//
// Ways out, each ending in dismissed (the window clears its report there and may then
// delete the sheet with deleteLater; the sheet touches nothing of its own after the call):
//   - "Done" (or Return): while the open-folders preference is on, opens every output folder of
//     the report through the folder opener, in the report's order, then dismisses. The
//     preference is read at the moment of the press, so ticking the sheet's own checkbox first
//     counts.
//   - Escape or the window's close button: dismisses without opening anything.
// The sheet closes itself in every case; dismissed is emitted once.
class BatchExportReportSheet : public QDialog
{
    Q_OBJECT

public:
    // Opens one folder in the file manager. Its outcome is not looked at: a folder that cannot be
    // opened (deleted meanwhile) is passed over without a message.
    using FolderOpener = std::function<void(const QUrl &folder)>;

    // `window`: the main window the sheet is modal to. `openExportFolders`: the current value of
    // the "openExportFoldersAfterCompletion" preference.
    BatchExportReportSheet(const BatchExportReport &report, bool openExportFolders, QWidget *window);
    ~BatchExportReportSheet() override;

    BatchExportReportView *view() const { return m_view; }
    const BatchExportReport &report() const;

    // The preference changed elsewhere (the settings, another window).
    void setOpenExportFolders(bool on);
    bool openExportFolders() const;

    // The default opens with QDesktopServices::openUrl (the desktop's file manager).
    void setFolderOpener(FolderOpener opener);
    static void openWithDesktop(const QUrl &folder);

    void done(int result) override;

signals:
    // The checkbox was ticked or cleared: the window writes the preference.
    void openExportFoldersEdited(bool on);
    // The sheet closed, by whichever way out, after any folders were opened; emitted once. A
    // receiver may schedule the sheet's deletion.
    void dismissed();

private:
    BatchExportReportView *m_view = nullptr;
    FolderOpener m_folderOpener = &BatchExportReportSheet::openWithDesktop;
    bool m_finished = false;
};

} // namespace Tessary
