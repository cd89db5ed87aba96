#include "Platform/JpegDecoder.h"

#include "Support/PeakResidentSize.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

using namespace Tessary;
using namespace Tessary::Test;

namespace {

// A small progressive JPEG whose frame header claims `width` × `height`, cut off in its first scan.
QByteArray truncatedProgressiveJpeg(quint16 width, quint16 height)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    EXPECT_TRUE(writer.write(image));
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
    ASSERT_EQ(JpegDecoder::storedSize(bytes), QSize(50000, 4000));

    const long before = peakResidentKilobytes();
    EXPECT_FALSE(JpegDecoder::decode(bytes, QSize(50000, 4000), 280));
    EXPECT_LT(peakResidentKilobytes() - before, 256 * 1024);
}
