/*
 * Feeds PngDecoder::decode small PNGs with an extra chunk after the header, once for each listed
 * chunk type. One test gives a chunk that only announces a huge length, the other a complete one
 * that must leave the image decodable.
 */
#include "Platform/PngDecoder.h"

#include "Support/ImageFixtures.h"
#include "Support/PeakResidentSize.h"
#include "Support/PngChunks.h"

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

const ChunkCase chunkCases[] = {{"tEXt"}, {"zTXt"}, {"iTXt"}, {"eXIf"}, {"sPLT"}, {"pCAL"}, {"sCAL"}};

class PngDecoderChunkTest : public ::testing::TestWithParam<ChunkCase>
{ };

} // namespace

// A few hundred bytes that declare a text or metadata chunk of almost 2 GB: libpng would allocate
// and clear that much before finding the file ends.
TEST_P(PngDecoderChunkTest, ALengthTheFileDoesNotHoldCostsNoMemory)
{
    const QByteArray bytes = pngWithAfterHeader(pngChunkStart(GetParam().type, 1'900'000'000));
    // The peak never falls, so the difference shows any new high point. The limit of 256 * 1024 KB
    // is 256 MB, far below the 1.9 GB declared.
    const long before = peakResidentKilobytes();
    EXPECT_FALSE(PngDecoder::decode(bytes, QSize(16, 16), 280));
    EXPECT_LT(peakResidentKilobytes() - before, 256 * 1024);
}

TEST_P(PngDecoderChunkTest, AWellFormedChunkDoesNotStopTheDecode)
{
    // The length 12 is 5 + 1 + 6; without it the array would end at the embedded null.
    const QByteArray bytes = pngWithAfterHeader(pngChunk(GetParam().type, QByteArray("Title\0Kelvra", 12)));
    const std::optional<PixelImage> decoded = PngDecoder::decode(bytes, QSize(16, 16), 280);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->image().size(), QSize(16, 16));
}

INSTANTIATE_TEST_SUITE_P(Chunks, PngDecoderChunkTest, ::testing::ValuesIn(chunkCases),
                         [](const ::testing::TestParamInfo<ChunkCase> &param) {
                             return std::string(param.param.type);
                         });
