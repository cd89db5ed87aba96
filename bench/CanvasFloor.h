#pragma once

// The floor of a framed render: the fastest plain way to the same pixels. The canvas is allocated
// as the product allocates it (huge pages for a large one) in the product's pixel format, and
// every row is written once, white fills beside one memcpy of the photo's row, spread over the
// global pool in the same bands as the product's own fills and copies.
#include "Imaging/RenderLayout.h"
#include "Platform/ImageAllocator.h"
#include "Platform/RowBands.h"

#include <QImage>

#include <algorithm>
#include <cstring>

namespace TessaryBench {

inline QImage floorCanvas(const Tessary::RenderLayout &layout, const QImage &photo)
{
    using namespace Tessary;
    const int left = qRound(layout.imageRect.x);
    const int top = qRound(layout.imageRect.y);
    const int width = int(layout.canvasSize.width);
    const int height = int(layout.canvasSize.height);
    const int photoRows = std::clamp(std::min(photo.height(), height - top), 0, height);
    const int photoColumns = std::clamp(std::min(photo.width(), width - left), 0, width);
    QImage canvas = ImageAllocator::allocate(width, height, QImage::Format_RGBA8888_Premultiplied);
    uchar *bits = canvas.bits();
    const qsizetype stride = canvas.bytesPerLine();
    const uchar *photoBits = photo.constBits();
    const qsizetype photoStride = photo.bytesPerLine();
    constexpr quint32 white = 0xffffffffu;
    RowBands::run(
        width, height, 64,
        [=](int first, int end) {
            for (int y = first; y < end; ++y) {
                auto *row = reinterpret_cast<quint32 *>(bits + y * stride);
                if (y < top || y >= top + photoRows) {
                    std::fill_n(row, width, white);
                    continue;
                }
                std::fill_n(row, left, white);
                std::memcpy(row + left, photoBits + (y - top) * photoStride, size_t(photoColumns) * 4);
                std::fill_n(row + left + photoColumns, width - left - photoColumns, white);
            }
            return true;
        },
        RowBands::memoryBoundParallelFromPixels);
    return canvas;
}

} // namespace TessaryBench
