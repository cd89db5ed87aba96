#pragma once

#include <QSizeF>
#include <QString>
#include <QtGlobal>

namespace Tessary {

// Integer size in pixels: a photo after its orientation is applied, or a framed canvas.
struct PixelSize
{
    qint64 width = 0;
    qint64 height = 0;

    // "6,000 × 4,000 px": both numbers as integers in the default QLocale (with its grouping
    // separators), joined by " × " (U+00D7) and followed by " px".
    QString formatted() const;

    QSizeF toSizeF() const { return QSizeF(double(width), double(height)); }

    friend bool operator==(const PixelSize &, const PixelSize &) = default;
};

size_t qHash(const PixelSize &size, size_t seed = 0) noexcept;

} // namespace Tessary
