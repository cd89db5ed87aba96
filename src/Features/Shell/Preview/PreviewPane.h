#pragma once

#include "Features/Shell/Preview/PreviewBackdrop.h"
#include "Imaging/Preview/PreviewRenderQueue.h"
#include "Models/BatchExportProgress.h"
#include "Models/ImportedPhoto.h"
#include "Models/RenderRecipe.h"

#include <QUrl>
#include <QWidget>

#include <optional>

class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace Tessary {

class EmptyStateView;
class ExportProgressOverlay;

// The window's centre column: the selected photo framed with the active recipe, drawn by the
// export's own layout and drawing, on the chosen workspace backdrop; during an export the
// progress overlay over it; the backdrop menu in its top trailing corner. GUI thread only.
//
// The pane is the one view that drives a service itself: it owns the window's render queue for
// its whole life and hands it every new pair of photo and recipe. The pair's identity is the
// photo's URL (none without a photo) and the recipe; a setter that leaves the identity as it was
// sends nothing, so neither the decoded image, the photo's metadata nor the backdrop re-render.
// When the photo changes to another one without passing through none, the queue is first
// cleared, so the previous photo's picture is never shown for the new one.
//
// Everything else comes from the setters, which the window calls whenever its state changes:
// the photo as decoded for the preview (none while nothing is selected and while a decode runs),
// the active recipe, the backdrop, whether a decode or an export runs and the export's progress.
// The backdrop menu reports a choice through backdropEdited (also of the current backdrop) after
// showing it; the window stores it for the current appearance.
//
// What the pane shows, the first that applies: "Decoding selected preview…" while a decode runs;
// the "Ready for a Photo" empty state without a photo; the queue's image, scaled to fit within a
// 42 px margin with a soft shadow; "Preview Unavailable" with the queue's error text; else
// "Rendering preview…". The pane raises no alert of its own. Every state is drawn in the
// backdrop's foreground colours, so it reads on any backdrop in either appearance.
class PreviewPane : public QWidget
{
    Q_OBJECT

public:
    enum class Content {
        decoding,
        empty,
        preview,
        unavailable,
        rendering,
    };

    static constexpr int imagePadding = 42;
    static constexpr qreal shadowBlurRadius = 18;
    static constexpr qreal shadowOffsetY = 8;
    static constexpr int backdropMenuPadding = 12;

    // The render queue draws with PreviewRenderer (the default logo store), or with `render` where
    // given (tests).
    explicit PreviewPane(QWidget *parent = nullptr);
    explicit PreviewPane(PreviewRenderQueue::RenderOperation render, QWidget *parent = nullptr);
    ~PreviewPane() override;

    void setPhoto(const std::optional<ImportedPhoto> &photo);
    const std::optional<ImportedPhoto> &photo() const { return m_photo; }

    void setRecipe(const RenderRecipe &recipe);
    const RenderRecipe &recipe() const { return m_recipe; }

    void setBackdrop(PreviewBackdrop backdrop);
    PreviewBackdrop backdrop() const { return m_backdrop; }

    // The preview decode of the selected photo runs.
    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }

    void setExporting(bool exporting);
    bool isExporting() const { return m_exporting; }
    // None before the export session has published any figures.
    void setExportProgress(const std::optional<BatchExportProgress> &progress);

    Content content() const;
    const PreviewRenderQueue &renderQueue() const { return *m_queue; }

    // Where an image of `imageSize` is drawn within `area`: inside the padding, its aspect ratio
    // kept, as large as fits (scaled up or down), centred. Empty when nothing fits.
    static QRect fittedImageRect(const QSize &imageSize, const QRect &area);

    // "Framed preview of IMG_0042.jpg": the file name with its extension.
    static QString previewAccessibleName(const ImportedPhoto &photo);

signals:
    void backdropEdited(Tessary::PreviewBackdrop backdrop);
    // Stop the running export (the progress overlay's "Cancel" and Escape).
    void exportCancelRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildContent();
    void buildBackdropMenu();
    void sendRenderRequest();
    void refresh();
    void applyBackdrop();
    void placeBackdropMenu();
    void chooseBackdrop(PreviewBackdrop backdrop);

    struct RenderKey
    {
        std::optional<QUrl> photoID;
        RenderRecipe recipe;
        friend bool operator==(const RenderKey &, const RenderKey &) = default;
    };

    std::optional<ImportedPhoto> m_photo;
    RenderRecipe m_recipe;
    PreviewBackdrop m_backdrop = PreviewBackdrop::white;
    bool m_loading = false;
    bool m_exporting = false;
    std::optional<RenderKey> m_lastKey;

    PreviewRenderQueue *m_queue = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_decodingPage = nullptr;
    QWidget *m_emptyPage = nullptr;
    EmptyStateView *m_emptyState = nullptr;
    QWidget *m_previewPage = nullptr;
    QWidget *m_unavailablePage = nullptr;
    EmptyStateView *m_unavailableState = nullptr;
    QWidget *m_renderingPage = nullptr;
    ExportProgressOverlay *m_overlay = nullptr;
    QToolButton *m_backdropButton = nullptr;
    QMenu *m_backdropMenu = nullptr;
};

} // namespace Tessary
