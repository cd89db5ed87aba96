#pragma once

#include "Imaging/CaptionLayout.h"
#include "Imaging/LayoutRect.h"
#include "Imaging/RenderCanvas.h"
#include "Imaging/RenderCheckpoint.h"
#include "Imaging/RenderLayout.h"
#include "Imaging/RenderRowSink.h"
#include "Imaging/RenderSourceScale.h"
#include "Models/CaptionAlignment.h"
#include "Models/CaptionFont.h"
#include "Models/CaptionPosition.h"
#include "Models/LogoConfiguration.h"
#include "Models/OutputColorProfile.h"
#include "Models/PhotoMetadata.h"
#include "Models/PixelSize.h"
#include "Models/RenderRecipe.h"
#include "Platform/ColorProfile.h"
#include "Platform/PixelImage.h"
#include "Platform/StreamedDecode.h"

#include <QFont>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <stop_token>

namespace Tessary {

// Draws the framed image of one photo, for the preview and for every export alike: the border
// colour over the whole canvas, the photo in its place, the logo, then the caption. Everything is
// matched into the output profile: the photo and the logo from their own profiles (none = sRGB),
// the border, caption and shadow colours from sRGB.
//
// Stateless: every function may run on any thread, several at once; render() makes and releases
// all it uses within the call. Lengths of the recipe are full-resolution pixels and are multiplied
// by the render's scale, so a preview is an exact reduction of the export.
class ImageRenderer
{
public:
    // Called just before each cancellation check with the point reached (tests use it to cancel
    // at a chosen point).
    using CheckpointObserver = std::function<void(RenderCheckpoint)>;

    // The framed image of `source` (upright; the preview image or the full-resolution decode),
    // `canvasSize` of RenderLayout::calculate at the render's scale, RGBA8888 premultiplied, in the
    // profile chosen by outputColorSpace. `originalSize` is the photo's full oriented size;
    // `metadata` feeds only the caption; `logo` is drawn when given and the recipe's logo is on.
    // Throws, in this order of checks: ImagePipelineError fullResolutionMismatch (fullResolution
    // only, before anything else); CancellationError at any of the four checkpoints;
    // invalidRenderRecipe / unreasonableOutputDimensions from validateRenderBounds, before any
    // allocation; renderingFailed when the bitmap or the final image cannot be made (a grey or
    // CMYK output profile, memory). An empty caption area, a logo too small to draw or an empty
    // caption text draw nothing and are no error.
    static PixelImage render(const PixelImage &source, const PixelSize &originalSize, const RenderRecipe &recipe,
                             const PhotoMetadata &metadata, const std::optional<PixelImage> &logo,
                             RenderSourceScale sourceScale, std::stop_token stopToken = {},
                             const CheckpointObserver &checkpointObserver = {});

    // The full-resolution render of a photo that decodes straight into the canvas: the pixels of
    // render() of the same photo decoded, with `sink` told of the canvas and of its rows as they
    // are finished (rows the logo or the caption may touch last), so that it can work on them
    // while the rest decodes and is drawn. Where the photo lands on whole pixels, as at the
    // export's scale, the rows are decoded in place and colour-matched in bands on the global
    // pool; otherwise it is decoded first and drawn by render(). Throws render()'s errors in its
    // order (fullResolution), then decodingFailed when the decode fails, then the errors of
    // drawing the logo and the caption; every row has been reported when it returns normally.
    // StreamedRender draws it.
    static PixelImage renderStreamed(const StreamedDecode &photo, const PixelSize &originalSize,
                                     const RenderRecipe &recipe, const PhotoMetadata &metadata,
                                     const std::optional<PixelImage> &logo, RenderRowSink &sink,
                                     std::stop_token stopToken = {}, const CheckpointObserver &checkpointObserver = {});

    // Throws ImagePipelineError invalidRenderRecipe for a non-finite border width, caption number
    // (also with the caption off) or number of a present logo (also switched off), a scale that is
    // not finite or ≤ 0, or a non-finite border in pixels; then unreasonableOutputDimensions with
    // finiteInteger of both sides when scale × (full side + 2 × unrounded border) is not finite,
    // below 1 or above 50,000 on either side, or the area exceeds 200,000,000 pixels.
    static void validateRenderBounds(const PixelSize &originalSize, const RenderRecipe &recipe, double scale);

    // A double as a non-negative integer for error texts: not finite gives the largest qint64;
    // otherwise rounded half away from zero and clamped to 0…the largest qint64.
    static qint64 finiteInteger(double value);

    // The profile of the rendered image: sRGB, Display P3, or the source's own profile (sRGB when
    // it has none). A preserved profile is not checked here: one that cannot hold RGBA (grey,
    // CMYK) makes the render fail with renderingFailed.
    static ColorProfile outputColorSpace(const PixelImage &source, OutputColorProfile policy);
    // The same for a source in `sourceProfile` (none = sRGB).
    static ColorProfile outputColorSpace(const std::optional<ColorProfile> &sourceProfile, OutputColorProfile policy);

    // The area in which a caption or a logo is placed (layout coordinates). Image positions: the
    // photo rectangle shrunk by `horizontalPadding` left and right and by `verticalPadding` top
    // and bottom (empty when a side would be negative). Border positions: from h to the canvas
    // width − h across; down the band above or below the photo, with `verticalPadding` taken off
    // the band's outer side only (empty when the band is no taller than it). Paddings are scaled
    // already and at least 0. An empty area has a width or height of 0.
    static LayoutRect captionArea(CaptionPosition position, const LayoutRect &imageRect, const LayoutRect &canvasRect,
                                  double horizontalPadding, double verticalPadding);

    // A box of `size` placed in `area` by the position's column (left edge, centre, right edge)
    // and row (top, middle, bottom; the border rows count as top and bottom). Not clipped.
    static LayoutRect anchoredRect(QSizeF size, const LayoutRect &area, CaptionPosition position);

    // Where drawLogo() draws `logo` (layout coordinates): in its area (captionArea with the logo's
    // paddings times `scale`), configuration.widthPercent (clamped to 1…100) of the photo's width,
    // its aspect ratio kept, shrunk to fit the area, never enlarged, anchored by its position.
    // None for an empty area, a logo image under 1 pixel or a box under 1 pixel.
    static std::optional<LayoutRect> logoRect(const PixelImage &logo, const RenderLayout &layout,
                                              const LogoConfiguration &configuration, double scale);

    // Draws the logo in logoRect() at the clamped opacity; nothing where logoRect() is none.
    // Returns false when the logo's colours cannot be matched into the canvas profile.
    static bool drawLogo(const PixelImage &logo, const RenderCanvas &canvas, const RenderLayout &layout,
                         const LogoConfiguration &configuration, double scale);

    // Lays out (CaptionLayout::make) and draws the non-empty caption text: the recipe's colour with
    // the clamped caption opacity as its alpha, with a soft shadow over the photo (offset `scale`
    // pixels down, blur 3 × scale, black at 0.55) and none in the border. `scale` is the render's
    // scale, not the layout's floor. Returns false when the colours cannot be matched.
    static bool drawCaption(const QString &text, const RenderCanvas &canvas, const RenderLayout &layout,
                            const RenderRecipe &recipe, double scale);
    // The same for a caption laid out already (CaptionLayout::make of the same arguments).
    static bool drawCaption(const CaptionLayout &caption, const RenderCanvas &canvas, const RenderLayout &layout,
                            const RenderRecipe &recipe, double scale);

    // The caption face at `size` pixels (fractional sizes kept), without hinting. Each CaptionFont
    // asks for its named face, then for an installed open face of the same kind (system: Inter;
    // rounded: Comfortaa, Quicksand; serif: Noto Serif, DejaVu Serif; monospaced: JetBrains Mono,
    // DejaVu Sans Mono; Avenir Next: League Spartan, TeX Gyre Adventor), then fontconfig's fallback
    // for its kind. `size` is in pixels on a 72-dpi paint device (as CaptionLayout lays text out).
    static QFont captionFont(CaptionFont font, double size);

    // The paragraph settings of a caption: alignment and extra space between lines in pixels.
    static CaptionParagraphStyle paragraphStyle(CaptionAlignment alignment, double lineSpacing);
};

} // namespace Tessary
