/*
 * Presents the report view as a window-modal dialog and brings acceptance and rejection together
 * in done(). The view holds the report and the checkbox state, so the accessors forward to it.
 * Pressing the view's button runs accept, which reaches done() with Accepted. From there the
 * dialog closes first, wanted folders open next and dismissed goes out at the end.
 */
#include "Features/Batch/BatchExportReportSheet.h"

#include "Features/Batch/BatchExportReportView.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QVBoxLayout>

namespace Tessary {

BatchExportReportSheet::BatchExportReportSheet(const BatchExportReport &report, bool openExportFolders, QWidget *window)
    : QDialog(window)
{
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new BatchExportReportView(report, openExportFolders, this);
    connect(m_view, &BatchExportReportView::doneRequested, this, &QDialog::accept);
    layout->addWidget(m_view);
    setWindowTitle(BatchExportReportView::title(report));
    connect(m_view, &BatchExportReportView::openExportFoldersEdited, this,
            &BatchExportReportSheet::openExportFoldersEdited);
    // Return presses "Done" wherever the focus is in the sheet.
    m_view->doneButton()->setAutoDefault(true);
    m_view->doneButton()->setDefault(true);
    m_view->doneButton()->setFocus();
}

BatchExportReportSheet::~BatchExportReportSheet() = default;

const BatchExportReport &BatchExportReportSheet::report() const
{
    return m_view->report();
}

void BatchExportReportSheet::setOpenExportFolders(bool on)
{
    m_view->setOpenExportFolders(on);
}

bool BatchExportReportSheet::openExportFolders() const
{
    return m_view->openExportFolders();
}

// An empty function turns folder opening off, since done() tests the opener before its loop.
void BatchExportReportSheet::setFolderOpener(FolderOpener opener)
{
    m_folderOpener = std::move(opener);
}

void BatchExportReportSheet::openWithDesktop(const QUrl &folder)
{
    QDesktopServices::openUrl(folder);
}

void BatchExportReportSheet::done(int result)
{
    QDialog::done(result);
    // A repeated call still reaches QDialog::done, but stops here so that folders don't open twice
    // and dismissed isn't emitted again.
    if (m_finished)
        return;
    m_finished = true;
    // Only "Done" accepts; Escape and the close button reject.
    if (result == QDialog::Accepted && m_view->openExportFolders() && m_folderOpener) {
        // The loop walks its own list, independent of the view while the opener runs.
        const QList<QUrl> folders = m_view->report().outputFolders;
        for (const QUrl &folder : folders)
            m_folderOpener(folder);
    }
    // Last: the window may schedule the sheet's deletion here.
    emit dismissed();
}

} // namespace Tessary
