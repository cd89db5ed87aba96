#pragma once

#include "Imaging/LayoutRect.h"
#include "Models/PixelSize.h"
#include "Models/RenderRecipe.h"

namespace Tessary {

// Where the canvas, the photo and the border of a framed image lie. Computed for the photo's full
// oriented size and then multiplied by the render's scale, so a preview is an exact reduction of
// the export: the border is rounded up to whole pixels at full resolution, and after scaling only
// the canvas size is rounded again. The layout is the same on all four sides. Pure functions of
// values; any thread.
//
// The arithmetic is meant for recipes and scales that passed ImageRenderer::validateRenderBounds;
// other values give a saturated, meaningless layout, never undefined behaviour.
struct RenderLayout
{
    // The whole framed output in pixels; each side at least 1 after scaling.
    PixelSize canvasSize;
    // The photo inside the canvas (layout coordinates, bottom-left origin).
    LayoutRect imageRect;
    // Where the photo image is drawn; always equal to imageRect.
    LayoutRect drawRect;

    // At full resolution for a photo of `imageSize`: border b = borderWidthFor rounded up (at
    // least 0), canvas (W + 2b) × (H + 2b), photo at (b, b) sized W × H.
    static RenderLayout framedLayout(const PixelSize &imageSize, const RenderRecipe &recipe);
    // framedLayout of the photo's oriented size.
    static RenderLayout fullResolutionLayout(const PixelSize &sourceSize, const RenderRecipe &recipe);
    // Canvas sides times `scale`, rounded half away from zero and raised to 1; rectangles times
    // `scale`, not rounded (the difference goes to the right and top edges of the border).
    static RenderLayout scaled(const RenderLayout &layout, double scale);
    // fullResolutionLayout, then scaled by max(scale, 0.000001).
    static RenderLayout calculate(const PixelSize &sourceSize, const RenderRecipe &recipe, double scale);

    // The canvas as a rectangle at (0, 0).
    LayoutRect canvasRect() const { return {0, 0, double(canvasSize.width), double(canvasSize.height)}; }

    friend bool operator==(const RenderLayout &, const RenderLayout &) = default;
};

} // namespace Tessary
