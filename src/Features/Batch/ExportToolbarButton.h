#pragma once

#include "Models/ExportFormat.h"

#include <QToolButton>

namespace Tessary {

class AnchoredPopover;

// The main window's export button: "Export Batch" for two or more included photos, else
// "Export " and the current format's name; the "square.and.arrow.up" symbol; Shift+Ctrl+E. It
// is disabled without included photos and while an import or an export runs (its shortcut
// then does nothing either). GUI thread only.
//
// It anchors the export options popover: a press toggles showingOptions (the window's
// "is showing export options" flag), and the popover opens below the button while the flag is
// on. Pressing the button while the popover is shown closes it. The window puts the options
// view into optionsPopover() and writes the flag with setShowingOptions (the inspector's export
// button, the export flow closing and reopening the popover around the folder panel); every
// change, also a click outside the popover or Escape, is reported by showingOptionsChanged.
class ExportToolbarButton : public QToolButton
{
    Q_OBJECT

public:
    explicit ExportToolbarButton(QWidget *parent = nullptr);
    ~ExportToolbarButton() override;

    void setIncludedPhotoCount(qint64 count);
    void setExportFormat(ExportFormat format);
    void setImporting(bool importing);
    void setExporting(bool exporting);

    qint64 includedPhotoCount() const { return m_includedPhotoCount; }
    ExportFormat exportFormat() const { return m_exportFormat; }

    AnchoredPopover *optionsPopover() const { return m_popover; }
    bool isShowingOptions() const;
    void setShowingOptions(bool showing);

    // "Export Batch" for two or more photos, else "Export JPEG", "Export PNG", …
    static QString title(qint64 includedPhotoCount, ExportFormat format);
    static bool isEnabledFor(qint64 includedPhotoCount, bool importing, bool exporting);

signals:
    void showingOptionsChanged(bool showing);

private:
    void refresh();

    AnchoredPopover *m_popover = nullptr;
    qint64 m_includedPhotoCount = 0;
    ExportFormat m_exportFormat = ExportFormat::jpeg;
    bool m_importing = false;
    bool m_exporting = false;
};

} // namespace Tessary
