#pragma once

#include "Platform/ColorProfile.h"

#include <QPainter>

namespace Tessary {

// The drawing context of one render: a painter on the canvas bitmap and the bitmap's colour
// profile, into which every colour and image drawn is matched first (QPainter does no colour
// matching of its own). Lives for one call, on the rendering thread.
struct RenderCanvas
{
    QPainter &painter;
    const ColorProfile &profile;
};

} // namespace Tessary
