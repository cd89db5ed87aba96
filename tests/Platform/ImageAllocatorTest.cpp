/*
 * Checks that images from ImageAllocator behave like ordinary QImages while large ones start on a
 * huge-page boundary. A table compares the layout with that of a plain QImage just below, at and
 * above the size threshold. Further tests cover refused sizes and formats, copy-on-write with the
 * buffer's lifetime, and painting.
 */
#include "Platform/ImageAllocator.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

using namespace Tessary;

namespace {

// 2 MiB, the alignment expected of large buffers.
constexpr std::uintptr_t hugePage = 2 * 1024 * 1024;

struct Case
{
    const char *name;
    int width;
    int height;
    QImage::Format format;
    bool large; // at or above the huge-page threshold
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class ImageAllocatorLayoutTest : public ::testing::TestWithParam<Case>
{ };

// Every layout is QImage's own, so code that walks rows by bytesPerLine sees no difference.
TEST_P(ImageAllocatorLayoutTest, MatchesQImageLayout)
{
    const Case &c = GetParam();
    const QImage reference(c.width, c.height, c.format);
    QImage image = ImageAllocator::allocate(c.width, c.height, c.format);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), reference.size());
    EXPECT_EQ(image.format(), reference.format());
    EXPECT_EQ(image.bytesPerLine(), reference.bytesPerLine());
    EXPECT_EQ(image.sizeInBytes(), reference.sizeInBytes());
    // Guards the table itself: if the threshold moves, a row with an outdated flag fails here.
    EXPECT_EQ(reference.sizeInBytes() >= ImageAllocator::hugePageThreshold, c.large);
    if (c.large) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(image.constBits()) % hugePage, 0u);
        // Fresh mappings are zero, first row to last byte.
        EXPECT_EQ(image.constScanLine(0)[0], 0);
        EXPECT_EQ(image.constBits()[image.sizeInBytes() - 1], 0);
    }
    // Writable to its last byte, in place.
    const uchar *before = image.constBits();
    // bits() copies the pixels first if the buffer is shared or read-only. The unchanged address
    // below shows that the image is the sole owner of a writable buffer.
    image.bits()[image.sizeInBytes() - 1] = 0x5A;
    EXPECT_EQ(image.constBits(), before);
    EXPECT_EQ(image.constBits()[image.sizeInBytes() - 1], 0x5A);
}

// With four bytes a pixel, 4096 x 2048 is exactly 32 MiB and counts as large, while one row less
// does not. Rows are padded to four bytes: 8193 grey pixels take 8196 bytes, and 70001 mono pixels
// take 2188 words or 8752 bytes.
const Case kCases[] = {
    {"SmallRgba", 640, 480, QImage::Format_RGBA8888_Premultiplied, false},
    {"JustBelowThreshold", 4096, 2047, QImage::Format_RGBA8888_Premultiplied, false},
    {"AtThreshold", 4096, 2048, QImage::Format_RGBA8888_Premultiplied, true},
    {"ExportCanvas", 6240, 4240, QImage::Format_RGBA8888_Premultiplied, true},
    {"RgbRowsPadded", 5001, 2300, QImage::Format_RGB888, true}, // 15003 bytes a row, padded to 15004
    {"GreyRowsPadded", 8193, 4100, QImage::Format_Grayscale8, true},
    {"MonoRowsInWords", 70001, 4000, QImage::Format_Mono, true},
};

INSTANTIATE_TEST_SUITE_P(Layouts, ImageAllocatorLayoutTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

TEST(ImageAllocatorTest, RefusesWhatQImageRefuses)
{
    EXPECT_TRUE(ImageAllocator::allocate(0, 100, QImage::Format_RGBA8888_Premultiplied).isNull());
    EXPECT_TRUE(ImageAllocator::allocate(100, -1, QImage::Format_RGBA8888_Premultiplied).isNull());
    EXPECT_TRUE(ImageAllocator::allocate(8000, 8000, QImage::Format_Invalid).isNull());
}

// A copy shares the buffer until one of them is written; the other keeps its pixels, and the
// buffer lives on with the last copy.
TEST(ImageAllocatorTest, LargeImagesCopyOnWrite)
{
    QImage original = ImageAllocator::allocate(6240, 4240, QImage::Format_RGBA8888_Premultiplied);
    ASSERT_FALSE(original.isNull());
    original.fill(QColor(10, 20, 30));
    QImage copy = original;
    EXPECT_EQ(copy.constBits(), original.constBits());
    // This first write gives the copy a buffer of its own, so the original must keep its colour.
    copy.setPixelColor(0, 0, QColor(200, 100, 50));
    EXPECT_NE(copy.constBits(), original.constBits());
    EXPECT_EQ(original.pixelColor(0, 0), QColor(10, 20, 30));
    EXPECT_EQ(copy.pixelColor(0, 0), QColor(200, 100, 50));

    const QImage survivor = original;
    // Drops one of the two references. The last pixel is then read through the survivor, which
    // must still hold the whole buffer.
    original = QImage();
    EXPECT_EQ(survivor.pixelColor(6239, 4239), QColor(10, 20, 30));
}

TEST(ImageAllocatorTest, LargeImagesTakeDrawing)
{
    QImage image = ImageAllocator::allocate(6000, 4000, QImage::Format_RGBA8888_Premultiplied);
    ASSERT_FALSE(image.isNull());
    image.fill(Qt::white);
    {
        // The inner scope ends the painting before the pixels are read.
        QPainter painter(&image);
        ASSERT_TRUE(painter.isActive());
        painter.fillRect(QRect(5000, 3000, 10, 10), Qt::black);
    }
    EXPECT_EQ(image.pixelColor(5005, 3005), QColor(Qt::black));
    // The rectangle covers columns 5000 to 5009, so 4999 is the nearest column that must stay
    // white.
    EXPECT_EQ(image.pixelColor(4999, 3005), QColor(Qt::white));
}

} // namespace
