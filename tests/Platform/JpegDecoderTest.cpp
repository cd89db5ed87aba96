/*
 * Checks JPEG decoding on files made at run time. decode() returns an image of its own and serves
 * as the reference; streamedDecode() looks at the header first and hands back an object whose
 * decodeInto() then fills rows that the caller owns. The parameterised test runs both on the same
 * bytes and compares pixels, profile, number of bands and row reports. The remaining tests cover
 * refusals: a truncated progressive file, CMYK, wrong sizes, broken headers and pixel data that
 * stops early. Row reports may come from several threads, so the state they touch is kept under a
 * mutex.
 */
#include "Platform/JpegDecoder.h"

#include "Support/ImageFixtures.h"
#include "Support/PeakResidentSize.h"
#include "Support/ProfileFixtures.h"
#include "Support/TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <vector>

using namespace Tessary;
using namespace Tessary::Test;

namespace {

// A small progressive JPEG whose frame header claims `width` × `height`, cut off in its first scan.
QByteArray truncatedProgressiveJpeg(quint16 width, quint16 height)
{
    // Only the header will claim the large size. The picture that is really encoded stays at 64 ×
    // 64, so the fixture is cheap to make.
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    EXPECT_TRUE(writer.write(image));
    // FF C2 starts a progressive frame header. After the two marker bytes come two of length and
    // one of precision, so height is at offset 5 and width at 7, high byte first. A width of 50000
    // is 0xC350 and is stored as C3 50; a height of 4000 is 0x0FA0 and is stored as 0F A0.
    const qsizetype frame = jpeg.indexOf("\xFF\xC2");
    EXPECT_GT(frame, 0);
    jpeg[frame + 5] = char(height >> 8);
    jpeg[frame + 6] = char(height);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width);
    // A few bytes into the first scan.
    return jpeg.left(jpeg.indexOf("\xFF\xDA") + 20);
}

} // namespace

// The coefficients of a progressive 200-megapixel image take some 600 MB; a file that ends after a
// few hundred bytes is refused before libjpeg fills them in.
TEST(JpegDecoderTest, AProgressiveFileThatEndsEarlyIsRefusedBeforeItsCoefficientsFillMemory)
{
    const QByteArray bytes = truncatedProgressiveJpeg(50000, 4000);
    // Makes sure the patched header is read as intended; otherwise the refusal below could come
    // from a damaged header instead of the missing scan data.
    ASSERT_EQ(JpegDecoder::storedSize(bytes), QSize(50000, 4000));

    // A peak never falls, so the difference between the two readings is what the decode added to
    // it. The limit of 256 MB is less than half of what the coefficients would take.
    const long before = peakResidentKilobytes();
    EXPECT_FALSE(JpegDecoder::decode(bytes, QSize(50000, 4000), 280));
    EXPECT_LT(peakResidentKilobytes() - before, 256 * 1024);
}

// --- Decoding straight into the caller's rows ---------------------------------------------------

namespace {

// The restart codings have restart markers that let the decode run in bands: after every MCU row,
// every 7 MCUs (an interval that starts a row only every few rows), in 4:4:4 and in grey.
enum class Coding {
    baseline,
    progressive,
    grey,
    restartEveryRow,
    restartEverySevenMcus,
    restartFullChroma,
    restartGrey
};

// A JPEG of a photo-like picture, written by libjpeg (grey by Qt, which writes a Grayscale8 image
// as one component).
QByteArray jpegFile(Coding coding, int width, int height, const QByteArray &icc = {})
{
    const QImage picture = makePhotographicImage(width, height, 17);
    // This path ignores `icc`, so the test that uses it expects no profile in the file.
    if (coding == Coding::grey) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(QImageWriter(&buffer, "jpeg").write(picture.convertToFormat(QImage::Format_Grayscale8)));
        return jpeg;
    }
    QTemporaryDir dir;
    FixtureOptions options;
    options.jpegProgressive = coding == Coding::progressive;
    // The profile the streaming test passes in is an RGB one, which does not fit a file with a
    // single grey component.
    options.iccProfile = coding == Coding::restartGrey ? QByteArray() : icc;
    options.jpegRestartRows
        = coding == Coding::restartEveryRow || coding == Coding::restartFullChroma || coding == Coding::restartGrey ? 1
                                                                                                                    : 0;
    // Seven MCUs seldom end at a row's end. With MCUs 16 pixels wide, a width of 1210 gives 76 to
    // a row, and as 76 and 7 share no factor, only every seventh row starts with a new interval.
    options.jpegRestartMcus = coding == Coding::restartEverySevenMcus ? 7 : 0;
    options.jpegFullChroma = coding == Coding::restartFullChroma;
    options.jpegGrey = coding == Coding::restartGrey;
    EXPECT_TRUE(writeJpeg(dir.filePath(QStringLiteral("a.jpg")), picture, options));
    // The bytes are read before `dir` goes out of scope, which deletes the file.
    return readBytes(dir.filePath(QStringLiteral("a.jpg")));
}

// The components the first frame header declares.
int componentCount(const QByteArray &jpeg)
{
    // Looks for a baseline header first, then a progressive one. The count follows marker (2),
    // length (2), precision (1), height (2) and width (2), hence offset 9. Without either header
    // the result is 0, which no case expects.
    for (const char *frame : {"\xFF\xC0", "\xFF\xC2"}) {
        const qsizetype at = jpeg.indexOf(frame);
        if (at > 0)
            return uchar(jpeg[at + 9]);
    }
    return 0;
}

struct StreamCase
{
    const char *name;
    Coding coding;
    int width;
    int height;
    int left; // where the picture goes in the caller's bitmap
    int top;
    int spareBytes; // past the picture on each row of the bitmap
};

// GoogleTest finds this by argument lookup and names the case in its messages instead of dumping
// the bytes of the struct.
void PrintTo(const StreamCase &c, std::ostream *out)
{
    *out << c.name;
}

class JpegStreamedDecodeTest : public ::testing::TestWithParam<StreamCase>
{ };

} // namespace

TEST_P(JpegStreamedDecodeTest, WritesTheFullSizeDecodeIntoItsRectangleOnlyAndReportsRowsAsTheyAreDone)
{
    const StreamCase c = GetParam();
    const QByteArray bytes = jpegFile(c.coding, c.width, c.height, ColorProfile::displayP3().icc());
    const bool grey = c.coding == Coding::grey || c.coding == Coding::restartGrey;
    ASSERT_EQ(componentCount(bytes), grey ? 1 : 3);
    const QSize size(c.width, c.height);
    // Passing the longer side as the limit asks for no reduction. The size check below confirms
    // it, since the row comparison needs a reference of exactly the same dimensions.
    const std::optional<PixelImage> reference = JpegDecoder::decode(bytes, size, std::max(c.width, c.height));
    ASSERT_TRUE(reference);
    ASSERT_EQ(reference->image().size(), size);

    const std::optional<StreamedDecode> streamed = JpegDecoder::streamedDecode(bytes, size);
    ASSERT_TRUE(streamed);
    EXPECT_EQ(streamed->size, size);
    if (grey) {
        EXPECT_FALSE(streamed->profile);
    } else {
        ASSERT_TRUE(streamed->profile);
        EXPECT_EQ(streamed->profile->icc(), ColorProfile::displayP3().icc());
    }

    // Fills the whole bitmap beforehand so that a stray write shows. It also differs from 255, so
    // a pixel that was never written cannot pass the check for opacity.
    constexpr uchar sentinel = 0xA5;
    const qsizetype rowBytes = qsizetype(c.width) * 4;
    // For the "Baseline" case this is 7 × 4 + 301 × 4 + 12 = 1244 bytes. The left margin and the
    // spare bytes belong to each row, and two further rows lie below the picture to catch a decode
    // that runs on.
    const qsizetype stride = qsizetype(c.left) * 4 + rowBytes + c.spareBytes;
    const int bitmapRows = c.top + c.height + 2;
    std::vector<uchar> bitmap(size_t(stride * bitmapRows), sentinel);
    uchar *topLeft = bitmap.data() + c.top * stride + c.left * 4;
    // Compares the picture's own bytes only; whatever padding the reference image has at the end
    // of a row does not count.
    const auto rowMatches = [&](int y) {
        return std::memcmp(topLeft + y * stride, reference->image().constScanLine(y), size_t(rowBytes)) == 0;
    };

    // A file with restart markers is split into bands, each decoded on its own; which threads take
    // them is the scheduler's business.
    const bool banded = c.coding == Coding::restartEveryRow || c.coding == Coding::restartEverySevenMcus
        || c.coding == Coding::restartFullChroma || c.coding == Coding::restartGrey;
    if (banded)
        EXPECT_GT(streamed->bands, 1) << "a file with restart markers decodes in bands";
    else
        EXPECT_EQ(streamed->bands, 1) << "one scan without restarts decodes from the top";

    // Bands report from several threads at once.
    std::mutex reporting;
    std::vector<int> reports(size_t(c.height), 0);
    bool outsideThePicture = false;
    bool reportedBeforeWritten = false;
    // `end` is exclusive. The range check comes before the counter is touched, because a bad row
    // number would otherwise index outside `reports`.
    ASSERT_TRUE(streamed->decodeInto(topLeft, stride, [&](int first, int end) {
        const std::lock_guard lock(reporting);
        for (int y = first; y < end; ++y) {
            if (y < 0 || y >= c.height) {
                outsideThePicture = true;
                continue;
            }
            ++reports[size_t(y)];
            // Compared inside the callback on purpose: a row announced too early would still hold
            // the sentinel here, while a check after the decode could not tell.
            reportedBeforeWritten = reportedBeforeWritten || !rowMatches(y);
        }
    }));

    for (int y = 0; y < c.height; ++y) {
        ASSERT_TRUE(rowMatches(y)) << "row " << y;
        for (int x = 0; x < c.width; ++x)
            ASSERT_EQ(topLeft[y * stride + x * 4 + 3], 255) << "not opaque at " << x << "," << y;
    }
    // Turns each byte's position into coordinates relative to the picture. The margins on the left
    // and above come out negative, so the signed type matters. With left = 7, byte 20 of a row
    // gives x = -8 and must still hold the sentinel.
    for (qsizetype at = 0; at < qsizetype(bitmap.size()); ++at) {
        const qsizetype x = at % stride - qsizetype(c.left) * 4;
        const qsizetype y = at / stride - c.top;
        if (x >= 0 && x < rowBytes && y >= 0 && y < c.height)
            continue;
        ASSERT_EQ(bitmap[size_t(at)], sentinel)
            << "written outside the picture at row " << at / stride << ", byte " << at % stride;
    }

    EXPECT_FALSE(outsideThePicture);
    // Counting the rows with exactly one report catches both a skipped row and one reported twice,
    // either of which lowers the count.
    EXPECT_EQ(std::count(reports.begin(), reports.end(), 1), c.height) << "a row was not reported exactly once";
    EXPECT_FALSE(reportedBeforeWritten) << "a row was reported before its pixels were written";
}

INSTANTIATE_TEST_SUITE_P(
    Files, JpegStreamedDecodeTest,
    ::testing::Values(StreamCase{"Baseline", Coding::baseline, 301, 203, 7, 5, 12},
                      StreamCase{"BaselineAtTheBitmapsCorner", Coding::baseline, 64, 37, 0, 0, 4},
                      StreamCase{"Progressive", Coding::progressive, 150, 97, 3, 2, 8},
                      StreamCase{"Grey", Coding::grey, 123, 77, 9, 1, 3},
                      StreamCase{"OneRow", Coding::baseline, 200, 1, 2, 3, 4},
                      StreamCase{"RestartEveryRowInBands", Coding::restartEveryRow, 1203, 901, 5, 3, 8},
                      StreamCase{"RestartEverySevenMcusInBands", Coding::restartEverySevenMcus, 1210, 1000, 1, 1, 4},
                      StreamCase{"RestartFullChromaInBands", Coding::restartFullChroma, 1024, 1030, 0, 2, 0},
                      StreamCase{"RestartGreyInBands", Coding::restartGrey, 1100, 1001, 3, 0, 4}),
    [](const ::testing::TestParamInfo<StreamCase> &param) { return std::string(param.param.name); });

TEST(JpegStreamedDecodeRefusalTest, CmykWrongSizesAndUnreadableHeadersHaveNoStreamedDecode)
{
    QTemporaryDir dir;
    const uchar cyan[4] = {255, 0, 0, 0};
    ASSERT_TRUE(writeCmykJpeg(dir.filePath(QStringLiteral("cmyk.jpg")), 64, 48, cyan, cmykProfile().icc()));
    const QByteArray cmyk = readBytes(dir.filePath(QStringLiteral("cmyk.jpg")));
    // The ordinary decoder accepts the file, so the refusal that follows is about CMYK and not
    // about a broken fixture.
    ASSERT_TRUE(JpegDecoder::decode(cmyk, QSize(64, 48), 64)) << "the fixture does not decode";
    EXPECT_FALSE(JpegDecoder::streamedDecode(cmyk, QSize(64, 48)));

    const QByteArray rgb = jpegFile(Coding::baseline, 64, 48);
    ASSERT_TRUE(JpegDecoder::streamedDecode(rgb, QSize(64, 48)));
    for (const QSize wrong : {QSize(65, 48), QSize(64, 47), QSize(48, 64), QSize(0, 0)})
        EXPECT_FALSE(JpegDecoder::streamedDecode(rgb, wrong)) << wrong.width() << "x" << wrong.height();

    // FF DA begins the first scan. Half of what precedes it is a real JPEG start whose header
    // breaks off.
    const qsizetype scan = rgb.indexOf("\xFF\xDA");
    ASSERT_GT(scan, 0);
    for (const QByteArray &unreadable : {QByteArray(), QByteArray("not a JPEG at all"), rgb.left(scan / 2)})
        EXPECT_FALSE(JpegDecoder::streamedDecode(unreadable, QSize(64, 48))) << unreadable.size() << " bytes";
}

TEST(JpegStreamedDecodeRefusalTest, AFileThatEndsInItsPixelDataFailsToDecode)
{
    for (const Coding coding : {Coding::baseline, Coding::progressive}) {
        const QByteArray whole = jpegFile(coding, 320, 240);
        const QByteArray cut = whole.left(whole.size() * 2 / 3);
        const std::optional<StreamedDecode> streamed = JpegDecoder::streamedDecode(cut, QSize(320, 240));
        ASSERT_TRUE(streamed) << "the header is whole";
        // Rows are packed without spare bytes here: 1280 bytes each, 240 of them. The empty
        // callback means that a caller need not ask for row reports.
        std::vector<uchar> bitmap(size_t(320 * 4 * 240));
        EXPECT_FALSE(streamed->decodeInto(bitmap.data(), 320 * 4, {})) << int(coding);
    }
}
