/*
 * Turns a bitmap into a PNG by filtering and deflating its rows itself, in horizontal bands that
 * can run in parallel, and has libpng write the chunks. PngEncoder::write gathers pixels, profile
 * and EXIF block into one job, compressedRows joins the bands' deflate output into a single zlib
 * stream, and compressPng writes the chunks in order. Bands share only the source pixels, which
 * they read; each fills its own result. Compression ends before the file's stream is opened, so a
 * failure there writes nothing. Helpers report failures as flags and message text, which write
 * turns into exceptions.
 */
#include "Platform/PngEncoder.h"

#include "Platform/ExifBlock.h"
#include "Platform/ImageEncodingError.h"
#include "Platform/OutputFile.h"
#include "Platform/PixelRows.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <png.h>
#include <zlib.h>

namespace Tessary {

namespace {

constexpr qint64 s_parallelFromPixels = 1 << 20;
// Limits the band count, not the size of the last band: 1000 rows allow 15 bands, which makes 14
// of 67 rows and a last one of 62.
constexpr int s_minimumBandRows = 64;
// These numbers are the PNG format's own filter types and go into the file in front of each row.
constexpr uchar s_filterSub = 1;
constexpr uchar s_filterPaeth = 4;
// IDAT chunks of at most this many bytes each.
constexpr qsizetype s_chunkBytes = 1 << 20;

// Premultiplied RGBA to straight RGBA, or RGB without the fourth byte.
void packRow(const uchar *source, uchar *target, int width, bool alpha)
{
    // Dropping the fourth byte loses nothing only when all pixels are opaque, because
    // premultiplied and straight colours are then the same; PngEncoder::write sets the flag by
    // that rule.
    if (alpha)
        unpremultiplyRow(source, target, width);
    else
        stripAlphaRow(source, target, width);
}

// Picks whichever of left (a), up (b) and upper left (c) is nearest to a + b - c. For 100, 120 and
// 110 the estimate is 110, so c wins. Ties go to a, then b; decoders repeat this choice, so the
// order must not change.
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
    // A byte of 250 stands for -6 and adds 6, so small differences count as cheap in both
    // directions.
    for (qsizetype i = 0; i < count; ++i)
        sum += bytes[i] < 128 ? bytes[i] : 256 - bytes[i];
    return sum;
}

// Writes the filter byte and the filtered row into `out` (1 + rowBytes); `prior` is null for the
// image's first row.
void filterRow(const uchar *row, const uchar *prior, qsizetype rowBytes, int bpp, uchar *sub, uchar *paeth, uchar *out)
{
    // Both filters predict from unfiltered bytes one whole pixel back, so each channel is compared
    // with itself. Neighbours outside the image count as 0, and differences wrap modulo 256.
    for (qsizetype i = 0; i < rowBytes; ++i) {
        const int left = i >= bpp ? row[i - bpp] : 0;
        const int up = prior ? prior[i] : 0;
        const int upLeft = (prior && i >= bpp) ? prior[i - bpp] : 0;
        sub[i] = static_cast<uchar>(row[i] - left);
        paeth[i] = static_cast<uchar>(row[i] - paethPredictor(left, up, upLeft));
    }
    // Ties go to Sub. The image's first row is always a tie: with nothing above it, the Paeth
    // prediction is the left byte too.
    const bool useSub = signedSum(sub, rowBytes) <= signedSum(paeth, rowBytes);
    out[0] = useSub ? s_filterSub : s_filterPaeth;
    std::memcpy(out + 1, useSub ? sub : paeth, static_cast<size_t>(rowBytes));
}

struct BandResult
{
    QByteArray deflated;
    // Checksum and length of the band's bytes before deflate; compressedRows needs both to derive
    // the checksum of the whole stream.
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
    // One allocation holds four row buffers. The first two trade places after each row, so only
    // the pointers tell which is current.
    uchar *current = scratch.data();
    uchar *prior = current + rowBytes;
    uchar *sub = prior + rowBytes;
    uchar *paeth = sub + rowBytes;
    std::vector<uchar> filtered(static_cast<size_t>(rowBytes) + 1);

    z_stream stream{};
    // Negative window bits ask for raw deflate data without zlib header or checksum, so that bands
    // can be joined end to end; compressedRows adds one header and one checksum around them all.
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
            // Keeps at least 64 KiB of room for each deflate call. The buffer starts at 262144
            // bytes; with 200000 used, only 62144 are free, so it doubles to 524288. Growing may
            // move it, hence the output pointer is set anew each round.
            if (out.size() - qsizetype(stream.total_out) < 65536)
                out.resize(std::max<qsizetype>(out.size() * 2, qsizetype(stream.total_out) + 262144));
            stream.next_out = reinterpret_cast<Bytef *>(out.data()) + stream.total_out;
            stream.avail_out = static_cast<uInt>(out.size() - qsizetype(stream.total_out));
            const int status = deflate(&stream, flush);
            // Other codes need no handling: Z_BUF_ERROR only says that a round could make no
            // progress, and the loop condition decides whether to go on.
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
        // The row above the band is packed again from the source, so a band needs nothing from its
        // predecessor and its filtered bytes match those of a single-band run.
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
        // A sync flush ends the band on a byte boundary without marking the end of the stream, so
        // the next band can follow. Only the last band may write the final block.
        if (ok)
            ok = deflateSome(nullptr, 0, last ? Z_FINISH : Z_SYNC_FLUSH);
    } catch (const std::bad_alloc &) {
        result.failed = true;
        result.message = QByteArrayLiteral("out of memory");
        ok = false;
    }
    // Also reached after a caught allocation failure, so zlib's state is released then too.
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    if (!ok)
        out.clear();
}

// Owns nothing: the buffers belong to the caller and must outlive compressPng.
struct PngJob
{
    PngImageRows rows;
    const uchar *icc = nullptr;
    unsigned iccSize = 0;
    const char *iccName = nullptr;
    const uchar *exif = nullptr;
    unsigned exifSize = 0;
    const QByteArray *imageData = nullptr; // the zlib stream, in pieces
    qsizetype imageDataPieces = 0;
};

struct PngErrorState
{
    char message[256];
};

// libpng requires that an error handler does not return. The text, cut to 255 characters, is saved
// before the jump to the setjmp in compressPng.
[[noreturn]] void pngError(png_structp png, png_const_charp text)
{
    auto *state = static_cast<PngErrorState *>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", text ? text : "libpng error");
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) { }

// libpng writes the signature and the chunks before the image; the image data, compressed
// already (compressedRows), goes in as IDAT chunks of its own, then IEND. png_write_end would refuse a
// file whose IDATs it did not write itself.
bool compressPng(FILE *file, const PngJob &job, char *message, size_t messageSize)
{
    PngErrorState state;
    std::snprintf(state.message, sizeof state.message, "libpng could not start");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, pngError, pngWarning);
    if (!png) {
        std::snprintf(message, messageSize, "%s", state.message);
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(message, messageSize, "libpng could not start");
        return false;
    }
    // Errors in the libpng calls below land here. Both pointers are set before this point and no
    // local object has a destructor, so the jump leaves them usable and skips no cleanup.
    if (setjmp(png_jmpbuf(png))) {
        std::snprintf(message, messageSize, "%s", state.message);
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_benign_errors(png, 1);
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(job.rows.width), static_cast<png_uint_32>(job.rows.height), 8,
                 job.rows.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_iCCP(png, info, job.iccName, PNG_COMPRESSION_TYPE_BASE, job.icc, job.iccSize);
    // With benign errors allowed, a rejected profile is merely a dropped warning, so its presence
    // has to be checked.
    if (!png_get_valid(png, info, PNG_INFO_iCCP)) {
        std::snprintf(message, messageSize, "libpng refused the colour profile");
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_eXIf_1(png, info, job.exifSize, const_cast<png_bytep>(job.exif));
    png_write_info(png, info);
    static constexpr png_byte idat[5] = "IDAT";
    static constexpr png_byte iend[5] = "IEND";
    for (qsizetype i = 0; i < job.imageDataPieces; ++i) {
        const QByteArray &piece = job.imageData[i];
        // Decoders join the contents of all IDAT chunks, so a cut may fall anywhere: a piece of
        // 2.5 MiB becomes chunks of 1, 1 and 0.5 MiB.
        for (qsizetype at = 0; at < piece.size(); at += s_chunkBytes)
            png_write_chunk(png, idat, reinterpret_cast<png_const_bytep>(piece.constData()) + at,
                            static_cast<size_t>(std::min(s_chunkBytes, piece.size() - at)));
    }
    png_write_chunk(png, iend, nullptr, 0);
    png_destroy_write_struct(&png, &info);
    return true;
}

// An iCCP name: 1 to 79 printable Latin-1 characters.
QByteArray pngProfileName(const QString &name)
{
    QByteArray result;
    for (const QChar character : name) {
        const char16_t code = character.unicode();
        if (result.size() == 79)
            break;
        if ((code >= 0x20 && code <= 0x7e) || (code >= 0xa1 && code <= 0xff))
            result.append(static_cast<char>(code));
    }
    // Trims the ends and collapses runs of spaces, including those left where characters were
    // skipped, since iCCP names allow neither.
    result = result.simplified();
    return result.isEmpty() ? QByteArrayLiteral("ICC profile") : result;
}

} // namespace

void PngEncoder::write(const PixelImage &image, OutputFile &file, const ImageEncodingOptions &options)
{
    constexpr ImageFileFormat format = ImageFileFormat::png;
    const QByteArray exifBlock = ExifBlock::build(options.metadata, format);
    const ColorProfile &profile = image.profileOrSRGB();
    const QByteArray &icc = profile.icc();
    const QByteArray iccName = pngProfileName(profile.name());

    PngJob job;
    job.rows.pixels = image.image().constBits();
    job.rows.stride = image.image().bytesPerLine();
    job.rows.width = image.width();
    job.rows.height = image.height();
    job.rows.alpha = !isOpaque(image.image());
    job.icc = reinterpret_cast<const uchar *>(icc.constData());
    job.iccSize = static_cast<unsigned>(icc.size());
    job.iccName = iccName.constData();
    job.exif = reinterpret_cast<const uchar *>(exifBlock.constData());
    job.exifSize = static_cast<unsigned>(exifBlock.size());
    QByteArray compressMessage;
    const QList<QByteArray> imageData = compressedRows(job.rows, bandCountFor(job.rows), &compressMessage);
    if (imageData.isEmpty())
        throw ImageEncodingError(format, QString::fromLocal8Bit(compressMessage));
    job.imageData = imageData.constData();
    job.imageDataPieces = imageData.size();

    char message[256] = {};
    if (!compressPng(file.stream(format), job, message, sizeof message))
        throw file.failure(format, QString::fromLocal8Bit(message));
    file.close(format);
}

int PngEncoder::bandCountFor(const PngImageRows &rows)
{
    if (qint64(rows.width) * rows.height < s_parallelFromPixels)
        return 1;
    // The inner maximum keeps the upper bound at 1 or more for wide images under 64 rows. With 8
    // threads, 3000 rows could fill 46 bands but get 8.
    return std::clamp(QThreadPool::globalInstance()->maxThreadCount(), 1, std::max(1, rows.height / s_minimumBandRows));
}

QList<QByteArray> PngEncoder::compressedRows(const PngImageRows &rows, int bandCount, QByteArray *message)
{
    if (rows.width <= 0 || rows.height <= 0) {
        *message = QByteArrayLiteral("the image is empty");
        return {};
    }
    const int count = std::clamp(bandCount, 1, rows.height);
    // Rounding up can give fewer bands than asked for: 10 rows in 6 bands means 2 rows each, so 5
    // bands. The results are therefore sized by the list of first rows.
    const int bandRows = (rows.height + count - 1) / count;
    std::vector<BandResult> results;
    QList<int> firstRows;
    for (int first = 0; first < rows.height; first += bandRows)
        firstRows.append(first);
    results.resize(static_cast<size_t>(firstRows.size()));
    // Runs on several threads without a lock, because each call writes only its own element and
    // the vector is not resized meanwhile.
    const auto run = [&rows, &results, bandRows](const int &first) {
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
        // Must follow row order, as the pieces do: the combined checksum depends on which part
        // comes first.
        adler = adler32_combine(adler, result.adler, static_cast<z_off_t>(result.filteredBytes));
        pieces.append(std::move(result.deflated));
    }
    // The zlib header of level 1 (a 32 KiB window, "fastest"), and the checksum after the data.
    pieces.front().prepend("\x78\x01", 2);
    // The zlib format stores its checksum with the highest byte first.
    const char checksum[4] = {char(adler >> 24), char(adler >> 16), char(adler >> 8), char(adler)};
    pieces.back().append(checksum, 4);
    return pieces;
}

} // namespace Tessary
