#include "Persistence/LogoImageDecoder.h"

#include "Persistence/LogoAssetError.h"
#include "Platform/ColorProfile.h"
#include "Support/ImageFixtures.h"
#include "Support/PeakResidentSize.h"
#include "Support/PngChunks.h"

#include <QColorSpace>
#include <QTemporaryDir>
#include <QtEndian>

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

class LogoPngTest : public ::testing::Test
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

class LogoPngChunkTest
    : public LogoPngTest
    , public ::testing::WithParamInterface<ChunkCase>
{ };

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

namespace {

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

// gAMA holds the encoding exponent times 100,000; cHRM the white, red, green and blue points.
QByteArray gammaChunk(double exponent)
{
    return pngChunk("gAMA", bigEndian32(quint32(exponent * 100'000 + 0.5)));
}

QByteArray chromaticitiesChunk(std::initializer_list<double> xy)
{
    QByteArray data;
    for (const double value : xy)
        data += bigEndian32(quint32(value * 100'000 + 0.5));
    return pngChunk("cHRM", data);
}

struct ColorChunkCase
{
    const char *name;
    QByteArray chunks;
    // The transfer curve and primaries of the profile the logo carries, or none at all.
    std::optional<float> gamma;
    QColorSpace::Primaries primaries = QColorSpace::Primaries::SRgb;
};

void PrintTo(const ColorChunkCase &value, std::ostream *os)
{
    *os << value.name;
}

class LogoPngColorChunkTest
    : public LogoPngTest
    , public ::testing::WithParamInterface<ColorChunkCase>
{ };

} // namespace

// Without an ICC profile, the colour space a PNG's gAMA and cHRM chunks describe travels with the
// logo (the missing one taken as sRGB's); an sRGB chunk or no colour chunk at all means sRGB.
TEST_P(LogoPngColorChunkTest, GammaAndChromaticitiesDescribeTheProfile)
{
    const ColorChunkCase &c = GetParam();
    const PixelImage logo
        = LogoImageDecoder::decode(write(pngWithAfterHeader(c.chunks)), LogoImageDecoder::LogoFileType::png, 280);
    ASSERT_EQ(logo.image().size(), QSize(16, 16));
    if (!c.gamma) {
        EXPECT_FALSE(logo.profile().has_value());
        return;
    }
    ASSERT_TRUE(logo.profile().has_value());
    EXPECT_EQ(logo.profile()->model(), ColorProfile::Model::rgb);
    const QColorSpace space = QColorSpace::fromIccProfile(logo.profile()->icc());
    ASSERT_TRUE(space.isValid());
    EXPECT_EQ(space.transferFunction(), QColorSpace::TransferFunction::Gamma);
    EXPECT_NEAR(space.gamma(), *c.gamma, 0.01);
    EXPECT_EQ(space.primaries(), c.primaries);
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, LogoPngColorChunkTest,
    ::testing::Values(
        ColorChunkCase{"None", QByteArray(), std::nullopt}, ColorChunkCase{"GammaOnly", gammaChunk(1 / 1.8), 1.8f},
        ColorChunkCase{"ChromaticitiesOnly", chromaticitiesChunk({0.3127, 0.3290, 0.64, 0.33, 0.21, 0.71, 0.15, 0.06}),
                       2.2f, QColorSpace::Primaries::AdobeRgb},
        ColorChunkCase{"Both",
                       gammaChunk(1 / 2.4) + chromaticitiesChunk({0.3127, 0.3290, 0.64, 0.33, 0.21, 0.71, 0.15, 0.06}),
                       2.4f, QColorSpace::Primaries::AdobeRgb},
        ColorChunkCase{"SrgbChunkBesideGamma", pngChunk("sRGB", QByteArray(1, '\0')) + gammaChunk(1 / 2.2),
                       std::nullopt}),
    [](const ::testing::TestParamInfo<ColorChunkCase> &param) { return std::string(param.param.name); });

// An embedded profile is the logo's, whatever gAMA says.
TEST_F(LogoPngTest, AnIccProfileOutranksGamma)
{
    const QByteArray p3 = ColorProfile::displayP3().icc();
    const QByteArray compressed = qCompress(p3).mid(4); // a zlib stream, without Qt's length prefix
    const QByteArray chunks = pngChunk("iCCP", QByteArray("P3\0\0", 4) + compressed) + gammaChunk(1 / 1.8);
    const PixelImage logo
        = LogoImageDecoder::decode(write(pngWithAfterHeader(chunks)), LogoImageDecoder::LogoFileType::png, 280);
    ASSERT_TRUE(logo.profile().has_value());
    EXPECT_EQ(logo.profile()->icc(), p3);
}

INSTANTIATE_TEST_SUITE_P(Chunks, LogoPngChunkTest, ::testing::ValuesIn(chunkCases),
                         [](const ::testing::TestParamInfo<ChunkCase> &param) {
                             return std::string(param.param.type);
                         });
