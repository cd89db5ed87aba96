#pragma once

#include "Models/BatchExportReport.h"

#include <QWidget>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace Tessary {

// How a finished export run went: a title that depends on whether anything failed, the four
// counts, the failures with their messages, the checkbox for opening the output folders and the
// "Done" button. GUI thread only.
//
// The view shows the report and the preference it is given and writes nothing itself: ticking
// the checkbox reports the new value through openExportFoldersEdited (the window stores it in
// the preference, which then applies to this report's "Done" too); "Done" calls dismiss. The
// file names and messages are shown as plain text, exactly as stored.
class BatchExportReportView : public QWidget
{
    Q_OBJECT

public:
    BatchExportReportView(const BatchExportReport &report, bool openExportFolders, QWidget *parent = nullptr);
    ~BatchExportReportView() override;

    const BatchExportReport &report() const { return m_report; }

    bool openExportFolders() const { return m_openExportFolders; }
    void setOpenExportFolders(bool on);

    // The "Done" button (the dialog that hosts the view makes it its default button).
    QPushButton *doneButton() const { return m_doneButton; }

    // "Export Complete" without failures, "Export Finished with Issues" with any.
    static QString title(const BatchExportReport &report);
    // "3 exported · 0 skipped · 1 cancelled · 2 failed" (plain digits, middle dots).
    static QString countsText(const BatchExportReport &report);
    // The same with commas, for screen readers.
    static QString countsAccessibleText(const BatchExportReport &report);
    // "Open export folder when done" for fewer than two output folders, "… folders …" otherwise.
    static QString openFoldersTitle(const BatchExportReport &report);
    // 340 with failures, 180 without; the width is at least minimumContentWidth.
    static int minimumHeightFor(const BatchExportReport &report);
    static constexpr int minimumContentWidth = 480;

signals:
    void openExportFoldersEdited(bool on);
    // "Done".
    void doneRequested();

private:
    void build();
    QWidget *buildTitleRow();
    QWidget *buildFailureList();
    QCheckBox *buildOpenFoldersBox();
    QHBoxLayout *buildButtonRow();
    QWidget *makeFailureRow(const BatchExportFailure &failure, QWidget *parent);

    BatchExportReport m_report;
    bool m_openExportFolders = true;

    QCheckBox *m_openFoldersBox = nullptr;
    QPushButton *m_doneButton = nullptr;
};

} // namespace Tessary
