#include "Platform/PngEncoder.h"
#include "Platform/PixelRows.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <zlib.h>

namespace Tessary {

namespace {

constexpr qint64 s_parallelFromPixels = 1 << 20;
constexpr int s_minimumBandRows = 64;
constexpr uchar s_filterSub = 1;
constexpr uchar s_filterPaeth = 4;

// Premultiplied RGBA to straight RGBA, or RGB without the fourth byte.
void packRow(const uchar *source, uchar *target, int width, bool alpha)
{
    if (alpha)
        unpremultiplyRow(source, target, width);
    else
        stripAlphaRow(source, target, width);
}

inline uchar paethPredictor(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return static_cast<uchar>(a);
    return static_cast<uchar>(pb <= pc ? b : c);
}

// Sum of the filtered bytes read as signed values: libpng's measure of a filter's result.
inline unsigned long signedSum(const uchar *bytes, qsizetype count)
{
    unsigned long sum = 0;
    for (qsizetype i = 0; i < count; ++i)
        sum += bytes[i] < 128 ? bytes[i] : 256 - bytes[i];
    return sum;
}

// Writes the filter byte and the filtered row into `out` (1 + rowBytes); `prior` is null for the
// image's first row.
void filterRow(const uchar *row, const uchar *prior, qsizetype rowBytes, int bpp, uchar *sub, uchar *paeth, uchar *out)
{
    for (qsizetype i = 0; i < rowBytes; ++i) {
        const int left = i >= bpp ? row[i - bpp] : 0;
        const int up = prior ? prior[i] : 0;
        const int upLeft = (prior && i >= bpp) ? prior[i - bpp] : 0;
        sub[i] = static_cast<uchar>(row[i] - left);
        paeth[i] = static_cast<uchar>(row[i] - paethPredictor(left, up, upLeft));
    }
    const bool useSub = signedSum(sub, rowBytes) <= signedSum(paeth, rowBytes);
    out[0] = useSub ? s_filterSub : s_filterPaeth;
    std::memcpy(out + 1, useSub ? sub : paeth, static_cast<size_t>(rowBytes));
}

struct BandResult
{
    QByteArray deflated;
    uLong adler = 0;
    uLong filteredBytes = 0;
    bool failed = false;
    QByteArray message;
};

void compressBand(const PngImageRows &rows, int firstRow, int rowCount, bool last, BandResult &result)
{
    const int bpp = rows.alpha ? 4 : 3;
    const qsizetype rowBytes = qsizetype(rows.width) * bpp;
    std::vector<uchar> scratch;
    try {
        scratch.resize(static_cast<size_t>(rowBytes) * 4 + 1);
    } catch (const std::bad_alloc &) {
        result.failed = true;
        result.message = QByteArrayLiteral("out of memory");
        return;
    }
    uchar *current = scratch.data();
    uchar *prior = current + rowBytes;
    uchar *sub = prior + rowBytes;
    uchar *paeth = sub + rowBytes;
    std::vector<uchar> filtered(static_cast<size_t>(rowBytes) + 1);

    z_stream stream{};
    if (deflateInit2(&stream, PngEncoder::zlibLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        result.failed = true;
        result.message = QByteArrayLiteral("zlib could not start");
        return;
    }
    result.adler = adler32(0, nullptr, 0);
    QByteArray &out = result.deflated;
    const auto deflateSome = [&stream, &out, &result](const uchar *data, uInt size, int flush) {
        stream.next_in = const_cast<Bytef *>(data);
        stream.avail_in = size;
        do {
            if (out.size() - qsizetype(stream.total_out) < 65536)
                out.resize(std::max<qsizetype>(out.size() * 2, qsizetype(stream.total_out) + 262144));
            stream.next_out = reinterpret_cast<Bytef *>(out.data()) + stream.total_out;
            stream.avail_out = static_cast<uInt>(out.size() - qsizetype(stream.total_out));
            const int status = deflate(&stream, flush);
            if (status == Z_STREAM_ERROR) {
                result.failed = true;
                result.message = QByteArrayLiteral("zlib failed");
                return false;
            }
        } while (stream.avail_out == 0 || stream.avail_in > 0);
        return true;
    };

    bool ok = true;
    try {
        if (firstRow > 0)
            packRow(rows.pixels + qsizetype(firstRow - 1) * rows.stride, prior, rows.width, rows.alpha);
        for (int y = firstRow; ok && y < firstRow + rowCount; ++y) {
            packRow(rows.pixels + qsizetype(y) * rows.stride, current, rows.width, rows.alpha);
            filterRow(current, y > 0 ? prior : nullptr, rowBytes, bpp, sub, paeth, filtered.data());
            result.adler = adler32(result.adler, filtered.data(), static_cast<uInt>(filtered.size()));
            result.filteredBytes += static_cast<uLong>(filtered.size());
            ok = deflateSome(filtered.data(), static_cast<uInt>(filtered.size()), Z_NO_FLUSH);
            std::swap(current, prior);
        }
        if (ok)
            ok = deflateSome(nullptr, 0, last ? Z_FINISH : Z_SYNC_FLUSH);
    } catch (const std::bad_alloc &) {
        result.failed = true;
        result.message = QByteArrayLiteral("out of memory");
        ok = false;
    }
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    if (!ok)
        out.clear();
}

} // namespace

int PngEncoder::bandCountFor(const PngImageRows &rows)
{
    if (qint64(rows.width) * rows.height < s_parallelFromPixels)
        return 1;
    return std::clamp(QThreadPool::globalInstance()->maxThreadCount(), 1, std::max(1, rows.height / s_minimumBandRows));
}

QList<QByteArray> PngEncoder::compressedRows(const PngImageRows &rows, int bandCount, QByteArray *message)
{
    if (rows.width <= 0 || rows.height <= 0) {
        *message = QByteArrayLiteral("the image is empty");
        return {};
    }
    const int count = std::clamp(bandCount, 1, rows.height);
    const int bandRows = (rows.height + count - 1) / count;
    std::vector<BandResult> results;
    QList<int> firstRows;
    for (int first = 0; first < rows.height; first += bandRows)
        firstRows.append(first);
    results.resize(static_cast<size_t>(firstRows.size()));
    const auto run = [&rows, &results, &firstRows, bandRows](const int &first) {
        const auto index = static_cast<size_t>(first / bandRows);
        const int rowCount = std::min(bandRows, rows.height - first);
        compressBand(rows, first, rowCount, index + 1 == results.size(), results[index]);
    };
    if (firstRows.size() == 1)
        run(firstRows.front());
    else
        QtConcurrent::blockingMap(firstRows, run);

    QList<QByteArray> pieces;
    uLong adler = adler32(0, nullptr, 0);
    for (BandResult &result : results) {
        if (result.failed) {
            *message = result.message;
            return {};
        }
        adler = adler32_combine(adler, result.adler, static_cast<z_off_t>(result.filteredBytes));
        pieces.append(std::move(result.deflated));
    }
    // The zlib header of level 1 (a 32 KiB window, "fastest"), and the checksum after the data.
    pieces.front().prepend("\x78\x01", 2);
    const char checksum[4] = {char(adler >> 24), char(adler >> 16), char(adler >> 8), char(adler)};
    pieces.back().append(checksum, 4);
    return pieces;
}

} // namespace Tessary
