#pragma once

#include <QImage>
#include <QString>

namespace Tessary::Test {

// A photo-like image (gradients, noise and shapes, never flat colour), RGB32, deterministic for a
// given seed.
QImage makePhotographicImage(int width, int height, quint32 seed = 1);

} // namespace Tessary::Test
