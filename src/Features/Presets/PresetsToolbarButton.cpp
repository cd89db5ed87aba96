/*
 * Keeps no open flag of its own: the popover's state is the only one, read by isShowingPresets and
 * written through setShowingPresets. A click takes that same path with the state reversed.
 */
#include "Features/Presets/PresetsToolbarButton.h"

#include "Shared/UI/AnchoredPopover.h"
#include "Shared/UI/Icons.h"

using namespace Qt::StringLiterals;

namespace Tessary {

PresetsToolbarButton::PresetsToolbarButton(QWidget *parent)
    : QToolButton(parent)
    , m_popover(new AnchoredPopover(this))
{
    setObjectName(u"presetsButton"_s);
    setText(tr("Presets"));
    setIcon(Icons::icon(u"square.stack.3d.up"_s));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setToolTip(tr("Save and apply reusable Kelvra settings"));
    // After setText: a text's mnemonic would replace the shortcut.
    setShortcut(QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_P));
    connect(this, &QToolButton::clicked, this, [this] { setShowingPresets(!isShowingPresets()); });
    // Forwarded from the popover rather than emitted in setShowingPresets, so that a change the
    // popover makes itself is reported too.
    connect(m_popover, &AnchoredPopover::openChanged, this, &PresetsToolbarButton::showingPresetsChanged);
}

PresetsToolbarButton::~PresetsToolbarButton() = default;

void PresetsToolbarButton::setExporting(bool exporting)
{
    setEnabled(!exporting);
}

bool PresetsToolbarButton::isShowingPresets() const
{
    return m_popover->isOpen();
}

void PresetsToolbarButton::setShowingPresets(bool showing)
{
    m_popover->setOpen(showing);
}

} // namespace Tessary
