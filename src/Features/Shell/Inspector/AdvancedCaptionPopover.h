#pragma once

#include "Features/Shell/Inspector/AdvancedSettingsPopover.h"
#include "Features/Shell/Inspector/Binding.h"
#include "Models/RenderRecipe.h"

namespace Tessary {

class SegmentedPicker;

// The caption card's advanced settings: "Advanced Caption Settings", an explanation that follows
// the caption's position (inset within the frame for a border position, from the image edges for
// an image position), the "Text Alignment" segments and four number rows: line spacing (0…60 px),
// horizontal and vertical padding (0…1500 px) and opacity (0…1, shown as a whole percentage).
// Every control writes its one field of the active recipe at once; setRecipe shows a recipe
// without writing anything. GUI thread only.
class AdvancedCaptionPopover : public AdvancedSettingsPopover
{
    Q_OBJECT

public:
    explicit AdvancedCaptionPopover(RecipeBinding recipe, QWidget *parent = nullptr);

    void setRecipe(const RenderRecipe &recipe);

    static QString explanationFor(CaptionPosition position);

    SegmentedPicker *alignmentPicker() const { return m_alignment; }
    PreciseSlider *lineSpacingRow() const { return m_lineSpacing; }
    PreciseSlider *horizontalPaddingRow() const { return m_horizontalPadding; }
    PreciseSlider *verticalPaddingRow() const { return m_verticalPadding; }
    PreciseSlider *opacityRow() const { return m_opacity; }

private:
    RecipeBinding m_recipe;
    BoundSliderRows<RenderRecipe> m_sliders{*this, m_recipe};
    SegmentedPicker *m_alignment = nullptr;
    PreciseSlider *m_lineSpacing = nullptr;
    PreciseSlider *m_horizontalPadding = nullptr;
    PreciseSlider *m_verticalPadding = nullptr;
    PreciseSlider *m_opacity = nullptr;
};

} // namespace Tessary
