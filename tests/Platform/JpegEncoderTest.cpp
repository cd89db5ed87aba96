#include "Platform/JpegEncoder.h"
#include "Platform/ColorProfile.h"
#include "Support/TestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstring>
#include <ostream>

#include <jpeglib.h>

using namespace Tessary;
using namespace Tessary::Test;

namespace {

struct Case
{
    const char *name;
    int width;
    int height;
    bool fullChroma;
    int bands;
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

JpegEncodingJob jobFor(const QImage &image, bool fullChroma)
{
    JpegEncodingJob job;
    job.pixels = image.constBits();
    job.stride = image.bytesPerLine();
    job.width = image.width();
    job.height = image.height();
    job.quality = 90;
    job.fullChroma = fullChroma;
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
    EXPECT_TRUE(ok) << message.constData();
    return file;
}

struct DecodeErrors
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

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
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = decodeErrorExit;
    errors.base.emit_message = [](j_common_ptr, int) {};
    jpeg_create_decompress(&info);
    QByteArray pixels;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(file.constData()),
                 static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    *width = static_cast<int>(info.output_width);
    *height = static_cast<int>(info.output_height);
    const qsizetype rowBytes = qsizetype(info.output_width) * 3;
    pixels.resize(rowBytes * info.output_height);
    while (info.output_scanline < info.output_height) {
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
    job.restartEveryMcuRow = true;
    const QByteArray onePassWithRestarts = encoded(job, 1);

    // Byte for byte the file one libjpeg pass with a restart every MCU row writes; an image of
    // one band is written as it always was, without restart markers.
    const int mcu = JpegEncoder::mcuRows(c.fullChroma);
    const int restartCycles = ((c.height + mcu - 1) / mcu + 7) / 8;
    const bool severalBands = c.bands > 1 && restartCycles > 1;
    EXPECT_TRUE(banded == (severalBands ? onePassWithRestarts : plain));

    int plainWidth = 0, plainHeight = 0, bandedWidth = 0, bandedHeight = 0;
    const QByteArray plainPixels = decodedWithLibjpeg(plain, &plainWidth, &plainHeight);
    const QByteArray bandedPixels = decodedWithLibjpeg(banded, &bandedWidth, &bandedHeight);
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

    JpegEncodingJob large;
    large.width = 6000;
    large.height = 4000;
    const int bands = JpegEncoder::bandCountFor(large);
    EXPECT_GE(bands, 1);
    // Never more bands than groups of eight MCU rows.
    EXPECT_LE(bands, (4000 + 127) / 128);
}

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

} // namespace
