#pragma once

#include "Models/ImportedPhoto.h"
#include "Models/RenderRecipe.h"
#include "Platform/PixelImage.h"

#include <QUrl>

#include <optional>
#include <stop_token>

namespace Tessary {

// Draws the framed preview of one photo: the layout and drawing of an export, applied to the
// photo's downsampled image and scaled so that the preview is an exact reduction of the export.
// No state of its own.
namespace PreviewRenderer {

// The framed preview of `photo` (its previewSource, pixelSize and metadata) with `recipe`, at the
// smaller of previewSource width ÷ pixelSize width and height ÷ height; no check that the image
// matches pixelSize. The logo, when the recipe has one switched on, comes from the managed logo
// store (`managedDirectory`, none: the store's default folder) through its shared decode cache.
//
// Checks `stopToken` before anything is loaded, then inside the logo load and at the drawing's
// checkpoints. Throws CancellationError at a check; LogoAssetError when the logo cannot be had
// (a missing managed file included, even though the rest of the frame could be drawn);
// ImagePipelineError invalidRenderRecipe, unreasonableOutputDimensions or renderingFailed from
// the drawing. Blocks for the drawing; any thread, several calls at once.
PixelImage render(const ImportedPhoto &photo, const RenderRecipe &recipe,
                  const std::optional<QUrl> &managedDirectory = std::nullopt, std::stop_token stopToken = {});

} // namespace PreviewRenderer

} // namespace Tessary
