#pragma once

#include <QImage>

namespace Tessary {

// Row conversions of the encoders, from the premultiplied RGBA rows the renderer draws.

// Premultiplied RGBA to straight RGBA, rounded to the nearest.
void unpremultiplyRow(const uchar *source, uchar *target, int width);

// RGBA to RGB: the fourth byte of each pixel dropped.
void stripAlphaRow(const uchar *source, uchar *target, int width);

// Whether every pixel of a 4-byte RGBA image has alpha 255; a large image is scanned in bands on
// the global thread pool.
bool isOpaque(const QImage &image);

} // namespace Tessary
