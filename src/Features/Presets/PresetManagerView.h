#pragma once

#include "Persistence/PhotoPreset.h"

#include <QList>
#include <QUuid>
#include <QWidget>

#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

namespace Tessary {

class EmptyStateView;
class PresetLibrary;

// The content of the presets popover: the header with "Save Current…", a warning banner while the
// library's file could not be read, the list of presets (or "No Presets"), and the action row
// "Apply", "Rename…", "Duplicate", "Delete" for the selected preset. A fixed 440 × 350.
//
// It reads and observes the library but never writes it: every action is a request signalled to
// the window. The only state of its own is the selection, kept pointing at a listed preset:
//  - prepareForOpening() (the user opens the popover) clears it and selects the first preset;
//  - when the ordered list of ids changes, a selection that left the list moves to the first
//    preset, and an empty selection takes the first preset; otherwise it stays.
// The action row is disabled without a selection. GUI thread only; the library outlives the view.
class PresetManagerView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int fixedWidth = 440;
    static constexpr int fixedHeight = 350;

    explicit PresetManagerView(PresetLibrary &library, QWidget *parent = nullptr);
    ~PresetManagerView() override;

    const std::optional<QUuid> &selection() const { return m_selection; }
    // As a click on the preset's row; none clears the selection.
    void setSelection(const std::optional<QUuid> &id);

    // The user opens the popover: the selection starts again from the first preset.
    void prepareForOpening();

    QPushButton *saveCurrentButton() const { return m_saveCurrent; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *renameButton() const { return m_rename; }
    QPushButton *duplicateButton() const { return m_duplicate; }
    QPushButton *deleteButton() const { return m_delete; }
    QWidget *actionRow() const { return m_actionRow; }
    // The warning banner (hidden while the library's file was read) and its text.
    QWidget *banner() const { return m_banner; }
    QLabel *bannerText() const { return m_bannerText; }
    EmptyStateView *emptyState() const { return m_emptyState; }
    QListWidget *list() const { return m_list; }
    // The ids of the listed rows, in list order.
    QList<QUuid> listedIDs() const { return m_listedIDs; }

signals:
    void selectionChanged(const std::optional<QUuid> &id);
    // "Save Current…".
    void saveCurrentRequested();
    // The action row's buttons, for the selected preset.
    void applyRequested(const QUuid &id);
    void renameRequested(const QUuid &id);
    void duplicateRequested(const QUuid &id);
    void deleteRequested(const QUuid &id);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader();
    void buildBanner();
    void buildList();
    void buildActionRow();
    void presetsChanged(const QList<PhotoPreset> &presets);
    void refreshBanner();
    void fillList(const QList<PhotoPreset> &presets);
    // Each row as tall as its wrapped name needs at the list's width.
    void fitRowHeights();
    void showSelection();
    // Emits the request for the selected preset; nothing without a selection.
    void requestForSelection(void (PresetManagerView::*request)(const QUuid &));
    void applyProminentColors();

    PresetLibrary &m_library;

    std::optional<QUuid> m_selection;
    QList<QUuid> m_listedIDs;
    bool m_fillingList = false;
    bool m_applyingColors = false;

    QPushButton *m_saveCurrent = nullptr;
    QWidget *m_banner = nullptr;
    QLabel *m_bannerSymbol = nullptr;
    QLabel *m_bannerText = nullptr;
    EmptyStateView *m_emptyState = nullptr;
    QListWidget *m_list = nullptr;
    QWidget *m_actionRow = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_rename = nullptr;
    QPushButton *m_duplicate = nullptr;
    QPushButton *m_delete = nullptr;
};

} // namespace Tessary
