#include "Platform/JpegEncoder.h"

#include "Platform/ExifBlock.h"
#include "Platform/ImageEncodingError.h"
#include "Platform/OutputFile.h"

#include <QList>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace Tessary {

namespace {

// Interior bands hold a multiple of this many MCU rows, so that a band's own restart numbering
// (RST0 to RST7, from 0) continues the image's.
constexpr int s_restartCycle = 8;
// Below this many pixels one band is faster than handing bands to threads.
constexpr qint64 s_parallelFromPixels = 1 << 20;
// From this libjpeg quality up, chroma is kept at full resolution.
constexpr int s_fullChromaQuality = 95;
// One APP1 marker holds at most 65533 bytes, "Exif\0\0" included.
constexpr qsizetype s_maximumExifBlock = 65533 - 6;

// libjpeg reports errors by longjmp; the frames it jumps over hold plain data only.
struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void errorExit(j_common_ptr info)
{
    auto *manager = reinterpret_cast<ErrorManager *>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

void silentMessage(j_common_ptr) { }

void silentEmit(j_common_ptr, int) { }

struct Band
{
    int firstRow = 0;
    int rowCount = 0;
    bool header = false; // the first band also writes the markers
};

// One band as a complete JPEG in memory (malloc'ed by libjpeg), or false with `message` set.
bool compressBand(const JpegEncodingJob &job, const Band &band, bool restarts, unsigned char **output,
                  unsigned long *outputSize, char *message)
{
    jpeg_compress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = errorExit;
    errors.base.output_message = silentMessage;
    errors.base.emit_message = silentEmit;
    errors.message[0] = '\0';
    jpeg_create_compress(&info);
    if (setjmp(errors.jump)) {
        std::memcpy(message, errors.message, JMSG_LENGTH_MAX);
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_mem_dest(&info, output, outputSize);
    info.image_width = static_cast<JDIMENSION>(job.width);
    info.image_height = static_cast<JDIMENSION>(band.rowCount);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA; // the fourth byte is skipped, no conversion pass
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(job.quality, 1, 100), TRUE);
    info.dct_method = JDCT_ISLOW; // as fast as the fast DCT with SIMD, and accurate
    info.optimize_coding = FALSE; // the standard tables: every band must code alike
    info.write_JFIF_header = band.header ? TRUE : FALSE;
    if (restarts)
        info.restart_in_rows = 1;
    const int lumaSampling = job.fullChroma ? 1 : 2;
    info.comp_info[0].h_samp_factor = lumaSampling;
    info.comp_info[0].v_samp_factor = lumaSampling;
    for (int c = 1; c < 3; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    if (band.header && !job.app1.isEmpty())
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET *>(job.app1.constData()),
                          static_cast<unsigned>(job.app1.size()));
    if (band.header && !job.icc.isEmpty())
        jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET *>(job.icc.constData()),
                               static_cast<unsigned>(job.icc.size()));
    JSAMPROW rows[16];
    const uchar *first = job.pixels + static_cast<qsizetype>(band.firstRow) * job.stride;
    while (info.next_scanline < info.image_height) {
        const JDIMENSION next = info.next_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(16, info.image_height - next);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = const_cast<JSAMPROW>(first + static_cast<qsizetype>(next + i) * job.stride);
        jpeg_write_scanlines(&info, rows, count);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

struct Segments
{
    qsizetype scanData = -1; // where the entropy-coded data starts (after the SOS header)
    qsizetype frameHeight = -1; // the SOF's two height bytes
};

// Walks the marker segments libjpeg wrote, up to the start of the scan.
Segments segmentsOf(const unsigned char *data, qsizetype size)
{
    Segments result;
    qsizetype at = 2; // after SOI
    while (at + 4 <= size) {
        if (data[at] != 0xff)
            return {};
        const unsigned char marker = data[at + 1];
        const qsizetype length = (qsizetype(data[at + 2]) << 8) | data[at + 3];
        if (marker == 0xc0 || marker == 0xc1)
            result.frameHeight = at + 5;
        if (marker == 0xda) {
            result.scanData = at + 2 + length;
            return result;
        }
        at += 2 + length;
    }
    return {};
}

struct BandOutput
{
    unsigned char *data = nullptr;
    unsigned long size = 0;
    bool failed = false;
    char message[JMSG_LENGTH_MAX] = {};
    ~BandOutput() { std::free(data); }
};

QList<Band> bandsFor(const JpegEncodingJob &job, int bandCount)
{
    const int mcu = JpegEncoder::mcuRows(job.fullChroma);
    const int mcuRowCount = (job.height + mcu - 1) / mcu;
    const int cycles = (mcuRowCount + s_restartCycle - 1) / s_restartCycle;
    const int cyclesPerBand = (cycles + bandCount - 1) / std::max(1, bandCount);
    const int bandRows = cyclesPerBand * s_restartCycle * mcu;
    QList<Band> bands;
    for (int first = 0; first < job.height; first += bandRows)
        bands.append(Band{first, std::min(bandRows, job.height - first), bands.isEmpty()});
    return bands;
}

} // namespace

void JpegEncoder::write(const PixelImage &image, OutputFile &file, const ImageEncodingOptions &options)
{
    constexpr ImageFileFormat format = ImageFileFormat::jpeg;
    const QByteArray exifBlock = ExifBlock::build(options.metadata, format);
    if (exifBlock.size() > s_maximumExifBlock)
        throw ImageEncodingError(format, QStringLiteral("the EXIF block does not fit into one APP1 marker"));

    const int quality = options.codecQuality();
    JpegEncodingJob job;
    job.pixels = image.image().constBits();
    job.stride = image.image().bytesPerLine();
    job.width = image.width();
    job.height = image.height();
    job.quality = std::max(1, quality);
    job.fullChroma = quality >= s_fullChromaQuality;
    job.app1 = QByteArray("Exif\0\0", 6) + exifBlock;
    job.icc = image.profileOrSRGB().icc();

    FILE *stream = file.stream(format);
    const auto sink = [stream](const char *data, qsizetype size) {
        return std::fwrite(data, 1, static_cast<size_t>(size), stream) == static_cast<size_t>(size);
    };
    QByteArray message;
    if (!encode(job, bandCountFor(job), sink, &message))
        throw ImageEncodingError(format, file.failureText(QString::fromLocal8Bit(message)));
    file.close(format);
}

int JpegEncoder::bandCountFor(const JpegEncodingJob &job)
{
    if (qint64(job.width) * job.height < s_parallelFromPixels)
        return 1;
    const int mcu = mcuRows(job.fullChroma);
    const int cycles = (job.height + s_restartCycle * mcu - 1) / (s_restartCycle * mcu);
    return std::clamp(QThreadPool::globalInstance()->maxThreadCount(), 1, std::max(1, cycles));
}

bool JpegEncoder::encode(const JpegEncodingJob &job, int bandCount, const Sink &sink, QByteArray *message)
{
    const QList<Band> bands = bandsFor(job, std::max(1, bandCount));
    if (bands.isEmpty()) {
        *message = QByteArrayLiteral("the image is empty");
        return false;
    }
    const bool restarts = bands.size() > 1 || job.restartEveryMcuRow;
    std::vector<BandOutput> outputs(static_cast<size_t>(bands.size()));
    const auto encodeBand = [&job, &bands, &outputs, restarts](const int &index) {
        BandOutput &output = outputs[static_cast<size_t>(index)];
        output.failed = !compressBand(job, bands[index], restarts, &output.data, &output.size, output.message);
    };
    QList<int> indices;
    for (int i = 0; i < bands.size(); ++i)
        indices.append(i);
    if (bands.size() == 1)
        encodeBand(0);
    else
        QtConcurrent::blockingMap(indices, encodeBand);

    for (const BandOutput &output : outputs) {
        if (output.failed) {
            *message = QByteArray(output.message);
            return false;
        }
    }
    const BandOutput &head = outputs.front();
    if (bands.size() == 1) {
        if (!sink(reinterpret_cast<const char *>(head.data), qsizetype(head.size))) {
            *message = QByteArrayLiteral("the file could not be written");
            return false;
        }
        return true;
    }

    // The first band's header, told the whole image's height, then every band's scan data
    // without its EOI, a restart marker between two bands, and one EOI.
    const Segments headSegments = segmentsOf(head.data, qsizetype(head.size));
    if (headSegments.scanData < 0 || headSegments.frameHeight < 0) {
        *message = QByteArrayLiteral("libjpeg wrote an unexpected header");
        return false;
    }
    head.data[headSegments.frameHeight] = static_cast<unsigned char>(job.height >> 8);
    head.data[headSegments.frameHeight + 1] = static_cast<unsigned char>(job.height & 0xff);
    static constexpr char restartBetweenBands[2] = {'\xff', char(0xd0 + s_restartCycle - 1)};
    static constexpr char endOfImage[2] = {'\xff', '\xd9'};
    bool written = sink(reinterpret_cast<const char *>(head.data), headSegments.scanData);
    for (size_t i = 0; written && i < outputs.size(); ++i) {
        const BandOutput &output = outputs[i];
        const qsizetype start
            = i == 0 ? headSegments.scanData : segmentsOf(output.data, qsizetype(output.size)).scanData;
        const qsizetype end = qsizetype(output.size) - 2; // before the band's EOI
        if (start < 0 || end < start) {
            *message = QByteArrayLiteral("libjpeg wrote an unexpected band");
            return false;
        }
        if (i > 0)
            written = sink(restartBetweenBands, 2);
        written = written && sink(reinterpret_cast<const char *>(output.data) + start, end - start);
    }
    written = written && sink(endOfImage, 2);
    if (!written)
        *message = QByteArrayLiteral("the file could not be written");
    return written;
}

} // namespace Tessary
