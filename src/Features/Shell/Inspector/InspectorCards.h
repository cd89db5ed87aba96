#pragma once

#include "Features/Shell/Inspector/Binding.h"
#include "Models/ImportedPhoto.h"
#include "Models/RecipeScope.h"
#include "Models/RenderRecipe.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QVBoxLayout;

namespace Tessary {

class AdvancedCaptionPopover;
class CaptionEditorPopover;
class ControlPopoverButton;
class InspectorCard;
class KelvraColorPicker;
class PositionPicker;
class PreciseSlider;
class SegmentedPicker;

// The stack of cards in the inspector's scroll area, 12 apart with 12 of padding: the scope card
// ("Apply Settings To", only with two or more photos in the list), the frame card, the caption
// card and, last, the logo card's place. Every control writes straight through the bindings: an
// edit reads the active recipe afresh, changes what the control changes and writes it back in one
// write; the scope card writes the scope, never a recipe. The cards keep no recipe of their own.
//
// The window shows its state through the setters; they update the controls in place, without
// reporting anything back (a drag, an open popover and the focus survive them), so a programmatic
// update never writes a recipe.
//
// The logo card (a LogoCard, made with the cards) takes the last place of the stack; it receives
// the recipe shown through recipeShown; its requests come out as logoImportRequested and
// logoRemoveRequested. setLogoCard replaces it; without one the place stays empty.
//
// GUI thread only.
class InspectorCards : public QWidget
{
    Q_OBJECT

public:
    static constexpr int spacing = 12;
    static constexpr int padding = 12;
    static constexpr int rowSpacing = 11;
    static constexpr int unitPickerWidth = 142;
    static constexpr double disabledOpacity = 0.45;

    InspectorCards(RecipeBinding recipe, RecipeScopeBinding recipeScope, QWidget *parent = nullptr);
    ~InspectorCards() override;

    // The selected photo: its pixel size converts the border unit, its URL is part of the colour
    // pickers' identity.
    void setPhoto(const std::optional<ImportedPhoto> &photo);
    const std::optional<ImportedPhoto> &photo() const { return m_photo; }
    // The number of photos in the list: the scope card shows from two.
    void setPhotoCount(qint64 count);
    qint64 photoCount() const { return m_photoCount; }
    // The active recipe as it now is; updates every control in place.
    void setRecipe(const RenderRecipe &recipe);
    void setRecipeScope(RecipeScope scope);
    RecipeScope recipeScope() const { return m_recipeScope; }

    // The unit picker's write: the recipe read afresh, its border converted for the selected
    // photo's pixel size and written back with the unit in one write. Ignored without a photo.
    void writeBorderUnit(BorderUnit unit);

    // "frame-Entire Batch-file:///…/a.jpg": the prefix, the scope's stored text and the photo's
    // URL ("none" without a photo). A colour picker is made afresh when it changes.
    static QString colorPickerIdentity(const QString &prefix, RecipeScope scope,
                                       const std::optional<ImportedPhoto> &photo);
    QString colorPickerIdentity(const QString &prefix) const;

    void setLogoCard(QWidget *card);
    QWidget *logoCard() const { return m_logoCard; }
    const RecipeBinding &recipeBinding() const { return m_recipe; }

    InspectorCard *scopeCard() const { return m_scopeCard; }
    InspectorCard *frameCard() const { return m_frameCard; }
    InspectorCard *captionCard() const { return m_captionCard; }
    SegmentedPicker *scopePicker() const { return m_scopePicker; }
    SegmentedPicker *unitPicker() const { return m_unitPicker; }
    QCheckBox *captionToggle() const { return m_captionToggle; }
    // Everything of the caption card below the toggle.
    QWidget *captionControls() const { return m_captionControls; }
    PositionPicker *anchorPicker() const { return m_anchorPicker; }
    QComboBox *fontPicker() const { return m_fontPicker; }
    PreciseSlider *widthSlider() const { return m_widthSlider; }
    PreciseSlider *fontSizeSlider() const { return m_fontSizeSlider; }
    // Made afresh whenever their identity changes.
    KelvraColorPicker *frameColorPicker() const { return m_frameColor; }
    KelvraColorPicker *textColorPicker() const { return m_textColor; }
    ControlPopoverButton *editCaptionButton() const { return m_editCaptionButton; }
    ControlPopoverButton *advancedCaptionButton() const { return m_advancedCaptionButton; }
    CaptionEditorPopover *captionEditor() const;
    AdvancedCaptionPopover *advancedCaption() const;

    // The "Width" row's range, step, suffix and fraction digits for a border unit.
    struct WidthRow
    {
        double lower;
        double upper;
        double step;
        QString suffix;
        int fractionDigits;
    };
    static WidthRow widthRow(BorderUnit unit);

signals:
    // After the controls have taken a new recipe (for the logo card).
    void recipeShown(const Tessary::RenderRecipe &recipe);
    // The logo card's requests: a logo to import, the recipe's logo to remove.
    void logoImportRequested();
    void logoRemoveRequested();

private:
    void buildScopeCard();
    void buildFrameCard();
    void buildCaptionCard();
    void refreshScope();
    void refreshCaptionEnabled(bool enabled);
    void refreshColorPickers();
    KelvraColorPicker *makeColorPicker(const QString &title, const QString &identity, RGBAColor RenderRecipe::*field);

    RecipeBinding m_recipe;
    RecipeScopeBinding m_recipeScopeBinding;

    std::optional<ImportedPhoto> m_photo;
    qint64 m_photoCount = 0;
    RecipeScope m_recipeScope = RecipeScope::batch;

    QVBoxLayout *m_stack = nullptr;
    InspectorCard *m_scopeCard = nullptr;
    SegmentedPicker *m_scopePicker = nullptr;
    InspectorCard *m_frameCard = nullptr;
    SegmentedPicker *m_unitPicker = nullptr;
    InspectorCard *m_captionCard = nullptr;
    QCheckBox *m_captionToggle = nullptr;
    QWidget *m_captionControls = nullptr;
    PositionPicker *m_anchorPicker = nullptr;
    QComboBox *m_fontPicker = nullptr;
    PreciseSlider *m_widthSlider = nullptr;
    PreciseSlider *m_fontSizeSlider = nullptr;
    QVBoxLayout *m_frameRows = nullptr;
    QVBoxLayout *m_captionRows = nullptr;
    KelvraColorPicker *m_frameColor = nullptr;
    KelvraColorPicker *m_textColor = nullptr;
    ControlPopoverButton *m_editCaptionButton = nullptr;
    ControlPopoverButton *m_advancedCaptionButton = nullptr;
    QPointer<QWidget> m_logoCard;
};

} // namespace Tessary
