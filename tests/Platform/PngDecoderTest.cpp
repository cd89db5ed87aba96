#include "Platform/PngDecoder.h"

#include "Support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

#include <sys/resource.h>

using namespace Tessary;

namespace {

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
}

// A whole chunk: length, type, data and CRC.
QByteArray chunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type) + data;
    return bigEndian(quint32(data.size())) + typed + bigEndian(crc32(typed));
}

// A 16 × 16 PNG with `inserted` placed right after its header chunk (signature 8 bytes, IHDR 25).
QByteArray pngWith(const QByteArray &inserted)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    Tessary::Test::makePhotographicImage(16, 16).save(&buffer, "PNG");
    return png.left(33) + inserted + png.mid(33);
}

long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct ChunkCase
{
    const char *type;
};

void PrintTo(const ChunkCase &value, std::ostream *os)
{
    *os << value.type;
}

const ChunkCase chunkCases[] = {{"tEXt"}, {"zTXt"}, {"iTXt"}, {"eXIf"}, {"sPLT"}, {"pCAL"}, {"sCAL"}};

class PngDecoderChunkTest : public ::testing::TestWithParam<ChunkCase>
{
protected:
    QString write(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("photo.png"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_dir;
};

} // namespace

// A few hundred bytes that declare a text or metadata chunk of almost 2 GB: libpng would allocate
// and clear that much before finding the file ends.
TEST_P(PngDecoderChunkTest, ALengthTheFileDoesNotHoldCostsNoMemory)
{
    const QByteArray header = bigEndian(1'900'000'000) + QByteArray(GetParam().type) + QByteArray(64, 'x');
    const QString path = write(pngWith(header));
    const long before = peakResidentKilobytes();
    EXPECT_FALSE(PngDecoder::decode(path, QSize(16, 16), 280));
    EXPECT_LT(peakResidentKilobytes() - before, 256 * 1024);
}

TEST_P(PngDecoderChunkTest, AWellFormedChunkDoesNotStopTheDecode)
{
    const QString path = write(pngWith(chunk(GetParam().type, QByteArray("Title\0Kelvra", 12))));
    const std::optional<PixelImage> decoded = PngDecoder::decode(path, QSize(16, 16), 280);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->image().size(), QSize(16, 16));
}

INSTANTIATE_TEST_SUITE_P(Chunks, PngDecoderChunkTest, ::testing::ValuesIn(chunkCases),
                         [](const ::testing::TestParamInfo<ChunkCase> &param) {
                             return std::string(param.param.type);
                         });
