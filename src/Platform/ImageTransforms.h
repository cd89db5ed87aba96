#pragma once

#include "Platform/ImageOrientation.h"

#include <QImage>
#include <QSize>

namespace Tessary::ImageTransforms {

// The size an image of `stored` size is reduced to so that neither side exceeds
// `maximumDimension` (> 0): the longer side becomes `maximumDimension`, the shorter one keeps the
// aspect ratio, rounded to the nearest pixel and at least 1. Never larger than `stored`.
QSize boundedSize(QSize stored, qint64 maximumDimension);

// `image` resampled to exactly `size` by area averaging (a good reduction, no aliasing); the image
// itself when it already has that size. A null image when memory runs out.
QImage resampled(const QImage &image, QSize size);

// `image` turned upright from how it is stored under `orientation` (see ImageOrientation); `up`
// leaves it as it is. 32-bit images are turned in one pass into a bitmap allocated as
// ImageAllocator does, in bands on the pool when large; other formats by QImage's own transforms.
// A null image when memory runs out.
QImage oriented(const QImage &image, ImageOrientation orientation);

} // namespace Tessary::ImageTransforms
