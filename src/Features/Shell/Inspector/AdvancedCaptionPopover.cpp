/*
 * Carries values both ways between the controls and a bound recipe. An edit goes through the
 * binding, which reads the recipe afresh, changes one field and writes it back; setRecipe fills
 * the controls from a given recipe. No recipe is kept here, so a change made elsewhere shows only
 * after setRecipe is called.
 */
#include "Features/Shell/Inspector/AdvancedCaptionPopover.h"

#include "Features/Shell/Inspector/SegmentedPicker.h"
#include "Shared/UI/PreciseSlider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Tessary {

AdvancedCaptionPopover::AdvancedCaptionPopover(RecipeBinding recipe, QWidget *parent)
    : AdvancedSettingsPopover(tr("Advanced Caption Settings"), QString(), parent)
    , m_recipe(std::move(recipe))
{
    // A binding without a getter shows a default recipe.
    const RenderRecipe shown = m_recipe.get ? m_recipe.get() : RenderRecipe{};

    QList<SegmentedPicker::Segment> alignments;
    for (CaptionAlignment alignment : allCaptionAlignments())
        alignments.append({displayName(alignment), static_cast<int>(alignment)});
    m_alignment = new SegmentedPicker(tr("Text Alignment"), alignments, content());
    auto *alignmentRow = new QHBoxLayout;
    // This row is built by hand, as the shared helper makes slider rows only.
    auto *alignmentLabel = new QLabel(content());
    alignmentLabel->setTextFormat(Qt::PlainText);
    alignmentLabel->setText(tr("Text Alignment"));
    alignmentLabel->setBuddy(m_alignment);
    alignmentRow->addWidget(alignmentLabel);
    alignmentRow->addWidget(m_alignment, 1);
    rows()->addLayout(alignmentRow);
    connect(m_alignment, &SegmentedPicker::chosen, this, [this](int tag) {
        const auto alignment = static_cast<CaptionAlignment>(tag);
        // Choosing the alignment already stored causes no write.
        if (m_recipe.get().captionAlignment != alignment)
            m_recipe.edit([alignment](RenderRecipe &edited) { edited.captionAlignment = alignment; });
        // Shows what the binding now returns, not the tag chosen, so the picker always agrees with
        // the stored recipe.
        m_alignment->setCurrent(static_cast<int>(m_recipe.get().captionAlignment));
    });

    m_lineSpacing = m_sliders.add({tr("Line spacing"), {0, 60}, 1, u"px"_s}, &RenderRecipe::captionLineSpacing);
    m_horizontalPadding
        = m_sliders.add({tr("Horizontal padding"), {0, 1500}, 1, u"px"_s}, &RenderRecipe::captionPadding);
    m_verticalPadding
        = m_sliders.add({tr("Vertical padding"), {0, 1500}, 1, u"px"_s}, &RenderRecipe::captionVerticalPadding);
    // The field stays between 0 and 1; the multiplier of 100 turns 0.35 into 35 for display.
    m_opacity = m_sliders.add({tr("Opacity"), {0, 1}, 0.01, u"%"_s, 100}, &RenderRecipe::captionOpacity);
    alignTitles({alignmentLabel, m_lineSpacing->titleLabel(), m_horizontalPadding->titleLabel(),
                 m_verticalPadding->titleLabel(), m_opacity->titleLabel()});
    // Comes last because it needs the picker and all the rows, and replaces the empty explanation
    // given to the base class.
    setRecipe(shown);
}

void AdvancedCaptionPopover::setRecipe(const RenderRecipe &recipe)
{
    setExplanation(explanationFor(recipe.captionPosition));
    m_alignment->setCurrent(static_cast<int>(recipe.captionAlignment));
    m_sliders.show(recipe);
}

QString AdvancedCaptionPopover::explanationFor(CaptionPosition position)
{
    return isInBorder(position) ? tr("Padding controls the caption inset within the frame.")
                                : tr("Padding controls the caption inset from the image edges.");
}

} // namespace Tessary
