#pragma once

#include <QImage>

namespace Tessary {

// Allocation of the full-size bitmaps of a decode or an export. A fresh 100 MB buffer in 4 KiB
// pages costs tens of milliseconds of page faults, more than a memset of it, and two jobs
// faulting at once contend in the kernel; in 2 MiB transparent huge pages it costs a few.
//
// Any thread; nothing is cached, so no memory outlives the images.
namespace ImageAllocator {

// Bitmaps of at least this many bytes get a buffer of their own, aligned to 2 MiB and marked
// for transparent huge pages (madvise(MADV_HUGEPAGE); the kernel decides). Smaller ones are
// plain QImages, for which malloc reuses memory anyway.
inline constexpr qsizetype hugePageThreshold = 32 * 1024 * 1024;

// Like QImage(width, height, format): the same bytes per line, a null image when the size is not
// positive, the format is invalid or memory is short; writable, implicitly shared and
// copy-on-write as any QImage. The pixels are zero for a large image, undefined for a small one.
// The buffer is released when the last copy of the image goes.
QImage allocate(int width, int height, QImage::Format format);

} // namespace ImageAllocator

} // namespace Tessary
