#pragma once

#include <QtGlobal>

namespace Tessary {

// Row conversions of the encoders, from the premultiplied RGBA rows the renderer draws.

// Premultiplied RGBA to straight RGBA, rounded to the nearest.
void unpremultiplyRow(const uchar *source, uchar *target, int width);

// RGBA to RGB: the fourth byte of each pixel dropped.
void stripAlphaRow(const uchar *source, uchar *target, int width);

} // namespace Tessary
