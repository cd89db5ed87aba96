/*
 * Checks that an image compressed in separate bands still forms one valid PNG data stream. The
 * band test joins the pieces, inflates them and undoes the row filters with its own small decoder,
 * then compares every row with one made by the row conversion helpers. The last test goes through
 * ImageDestination instead and reads the file back with Qt.
 */
#include "Platform/PngEncoder.h"
#include "Platform/ColorProfile.h"
#include "Platform/ImageDestination.h"
#include "Platform/PixelImage.h"
#include "Platform/PixelRows.h"
#include "Support/TestSupport.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <vector>

#include <zlib.h>

using namespace Tessary;
using namespace Tessary::Test;

namespace {

struct Case
{
    const char *name;
    int width;
    int height;
    bool alpha;
    int bands;
};

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

// Premultiplied RGBA with varied alpha (fully transparent and opaque pixels among them).
QImage translucentRows(int width, int height)
{
    // Alpha is written into straight RGBA first; the conversion on return then scales the colours
    // to match it.
    QImage image = makePhotographicImage(width, height, 5).convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        uchar *row = image.scanLine(y);
        // Alpha cycles through the byte range: pixel (0, 0) gets 0, and pixel (36, 1) gets 252 + 3
        // = 255.
        for (int x = 0; x < width; ++x)
            row[4 * x + 3] = static_cast<uchar>((x * 7 + y * 3) % 256);
    }
    return image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

// Picks the neighbour closest to a + b - c, with ties going to a, then b. For a = 10, b = 20, c =
// 12 the estimate is 18, the distances are 8, 2 and 6, and the result is 20.
int paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

// Inflates the joined stream (zlib checks the Adler-32) and undoes every row's filter.
std::vector<uchar> decodedRows(const QList<QByteArray> &pieces, int width, int height, int bpp, bool *valid)
{
    QByteArray stream;
    for (const QByteArray &piece : pieces)
        stream += piece;
    const size_t rowBytes = size_t(width) * size_t(bpp);
    // Each row is preceded by one filter byte, so 517 opaque pixels take 517 * 3 + 1 = 1552 bytes.
    std::vector<uchar> filtered((rowBytes + 1) * size_t(height));
    // Goes in as the buffer's capacity and comes back as the length produced. A stream with too
    // few rows can still return Z_OK, hence the size comparison.
    uLongf size = static_cast<uLongf>(filtered.size());
    *valid = uncompress(filtered.data(), &size, reinterpret_cast<const Bytef *>(stream.constData()),
                        static_cast<uLong>(stream.size()))
            == Z_OK
        && size == filtered.size();
    std::vector<uchar> rows(rowBytes * size_t(height));
    for (int y = 0; *valid && y < height; ++y) {
        const uchar *in = filtered.data() + (rowBytes + 1) * size_t(y);
        uchar *out = rows.data() + rowBytes * size_t(y);
        // Prediction uses bytes already restored, so this points into the output, and rows must be
        // handled from top to bottom.
        const uchar *prior = y > 0 ? out - rowBytes : nullptr;
        for (size_t i = 0; i < rowBytes; ++i) {
            // The left neighbour is the same channel one pixel back. Neighbours outside the image
            // count as 0.
            const int left = i >= size_t(bpp) ? out[i - size_t(bpp)] : 0;
            const int up = prior ? prior[i] : 0;
            const int upLeft = prior && i >= size_t(bpp) ? prior[i - size_t(bpp)] : 0;
            // Only filter types 1 (Sub) and 4 (Paeth) are accepted; another type gives -1 and
            // marks the stream invalid.
            const int predictor = in[0] == 1 ? left : in[0] == 4 ? paeth(left, up, upLeft) : -1;
            if (predictor < 0) {
                *valid = false;
                // Leaves the byte loop only; the row loop then stops because *valid is false.
                break;
            }
            // The sum wraps modulo 256, as PNG filtering requires: 250 + 10 becomes 4.
            out[i] = static_cast<uchar>(in[1 + i] + predictor);
        }
    }
    return rows;
}

class PngEncoderBandTest : public ::testing::TestWithParam<Case>
{ };

TEST_P(PngEncoderBandTest, BandsJoinIntoOneZlibStreamOfTheImageRows)
{
    const Case c = GetParam();
    const QImage image = c.alpha ? translucentRows(c.width, c.height)
                                 : makePhotographicImage(c.width, c.height, 9).convertToFormat(QImage::Format_RGBA8888);
    // constBits() points into the image's own memory, so the image must stay alive and unchanged
    // while the rows are compressed.
    const PngImageRows rows{image.constBits(), image.bytesPerLine(), c.width, c.height, c.alpha};
    QByteArray message;
    const QList<QByteArray> pieces = PngEncoder::compressedRows(rows, c.bands, &message);
    ASSERT_FALSE(pieces.isEmpty()) << message.constData();
    // A band holds at least one row: 16 bands asked for with 5 rows give 5 pieces.
    EXPECT_EQ(pieces.size(), std::min(c.bands, c.height));

    const int bpp = c.alpha ? 4 : 3;
    bool valid = false;
    const std::vector<uchar> decoded = decodedRows(pieces, c.width, c.height, bpp, &valid);
    ASSERT_TRUE(valid) << "the joined stream does not inflate, or its checksum or a filter byte is wrong";
    std::vector<uchar> expected(size_t(c.width) * size_t(bpp));
    for (int y = 0; y < c.height; ++y) {
        // PNG stores straight alpha, so premultiplied rows are divided back before comparing,
        // while opaque rows just drop the fourth byte.
        if (c.alpha)
            unpremultiplyRow(image.constScanLine(y), expected.data(), c.width);
        else
            stripAlphaRow(image.constScanLine(y), expected.data(), c.width);
        ASSERT_EQ(0, std::memcmp(expected.data(), decoded.data() + expected.size() * size_t(y), expected.size()))
            << "row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngEncoderBandTest,
                         ::testing::Values(Case{"OpaqueOddHeight", 517, 333, false, 7},
                                           Case{"TranslucentOddHeight", 300, 101, true, 4},
                                           Case{"OneBand", 200, 90, true, 1}, Case{"OneRow", 640, 1, false, 8},
                                           Case{"MoreBandsThanRows", 64, 5, true, 16}),
                         [](const ::testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

// Through the destination: a canvas large enough to be written in several bands reads back with
// Qt's own PNG reader to the pixels it was made of.
TEST(PngEncoderTest, ALargeCanvasWrittenInBandsReadsBackToItsPixels)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage canvas = makePhotographicImage(1400, 1031, 4).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const QString path = dir.filePath(QStringLiteral("large.png"));
    ImageDestination::write(PixelImage(canvas, ColorProfile::sRGB()), path, ImageFileFormat::png, {});
    // RGBX fixes the fourth byte at 255 on both sides, so comparing 4 bytes per pixel tests the
    // colours alone.
    const QImage readBack = QImage(path).convertToFormat(QImage::Format_RGBX8888);
    const QImage expected = canvas.convertToFormat(QImage::Format_RGBX8888);
    // A missing or unreadable file gives a null image of size 0 x 0, which stops the test here
    // before the loop reads its rows.
    ASSERT_EQ(readBack.size(), expected.size());
    for (int y = 0; y < expected.height(); ++y)
        ASSERT_EQ(0, std::memcmp(readBack.constScanLine(y), expected.constScanLine(y), size_t(expected.width()) * 4))
            << "row " << y;
}

} // namespace
