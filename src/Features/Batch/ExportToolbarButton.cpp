/*
 * Derives the export button's text, shortcut and enabled state from four inputs: photo count,
 * format, and the importing and exporting flags. Each setter drops an unchanged value, stores a
 * new one and calls refresh, which works everything out again. Whether the options are showing is
 * not stored here: it is read from and written to the popover, whose openChanged signal is passed
 * on as showingOptionsChanged.
 */
#include "Features/Batch/ExportToolbarButton.h"

#include "Shared/UI/AnchoredPopover.h"
#include "Shared/UI/Icons.h"

using namespace Qt::StringLiterals;

namespace Tessary {

ExportToolbarButton::ExportToolbarButton(QWidget *parent)
    : QToolButton(parent)
    , m_popover(new AnchoredPopover(this))
{
    setObjectName(u"exportButton"_s);
    setIcon(Icons::icon(u"square.and.arrow.up"_s));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setToolTip(tr("Review export settings and start exporting included photos"));
    setCheckable(false);
    // The new state is the opposite of what the popover reports at the moment of the click, so the
    // button needs no checked state of its own.
    connect(this, &QToolButton::clicked, this, [this] { setShowingOptions(!isShowingOptions()); });
    connect(m_popover, &AnchoredPopover::openChanged, this, &ExportToolbarButton::showingOptionsChanged);
    refresh();
}

ExportToolbarButton::~ExportToolbarButton() = default;

void ExportToolbarButton::setIncludedPhotoCount(qint64 count)
{
    if (count == m_includedPhotoCount)
        return;
    m_includedPhotoCount = count;
    refresh();
}

void ExportToolbarButton::setExportFormat(ExportFormat format)
{
    if (format == m_exportFormat)
        return;
    m_exportFormat = format;
    refresh();
}

void ExportToolbarButton::setImporting(bool importing)
{
    if (importing == m_importing)
        return;
    m_importing = importing;
    refresh();
}

void ExportToolbarButton::setExporting(bool exporting)
{
    if (exporting == m_exporting)
        return;
    m_exporting = exporting;
    refresh();
}

bool ExportToolbarButton::isShowingOptions() const
{
    return m_popover->isOpen();
}

void ExportToolbarButton::setShowingOptions(bool showing)
{
    m_popover->setOpen(showing);
}

QString ExportToolbarButton::title(qint64 includedPhotoCount, ExportFormat format)
{
    // Counts of 0 and 1 both fall through to the format's name, so the disabled button without
    // photos still names the format.
    if (includedPhotoCount >= 2)
        return tr("Export Batch");
    return tr("Export %1").arg(storedString(format));
}

bool ExportToolbarButton::isEnabledFor(qint64 includedPhotoCount, bool importing, bool exporting)
{
    return includedPhotoCount > 0 && !importing && !exporting;
}

// With 3 photos during an import this gives the batch title on a disabled button. A new input
// needs a setter that ends here.
void ExportToolbarButton::refresh()
{
    setText(title(m_includedPhotoCount, m_exportFormat));
    // setText replaces the shortcut with the text's mnemonic: set it again each time.
    setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_E));
    setEnabled(isEnabledFor(m_includedPhotoCount, m_importing, m_exporting));
}

} // namespace Tessary
