#pragma once

#include "Platform/ColorProfile.h"

#include <QImage>

namespace Tessary {

// Hears of the canvas of a streamed render (ImageRenderer::renderStreamed) as its rows are
// finished, so that the work after the drawing (an encode) starts on the top of the canvas while
// the bottom is still being drawn.
class RenderRowSink
{
public:
    virtual ~RenderRowSink() = default;

    // The canvas has been made, in `profile`, none of it final yet. Its pixels stay where they
    // are until the render returns, and after that while the returned image lives. On the
    // rendering thread.
    virtual void canvasReady(const QImage &canvas, const ColorProfile &profile) = 0;

    // Rows `firstRow` to `endRow` of the canvas have their final pixels: nothing writes them any
    // more. Each row is reported once; any thread. Must not throw.
    virtual void rowsFinished(int firstRow, int endRow) = 0;

    // The render failed after canvasReady(): the canvas is released as soon as this returns, so
    // nothing may read it any more. On the rendering thread; must not throw.
    virtual void abandon() = 0;
};

} // namespace Tessary
