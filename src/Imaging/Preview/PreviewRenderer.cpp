#include "Imaging/Preview/PreviewRenderer.h"

#include "Imaging/ImageRenderer.h"
#include "Persistence/ManagedLogoStore.h"
#include "Platform/Cancellation.h"

namespace Tessary::PreviewRenderer {

PixelImage render(const ImportedPhoto &photo, const RenderRecipe &recipe, const std::optional<QUrl> &managedDirectory,
                  std::stop_token stopToken)
{
    // A preview nobody wants any more touches neither the logo store nor the disk.
    Cancellation::throwIfRequested(stopToken);
    const std::optional<PixelImage> logo = ManagedLogoStore::loadIfEnabled(recipe.logo, managedDirectory, stopToken);
    return ImageRenderer::render(photo.previewSource, photo.pixelSize, recipe, photo.metadata, logo,
                                 RenderSourceScale::preview, std::move(stopToken));
}

} // namespace Tessary::PreviewRenderer
