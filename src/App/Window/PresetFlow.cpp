/*
 * Carries out the preset manager's requests: save, apply, rename, duplicate and delete. The
 * manager's signals arrive with at most a preset id; the flow asks the user where a name or a
 * confirmation is needed, then calls the library or, to apply a preset, the photo and export
 * sessions. What the library throws in a save, rename, duplicate or delete is caught here and
 * leaves as noticeRaised. The prompts run event loops, so state is read after them, or looked up
 * again by id.
 */
#include "App/Window/PresetFlow.h"

#include "App/ExportSession.h"
#include "App/PhotoSession.h"
#include "Features/Presets/PresetManagerView.h"
#include "Features/Presets/PresetsToolbarButton.h"
#include "Persistence/PresetLibrary.h"
#include "Shared/UI/AnchoredPopover.h"
#include "Shared/UI/DialogService.h"
#include "Shared/UserFacingError.h"

#include <QWidget>

#include <utility>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

// Null for an id no longer in the library. The result points into the list of presets, so callers
// copy what they need from it before a prompt or a change to the library can make it stale.
const PhotoPreset *findPreset(const PresetLibrary &library, const QUuid &id)
{
    for (const PhotoPreset &preset : library.presets()) {
        if (preset.id == id)
            return &preset;
    }
    return nullptr;
}

} // namespace

PresetFlow::PresetFlow(PresetLibrary &library, PhotoSession &session, ExportSession &exportSession,
                       DialogService &dialogs, PresetsToolbarButton *presetsButton, QWidget *window)
    : QObject(window)
    , m_library(library)
    , m_session(session)
    , m_exportSession(exportSession)
    , m_dialogs(dialogs)
    , m_presetsButton(presetsButton)
    , m_window(window)
{
    // The manager may outlive the flow (it lives in the button's popover): its requests end with
    // the flow.
    m_manager = new PresetManagerView(m_library);
    connect(m_manager, &PresetManagerView::saveCurrentRequested, this, &PresetFlow::saveCurrentPreset);
    connect(m_manager, &PresetManagerView::applyRequested, this, &PresetFlow::applyPreset);
    connect(m_manager, &PresetManagerView::renameRequested, this, &PresetFlow::renamePreset);
    connect(m_manager, &PresetManagerView::duplicateRequested, this, &PresetFlow::duplicatePreset);
    connect(m_manager, &PresetManagerView::deleteRequested, this, &PresetFlow::deletePreset);

    if (m_presetsButton) {
        PresetsToolbarButton *button = m_presetsButton;
        button->presetsPopover()->setContentWidget(m_manager);
        // The signal connected next tells only of changes, so an export already running must be
        // set here.
        button->setExporting(m_exportSession.isExporting());
        connect(&m_exportSession, &ExportSession::isExportingChanged, button, &PresetsToolbarButton::setExporting);
        // Each opening by the user starts from the first preset; a return from one of the
        // manager's own prompts is no opening.
        PresetManagerView *manager = m_manager;
        // The manager is the context and the lambda captures it, not the flow: the connection goes
        // on working without the flow and ends with the manager.
        connect(button, &PresetsToolbarButton::showingPresetsChanged, manager, [manager](bool showing) {
            if (showing)
                manager->prepareForOpening();
        });
    }
}

PresetFlow::~PresetFlow() = default;

bool PresetFlow::isShowingPresets() const
{
    return m_presetsButton && m_presetsButton->isShowingPresets();
}

void PresetFlow::setShowingPresets(bool showing)
{
    if (m_presetsButton)
        m_presetsButton->setShowingPresets(showing);
}

QWidget *PresetFlow::dialogParent() const
{
    return m_window ? m_window->window() : nullptr;
}

void PresetFlow::presentFailure(const QString &title, const std::exception_ptr &error)
{
    emit noticeRaised(title, UserFacingError::message(error));
}

std::optional<QString> PresetFlow::requestPresetName(const QString &title, const QString &prompt,
                                                     const QString &defaultValue)
{
    TextPromptRequest request;
    request.title = title;
    request.message = tr("Enter a name for this reusable collection of settings.");
    request.defaultValue = defaultValue;
    request.placeholder = tr("Preset name");
    // The confirming button comes first, Cancel second.
    request.buttons = {prompt, tr("Cancel")};
    return m_dialogs.textPrompt(dialogParent(), request);
}

void PresetFlow::saveCurrentPreset()
{
    const std::optional<QString> name = requestPresetName(tr("Save Preset"), tr("Save"), QString());
    // No value means the prompt was given up. An empty name is not filtered out here but passed on
    // to the library.
    if (!name)
        return;
    // Read after the prompt: its event loop may have let the settings change.
    const PresetPayload payload(m_session.activeRecipe(), m_exportSession.settings(), m_exportSession.configuration());
    try {
        m_library.save(*name, payload);
    } catch (...) {
        presentFailure(tr("Couldn’t Save Preset"), std::current_exception());
    }
}

void PresetFlow::applyPreset(const QUuid &id)
{
    const PhotoPreset *preset = findPreset(m_library, id);
    if (preset == nullptr)
        return;
    // Copied so that both sessions get the same payload, even if something reacting to the first
    // call changes the library.
    const PresetPayload payload = preset->payload;
    m_session.apply(payload);
    m_exportSession.apply(payload);
    setShowingPresets(false);
}

void PresetFlow::renamePreset(const QUuid &id)
{
    const PhotoPreset *preset = findPreset(m_library, id);
    if (preset == nullptr)
        return;
    // The old name is copied into the request before the prompt opens. Afterwards only the id is
    // used, as the preset may have moved or gone meanwhile.
    const std::optional<QString> name = requestPresetName(tr("Rename Preset"), tr("Rename"), preset->name);
    if (!name)
        return;
    try {
        m_library.rename(id, *name);
    } catch (...) {
        presentFailure(tr("Couldn’t Rename Preset"), std::current_exception());
    }
}

void PresetFlow::duplicatePreset(const QUuid &id)
{
    try {
        // Needs no lookup, as nothing of the preset is shown to the user first.
        m_library.duplicate(id);
    } catch (...) {
        presentFailure(tr("Couldn’t Duplicate Preset"), std::current_exception());
    }
}

void PresetFlow::deletePreset(const QUuid &id)
{
    const PhotoPreset *preset = findPreset(m_library, id);
    if (preset == nullptr)
        return;
    AlertRequest request;
    request.title = tr("Delete “%1”?").arg(preset->name);
    request.message = tr("This removes the saved preset. Imported logo assets and source photos are not changed.");
    request.buttons = {tr("Delete"), tr("Cancel")};
    request.style = AlertStyle::warning;
    // 0 is the index of Delete in the buttons above, so their order matters; with any other answer
    // the preset stays.
    if (m_dialogs.alert(dialogParent(), request) != 0)
        return;
    try {
        m_library.deletePreset(id);
    } catch (...) {
        presentFailure(tr("Couldn’t Delete Preset"), std::current_exception());
    }
}

} // namespace Tessary
