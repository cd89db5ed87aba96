#pragma once

#include "Imaging/ImageRenderer.h"
#include "Imaging/RenderRowSink.h"
#include "Models/PhotoMetadata.h"
#include "Models/PixelSize.h"
#include "Models/RenderRecipe.h"
#include "Platform/PixelImage.h"
#include "Platform/StreamedDecode.h"

#include <optional>
#include <stop_token>

namespace Tessary {

// The full-resolution render of a photo that decodes straight into the canvas
// (ImageRenderer::renderStreamed, whose contract it keeps). Where the photo lands on whole pixels,
// the border is filled in bands on the global pool while the photo decodes into its place, and an
// overlay wholly in the border is drawn there as soon as the border is done; each chunk of the
// photo's rows is colour-matched on the pool (or is final at once), and the sink hears of every
// row once it is final, the rows an overlay over the photo may touch last. Otherwise the photo is
// decoded first and drawn by ImageRenderer::render.
//
// Stateless, as ImageRenderer: any thread, several renders at once.
class StreamedRender
{
public:
    static PixelImage render(const StreamedDecode &photo, const PixelSize &originalSize, const RenderRecipe &recipe,
                             const PhotoMetadata &metadata, const std::optional<PixelImage> &logo, RenderRowSink &sink,
                             std::stop_token stopToken, const ImageRenderer::CheckpointObserver &checkpointObserver);
};

} // namespace Tessary
