#pragma once

#include <QToolButton>

namespace Tessary {

class AnchoredPopover;

// The main window's "Presets" button: the "square.stack.3d.up" symbol, Ctrl+Alt+P, disabled only
// while an export runs (its shortcut then does nothing either). GUI thread only.
//
// It anchors the preset manager's popover: a press toggles showingPresets (the window's "is
// showing presets" flag), and the popover opens below the button while the flag is on. The window
// puts the manager into presetsPopover() and writes the flag with setShowingPresets (applying a
// preset closes it); every change, also a click outside the popover or Escape, is reported by
// showingPresetsChanged. A pause behind a modal dialog of the popover's own actions is no change.
class PresetsToolbarButton : public QToolButton
{
    Q_OBJECT

public:
    explicit PresetsToolbarButton(QWidget *parent = nullptr);
    ~PresetsToolbarButton() override;

    void setExporting(bool exporting);

    AnchoredPopover *presetsPopover() const { return m_popover; }
    bool isShowingPresets() const;
    void setShowingPresets(bool showing);

signals:
    void showingPresetsChanged(bool showing);

private:
    AnchoredPopover *m_popover = nullptr;
};

} // namespace Tessary
