#pragma once

#include "Models/RGBAColor.h"

#include <QPainterPath>
#include <QPalette>

class QPainter;
class QRectF;

namespace Tessary {

// How the colour pickers draw a colour: a rounded rectangle filled with it (alpha as opacity),
// outlined thinly in the text colour so that white shows on white.
namespace ColorSwatchPainting {

// The thin outline: the palette's text colour at 30 % of its opacity.
QColor outlineColor(const QPalette &palette);

// Fills and outlines the rounded rectangle inside `bounds` (corner radius 8); returns its path,
// for a focus ring drawn over it.
QPainterPath paintRoundedSwatch(QPainter &painter, const QRectF &bounds, const RGBAColor &color,
                                const QPalette &palette);

} // namespace ColorSwatchPainting

} // namespace Tessary
