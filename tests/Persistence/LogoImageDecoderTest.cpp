#include "Persistence/LogoImageDecoder.h"

#include "Persistence/LogoAssetError.h"
#include "Support/ImageFixtures.h"
#include "Support/PeakResidentSize.h"
#include "Support/PngChunks.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace Tessary;
using namespace Tessary::Test;

namespace {

struct ChunkCase
{
    const char *type;
};

void PrintTo(const ChunkCase &value, std::ostream *os)
{
    *os << value.type;
}

const ChunkCase chunkCases[] = {{"tEXt"}, {"zTXt"}, {"iTXt"}, {"sPLT"}, {"pCAL"}, {"sCAL"}};

class LogoPngChunkTest : public ::testing::TestWithParam<ChunkCase>
{
protected:
    QString write(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("logo.png"));
        EXPECT_TRUE(writeBytes(path, bytes));
        return path;
    }

    QTemporaryDir m_dir;
};

} // namespace

// A logo of a few hundred bytes that declares a text chunk of almost 2 GB: libpng would allocate
// and clear that much before finding the file ends.
TEST_P(LogoPngChunkTest, ALengthTheFileDoesNotHoldCostsNoMemory)
{
    const QString path = write(pngWithAfterHeader(pngChunkStart(GetParam().type, 1'900'000'000)));
    const long before = peakResidentKilobytes();
    EXPECT_THROW(LogoImageDecoder::decode(path, LogoImageDecoder::LogoFileType::png, 280), LogoAssetError);
    EXPECT_LT(peakResidentKilobytes() - before, 256 * 1024);
}

TEST_P(LogoPngChunkTest, AWellFormedChunkDoesNotStopTheDecode)
{
    const QString path = write(pngWithAfterHeader(pngChunk(GetParam().type, QByteArray("Title\0Kelvra", 12))));
    EXPECT_EQ(LogoImageDecoder::decode(path, LogoImageDecoder::LogoFileType::png, 280).image().size(), QSize(16, 16));
}

INSTANTIATE_TEST_SUITE_P(Chunks, LogoPngChunkTest, ::testing::ValuesIn(chunkCases),
                         [](const ::testing::TestParamInfo<ChunkCase> &param) {
                             return std::string(param.param.type);
                         });
