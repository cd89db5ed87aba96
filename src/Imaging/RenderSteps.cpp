/*
 * Builds the canvas of a render, fills its border and decides whether the photo can be copied in
 * pixel for pixel. The border colour is matched into the output profile, packed into one 32-bit
 * pixel and then written row by row around the photo's rectangle. Failures leave as exceptions,
 * except that a photo which needs stretching is reported as nullopt.
 */
#include "Imaging/RenderSteps.h"

#include "Imaging/ImagePipelineError.h"
#include "Platform/CancellationError.h"
#include "Platform/ColorMatcher.h"
#include "Platform/ImageAllocator.h"

#include <algorithm>
#include <cstring>

namespace Tessary::RenderSteps {

void checkpoint(RenderCheckpoint point, const std::stop_token &stopToken,
                const ImageRenderer::CheckpointObserver &observer)
{
    // The observer goes first, so a stop it requests takes effect at this same checkpoint.
    if (observer)
        observer(point);
    if (stopToken.stop_requested())
        throw CancellationError();
}

QImage makeCanvas(const RenderLayout &layout, const ColorProfile &output, const std::stop_token &stopToken,
                  const ImageRenderer::CheckpointObserver &checkpointObserver)
{
    if (!ColorMatcher::canHoldRgba(output))
        throw ImagePipelineError::renderingFailed();
    QImage canvas
        = ImageAllocator::allocate(static_cast<int>(layout.canvasSize.width),
                                   static_cast<int>(layout.canvasSize.height), QImage::Format_RGBA8888_Premultiplied);
    if (canvas.isNull())
        throw ImagePipelineError::renderingFailed();
    checkpoint(RenderCheckpoint::afterBitmap, stopToken, checkpointObserver);
    return canvas;
}

QColor borderColor(const RenderRecipe &recipe, const ColorProfile &output)
{
    const std::optional<QColor> border = ColorMatcher::convertColor(
        recipe.borderColor.red, recipe.borderColor.green, recipe.borderColor.blue, recipe.borderColor.alpha, output);
    if (!border)
        throw ImagePipelineError::renderingFailed();
    return *border;
}

quint32 canvasPixel(QImage::Format format, const QColor &color)
{
    // Filling a one-pixel image leaves premultiplying and byte order to Qt; the copy of 4 bytes
    // needs a 32-bit format.
    QImage one(1, 1, format);
    one.fill(color);
    quint32 pixel = 0;
    std::memcpy(&pixel, one.constBits(), 4);
    return pixel;
}

void fillRows(uchar *bits, qsizetype stride, int width, quint32 pixel, QRect spared, int first, int end)
{
    for (int y = first; y < end; ++y) {
        auto *row = reinterpret_cast<quint32 *>(bits + y * stride);
        if (spared.isEmpty() || y < spared.top() || y > spared.bottom()) {
            std::fill_n(row, width, pixel);
        } else {
            // The spared columns must lie within the row. QRect::right() is inclusive: with width
            // 10 and spared columns 2 to 6, this writes columns 0 to 1, then 3 pixels from column
            // 7.
            std::fill_n(row, spared.left(), pixel);
            std::fill_n(row + spared.right() + 1, width - spared.right() - 1, pixel);
        }
    }
}

std::optional<QRect> unscaledPlacement(const RenderLayout &layout, QSize sourceSize)
{
    const QRectF target = layout.drawRect.toQt(double(layout.canvasSize.height));
    const auto withinAPixel
        = [](double sourceSide, double targetSide) { return sourceSide >= targetSide && sourceSide - targetSide < 1; };
    // A source even slightly smaller than its target is stretched, as it would leave part of the
    // rectangle uncovered.
    if (!withinAPixel(sourceSize.width(), target.width()) || !withinAPixel(sourceSize.height(), target.height()))
        return std::nullopt;
    // Edges are rounded, not the width: a target from 10.6 to 110.9 becomes columns 11 to 110, so
    // a source 101 wide loses its last column.
    const QPoint topLeft(qRound(target.left()), qRound(target.top()));
    const QPoint end(qRound(target.right()), qRound(target.bottom()));
    return QRect(topLeft,
                 QSize(std::min(end.x() - topLeft.x(), sourceSize.width()),
                       std::min(end.y() - topLeft.y(), sourceSize.height())));
}

} // namespace Tessary::RenderSteps
