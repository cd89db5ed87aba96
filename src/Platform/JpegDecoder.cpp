#include "Platform/JpegDecoder.h"

#include "Platform/ImageAllocator.h"
#include "Platform/ImageTransforms.h"
#include "Platform/PoolTasks.h"

#include <QList>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>
#include <lcms2.h>

namespace Tessary::JpegDecoder {

namespace {

// A progressive file may hold any number of scans, each a full pass over the coefficients;
// real encoders write at most a few dozen.
constexpr int s_maximumScans = 500;

struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool truncated = false;
};

[[noreturn]] void exitOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

void noteWarning(j_common_ptr info, int level)
{
    // A file that ends early is padded by libjpeg with grey; we refuse it instead. Other warnings
    // (extraneous bytes, odd markers) are common in camera files and harmless.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<ErrorManager *>(info->err)->truncated = true;
}

void dropMessage(j_common_ptr) { }

// Called between rows of input. A progressive file is read whole into a coefficient buffer of the
// declared size before any output: one that has ended stops here, before libjpeg fills the rest
// of that buffer (some 600 MB for 200 megapixels) with padding.
void watchInput(j_common_ptr info)
{
    const auto *decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > s_maximumScans || reinterpret_cast<ErrorManager *>(info->err)->truncated)
        exitOnError(info);
}

struct Decompressor
{
    jpeg_decompress_struct info{};
    ErrorManager errors;
    jpeg_progress_mgr progress{};
    QByteArrayView bytes;
    JOCTET *icc = nullptr;
    unsigned int iccLength = 0;

    // Safe on a zeroed or partly created object.
    ~Decompressor()
    {
        jpeg_destroy_decompress(&info);
        std::free(icc);
    }
};

// The two stages that call into libjpeg keep no C++ objects of their own, so that a longjmp out
// of libjpeg skips no destructor.
bool readHeader(Decompressor &d)
{
    d.info.err = jpeg_std_error(&d.errors.base);
    d.errors.base.error_exit = exitOnError;
    d.errors.base.emit_message = noteWarning;
    d.errors.base.output_message = dropMessage;
    if (setjmp(d.errors.jump))
        return false;
    jpeg_create_decompress(&d.info);
    d.progress.progress_monitor = watchInput;
    d.info.progress = &d.progress;
    // The whole file in memory also keeps libjpeg-turbo on its fast Huffman path, which needs a
    // few kilobytes of input ahead of each MCU (a stdio source holds only 4 KB).
    jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char *>(d.bytes.data()),
                 static_cast<unsigned long>(d.bytes.size()));
    jpeg_save_markers(&d.info, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (!jpeg_read_icc_profile(&d.info, &d.icc, &d.iccLength)) {
        d.icc = nullptr;
        d.iccLength = 0;
    }
    return !d.errors.truncated;
}

// Where decoded rows go: rows `keptFirst` to `keptEnd` of the decode to `top` onwards, `stride`
// bytes apart; the others (a band's overlap with its neighbours) to the one `scratch` row.
struct RowTarget
{
    uchar *top = nullptr;
    qsizetype stride = 0;
    int keptFirst = 0;
    int keptEnd = 0;
    uchar *scratch = nullptr;
    // Told of every batch of kept rows (as rows of the whole image, from `reportedOffset`).
    const StreamedDecode::RowsDone *rowsDone = nullptr;
    int reportedOffset = 0;
};

// Hands on rows in batches of at least this many: each batch is work for another thread.
constexpr int s_reportedRows = 64;

bool readRows(Decompressor &d, QSize size, const RowTarget &target)
{
    if (setjmp(d.errors.jump))
        return false;
    jpeg_start_decompress(&d.info);
    if (int(d.info.output_width) != size.width() || int(d.info.output_height) != size.height()
        || d.info.output_components != 4)
        return false;
    int reported = target.keptFirst;
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW rows[16];
        const int first = int(d.info.output_scanline);
        const int count = qMin<int>(16, int(d.info.output_height) - first);
        for (int i = 0; i < count; ++i) {
            const int y = first + i;
            rows[i] = y >= target.keptFirst && y < target.keptEnd ? target.top + (y - target.keptFirst) * target.stride
                                                                  : target.scratch;
        }
        jpeg_read_scanlines(&d.info, rows, JDIMENSION(count));
        if (d.errors.truncated)
            return false;
        const int done = qMin(int(d.info.output_scanline), target.keptEnd);
        if (target.rowsDone && done > reported && (done - reported >= s_reportedRows || done == target.keptEnd)) {
            (*target.rowsDone)(target.reportedOffset + reported, target.reportedOffset + done);
            reported = done;
        }
    }
    jpeg_finish_decompress(&d.info);
    return !d.errors.truncated;
}

bool readPixels(Decompressor &d, QImage &image)
{
    RowTarget target;
    target.top = image.bits();
    target.stride = image.bytesPerLine();
    target.keptEnd = image.height();
    return readRows(d, image.size(), target);
}

std::optional<ColorProfile> embeddedProfile(const Decompressor &d)
{
    if (!d.icc || d.iccLength == 0)
        return std::nullopt;
    return ColorProfile::fromIcc(QByteArray(reinterpret_cast<const char *>(d.icc), qsizetype(d.iccLength)));
}

bool isCmyk(const Decompressor &d)
{
    return d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
}

// libjpeg's fast reduced inverse DCTs; 3/8 and the like have no SIMD path and cost more than
// decoding at the next larger of these and resampling.
int scaleDenominator(QSize stored, int maximumDimension)
{
    const qint64 longer = qMax(stored.width(), stored.height());
    for (int denominator : {8, 4, 2}) {
        if (longer >= qint64(maximumDimension) * denominator)
            return denominator;
    }
    return 1;
}

// CMYK in place: through the embedded profile into sRGB when there is a CMYK profile, else by
// the naive formula. Adobe's encoders store the inks inverted (255 = no ink).
std::optional<ColorProfile> convertCmyk(QImage &image, bool inverted, const std::optional<ColorProfile> &profile)
{
    if (profile && profile->model() == ColorProfile::Model::cmyk) {
        cmsHPROFILE input = cmsOpenProfileFromMem(profile->icc().constData(), cmsUInt32Number(profile->icc().size()));
        cmsHPROFILE output = cmsCreate_sRGBProfile();
        cmsHTRANSFORM transform = nullptr;
        if (input && output)
            transform = cmsCreateTransform(input, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, output, TYPE_RGBA_8,
                                           INTENT_PERCEPTUAL, 0);
        if (input)
            cmsCloseProfile(input);
        if (output)
            cmsCloseProfile(output);
        if (transform) {
            QByteArray row(qsizetype(image.width()) * 4, Qt::Uninitialized);
            for (int y = 0; y < image.height(); ++y) {
                uchar *line = image.scanLine(y);
                std::memcpy(row.data(), line, size_t(row.size()));
                cmsDoTransform(transform, row.constData(), line, cmsUInt32Number(image.width()));
                for (int x = 0; x < image.width(); ++x)
                    line[4 * x + 3] = 255;
            }
            cmsDeleteTransform(transform);
            return ColorProfile::sRGB();
        }
    }
    for (int y = 0; y < image.height(); ++y) {
        uchar *p = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, p += 4) {
            const int c = inverted ? p[0] : 255 - p[0];
            const int m = inverted ? p[1] : 255 - p[1];
            const int yellow = inverted ? p[2] : 255 - p[2];
            const int k = inverted ? p[3] : 255 - p[3];
            p[0] = uchar((c * k + 127) / 255);
            p[1] = uchar((m * k + 127) / 255);
            p[2] = uchar((yellow * k + 127) / 255);
            p[3] = 255;
        }
    }
    return std::nullopt;
}

std::optional<PixelImage> decodeBytes(QByteArrayView bytes, QSize expectedSize, int maximumDimension)
{
    Decompressor d;
    d.bytes = bytes;
    if (bytes.isEmpty() || !readHeader(d))
        return std::nullopt;
    const QSize stored(int(d.info.image_width), int(d.info.image_height));
    if (stored != expectedSize || stored.isEmpty())
        return std::nullopt;

    const bool cmyk = isCmyk(d);
    d.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    d.info.scale_num = 1;
    d.info.scale_denom = unsigned(scaleDenominator(stored, maximumDimension));
    jpeg_calc_output_dimensions(&d.info);

    QImage image = ImageAllocator::allocate(int(d.info.output_width), int(d.info.output_height),
                                            QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull() || !readPixels(d, image))
        return std::nullopt;

    std::optional<ColorProfile> profile = embeddedProfile(d);
    if (cmyk)
        profile = convertCmyk(image, d.info.saw_Adobe_marker, profile);

    image = ImageTransforms::resampled(image, ImageTransforms::boundedSize(stored, maximumDimension));
    if (image.isNull())
        return std::nullopt;
    return PixelImage(std::move(image), std::move(profile));
}

quint16 bigEndian16(const uchar *p)
{
    return quint16((p[0] << 8) | p[1]);
}

} // namespace

std::optional<QSize> storedSize(QByteArrayView bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    if (size < 2 || data[0] != 0xFF || data[1] != 0xD8)
        return std::nullopt;
    qsizetype at = 2;
    for (;;) {
        if (at >= size || data[at] != 0xFF)
            return std::nullopt;
        // A marker may be preceded by any number of fill bytes.
        while (at < size && data[at] == 0xFF)
            ++at;
        if (at >= size)
            return std::nullopt;
        const uchar marker = data[at++];
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue; // markers without a segment
        if (marker == 0xD9 || marker == 0xDA)
            return std::nullopt; // end of image or start of scan before any frame header
        if (size - at < 2)
            return std::nullopt;
        const quint16 length = bigEndian16(data + at);
        if (length < 2)
            return std::nullopt;
        const bool isFrameHeader
            = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (isFrameHeader) {
            if (length < 7 || size - at < 7)
                return std::nullopt;
            return QSize(bigEndian16(data + at + 5), bigEndian16(data + at + 3));
        }
        at += length;
    }
}

std::optional<PixelImage> decode(QByteArrayView bytes, QSize expectedSize, int maximumDimension)
{
    try {
        return decodeBytes(bytes, expectedSize, maximumDimension);
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}

namespace {

// A baseline file whose restart markers let it be decoded in bands of MCU rows at once: where its
// scan's entropy-coded data starts and ends and where each restart marker is.
struct RestartLayout
{
    qsizetype scanStart = 0; // just after the SOS segment
    qsizetype scanEnd = 0; // at the EOI marker
    qsizetype frameHeight = 0; // the SOF's two height bytes
    QList<qsizetype> restarts; // each RSTn marker's 0xFF, in order
    int interval = 0; // MCUs between two markers
    int mcusPerRow = 0;
    int mcuHeight = 0;
    int mcuRowCount = 0;

    qsizetype intervalCount() const { return restarts.size() + 1; }
    // Whether MCU row `row` starts a restart interval (the end of the image counts).
    bool startsInterval(int row) const { return row >= mcuRowCount || (qint64(row) * mcusPerRow) % interval == 0; }
};

// Below this many pixels one decode is quicker than handing out bands. Exports stream only much
// larger photos; smaller files decode in bands too, so that they can be tried cheaply.
constexpr qint64 s_bandedFromPixels = 1 << 12;

std::optional<RestartLayout> restartLayout(QByteArrayView bytes, const Decompressor &d)
{
    const jpeg_decompress_struct &info = d.info;
    if (info.restart_interval == 0 || info.progressive_mode || info.arith_code
        || (info.comps_in_scan != info.num_components && info.num_components != 1)
        || qint64(info.image_width) * info.image_height < s_bandedFromPixels)
        return std::nullopt;

    RestartLayout layout;
    layout.interval = int(info.restart_interval);
    const int mcuWidth = info.num_components == 1 ? 8 : 8 * info.max_h_samp_factor;
    layout.mcuHeight = info.num_components == 1 ? 8 : 8 * info.max_v_samp_factor;
    layout.mcusPerRow = int((info.image_width + unsigned(mcuWidth) - 1) / unsigned(mcuWidth));
    layout.mcuRowCount = int((info.image_height + unsigned(layout.mcuHeight) - 1) / unsigned(layout.mcuHeight));

    // The segments up to the scan: one frame header of the baseline kinds, one scan.
    const auto *data = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype at = 2;
    for (;;) {
        if (at + 4 > size || data[at] != 0xFF)
            return std::nullopt;
        const uchar marker = data[at + 1];
        if (marker == 0xFF) {
            ++at; // fill byte
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2; // markers without a segment
            continue;
        }
        const qsizetype length = (qsizetype(data[at + 2]) << 8) | data[at + 3];
        if (length < 2 || at + 2 + length > size)
            return std::nullopt;
        if (marker == 0xC0 || marker == 0xC1)
            layout.frameHeight = at + 5;
        else if (marker >= 0xC2 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return std::nullopt;
        at += 2 + length;
        if (marker == 0xDA)
            break;
    }
    if (layout.frameHeight == 0)
        return std::nullopt;
    layout.scanStart = at;

    // In entropy-coded data 0xFF is followed by 0 (a stuffed byte) or begins a marker.
    while (true) {
        const auto *next = static_cast<const uchar *>(std::memchr(data + at, 0xFF, size_t(size - at)));
        if (!next || next + 1 >= data + size)
            return std::nullopt; // no EOI
        at = next - data;
        const uchar marker = data[at + 1];
        if (marker == 0x00 || marker == 0xFF) {
            at += marker == 0x00 ? 2 : 1;
        } else if (marker >= 0xD0 && marker <= 0xD7) {
            if ((marker & 7) != layout.restarts.size() % 8)
                return std::nullopt;
            layout.restarts.append(at);
            at += 2;
        } else if (marker == 0xD9) {
            layout.scanEnd = at;
            break;
        } else {
            return std::nullopt; // a further scan, DNL: decoded whole
        }
    }
    const qint64 mcus = qint64(layout.mcusPerRow) * layout.mcuRowCount;
    if (layout.intervalCount() != (mcus + layout.interval - 1) / layout.interval)
        return std::nullopt;
    // Intervals longer than the image leave nothing to split.
    int rowStarts = 0;
    for (int row = 1; row < layout.mcuRowCount && rowStarts == 0; ++row)
        rowStarts += layout.startsInterval(row) ? 1 : 0;
    if (rowStarts == 0)
        return std::nullopt;
    return layout;
}

// A band of MCU rows, and the rows around it decoded with it: fancy upsampling reads the chroma
// of the neighbouring MCU rows, so each band is decoded with one MCU row more on either side
// (more where restart intervals are longer than a row), and only its own rows are kept.
struct DecodeBand
{
    int firstRow = 0; // MCU rows kept
    int endRow = 0;
    int decodedFirst = 0; // MCU rows decoded, each starting a restart interval
    int decodedEnd = 0;
};

QList<DecodeBand> decodeBands(const RestartLayout &layout, int bandCount)
{
    QList<int> starts; // MCU rows that start an interval, and the end
    for (int row = 0; row <= layout.mcuRowCount; ++row)
        if (layout.startsInterval(row))
            starts.append(row);
    const int rowsPerBand = std::max(1, (layout.mcuRowCount + bandCount - 1) / bandCount);
    QList<DecodeBand> bands;
    int first = 0;
    for (const int start : starts) {
        if (start == 0 || (start - first < rowsPerBand && start < layout.mcuRowCount))
            continue;
        DecodeBand band;
        band.firstRow = first;
        band.endRow = start;
        bands.append(band);
        first = start;
    }
    for (DecodeBand &band : bands) {
        const auto before = std::upper_bound(starts.begin(), starts.end(), std::max(0, band.firstRow - 1));
        band.decodedFirst = *(before - 1);
        band.decodedEnd
            = *std::lower_bound(starts.begin(), starts.end(), std::min(layout.mcuRowCount, band.endRow + 1));
    }
    return bands;
}

// The band as a file of its own: the header told the band's height, the intervals of its rows with
// their markers renumbered from RST0, EOI.
QByteArray bandFile(QByteArrayView bytes, const RestartLayout &layout, const DecodeBand &band, int imageHeight)
{
    const qint64 firstMcu = qint64(band.decodedFirst) * layout.mcusPerRow;
    const qint64 endMcu = qint64(band.decodedEnd) * layout.mcusPerRow;
    const qsizetype firstInterval = qsizetype(firstMcu / layout.interval);
    const qsizetype endInterval = qsizetype((endMcu + layout.interval - 1) / layout.interval);
    const qsizetype from = firstInterval == 0 ? layout.scanStart : layout.restarts[firstInterval - 1] + 2;
    const qsizetype to = endInterval >= layout.intervalCount() ? layout.scanEnd : layout.restarts[endInterval - 1];
    const int height = std::min(imageHeight - band.decodedFirst * layout.mcuHeight,
                                (band.decodedEnd - band.decodedFirst) * layout.mcuHeight);

    QByteArray file(layout.scanStart + (to - from) + 2, Qt::Uninitialized);
    char *out = file.data();
    std::memcpy(out, bytes.data(), size_t(layout.scanStart));
    out[layout.frameHeight] = char(height >> 8);
    out[layout.frameHeight + 1] = char(height & 0xFF);
    std::memcpy(out + layout.scanStart, bytes.data() + from, size_t(to - from));
    const int shift = int(firstInterval % 8);
    for (qsizetype i = firstInterval; i < endInterval - 1; ++i) {
        const qsizetype marker = layout.scanStart + (layout.restarts[i] - from) + 1;
        out[marker] = char(0xD0 + (int((uchar(out[marker]) - 0xD0)) - shift + 8) % 8);
    }
    out[file.size() - 2] = char(0xFF);
    out[file.size() - 1] = char(0xD9);
    return file;
}

bool decodeBandInto(QByteArrayView bytes, const RestartLayout &layout, const DecodeBand &band, QSize size,
                    uchar *topLeft, qsizetype stride, const StreamedDecode::RowsDone &rowsDone)
{
    const QByteArray file = bandFile(bytes, layout, band, size.height());
    Decompressor d;
    d.bytes = file;
    if (!readHeader(d))
        return false;
    d.info.out_color_space = JCS_EXT_RGBA;
    const int decodedTop = band.decodedFirst * layout.mcuHeight;
    const int keptTop = band.firstRow * layout.mcuHeight;
    const int keptEnd = std::min(size.height(), band.endRow * layout.mcuHeight);
    std::vector<uchar> scratch(size_t(size.width()) * 4);
    RowTarget target;
    target.top = topLeft + qsizetype(keptTop) * stride;
    target.stride = stride;
    target.keptFirst = keptTop - decodedTop;
    target.keptEnd = keptEnd - decodedTop;
    target.scratch = scratch.data();
    target.rowsDone = rowsDone ? &rowsDone : nullptr;
    target.reportedOffset = decodedTop;
    const int decodedHeight = int(d.info.image_height);
    return readRows(d, QSize(size.width(), decodedHeight), target);
}

// The pool's threads and the calling thread.
int bandThreads()
{
    return QThreadPool::globalInstance()->maxThreadCount() + 1;
}

// Every band decoded on the pool's threads and the calling thread at once.
bool decodeInBands(QByteArrayView bytes, const RestartLayout &layout, const QList<DecodeBand> &bands, QSize size,
                   uchar *topLeft, qsizetype stride, const StreamedDecode::RowsDone &rowsDone)
{
    const int threads = bandThreads();
    std::atomic<qsizetype> next = 0;
    std::atomic<bool> failed = false;
    const auto work = [&] {
        try {
            for (qsizetype i = next++; i < bands.size() && !failed; i = next++)
                if (!decodeBandInto(bytes, layout, bands[i], size, topLeft, stride, rowsDone))
                    failed = true;
        } catch (const std::bad_alloc &) {
            failed = true;
        }
    };
    {
        PoolTasks helpers;
        for (int i = 1; i < std::min<qsizetype>(threads, bands.size()); ++i)
            helpers.start(work);
        work();
    }
    return !failed;
}

} // namespace

std::optional<StreamedDecode> streamedDecode(const QByteArray &bytes, QSize expectedSize)
{
    try {
        Decompressor d;
        d.bytes = bytes;
        if (bytes.isEmpty() || !readHeader(d) || isCmyk(d))
            return std::nullopt;
        const QSize stored(int(d.info.image_width), int(d.info.image_height));
        if (stored != expectedSize || stored.isEmpty())
            return std::nullopt;
        StreamedDecode result;
        result.size = stored;
        result.profile = embeddedProfile(d);
        // The bytes are shared, not copied; the decode reads its own header again (microseconds).
        std::optional<RestartLayout> layout = restartLayout(bytes, d);
        QList<DecodeBand> bands;
        if (layout) {
            bands = decodeBands(*layout, 2 * bandThreads());
            result.bands = int(bands.size());
        }
        result.decodeInto = [bytes, stored, layout = std::move(layout), bands = std::move(bands)](
                                uchar *topLeft, qsizetype stride, const StreamedDecode::RowsDone &rowsDone) {
            try {
                if (layout)
                    return decodeInBands(bytes, *layout, bands, stored, topLeft, stride, rowsDone);
                Decompressor decoding;
                decoding.bytes = bytes;
                if (!readHeader(decoding))
                    return false;
                decoding.info.out_color_space = JCS_EXT_RGBA;
                RowTarget target;
                target.top = topLeft;
                target.stride = stride;
                target.keptEnd = stored.height();
                target.rowsDone = rowsDone ? &rowsDone : nullptr;
                return readRows(decoding, stored, target);
            } catch (const std::bad_alloc &) {
                return false;
            }
        };
        return result;
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}

} // namespace Tessary::JpegDecoder
