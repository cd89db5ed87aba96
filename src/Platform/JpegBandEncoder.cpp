#include "Platform/JpegBandEncoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <jpeglib.h>

namespace Tessary {

namespace {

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

// One band as a complete JPEG in memory (malloc'ed by libjpeg), or false with `message` set.
bool compressBand(const JpegEncodingJob &job, int firstRow, int rowCount, bool header, bool restarts,
                  unsigned char **output, unsigned long *outputSize, char *message)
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
    info.image_height = static_cast<JDIMENSION>(rowCount);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA; // the fourth byte is skipped, no conversion pass
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(job.quality, 1, 100), TRUE);
    info.dct_method = JDCT_ISLOW; // as fast as the fast DCT with SIMD, and accurate
    info.optimize_coding = FALSE; // the standard tables: every band must code alike
    info.write_JFIF_header = header ? TRUE : FALSE;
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
    if (header && !job.app1.isEmpty())
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET *>(job.app1.constData()),
                          static_cast<unsigned>(job.app1.size()));
    if (header && !job.icc.isEmpty())
        jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET *>(job.icc.constData()),
                               static_cast<unsigned>(job.icc.size()));
    JSAMPROW rows[16];
    const uchar *first = job.pixels + static_cast<qsizetype>(firstRow) * job.stride;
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

// Adds `offset` to the number of every restart marker in entropy-coded data, where a 0xFF byte
// is always either stuffed (followed by 0) or a marker.
void renumberRestarts(unsigned char *data, qsizetype size, int offset)
{
    if (offset == 0)
        return;
    unsigned char *at = data;
    unsigned char *const end = data + size;
    while (at + 1 < end) {
        at = static_cast<unsigned char *>(std::memchr(at, 0xff, size_t(end - at - 1)));
        if (!at)
            return;
        if (at[1] >= 0xd0 && at[1] <= 0xd7)
            at[1] = static_cast<unsigned char>(0xd0 + (at[1] - 0xd0 + offset) % 8);
        at += 2;
    }
}

} // namespace

struct JpegBandEncoder::Band
{
    int firstRow = 0;
    int rowCount = 0;
    int finishedRows = 0; // under m_mutex
    std::atomic<bool> claimed = false;
    std::atomic<bool> encoded = false;
    unsigned char *data = nullptr;
    unsigned long size = 0;
    bool failed = false;
    char message[JMSG_LENGTH_MAX] = {};

    ~Band() { std::free(data); }
};

JpegBandEncoder::JpegBandEncoder(const JpegEncodingJob &job, int bandRows, Sink sink)
    : m_job(job)
    , m_sink(std::move(sink))
{
    if (m_job.width < 1 || m_job.height < 1)
        return;
    const int mcu = mcuRows(m_job.fullChroma);
    const int mcuCount = (std::max(1, bandRows) + mcu - 1) / mcu;
    const int rows = qint64(mcuCount) * mcu >= m_job.height ? m_job.height : mcuCount * mcu;
    for (int first = 0; first < m_job.height; first += rows) {
        auto band = std::make_unique<Band>();
        band->firstRow = first;
        band->rowCount = std::min(rows, m_job.height - first);
        m_bands.push_back(std::move(band));
    }
    m_restarts = m_bands.size() > 1 || m_job.restartEveryMcuRow;
}

int JpegBandEncoder::streamingBandRows(int width, bool fullChroma)
{
    const int mcu = mcuRows(fullChroma);
    return std::max(mcu, (262144 / std::max(1, width)) / mcu * mcu);
}

JpegBandEncoder::~JpegBandEncoder()
{
    m_tasks.waitForDone();
}

void JpegBandEncoder::rowsFinished(int firstRow, int endRow)
{
    // One band alone is encoded by finish(): handing it to a thread gains nothing.
    if (m_bands.size() < 2)
        return;
    std::vector<size_t> ready;
    {
        const std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < m_bands.size(); ++i) {
            Band &band = *m_bands[i];
            const int overlap = std::min(endRow, band.firstRow + band.rowCount) - std::max(firstRow, band.firstRow);
            if (overlap <= 0)
                continue;
            band.finishedRows += overlap;
            if (band.finishedRows >= band.rowCount)
                ready.push_back(i);
        }
    }
    try {
        for (const size_t index : ready)
            m_tasks.start([this, index] { encodeIfUnclaimed(index); });
    } catch (const std::bad_alloc &) {
        // A band not handed out is encoded by finish().
    }
}

void JpegBandEncoder::encodeIfUnclaimed(size_t index)
{
    Band &band = *m_bands[index];
    if (band.claimed.exchange(true))
        return;
    band.failed = !compressBand(m_job, band.firstRow, band.rowCount, index == 0, m_restarts, &band.data, &band.size,
                                band.message);
    band.encoded = true;
    writeReadyBands();
}

void JpegBandEncoder::fail(const char *text)
{
    if (!m_failed)
        m_message = QByteArray(text);
    m_failed = true;
}

// Hands on every encoded band that follows the last one written: the first band's header (told
// the whole image's height), then each band's scan data without its EOI, with a restart marker
// between two bands.
void JpegBandEncoder::writeReadyBands()
{
    const std::lock_guard lock(m_writeMutex);
    while (!m_failed && m_nextToWrite < m_bands.size() && m_bands[m_nextToWrite]->encoded) {
        const size_t index = m_nextToWrite++;
        Band &band = *m_bands[index];
        if (band.failed) {
            fail(band.message);
            return;
        }
        const auto *data = reinterpret_cast<const char *>(band.data);
        if (m_bands.size() == 1) {
            if (!m_sink(data, qsizetype(band.size)))
                fail("the file could not be written");
        } else {
            const Segments segments = segmentsOf(band.data, qsizetype(band.size));
            const qsizetype end = qsizetype(band.size) - 2; // before the band's EOI
            if (segments.scanData < 0 || end < segments.scanData || (index == 0 && segments.frameHeight < 0)) {
                fail("libjpeg wrote an unexpected band");
                return;
            }
            // The band's restart markers count from RST0 at its first MCU row; the image's from its own.
            const int firstMcuRow = band.firstRow / mcuRows(m_job.fullChroma);
            renumberRestarts(band.data + segments.scanData, end - segments.scanData, firstMcuRow % 8);
            bool written = true;
            if (index == 0) {
                band.data[segments.frameHeight] = static_cast<unsigned char>(m_job.height >> 8);
                band.data[segments.frameHeight + 1] = static_cast<unsigned char>(m_job.height & 0xff);
                written = m_sink(data, segments.scanData);
            } else {
                const char restartBetweenBands[2] = {'\xff', char(0xd0 + (firstMcuRow - 1) % 8)};
                written = m_sink(restartBetweenBands, 2);
            }
            written = written && m_sink(data + segments.scanData, end - segments.scanData);
            if (!written)
                fail("the file could not be written");
        }
        // Written: its memory is not needed any more.
        std::free(band.data);
        band.data = nullptr;
    }
}

bool JpegBandEncoder::finish(QByteArray *message)
{
    if (m_bands.empty()) {
        *message = QByteArrayLiteral("the image is empty");
        return false;
    }
    for (size_t i = 0; i < m_bands.size(); ++i)
        encodeIfUnclaimed(i);
    m_tasks.waitForDone();
    writeReadyBands();

    const std::lock_guard lock(m_writeMutex);
    if (!m_failed && m_bands.size() > 1) {
        static constexpr char endOfImage[2] = {'\xff', '\xd9'};
        if (!m_sink(endOfImage, 2))
            fail("the file could not be written");
    }
    if (m_failed)
        *message = m_message;
    return !m_failed;
}

} // namespace Tessary
