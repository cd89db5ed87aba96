#pragma once

#include "Features/Presets/PresetManagerView.h"
#include "Features/Presets/PresetsToolbarButton.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <exception>
#include <optional>

class QWidget;

namespace Tessary {

class DialogService;
class ExportSession;
class PhotoSession;
class PresetLibrary;

// The main window's preset operations, asked for by the preset manager in the toolbar's presets
// popover: save the current settings as a new preset, apply, rename, duplicate and delete one.
// The name prompt and the delete confirmation run modally through the dialog service while the
// popover stays up; a failure of the library is one of the window's notices, titled "Couldn’t …"
// (the library keeps whatever it holds afterwards: nothing is undone).
//
// A preset's settings are the active recipe (the batch recipe, or the selected photo's own in the
// "Selected Photo" scope) with the export settings and options; applying one makes its recipe the
// batch recipe in the "Entire Batch" scope and takes over its export settings, keeping the chosen
// folder and the concurrency.
//
// Owned by the window; the library, the sessions, the dialog service and the button must outlive
// it. GUI thread only.
class PresetFlow : public QObject
{
    Q_OBJECT

public:
    // `window`: the window's content (the parent of this object); its top-level window is the
    // parent of the prompts and alerts.
    PresetFlow(PresetLibrary &library, PhotoSession &session, ExportSession &exportSession, DialogService &dialogs,
               PresetsToolbarButton *presetsButton, QWidget *window);
    ~PresetFlow() override;

    PresetFlow(const PresetFlow &) = delete;
    PresetFlow &operator=(const PresetFlow &) = delete;

    // The manager shown in the presets button's popover.
    PresetManagerView *managerView() const { return m_manager; }

    bool isShowingPresets() const;
    void setShowingPresets(bool showing);

    // The modal name prompt: the text as typed when `prompt` (the first button) ended it; none
    // otherwise.
    std::optional<QString> requestPresetName(const QString &title, const QString &prompt, const QString &defaultValue);

    void saveCurrentPreset();
    // Closes the popover once the preset is found; an unknown id does nothing.
    void applyPreset(const QUuid &id);
    void renamePreset(const QUuid &id);
    void duplicatePreset(const QUuid &id);
    // Asks first ("Delete" deletes, anything else keeps the preset).
    void deletePreset(const QUuid &id);

signals:
    // One of the flow's notices (a title and a message, for an alert with one "OK" button), for
    // the window to show; the action that raised it has ended.
    void noticeRaised(const QString &title, const QString &message);

private:
    QWidget *dialogParent() const;
    void presentFailure(const QString &title, const std::exception_ptr &error);

    PresetLibrary &m_library;
    PhotoSession &m_session;
    ExportSession &m_exportSession;
    DialogService &m_dialogs;
    QPointer<PresetsToolbarButton> m_presetsButton;
    QPointer<QWidget> m_window;
    QPointer<PresetManagerView> m_manager;
};

} // namespace Tessary
