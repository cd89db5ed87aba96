#pragma once

#include "Imaging/ImageRenderer.h"
#include "Imaging/RenderCheckpoint.h"
#include "Imaging/RenderLayout.h"
#include "Models/RenderRecipe.h"
#include "Platform/ColorProfile.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

#include <optional>
#include <stop_token>

// The steps that the stepped render (ImageRenderer::render) and the streamed one (StreamedRender)
// share. On the rendering thread unless said otherwise.
namespace Tessary::RenderSteps {

// Rows per band of the canvas work spread over the pool (see RowBands).
inline constexpr int bandRows = 64;

// Tells `observer` of `point`, then throws CancellationError when `stopToken` has been asked to
// stop.
void checkpoint(RenderCheckpoint point, const std::stop_token &stopToken,
                const ImageRenderer::CheckpointObserver &observer);

// The bitmap of a render: throws renderingFailed when `output` cannot be held in RGBA or memory
// runs out, CancellationError at the check after it.
QImage makeCanvas(const RenderLayout &layout, const ColorProfile &output, const std::stop_token &stopToken,
                  const ImageRenderer::CheckpointObserver &checkpointObserver);

// The recipe's border colour in `output`; renderingFailed when it cannot be matched.
QColor borderColor(const RenderRecipe &recipe, const ColorProfile &output);

// `color` as one premultiplied pixel of `format`.
quint32 canvasPixel(QImage::Format format, const QColor &color);

// Rows `first` to `end` of a canvas in one pixel, but for the pixels of `spared` (may be empty).
// Any thread, for rows no other thread writes.
void fillRows(uchar *bits, qsizetype stride, int width, quint32 pixel, QRect spared, int first, int end);

// Where a photo of `sourceSize` lands on the canvas when it is placed unscaled (its top-left part
// of the returned size), or nullopt when it is to be stretched into drawRect: at scale 1 the photo
// is its rectangle on whole pixels, and a preview image is its rectangle but for the decoder's
// rounding of its size (less than a pixel larger on one side).
std::optional<QRect> unscaledPlacement(const RenderLayout &layout, QSize sourceSize);

} // namespace Tessary::RenderSteps
