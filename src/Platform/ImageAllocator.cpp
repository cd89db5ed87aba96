#include "Platform/ImageAllocator.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include <sys/mman.h>

namespace Tessary::ImageAllocator {

namespace {

constexpr size_t hugePageSize = 2 * 1024 * 1024;

struct Mapping
{
    void *address = nullptr;
    size_t length = 0;
};

void unmap(void *info)
{
    const std::unique_ptr<Mapping> mapping(static_cast<Mapping *>(info));
    ::munmap(mapping->address, mapping->length);
}

// `length` bytes (a multiple of the huge page size) at an address aligned to it: mapped one huge
// page longer, the unaligned ends given back.
void *mapAligned(size_t length)
{
    const size_t mappedLength = length + hugePageSize;
    void *mapped = ::mmap(nullptr, mappedLength, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + hugePageSize - 1) & ~std::uintptr_t(hugePageSize - 1);
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    const std::uintptr_t end = aligned + length;
    if (start + mappedLength > end)
        ::munmap(reinterpret_cast<void *>(end), start + mappedLength - end);
    // Advice only: without huge pages the buffer still works, in small pages.
    ::madvise(reinterpret_cast<void *>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<void *>(aligned);
}

} // namespace

QImage allocate(int width, int height, QImage::Format format)
{
    if (width <= 0 || height <= 0 || format == QImage::Format_Invalid)
        return QImage();
    // QImage's own row length: whole 32-bit words.
    const qint64 depth = QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 bytesPerLine = ((qint64(width) * depth + 31) >> 5) << 2;
    if (bytesPerLine > std::numeric_limits<qint64>::max() / height)
        return QImage();
    const qint64 total = bytesPerLine * height;
    if (total < hugePageThreshold)
        return QImage(width, height, format);

    const size_t length = (size_t(total) + hugePageSize - 1) / hugePageSize * hugePageSize;
    std::unique_ptr<Mapping> mapping(new (std::nothrow) Mapping);
    if (!mapping)
        return QImage();
    mapping->address = mapAligned(length);
    if (!mapping->address)
        return QImage();
    mapping->length = length;
    QImage image(static_cast<uchar *>(mapping->address), width, height, qsizetype(bytesPerLine), format, &unmap,
                 mapping.get());
    if (image.isNull()) {
        unmap(mapping.release());
        return QImage();
    }
    mapping.release(); // the image's cleanup owns it now
    return image;
}

} // namespace Tessary::ImageAllocator
