/*
 * Settles once per render which logo and caption go over the framed photo, then reports the pixels
 * they may touch and paints them. The layout, recipe and scale are copied in when the overlay is
 * made, so the reported rectangles and the later drawing rest on the same values. Drawing goes
 * through one painter, logo before caption.
 */
#include "Imaging/RenderOverlay.h"

#include "Imaging/ImageRenderer.h"
#include "Metadata/MetadataTemplateExpander.h"

#include <QPainter>

namespace Tessary {

RenderOverlay RenderOverlay::make(const RenderLayout &layout, const RenderRecipe &recipe, const PhotoMetadata &metadata,
                                  const std::optional<PixelImage> &logo, double scale)
{
    RenderOverlay overlay;
    overlay.m_layout = layout;
    overlay.m_recipe = recipe;
    overlay.m_scale = scale;
    // Both paintedBounds() and draw() dereference m_recipe.logo unchecked, so m_logo may be set
    // only when the recipe has a logo.
    if (recipe.logo && recipe.logo->isEnabled && logo && !logo->isNull())
        overlay.m_logo = logo;
    if (recipe.captionEnabled) {
        const QString text = MetadataTemplateExpander::expand(recipe.captionTemplate(), metadata);
        if (!text.isEmpty())
            overlay.m_caption = CaptionLayout::make(text, layout, recipe, scale);
    }
    return overlay;
}

QList<QRect> RenderOverlay::paintedBounds() const
{
    QList<QRect> bounds;
    if (m_logo) {
        // Rounded outward, then grown: a box from x 10.3 to 20.6 covers columns 10 to 20 and is
        // reported as 9 to 21.
        if (const std::optional<LayoutRect> box = ImageRenderer::logoRect(*m_logo, m_layout, *m_recipe.logo, m_scale))
            bounds.append(box->toQt(double(m_layout.canvasSize.height)).toAlignedRect().adjusted(-1, -1, 1, 1));
    }
    if (m_caption)
        bounds.append(m_caption->paintedBounds(m_layout.canvasSize, m_scale));
    return bounds;
}

RenderOverlay::Outcome RenderOverlay::draw(QImage &canvas, const ColorProfile &output,
                                           const std::function<void()> &beforeCaption) const
{
    if (isEmpty()) {
        // The caller's checkpoint must run even when nothing is drawn.
        if (beforeCaption)
            beforeCaption();
        return Outcome::drawn;
    }
    QPainter painter(&canvas);
    if (!painter.isActive())
        return Outcome::logoFailed;
    const RenderCanvas target{painter, output};
    if (m_logo && !ImageRenderer::drawLogo(*m_logo, target, m_layout, *m_recipe.logo, m_scale))
        return Outcome::logoFailed;
    if (beforeCaption)
        beforeCaption();
    if (m_caption && !ImageRenderer::drawCaption(*m_caption, target, m_layout, m_recipe, m_scale))
        return Outcome::captionFailed;
    return Outcome::drawn;
}

} // namespace Tessary
