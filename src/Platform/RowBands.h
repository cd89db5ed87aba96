#pragma once

#include <QtGlobal>

#include <functional>

namespace Tessary {

// Work over the rows of a large bitmap, spread over the global thread pool in bands of whole rows.
namespace RowBands {

// Below this many pixels the work runs on the calling thread: handing it out costs more. Work that
// only moves memory (fills, copies, scans) gains less from more threads and starts higher.
inline constexpr qint64 parallelFromPixels = 1 << 20;
inline constexpr qint64 memoryBoundParallelFromPixels = 8 << 20;

// Calls `work(firstRow, endRow)` for consecutive bands covering rows 0 to `height`, each at most
// `rowsPerBand` rows, at once on the pool's threads (on the calling thread when `width` × `height`
// is under `parallelFrom`). Returns false when any call returned false; every band runs
// regardless. `work` must not throw and may run on several threads at once.
bool run(qint64 width, int height, int rowsPerBand, const std::function<bool(int firstRow, int endRow)> &work,
         qint64 parallelFrom = parallelFromPixels);

} // namespace RowBands

} // namespace Tessary
