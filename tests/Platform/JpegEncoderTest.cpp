/*
 * Encodes photographic test images as JPEG in several bands and compares the result with the file
 * written in one pass, first through JpegEncoder::encode on a finished image, then through
 * JpegBandEncoder, which is told of rows as they become ready. Both paths take a job from jobFor
 * and deliver bytes to a sink callback, and the reference file comes from the same encoder asked
 * for one band. Joined files must match that reference byte for byte and decode to the same pixels
 * in libjpeg and in Qt. RecordingSink adds checks on how the sink is called, including after a
 * refused write or an abandoned encode.
 */
#include "Platform/JpegEncoder.h"
#include "Platform/ColorProfile.h"
#include "Platform/JpegBandEncoder.h"
#include "Support/TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstring>
#include <mutex>
#include <ostream>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include <jpeglib.h>

using namespace Tessary;
using namespace Tessary::Test;

namespace {

// The band count here is only what the test asks for; an image with too few MCU rows ends up with
// fewer.
struct Case
{
    const char *name;
    int width;
    int height;
    bool fullChroma;
    int bands;
};

// GoogleTest finds this overload by argument lookup and prints the case name instead of a dump of
// the struct's bytes.
void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

// The job points into the image's own pixel memory, so the image must stay alive and unmodified
// until the encode is over.
JpegEncodingJob jobFor(const QImage &image, bool fullChroma)
{
    JpegEncodingJob job;
    job.pixels = image.constBits();
    job.stride = image.bytesPerLine();
    job.width = image.width();
    job.height = image.height();
    job.quality = 90;
    job.fullChroma = fullChroma;
    // The explicit length of 6 keeps the two NUL bytes after "Exif", where a plain C string would
    // end at four characters. With the 40 filler bytes the payload is 46 bytes long, distinctive
    // enough to be counted in the finished file.
    job.app1 = QByteArray("Exif\0\0", 6) + QByteArray(40, 'x');
    job.icc = ColorProfile::sRGB().icc();
    return job;
}

QByteArray encoded(const JpegEncodingJob &job, int bands)
{
    QByteArray file;
    QByteArray message;
    const bool ok = JpegEncoder::encode(
        job, bands,
        [&file](const char *data, qsizetype size) {
            file.append(data, size);
            return true;
        },
        &message);
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. After a failure
    // the caller still gets whatever bytes reached the sink.
    EXPECT_TRUE(ok) << message.constData();
    return file;
}

struct DecodeErrors
{
    // Must stay the first member: libjpeg only knows a pointer to this part, and decodeErrorExit
    // casts that pointer back to the whole struct to reach the jump buffer.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg expects its error_exit handler not to return, and the default one ends the process.
// Jumping back into decodedWithLibjpeg turns a fatal decode error into an empty result instead.
[[noreturn]] void decodeErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<DecodeErrors *>(info->err)->jump, 1);
}

// RGB rows as libjpeg-turbo decodes them; empty when it refuses the file or warns (a corrupt
// restart marker is a warning there, not an error).
QByteArray decodedWithLibjpeg(const QByteArray &file, int *width, int *height)
{
    jpeg_decompress_struct info;
    DecodeErrors errors;
    // jpeg_std_error fills in the whole table, so the handlers replaced below have to be set after
    // it. The pointer goes into info before jpeg_create_decompress, which keeps it while clearing
    // the rest.
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = decodeErrorExit;
    errors.base.emit_message = [](j_common_ptr, int) {};
    jpeg_create_decompress(&info);
    QByteArray pixels;
    // Returns 0 when first reached and 1 when decodeErrorExit jumps here, so this branch runs only
    // after a fatal error and releases what the decompressor had allocated.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    // libjpeg reads straight from the byte array without copying it, so the array has to outlive
    // the decompression.
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(file.constData()),
                 static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    // Reading the header chooses a default output colour space, so the override comes after it and
    // before decompression starts. The output size is read only after the start, when it is final.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    *width = static_cast<int>(info.output_width);
    *height = static_cast<int>(info.output_height);
    // Rows are packed without padding, so whole buffers can be compared directly: a width of 1203
    // gives 3609 bytes a row.
    const qsizetype rowBytes = qsizetype(info.output_width) * 3;
    pixels.resize(rowBytes * info.output_height);
    while (info.output_scanline < info.output_height) {
        // jpeg_read_scanlines advances output_scanline, so recomputing the pointer on each turn
        // moves it to the next row.
        JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels.data() + rowBytes * info.output_scanline);
        jpeg_read_scanlines(&info, &row, 1);
    }
    const bool warned = errors.base.num_warnings != 0;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return warned ? QByteArray() : pixels;
}

class JpegEncoderBandTest : public ::testing::TestWithParam<Case>
{ };

TEST_P(JpegEncoderBandTest, BandsJoinIntoTheOnePassFileAndDecodeToItsPixels)
{
    const Case c = GetParam();
    const QImage image = makePhotographicImage(c.width, c.height, 11).convertToFormat(QImage::Format_RGBA8888);
    JpegEncodingJob job = jobFor(image, c.fullChroma);

    const QByteArray plain = encoded(job, 1);
    const QByteArray banded = encoded(job, c.bands);
    // Changing the flag here leaves the two files above untouched, as they are already encoded.
    job.restartEveryMcuRow = true;
    const QByteArray onePassWithRestarts = encoded(job, 1);

    // Byte for byte the file one libjpeg pass with a restart every MCU row writes; an image of
    // one band is written as it always was, without restart markers.
    const int mcu = JpegEncoder::mcuRows(c.fullChroma);
    // Restart markers are numbered 0 to 7 and then start over, so a group of eight MCU rows is one
    // full cycle. With 16 pixel rows to an MCU row, a height of 1037 gives 65 MCU rows and 9
    // cycles, while a height of 200 gives 13 and 2, so asking for 16 bands still counts as
    // several. A single row gives one cycle and must yield the plain file.
    const int restartCycles = ((c.height + mcu - 1) / mcu + 7) / 8;
    const bool severalBands = c.bands > 1 && restartCycles > 1;
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files into the log.
    EXPECT_TRUE(banded == (severalBands ? onePassWithRestarts : plain));

    int plainWidth = 0, plainHeight = 0, bandedWidth = 0, bandedHeight = 0;
    const QByteArray plainPixels = decodedWithLibjpeg(plain, &plainWidth, &plainHeight);
    const QByteArray bandedPixels = decodedWithLibjpeg(banded, &bandedWidth, &bandedHeight);
    // Stops here on an empty result, since two failed decodes would otherwise compare equal below.
    ASSERT_FALSE(bandedPixels.isEmpty()) << "libjpeg refused or warned about the joined file";
    EXPECT_EQ(bandedWidth, c.width);
    EXPECT_EQ(bandedHeight, c.height);
    EXPECT_TRUE(bandedPixels == plainPixels) << "restart markers changed the decoded pixels";

    const QImage plainByQt = QImage::fromData(plain, "JPEG");
    const QImage bandedByQt = QImage::fromData(banded, "JPEG");
    ASSERT_FALSE(bandedByQt.isNull());
    EXPECT_EQ(bandedByQt.size(), image.size());
    EXPECT_TRUE(bandedByQt == plainByQt);

    // The markers travel in the first band's header only.
    EXPECT_EQ(banded.count(job.app1), 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, JpegEncoderBandTest,
                         ::testing::Values(Case{"OddHeightHalfChroma", 1203, 1037, false, 4},
                                           Case{"OddHeightFullChroma", 997, 611, true, 3},
                                           Case{"WholeBandsHalfChroma", 640, 128 * 6, false, 6},
                                           Case{"MoreBandsThanRows", 301, 200, false, 16},
                                           Case{"OneRow", 257, 1, false, 4}, Case{"OneBandAsked", 512, 300, false, 1}),
                         [](const ::testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

TEST(JpegEncoderTest, SmallImagesStayInOneBandAndLargeOnesUseThePool)
{
    const QImage small(800, 600, QImage::Format_RGBA8888);
    EXPECT_EQ(JpegEncoder::bandCountFor(jobFor(small, false)), 1);

    // Only the dimensions are filled in and no image stands behind this job, so the count has to
    // come from the size alone.
    JpegEncodingJob large;
    large.width = 6000;
    large.height = 4000;
    const int bands = JpegEncoder::bandCountFor(large);
    // A range is checked rather than one number: here the upper limit is 4127 / 128, which is 32
    // bands.
    EXPECT_GE(bands, 1);
    // Never more bands than groups of eight MCU rows.
    EXPECT_LE(bands, (4000 + 127) / 128);
}

// The sink refuses its very first call, so both the one-band and the four-band path must report
// failure and leave a message.
TEST(JpegEncoderTest, AFailingSinkFailsTheEncode)
{
    const QImage image = makePhotographicImage(1500, 900, 3).convertToFormat(QImage::Format_RGBA8888);
    const JpegEncodingJob job = jobFor(image, false);
    for (const int bands : {1, 4}) {
        QByteArray message;
        const bool ok = JpegEncoder::encode(
            job, bands, [](const char *, qsizetype) { return false; }, &message);
        EXPECT_FALSE(ok) << bands;
        EXPECT_FALSE(message.isEmpty());
    }
}

// --- Encoding while the image is being made --------------------------------------------------

// The file as one libjpeg pass writes it, with or without a restart marker after every MCU row.
QByteArray onePass(JpegEncodingJob job, bool restarts)
{
    // The job was passed by value, so the caller's flag keeps its setting.
    job.restartEveryMcuRow = restarts;
    return encoded(job, 1);
}

// Collects what an encoder hands on, and notes calls that overlap or follow a refusal.
class RecordingSink
{
public:
    // The call (counted from 1) that returns false; 0 accepts every call.
    explicit RecordingSink(int failingCall = 0)
        : m_failingCall(failingCall)
    { }

    // The callback captures this object's address, so the recorder must outlive the encoder
    // holding it; the tests declare it first for that reason.
    JpegBandEncoder::Sink sink()
    {
        return [this](const char *data, qsizetype size) {
            // This check has to come before the lock. Once the mutex made callers wait for each
            // other, an overlap could no longer be seen.
            if (m_inside.exchange(true))
                m_overlapped = true;
            const std::lock_guard lock(m_mutex);
            // Incremented before use, so the first call is number 1 and a failing call of 0 never
            // matches.
            const int call = ++m_calls;
            if (m_refused)
                m_calledAfterRefusal = true;
            const bool accepted = call != m_failingCall;
            if (accepted)
                m_bytes.append(data, size);
            // The refusal is remembered for good while later calls are accepted again, so an
            // encoder that carried on would show up in both the flag and the call count. The
            // refused bytes themselves are not kept.
            m_refused = m_refused || !accepted;
            m_inside = false;
            return accepted;
        };
    }

    QByteArray bytes() const
    {
        const std::lock_guard lock(m_mutex);
        return m_bytes;
    }
    int calls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }
    bool overlapped() const { return m_overlapped; }
    bool calledAfterRefusal() const
    {
        const std::lock_guard lock(m_mutex);
        return m_calledAfterRefusal;
    }

private:
    const int m_failingCall;
    mutable std::mutex m_mutex;
    // Atomic because the overlap check uses it without holding the mutex.
    std::atomic<bool> m_inside = false;
    std::atomic<bool> m_overlapped = false;
    QByteArray m_bytes;
    int m_calls = 0;
    bool m_refused = false;
    bool m_calledAfterRefusal = false;
};

// Rows 0 to `height` in pieces of 1 to 13 rows, shuffled and dealt to `threads` threads that
// report them all at once; every `skipEvery`-th piece (0: none) is never reported.
void reportRowsInPieces(JpegBandEncoder &encoder, int height, int threads, int skipEvery, quint32 seed)
{
    std::mt19937 random(seed);
    std::vector<std::pair<int, int>> pieces;
    // Counting pieces from 1 makes a skipEvery of 3 drop the third, sixth and so on, and a
    // skipEvery of 1 drop them all.
    for (int first = 0, index = 1; first < height; ++index) {
        // Pieces are half-open ranges, each starting where the last one ended, and the final one
        // is cut at the image height.
        const int end = std::min(height, first + 1 + int(random() % 13));
        if (skipEvery == 0 || index % skipEvery != 0)
            pieces.emplace_back(first, end);
        first = end;
    }
    std::shuffle(pieces.begin(), pieces.end(), random);
    std::vector<std::thread> reporters;
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value because the loop goes on changing it. With three
        // threads, thread 0 reports pieces 0, 3, 6 and so on, so no piece is reported twice.
        reporters.emplace_back([&pieces, &encoder, t, threads] {
            for (size_t i = size_t(t); i < pieces.size(); i += size_t(threads))
                encoder.rowsFinished(pieces[i].first, pieces[i].second);
        });
    }
    // Joining here means every report is made before the caller goes on to finish or destroy the
    // encoder, and the captured references stay valid.
    for (std::thread &reporter : reporters)
        reporter.join();
}

struct StreamCase
{
    const char *name;
    int width;
    int height;
    bool fullChroma;
    int bandRows; // as asked: rounded up to whole MCU rows
    int skipEvery = 0; // see reportRowsInPieces
};

void PrintTo(const StreamCase &c, std::ostream *out)
{
    *out << c.name;
}

class JpegBandEncoderTest : public ::testing::TestWithParam<StreamCase>
{ };

TEST_P(JpegBandEncoderTest, RowsReportedInAnyOrderFromAnyThreadGiveTheOnePassFile)
{
    const StreamCase c = GetParam();
    const QImage image = makePhotographicImage(c.width, c.height, 29).convertToFormat(QImage::Format_RGBA8888);
    const JpegEncodingJob job = jobFor(image, c.fullChroma);

    RecordingSink sink;
    QByteArray message;
    int bands = 0;
    {
        // The inner scope destroys the encoder before the sink is examined, so a write made during
        // destruction would be noticed too.
        JpegBandEncoder encoder(job, c.bandRows, sink.sink());
        bands = encoder.bandCount();
        // Where pieces are skipped the complete file is still expected, so finish has to deal with
        // bands whose rows were never all reported.
        reportRowsInPieces(encoder, c.height, 3, c.skipEvery, quint32(c.width * 7 + c.height));
        ASSERT_TRUE(encoder.finish(&message)) << message.constData();
    }
    const int mcu = JpegBandEncoder::mcuRows(c.fullChroma);
    // Rounds up to whole MCU rows: 70 rows asked with 16 to an MCU row become 80, and an image 301
    // high then needs 4 bands. A request for 1000 becomes 1008, which covers the 200-row image in
    // one band.
    const int rows = (c.bandRows + mcu - 1) / mcu * mcu;
    EXPECT_EQ(bands, rows >= c.height ? 1 : (c.height + rows - 1) / rows);
    EXPECT_FALSE(sink.overlapped()) << "the sink was called from two threads at once";

    // Byte for byte one libjpeg pass with a restart every MCU row; one band is the plain file.
    const QByteArray plain = onePass(job, false);
    const QByteArray expected = bands > 1 ? onePass(job, true) : plain;
    const QByteArray file = sink.bytes();
    // Equal sizes must be established first, because the std::mismatch below walks the expected
    // bytes for as long as the file lasts.
    ASSERT_EQ(file.size(), expected.size());
    EXPECT_TRUE(file == expected) << "first difference at byte "
                                  << std::mismatch(file.begin(), file.end(), expected.begin()).first - file.begin();

    int width = 0, height = 0, plainWidth = 0, plainHeight = 0;
    const QByteArray pixels = decodedWithLibjpeg(file, &width, &height);
    ASSERT_FALSE(pixels.isEmpty()) << "libjpeg refused or warned about the joined file";
    EXPECT_EQ(QSize(width, height), image.size());
    EXPECT_TRUE(pixels == decodedWithLibjpeg(plain, &plainWidth, &plainHeight));
    const QImage byQt = QImage::fromData(file, "JPEG");
    ASSERT_FALSE(byQt.isNull());
    EXPECT_TRUE(byQt == QImage::fromData(plain, "JPEG"));
}

// Bands of one, three and five MCU rows renumber every band's restart markers; eight do not.
INSTANTIATE_TEST_SUITE_P(Sizes, JpegBandEncoderTest,
                         ::testing::Values(StreamCase{"HalfChromaOneMcuRowBands", 333, 250, false, 16},
                                           StreamCase{"HalfChromaThreeMcuRowBands", 1000, 517, false, 48},
                                           StreamCase{"HalfChromaBandRowsRoundedUpToFiveMcuRows", 203, 301, false, 70},
                                           StreamCase{"HalfChromaEightMcuRowBands", 640, 300, false, 128},
                                           StreamCase{"FullChromaOneMcuRowBands", 250, 123, true, 8},
                                           StreamCase{"FullChromaFiveMcuRowBands", 421, 389, true, 40},
                                           StreamCase{"FullChromaLastBandOfOneRow", 96, 97, true, 24},
                                           StreamCase{"OnePixelWide", 1, 300, false, 16},
                                           StreamCase{"OneRow", 257, 1, false, 16},
                                           StreamCase{"OneBandTallerThanTheImage", 300, 200, false, 1000},
                                           StreamCase{"SomeRowsNeverReported", 500, 400, false, 32, 3}),
                         [](const ::testing::TestParamInfo<StreamCase> &param) {
                             return std::string(param.param.name);
                         });

// Whichever write fails, header, band or end of image, the encode fails and nothing more is written.
TEST(JpegBandEncoderStopTest, ASinkThatFailsAtAnyCallFailsFinishAndHearsNothingMore)
{
    const QImage image = makePhotographicImage(300, 130, 5).convertToFormat(QImage::Format_RGBA8888);
    const JpegEncodingJob job = jobFor(image, false);
    int calls = 0;
    {
        // A trial run with a sink that accepts everything counts the writes of a complete encode.
        // No rows are reported, so finish does the job alone.
        RecordingSink all;
        JpegBandEncoder encoder(job, 48, all.sink());
        // 130 rows in bands of 48 make bands of 48, 48 and 34 rows.
        ASSERT_EQ(encoder.bandCount(), 3);
        QByteArray message;
        ASSERT_TRUE(encoder.finish(&message));
        calls = all.calls();
    }
    // More than one write per band is required, so that the loop below also fails writes that are
    // not band data.
    ASSERT_GT(calls, 3);
    for (int failing = 1; failing <= calls; ++failing) {
        SCOPED_TRACE(failing);
        RecordingSink sink(failing);
        QByteArray message;
        {
            JpegBandEncoder encoder(job, 48, sink.sink());
            reportRowsInPieces(encoder, job.height, 2, 0, quint32(failing));
            EXPECT_FALSE(encoder.finish(&message));
        }
        EXPECT_FALSE(message.isEmpty());
        // The count must stop exactly at the refused call, which also relies on the number of
        // writes not depending on the order of the row reports.
        EXPECT_EQ(sink.calls(), failing);
        EXPECT_FALSE(sink.calledAfterRefusal());
    }
}

// An export given up while its bands are on the pool: the encoder waits for them and writes no
// more than a beginning of the file.
TEST(JpegBandEncoderStopTest, AnEncoderDestroyedWithBandsInFlightWaitsForThem)
{
    const QImage image = makePhotographicImage(1500, 1200, 8).convertToFormat(QImage::Format_RGBA8888);
    const JpegEncodingJob job = jobFor(image, true);
    const QByteArray whole = onePass(job, true);
    // Reports all rows, then every other piece, then none, so the encoder is destroyed with all,
    // some or no bands ready.
    for (const int skipEvery : {0, 2, 1}) {
        SCOPED_TRACE(skipEvery);
        RecordingSink sink;
        {
            // With 8 rows to a band the 1200 rows make 150 bands. The scope ends without a call to
            // finish, so the destructor alone has to deal with work still running.
            JpegBandEncoder encoder(job, 8, sink.sink());
            reportRowsInPieces(encoder, job.height, 3, skipEvery, 77);
        }
        const QByteArray written = sink.bytes();
        // An empty result also passes, as every byte array starts with the empty one; the next
        // check demands that the end of the file is missing.
        EXPECT_TRUE(whole.startsWith(written));
        EXPECT_LT(written.size(), whole.size());
        EXPECT_FALSE(sink.overlapped());
    }
}

} // namespace
