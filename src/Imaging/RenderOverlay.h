#pragma once

#include "Imaging/CaptionLayout.h"
#include "Imaging/RenderLayout.h"
#include "Models/PhotoMetadata.h"
#include "Models/RenderRecipe.h"
#include "Platform/ColorProfile.h"
#include "Platform/PixelImage.h"

#include <QImage>
#include <QList>
#include <QRect>

#include <functional>
#include <optional>

namespace Tessary {

// What a render draws last, over the border and the photo: the logo, then the caption. Both are
// placed when it is made, before anything is drawn, so that a streamed render knows which rows
// wait for them. A plain value made per render, on the rendering thread.
class RenderOverlay
{
public:
    // How draw() ended: all drawn, or the part that failed first (its colours could not be
    // matched, or no painter could be opened on the canvas).
    enum class Outcome { drawn, logoFailed, captionFailed };

    // The logo when the recipe's logo is on and `logo` is given and not null; the caption (the
    // recipe's template expanded with `metadata`) when it is on and its text is not empty. At the
    // render's `scale`, in the scaled `layout`.
    static RenderOverlay make(const RenderLayout &layout, const RenderRecipe &recipe, const PhotoMetadata &metadata,
                              const std::optional<PixelImage> &logo, double scale);

    // Neither a logo nor a caption to draw.
    bool isEmpty() const { return !m_logo && !m_caption; }

    // The canvas pixels that draw() may change (Qt coordinates), one rectangle for each part that
    // draws something: the logo's box a pixel larger all round, the caption's painted bounds.
    QList<QRect> paintedBounds() const;

    // Draws into `canvas` (its pixels in `output`) the logo (ImageRenderer::drawLogo), then, after
    // calling `beforeCaption` when given (it may throw: nothing more is drawn then), the caption
    // (ImageRenderer::drawCaption). Stops at the first part that fails.
    Outcome draw(QImage &canvas, const ColorProfile &output, const std::function<void()> &beforeCaption = {}) const;

private:
    RenderLayout m_layout;
    RenderRecipe m_recipe;
    double m_scale = 1;
    std::optional<PixelImage> m_logo;
    std::optional<CaptionLayout> m_caption;
};

} // namespace Tessary
