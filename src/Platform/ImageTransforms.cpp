#include "Platform/ImageTransforms.h"

#include <QTransform>

namespace Tessary::ImageTransforms {

QSize boundedSize(QSize stored, qint64 maximumDimension)
{
    const qint64 width = stored.width();
    const qint64 height = stored.height();
    const qint64 longer = qMax(width, height);
    if (longer <= maximumDimension || longer <= 0 || maximumDimension <= 0)
        return stored;
    const qint64 shorter = qMin(width, height);
    const qint64 reduced = qMax<qint64>(1, (2 * shorter * maximumDimension + longer) / (2 * longer));
    return width >= height ? QSize(int(maximumDimension), int(reduced)) : QSize(int(reduced), int(maximumDimension));
}

QImage resampled(const QImage &image, QSize size)
{
    if (image.isNull() || image.size() == size)
        return image;
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage oriented(const QImage &image, int orientation)
{
    const auto turned = [&image](qreal degrees) { return image.transformed(QTransform().rotate(degrees)); };
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.mirrored(true, true);
    case 4:
        return image.mirrored(false, true);
    case 5:
        return turned(90).mirrored(true, false);
    case 6:
        return turned(90);
    case 7:
        return turned(90).mirrored(false, true);
    case 8:
        return turned(270);
    default:
        return image;
    }
}

} // namespace Tessary::ImageTransforms
