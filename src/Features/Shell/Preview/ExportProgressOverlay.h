#pragma once

#include "Models/BatchExportProgress.h"

#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QShortcut;

namespace Tessary {

// The preview pane's overlay while an export runs: the pane dimmed, and in its centre a card with
// a progress bar, one line saying how far the run is, and "Cancel". GUI thread only.
//
// The overlay covers its parent widget (the pane) and follows its size. The pane shows it exactly
// while an export runs (setExporting) and hands it the export session's progress (setProgress;
// none before the first figures). It keeps no state of its own beyond what it shows.
//
// "Cancel" calls the cancel action; so does Escape anywhere in the pane's window while the overlay
// is shown (a window-wide shortcut: no other Escape shortcut of the main window may be active at
// the same time, or Qt reports the key as ambiguous and neither runs). Cancelling does not hide
// the overlay: the pane hides it when the run has ended.
class ExportProgressOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit ExportProgressOverlay(QWidget *pane);
    ~ExportProgressOverlay() override;

    // Shows (true) or hides (false) the overlay over the whole pane.
    void setExporting(bool exporting);
    bool isExporting() const { return m_exporting; }

    void setProgress(const std::optional<BatchExportProgress> &progress);
    const std::optional<BatchExportProgress> &progress() const { return m_progress; }

    // "Exporting 3 of 10: IMG_0042.jpg" (plain digits, the file name verbatim), or
    // "Preparing export…" without progress.
    static QString statusText(const std::optional<BatchExportProgress> &progress);
    // What a screen reader says for the bar: "3 of 10", or "Preparing".
    static QString accessibleProgressValue(const std::optional<BatchExportProgress> &progress);
    // The bar's position in steps of barRange: the progress fraction (0 for a total below 1),
    // held within the bar.
    static int barValue(const std::optional<BatchExportProgress> &progress);
    static constexpr int barRange = 1000;
    static constexpr int barWidth = 260;

signals:
    // Stop the running export ("Cancel" or Escape).
    void cancelRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    bool m_exporting = false;
    std::optional<BatchExportProgress> m_progress;
    QWidget *m_card = nullptr;
    QProgressBar *m_bar = nullptr;
    QWidget *m_status = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QShortcut *m_escape = nullptr;
};

} // namespace Tessary
