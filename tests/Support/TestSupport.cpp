/*
 * Draws a repeatable test picture: gradients with seeded noise, then two translucent shapes on
 * top.
 */
#include "Support/TestSupport.h"

#include <QPainter>
#include <QRandomGenerator>

namespace Tessary::Test {

QImage makePhotographicImage(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    // One number is drawn per pixel, row by row, so changing the loop order or the number of draws
    // changes the picture for every seed.
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Gives -12 to 11, added alike to all three channels.
            const int noise = static_cast<int>(random.bounded(24u)) - 12;
            // Red rises from left to right, and qMax avoids a division by zero when the width is
            // 1.
            const int r = qBound(0, x * 255 / qMax(1, width - 1) + noise, 255);
            const int g = qBound(0, y * 255 / qMax(1, height - 1) + noise, 255);
            const int b = qBound(0, 128 + (x - y) * 127 / qMax(1, width + height) + noise, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Partial opacity lets the gradient and noise show through the shapes.
    painter.setBrush(QColor(240, 200, 40, 180));
    painter.drawEllipse(QRectF(width * 0.2, height * 0.2, width * 0.3, height * 0.4));
    painter.setBrush(QColor(20, 40, 160, 160));
    painter.drawRect(QRectF(width * 0.55, height * 0.5, width * 0.3, height * 0.3));
    return image;
}

} // namespace Tessary::Test
