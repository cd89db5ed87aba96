#pragma once

#include "Models/ImportedPhoto.h"

#include <QList>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <optional>

class QAction;
class QLabel;
class QListView;
class QProgressBar;
class QPushButton;
class QStackedLayout;

namespace Tessary {

class EmptyStateView;
class MetadataResizeHandle;
class PhotoListModel;
class SelectedPhotoMetadataPanel;
class SymbolLabel;

// The window's left column: the imported photos with their thumbnails, sizes and formats, a
// checkbox per photo for including it in the export, the selected photo's metadata panel and the
// footer with "Remove Highlighted" and "Clear List". GUI thread only.
//
// The sidebar owns no model data. The window hands it plain values through the setters (they
// take effect at once) and carries out the three requests it signals; the sidebar asks for no
// confirmation and changes nothing by itself, except the list's selection: a click on a row sets
// the sidebar's selection and reports it through selectedPhotoIDEdited, which the window writes
// to its session. A selection handed in through setSelectedPhotoID is not reported back.
//
// Keyboard: Ctrl+Backspace (or Ctrl+Delete) is "Remove Highlighted" and Ctrl+Shift+Backspace (or
// Ctrl+Shift+Delete) "Clear List", anywhere in the sidebar's window, each only while its button
// is enabled. A text field with the focus keeps these keys for itself.
//
// Its own state is the metadata panel's height (initialHeight at first), fitted to the selected
// photo each time the sidebar is shown and after every change of the selection, and changed by
// dragging the panel's handle (within 90…320 px).
class PhotoSidebar : public QWidget
{
    Q_OBJECT

public:
    explicit PhotoSidebar(QWidget *parent = nullptr);
    ~PhotoSidebar() override;

    // In the order shown (the session keeps them in file-name order).
    void setPhotos(const QList<ImportedPhoto> &photos);
    const QList<ImportedPhoto> &photos() const;

    // The highlighted photo's URL; one that names no listed photo highlights nothing.
    void setSelectedPhotoID(const std::optional<QUrl> &id);
    const std::optional<QUrl> &selectedPhotoID() const { return m_selectedPhotoID; }

    // Photos left out of the export; URLs of photos not listed are ignored.
    void setExcludedPhotoIDs(const QSet<QUrl> &excluded);
    const QSet<QUrl> &excludedPhotoIDs() const;

    // An import runs.
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }

    // An export runs: checkboxes and both footer buttons are disabled; rows can still be selected.
    void setExporting(bool exporting);
    bool isExporting() const { return m_exporting; }

    // The number of photos minus the distinct listed photos that are excluded.
    qint64 includedCount() const;
    static qint64 includedCount(const QList<ImportedPhoto> &photos, const QSet<QUrl> &excluded);
    // "Photos · 3 of 5 included" (plain digits).
    static QString countLine(qint64 included, qint64 total);

    // The first listed photo whose URL is the selection.
    std::optional<ImportedPhoto> selectedPhoto() const;

    // The metadata panel's height in px, and the height when the running handle drag began.
    double metadataHeight() const { return m_metadataHeight; }
    std::optional<double> metadataDragStart() const { return m_metadataDragStart; }
    // Sets the panel's height to the fit for the listed photo with this URL; keeps it when none is
    // listed under it.
    void fitMetadata(const std::optional<QUrl> &id);

signals:
    // The user changed the selection in the list (none: the highlight was removed).
    void selectedPhotoIDEdited(const std::optional<QUrl> &id);
    // Flip the inclusion of the photo with this URL (its checkbox).
    void inclusionToggled(const QUrl &url);
    // Remove the highlighted photo ("Remove Highlighted" or its shortcut, while enabled).
    void removeRequested();
    // Empty the list ("Clear List" or its shortcut, while enabled).
    void clearRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildEmptyPage();
    void buildListPage();
    QWidget *buildListArea();
    QWidget *buildListHeader();
    QListView *buildList();
    void buildLoadingCapsule();
    QWidget *buildMetadataHandle();
    QWidget *buildDivider();
    QWidget *buildFooter();
    void refresh();
    void applySelectionToList();
    void listSelectionChanged();
    void setMetadataHeight(double height);
    void metadataDragMoved(double translation);
    void placeLoadingCapsule();
    void applyLinkColors();
    void removeHighlighted();
    void clearList();

    std::optional<QUrl> m_selectedPhotoID;
    bool m_loading = false;
    bool m_exporting = false;
    double m_metadataHeight;
    std::optional<double> m_metadataDragStart;
    bool m_applyingSelection = false;

    PhotoListModel *m_model = nullptr;
    QStackedLayout *m_pages = nullptr;
    QWidget *m_emptyPage = nullptr;
    EmptyStateView *m_emptyState = nullptr;
    QProgressBar *m_emptyProgress = nullptr;
    QWidget *m_listPage = nullptr;
    QWidget *m_listArea = nullptr;
    QLabel *m_countLine = nullptr;
    QListView *m_list = nullptr;
    QWidget *m_loadingCapsule = nullptr;
    MetadataResizeHandle *m_handle = nullptr;
    SelectedPhotoMetadataPanel *m_metadataPanel = nullptr;
    SymbolLabel *m_footerNote = nullptr;
    QPushButton *m_removeButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QAction *m_removeAction = nullptr;
    QAction *m_clearAction = nullptr;
};

} // namespace Tessary
