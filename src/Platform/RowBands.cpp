/*
 * Cuts a range of rows into bands, maps them over Qt's global pool and blocks until the last has
 * ended, folding their results into one flag.
 */
#include "Platform/RowBands.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <vector>

namespace Tessary {

bool RowBands::run(qint64 width, int height, int rowsPerBand, const std::function<bool(int, int)> &work,
                   qint64 parallelFrom)
{
    if (height <= 0)
        return true;
    const int bandRows = std::max(1, rowsPerBand);
    if (width * height < parallelFrom || bandRows >= height)
        return work(0, height);
    // Height 10 with 4 rows per band gives the starts 0, 4 and 8; the last band ends at min(10,
    // 12) = 10.
    std::vector<int> firstRows;
    firstRows.reserve(static_cast<size_t>(height / bandRows + 1));
    for (int row = 0; row < height; row += bandRows)
        firstRows.push_back(row);
    std::atomic<bool> failed = false;
    QtConcurrent::blockingMap(firstRows, [&work, &failed, height, bandRows](const int &firstRow) {
        if (!work(firstRow, std::min(height, firstRow + bandRows)))
            failed = true;
    });
    return !failed;
}

} // namespace Tessary
