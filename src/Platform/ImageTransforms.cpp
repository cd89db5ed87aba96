/*
 * Works out reduced sizes, resamples images and turns stored pixels upright. boundedSize() only
 * does arithmetic, and its result is the kind of size resampled() takes. oriented() returns its
 * input for `up` or a null image, sends other depths than 32 bits to orientedByQt() and has
 * orient32() fill a newly allocated image for the rest. Both turning paths must map each
 * orientation to the same pixel layout. No state is kept between calls.
 */
#include "Platform/ImageTransforms.h"

#include "Platform/ImageAllocator.h"
#include "Platform/RowBands.h"

#include <QColorSpace>
#include <QTransform>

#include <algorithm>

namespace Tessary::ImageTransforms {

QSize boundedSize(QSize stored, qint64 maximumDimension)
{
    const qint64 width = stored.width();
    const qint64 height = stored.height();
    const qint64 longer = qMax(width, height);
    // An image that already fits is never enlarged, and an empty size or a limit of 0 or less also
    // comes back unchanged, which keeps the division below from dividing by zero.
    if (longer <= maximumDimension || longer <= 0 || maximumDimension <= 0)
        return stored;
    const qint64 shorter = qMin(width, height);
    // Adding `longer` before dividing by twice `longer` rounds to nearest in integers: 300x200
    // limited to 100 gives (40000 + 300) / 600 = 67. A 5000x1 strip limited to 1000 would give 0,
    // hence the minimum of 1.
    const qint64 reduced = qMax<qint64>(1, (2 * shorter * maximumDimension + longer) / (2 * longer));
    return width >= height ? QSize(int(maximumDimension), int(reduced)) : QSize(int(reduced), int(maximumDimension));
}

QImage resampled(const QImage &image, QSize size)
{
    if (image.isNull() || image.size() == size)
        return image;
    // The aspect ratio is ignored because the caller's size is already rounded; keeping it could
    // give a side one pixel off.
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

namespace {

QImage orientedByQt(const QImage &image, ImageOrientation orientation)
{
    const auto turned = [&image](qreal degrees) { return image.transformed(QTransform().rotate(degrees)); };
    switch (orientation) {
    case ImageOrientation::up:
        return image;
    case ImageOrientation::upMirrored:
        return image.mirrored(true, false);
    case ImageOrientation::down:
        return image.mirrored(true, true);
    case ImageOrientation::downMirrored:
        return image.mirrored(false, true);
    case ImageOrientation::leftMirrored:
        // A quarter turn clockwise followed by a left-right mirror swaps x and y, the same mapping
        // orient32() uses for this case.
        return turned(90).mirrored(true, false);
    case ImageOrientation::right:
        return turned(90);
    case ImageOrientation::rightMirrored:
        return turned(90).mirrored(false, true);
    case ImageOrientation::left:
        return turned(270);
    }
    return image;
}

// Square blocks of pixels for the turns: a block's source rows stay in the cache while its
// columns become rows.
constexpr int s_blockSide = 64;

// One pass over 32-bit pixels into `upright`: output pixel (u, v) is stored pixel (x, y).
void orient32(const QImage &stored, QImage &upright, ImageOrientation orientation)
{
    const int width = stored.width();
    const int height = stored.height();
    const uchar *source = stored.constBits();
    const qsizetype sourceStride = stored.bytesPerLine();
    // bits() detaches a shared image, so it is called once here, before the bands write through
    // the raw pointer.
    uchar *target = upright.bits();
    const qsizetype targetStride = upright.bytesPerLine();
    const int outWidth = upright.width();
    const auto sourceRow = [=](int y) { return reinterpret_cast<const quint32 *>(source + y * sourceStride); };
    const auto targetRow = [=](int v) { return reinterpret_cast<quint32 *>(target + v * targetStride); };

    RowBands::run(
        outWidth, upright.height(), s_blockSide,
        [=](int firstRow, int endRow) {
            if (!swapsDimensions(orientation)) {
                // Rows stay rows: y = v or H-1-v, x = u or W-1-u.
                for (int v = firstRow; v < endRow; ++v) {
                    // `up` must not reach this branch: it would be turned like `down`, the case
                    // that reverses both rows and columns.
                    const quint32 *in = sourceRow(orientation == ImageOrientation::upMirrored ? v : height - 1 - v);
                    quint32 *out = targetRow(v);
                    if (orientation == ImageOrientation::downMirrored)
                        std::copy_n(in, width, out);
                    else
                        std::reverse_copy(in, in + width, out);
                }
                return true;
            }
            // Columns become rows: x = v or W-1-v, y = u or H-1-u.
            const bool columnFromLeft
                = orientation == ImageOrientation::leftMirrored || orientation == ImageOrientation::right;
            // For `right`, x = v and y = H-1-u, so in a 3x2 image the stored pixel (0, 1), bottom
            // left, lands at (0, 0).
            const bool rowFromTop
                = orientation == ImageOrientation::leftMirrored || orientation == ImageOrientation::left;
            for (int firstU = 0; firstU < outWidth; firstU += s_blockSide) {
                const int endU = std::min(outWidth, firstU + s_blockSide);
                for (int v = firstRow; v < endRow; ++v) {
                    const int x = columnFromLeft ? v : width - 1 - v;
                    quint32 *out = targetRow(v);
                    for (int u = firstU; u < endU; ++u)
                        out[u] = sourceRow(rowFromTop ? u : height - 1 - u)[x];
                }
            }
            return true;
        },
        RowBands::memoryBoundParallelFromPixels);
}

} // namespace

QImage oriented(const QImage &image, ImageOrientation orientation)
{
    if (orientation == ImageOrientation::up || image.isNull())
        return image;
    // orient32() moves whole quint32 values, so it fits only this depth.
    if (image.depth() != 32)
        return orientedByQt(image, orientation);
    // The turned copy is allocated as a decode is (huge pages when it is large) and written once.
    const bool swaps = swapsDimensions(orientation);
    QImage upright = ImageAllocator::allocate(swaps ? image.height() : image.width(),
                                              swaps ? image.width() : image.height(), image.format());
    if (upright.isNull())
        return QImage();
    upright.setColorSpace(image.colorSpace());
    upright.setDotsPerMeterX(image.dotsPerMeterX());
    upright.setDotsPerMeterY(image.dotsPerMeterY());
    orient32(image, upright, orientation);
    return upright;
}

} // namespace Tessary::ImageTransforms
