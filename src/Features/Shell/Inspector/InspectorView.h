#pragma once

#include "Features/Shell/Inspector/Binding.h"
#include "Models/ExportFormat.h"
#include "Models/ExportSettings.h"
#include "Models/ImportedPhoto.h"
#include "Models/RecipeScope.h"
#include "Models/RenderRecipe.h"

#include <QLocale>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace Tessary {

class EmptyStateView;
class InspectorCards;

// The main window's right-hand column. With a photo selected: the editing cards in a vertical
// scroll area and, pinned below them, the export panel (the "Summary" of the active recipe and
// export settings, the export button and a note). Without one: the "No Selection" empty state
// alone. It keeps no state of its own beyond what it shows: the window hands it its state through
// the setters, the cards write through the bindings, and the export button signals
// exportRequested (the window opens the export options on the toolbar's export button). GUI
// thread only.
class InspectorView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int panelPadding = 12;
    static constexpr int panelSpacing = 10;

    InspectorView(RecipeBinding recipe, RecipeScopeBinding recipeScope, QWidget *parent = nullptr);
    ~InspectorView() override;

    // The selected photo; none shows the empty state.
    void setPhoto(const std::optional<ImportedPhoto> &photo);
    const std::optional<ImportedPhoto> &photo() const { return m_photo; }
    // Photos in the list (the scope card shows from two).
    void setPhotoCount(qint64 count);
    // Photos an export would include (the export button).
    void setExportPhotoCount(qint64 count);
    qint64 exportPhotoCount() const { return m_exportPhotoCount; }
    // The active recipe as it now is: the cards update in place and the summary follows.
    void setRecipe(const RenderRecipe &recipe);
    void setRecipeScope(RecipeScope scope);
    // Only read: the format in the summary and the button.
    void setExportSettings(const ExportSettings &settings);
    void setExporting(bool exporting);
    bool isExporting() const { return m_exporting; }

    bool showsEmptyState() const;

    // "120 px frame · Border · Bottom Right; System 48 px · logo off · JPEG, sRGB": the border
    // width in the locale with 0 fraction digits for pixels and 1 for percent (ties to even), the
    // caption (or "caption off"), the logo, the export format and the output profile.
    static QString summary(const RenderRecipe &recipe, const ExportSettings &settings,
                           const QLocale &locale = QLocale());
    // "Export JPEG…" below two photos, "Export 3 Photos…" from two.
    static QString exportButtonTitle(qint64 exportPhotoCount, ExportFormat format);
    static bool isExportEnabled(qint64 exportPhotoCount, bool exporting);

    InspectorCards *cards() const { return m_cards; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *exportPanel() const { return m_exportPanel; }
    QLabel *summaryLabel() const { return m_summary; }
    QPushButton *exportButton() const { return m_exportButton; }
    EmptyStateView *emptyState() const { return m_emptyState; }

signals:
    // The logo card's requests: a logo to import, the recipe's logo to remove.
    void logoImportRequested();
    void logoRemoveRequested();
    // The export button.
    void exportRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildExportPanel();
    void refreshSummary();
    void refreshExportButton();
    void paintExportButton();

    std::optional<ImportedPhoto> m_photo;
    qint64 m_exportPhotoCount = 0;
    RenderRecipe m_recipe;
    ExportSettings m_exportSettings;
    bool m_exporting = false;

    QStackedWidget *m_pages = nullptr;
    EmptyStateView *m_emptyState = nullptr;
    QWidget *m_editingPage = nullptr;
    QScrollArea *m_scroll = nullptr;
    InspectorCards *m_cards = nullptr;
    QWidget *m_exportPanel = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_exportButton = nullptr;
};

} // namespace Tessary
