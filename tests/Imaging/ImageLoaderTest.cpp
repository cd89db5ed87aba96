/*
 * Exercises the static load functions of ImageLoader against image files written on the spot into
 * a temporary directory, so the tests need no checked-in pictures. A typical test writes a
 * fixture, asserts that the write worked, loads it through a file URL, and compares type, sizes,
 * metadata or the thrown error. Failing loads go through errorOf, which turns the exception into a
 * value that EXPECT_EQ can compare. Parameterised suites repeat the same body over formats,
 * orientations, declared sizes and rewritten HEVC streams. The expected numbers also pin the
 * loader's bounds: 280 pixels for thumbnails, 1600 for previews, 50000 per side, and 200 million
 * pixels in area.
 */
#include "Imaging/ImageLoader.h"
#include "Imaging/ImagePipelineError.h"

#include "Support/FixtureFormats.h"
#include "Support/HeifFixtures.h"
#include "Support/ImageFixtures.h"
#include "Support/PeakResidentSize.h"
#include "Support/TestSupport.h"

#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace Tessary {

// Readable failure messages for errors compared with EXPECT_EQ.
static void PrintTo(const ImagePipelineError &error, std::ostream *out)
{
    *out << qPrintable(error.errorDescription());
}

} // namespace Tessary

using namespace Tessary;
using namespace Tessary::Test;

namespace {

using Format = FixtureFormat;

// Maps the format a fixture was written in to the type the loader should report for it.
SupportedImageType supportedTypeOf(Format format)
{
    // There is no default label, so a compiler that checks enum switches can point here when a
    // format is added.
    switch (format) {
    case Format::jpeg:
        return SupportedImageType::jpeg;
    case Format::png:
        return SupportedImageType::png;
    case Format::tiff:
        return SupportedImageType::tiff;
    case Format::heic:
        return SupportedImageType::heic;
    }
    // Reached only by a value outside the enumerators; it gives every path a return value.
    return SupportedImageType::jpeg;
}

// The error a load throws; fails the test when it throws nothing or something else.
std::optional<ImagePipelineError> errorOf(const std::function<void()> &load)
{
    // Both failure paths use ADD_FAILURE, which records the failure and carries on, then return an
    // empty optional. An empty optional compares unequal to any error, so a caller's EXPECT_EQ
    // fails as well; callers that dereference the result assert it first.
    try {
        load();
    } catch (const ImagePipelineError &error) {
        // The exception object ends with this handler, so the optional takes a copy of it.
        return error;
    } catch (...) {
        ADD_FAILURE() << "threw something else than an ImagePipelineError";
        return std::nullopt;
    }
    ADD_FAILURE() << "did not throw";
    return std::nullopt;
}

QSize sizeOf(const PixelImage &image)
{
    return image.image().size();
}

// Lets a reported pixelSize be compared with the QSize of a decoded image. The casts narrow to
// int, which is ample for the 600 × 400 picture it is used on.
QSize sizeOf(const PixelSize &size)
{
    return QSize(int(size.width), int(size.height));
}

// GoogleTest constructs a new fixture object for every test and every parameter, so each run gets
// its own empty directory. That is why fixed names such as "photo" or "declared" can be reused
// without one case seeing another's file.
class ImageLoaderTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // fromLocalFile builds a file URL and copes with characters such as the space in "Lake
    // 01.jpg", which a URL parsed from plain text could treat differently.
    QUrl url(const QString &name) const { return QUrl::fromLocalFile(path(name)); }

    // The directory and its contents are removed when the fixture is destroyed, including the very
    // large sparse files of the size test.
    QTemporaryDir m_dir;
};

// --- Types ----------------------------------------------------------------------------------

TEST_F(ImageLoaderTest, TypeComesFromTheContentNotTheName)
{
    // Each of the first three names carries the extension of another format, and the HEIC file has
    // none at all, so a loader that went by the name would report the wrong type or fail.
    const QImage image = quadrantImage(64, 48);
    ASSERT_TRUE(writePng(path("png.jpg"), image));
    ASSERT_TRUE(writeJpeg(path("jpeg.png"), image));
    ASSERT_TRUE(writeTiff(path("tiff.jpeg"), image));
    ASSERT_TRUE(writeHeic(path("heic"), image));
    ASSERT_TRUE(writeHeifWithoutHevcBrands(path("plain.heif"), image));

    EXPECT_EQ(ImageLoader::loadBatchThumbnail(url("png.jpg")).type, SupportedImageType::png);
    EXPECT_EQ(ImageLoader::loadBatchThumbnail(url("jpeg.png")).type, SupportedImageType::jpeg);
    EXPECT_EQ(ImageLoader::loadBatchThumbnail(url("tiff.jpeg")).type, SupportedImageType::tiff);
    EXPECT_EQ(ImageLoader::loadBatchThumbnail(url("heic")).type, SupportedImageType::heic);
    EXPECT_EQ(ImageLoader::loadBatchThumbnail(url("plain.heif")).type, SupportedImageType::heic);
}

TEST_F(ImageLoaderTest, GifIsUnsupportedAndNamedAsTheSystemDescribesIt)
{
    ASSERT_TRUE(writeGif(path("animation.jpg")));
    // The expected text is looked up at run time, since the shared MIME database supplies it and
    // its wording can depend on the system and its language.
    const QString description = QMimeDatabase().mimeTypeForName(QStringLiteral("image/gif")).comment();
    // Without this check, a system lacking the description would turn the comparison below into
    // one between empty strings.
    ASSERT_FALSE(description.isEmpty());
    // The lambdas take url() from the fixture by reference and run inside this loop, so they do
    // not outlive what they capture.
    for (const auto &load :
         std::initializer_list<std::function<void()>>{[&] { ImageLoader::load(url("animation.jpg")); },
                                                      [&] { ImageLoader::loadBatchThumbnail(url("animation.jpg")); },
                                                      [&] { ImageLoader::loadFullResolution(url("animation.jpg")); }}) {
        EXPECT_EQ(errorOf(load), ImagePipelineError::unsupportedType(description));
    }
}

TEST_F(ImageLoaderTest, CameraRawIsUnsupportedThoughItLooksLikeTiff)
{
    FixtureOptions options;
    // The tag is what sets this file apart from an ordinary TIFF; name and container still say
    // TIFF.
    options.dngVersionTag = true;
    ASSERT_TRUE(writeTiff(path("raw.tif"), quadrantImage(32, 32), options));
    const QMimeType dng = QMimeDatabase().mimeTypeForName(QStringLiteral("image/x-adobe-dng"));
    // A database without an entry for this type returns an invalid QMimeType; the bare type name
    // is then expected in the message.
    const QString description = dng.isValid() ? dng.comment() : QStringLiteral("image/x-adobe-dng");
    EXPECT_EQ(errorOf([&] { ImageLoader::loadBatchThumbnail(url("raw.tif")); }),
              ImagePipelineError::unsupportedType(description));
}

TEST_F(ImageLoaderTest, ContentWithoutAnImageIsMalformed)
{
    ASSERT_TRUE(writeBytes(path("notes.jpg"), "Plain words, not a photo.\n"));
    // A file of zero bytes exists and can be opened, so it counts as malformed and not as
    // unreadable, which is kept for the targets in the next test.
    ASSERT_TRUE(writeBytes(path("empty.heic"), {}));
    EXPECT_EQ(errorOf([&] { ImageLoader::loadBatchThumbnail(url("notes.jpg")); }),
              ImagePipelineError::malformedImage());
    EXPECT_EQ(errorOf([&] { ImageLoader::loadFullResolution(url("empty.heic")); }),
              ImagePipelineError::malformedImage());
}

TEST_F(ImageLoaderTest, MissingFilesFoldersAndRemoteUrlsAreUnreadable)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.jpg")));
    // The four targets are a path that does not exist, a directory with an image's extension, a
    // URL that is not local, and an empty URL. All must give the same error from both load
    // functions.
    for (const QUrl &target :
         {url("missing.jpg"), url("folder.jpg"), QUrl(QStringLiteral("https://example.com/a.jpg")), QUrl()}) {
        EXPECT_EQ(errorOf([&] { ImageLoader::load(target); }), ImagePipelineError::unreadableFile())
            << qPrintable(target.toString());
        EXPECT_EQ(errorOf([&] { ImageLoader::loadFullResolution(target); }), ImagePipelineError::unreadableFile())
            << qPrintable(target.toString());
    }
}

// --- Orientation: every format, every orientation, all three decodes -------------------------

struct OrientationCase
{
    Format format;
    int orientation; // 0: none recorded
};

// Combines the temporary directory of the base fixture with a parameter, so the same helpers serve
// both plain and parameterised tests.
class ImageLoaderOrientationTest
    : public ImageLoaderTest
    , public ::testing::WithParamInterface<OrientationCase>
{ };

// The upright picture is 600 × 400; the file stores it turned as its orientation says.
TEST_P(ImageLoaderOrientationTest, ThreeDecodesAreUprightAndAgreeWithThePixelSize)
{
    const auto [format, orientation] = GetParam();
    const QImage upright = quadrantImage(600, 400);
    FixtureOptions options;
    options.orientation = orientation;
    // Orientations 5 to 8 swap the sides, so for them the stored picture is 400 × 600 and the 600
    // × 400 expected below appears only if the loader applies the tag. For 0 and 9 the picture is
    // stored upright, and the loader must leave it alone.
    const QImage stored = orientation >= 1 && orientation <= 8 ? storedForOrientation(upright, orientation) : upright;
    ASSERT_TRUE(writeFixture(format, path("photo"), stored, options));

    const ImportedPhoto thumbnail = ImageLoader::loadBatchThumbnail(url("photo"));
    EXPECT_EQ(thumbnail.type, supportedTypeOf(format));
    EXPECT_EQ(thumbnail.pixelSize, (PixelSize{600, 400}));
    // The longer side is brought to 280 and the other follows: 400 × 280 / 600 = 186.67, rounded
    // to 187.
    EXPECT_EQ(sizeOf(thumbnail.previewSource), QSize(280, 187));
    // Sizes alone cannot tell orientation 3, a half turn, from orientation 1, as both are 600 ×
    // 400. The positions of the quadrants reveal turns and mirrorings.
    expectQuadrants(thumbnail.previewSource.image(), "thumbnail");

    const ImportedPhoto preview = ImageLoader::load(url("photo"));
    EXPECT_EQ(preview.pixelSize, (PixelSize{600, 400}));
    EXPECT_EQ(sizeOf(preview.previewSource), QSize(600, 400)); // never enlarged
    expectQuadrants(preview.previewSource.image(), "preview");

    const PixelImage full = ImageLoader::loadFullResolution(url("photo"));
    // The full decode must match the size the thumbnail load reported, since a caller may rely on
    // pixelSize before any full decode has taken place.
    EXPECT_EQ(sizeOf(full), sizeOf(thumbnail.pixelSize));
    expectQuadrants(full.image(), "full");
}

// Gives 4 formats × 8 orientations = 32 cases, plus the six below, 38 in all.
std::vector<OrientationCase> orientationCases()
{
    std::vector<OrientationCase> cases;
    for (Format format : {Format::jpeg, Format::png, Format::tiff, Format::heic}) {
        for (int orientation = 1; orientation <= 8; ++orientation)
            cases.push_back({format, orientation});
    }
    // None recorded, and values outside 1...8, count as upright.
    cases.push_back({Format::jpeg, 0});
    // 9 is the first value above the valid range.
    cases.push_back({Format::jpeg, 9});
    cases.push_back({Format::png, 0});
    cases.push_back({Format::png, 9});
    cases.push_back({Format::tiff, 0});
    cases.push_back({Format::heic, 0});
    return cases;
}

// GoogleTest needs names that are unique within the suite and made of letters, digits and
// underscores. Format and orientation together are unique because no pair is listed twice.
INSTANTIATE_TEST_SUITE_P(AllFormats, ImageLoaderOrientationTest, ::testing::ValuesIn(orientationCases()),
                         [](const ::testing::TestParamInfo<OrientationCase> &param) {
                             return std::string(fixtureFormatName(param.param.format)) + "Orientation"
                                 + std::to_string(param.param.orientation);
                         });

class ImageLoaderPreviewTest
    : public ImageLoaderTest
    , public ::testing::WithParamInterface<Format>
{ };

// Stored 2400 × 1440, turned 90° clockwise: upright 1440 × 2400.
TEST_P(ImageLoaderPreviewTest, SidebarAndPreviewImagesAreBoundedOnTheirLongerSide)
{
    const Format format = GetParam();
    FixtureOptions options;
    // Orientation 6 swaps the sides, so the longer side of the upright picture is its height,
    // although the stored picture is wider than high.
    options.orientation = 6;
    ASSERT_TRUE(writeFixture(format, path("large"), makePhotographicImage(2400, 1440), options));

    const ImportedPhoto thumbnail = ImageLoader::loadBatchThumbnail(url("large"));
    EXPECT_EQ(thumbnail.pixelSize, (PixelSize{1440, 2400}));
    // Height is the bounded side: 1440 × 280 / 2400 = 168 exactly. A bound applied to the width
    // would give a taller image.
    EXPECT_EQ(sizeOf(thumbnail.previewSource), QSize(168, 280));

    const ImportedPhoto preview = ImageLoader::load(url("large"));
    EXPECT_EQ(preview.pixelSize, (PixelSize{1440, 2400}));
    // The preview bound is 1600 on the longer side, so the width becomes 1440 × 1600 / 2400 = 960.
    EXPECT_EQ(sizeOf(preview.previewSource), QSize(960, 1600));

    EXPECT_EQ(sizeOf(ImageLoader::loadFullResolution(url("large"))), QSize(1440, 2400));
}

INSTANTIATE_TEST_SUITE_P(AllFormats, ImageLoaderPreviewTest,
                         ::testing::Values(Format::jpeg, Format::png, Format::tiff, Format::heic),
                         [](const ::testing::TestParamInfo<Format> &param) { return fixtureFormatName(param.param); });

TEST_F(ImageLoaderTest, JpegTurnedSixThousandByFourThousandGivesTheDocumentedSizes)
{
    FixtureOptions options;
    options.orientation = 6;
    ASSERT_TRUE(writeJpeg(path("big.jpg"), quadrantImage(6000, 4000), options, 60));
    const ImportedPhoto thumbnail = ImageLoader::loadBatchThumbnail(url("big.jpg"));
    EXPECT_EQ(thumbnail.pixelSize, (PixelSize{4000, 6000}));
    // Unlike the 1440 × 2400 picture, this one does not scale evenly, so rounding matters: 4000 ×
    // 280 / 6000 = 186.67 gives 187, and 4000 × 1600 / 6000 = 1066.67 gives 1067.
    EXPECT_EQ(sizeOf(thumbnail.previewSource), QSize(187, 280));
    EXPECT_EQ(sizeOf(ImageLoader::load(url("big.jpg")).previewSource), QSize(1067, 1600));
}

// --- Limits ---------------------------------------------------------------------------------

struct DimensionCase
{
    // Used as the suffix of the test's name, so it must be unique in the table and hold no spaces
    // or punctuation.
    const char *name;
    Format format;
    quint32 width;
    quint32 height;
    // Which error the sidebar decode gives: within the limits, these files fail later, at
    // decoding, because they hold no pixel data.
    ImagePipelineError::Kind expected;
};

class ImageLoaderDimensionTest
    : public ImageLoaderTest
    , public ::testing::WithParamInterface<DimensionCase>
{ };

TEST_P(ImageLoaderDimensionTest, DeclaredSizesAreCheckedBeforeDecoding)
{
    // The files declare a size in their header without pictures to match, so cases of 200 million
    // pixels cost almost nothing to write.
    const DimensionCase &c = GetParam();
    // Starts as false so that a format the switch does not handle stops at the assertion below.
    bool written = false;
    switch (c.format) {
    case Format::jpeg:
        // JPEG stores each side in 16 bits. The cast would silently wrap anything above 65535, so
        // JPEG rows in the table must stay below that; the largest side used is 60000.
        written = writeJpegHeaderOnly(path("declared"), quint16(c.width), quint16(c.height));
        break;
    case Format::png:
        written = writePngHeaderOnly(path("declared"), c.width, c.height);
        break;
    case Format::tiff:
        written = writeTiffHeaderOnly(path("declared"), c.width, c.height);
        break;
    case Format::heic:
        written = writeHeicDeclaringSize(path("declared"), c.width, c.height);
        break;
    }
    ASSERT_TRUE(written);

    for (const auto &load :
         std::initializer_list<std::function<void()>>{[&] { ImageLoader::loadBatchThumbnail(url("declared")); },
                                                      [&] { ImageLoader::loadFullResolution(url("declared")); }}) {
        const auto error = errorOf(load);
        // A fatal assertion is needed here because the next line dereferences the optional.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), c.expected) << qPrintable(error->errorDescription());
        if (c.expected == ImagePipelineError::Kind::unreasonableDimensions) {
            // This error carries the declared sides, so the whole value is compared: a width and
            // height in the wrong order, or changed by the loader, would pass the check on kind
            // alone.
            EXPECT_EQ(*error, ImagePipelineError::unreasonableDimensions(c.width, c.height));
        }
    }
}

// Short names for the table below, where the kind tells how far a load got: refused by its size,
// passed on to the decoder, or rejected as no valid image.
constexpr auto unreasonable = ImagePipelineError::Kind::unreasonableDimensions;
constexpr auto undecodable = ImagePipelineError::Kind::decodingFailed;
constexpr auto malformed = ImagePipelineError::Kind::malformedImage;

// The rows sit on both sides of two separate limits. 50000 × 4000 is exactly 200,000,000 pixels
// and passes, while 20000 × 10001 is 200,020,000 and fails though both sides are allowed. 50001 ×
// 1 has a tiny area but one side too long. 2000000000 × 2000000000 is 4 × 10^18, far beyond 32
// bits, so an area multiplied in 32 bits could wrap to something acceptable. A zero side is
// malformed, not unreasonable.
INSTANTIATE_TEST_SUITE_P(
    Limits, ImageLoaderDimensionTest,
    ::testing::Values(DimensionCase{"JpegAreaExactlyAtLimit", Format::jpeg, 50000, 4000, undecodable},
                      DimensionCase{"JpegSideAtLimit", Format::jpeg, 4000, 50000, undecodable},
                      DimensionCase{"JpegSideOneAbove", Format::jpeg, 50001, 1, unreasonable},
                      DimensionCase{"JpegAreaAbove", Format::jpeg, 20000, 10001, unreasonable},
                      DimensionCase{"JpegWide", Format::jpeg, 60000, 10, unreasonable},
                      DimensionCase{"JpegZeroWidth", Format::jpeg, 0, 10, malformed},
                      DimensionCase{"PngAreaExactlyAtLimit", Format::png, 50000, 4000, undecodable},
                      DimensionCase{"PngSideOneAbove", Format::png, 1, 50001, unreasonable},
                      DimensionCase{"PngAreaAbove", Format::png, 10001, 20000, unreasonable},
                      DimensionCase{"PngHuge", Format::png, 2000000000, 2000000000, unreasonable},
                      DimensionCase{"PngZeroHeight", Format::png, 10, 0, malformed},
                      DimensionCase{"TiffAreaExactlyAtLimit", Format::tiff, 50000, 4000, undecodable},
                      DimensionCase{"TiffSideOneAbove", Format::tiff, 50001, 1, unreasonable},
                      DimensionCase{"TiffWide", Format::tiff, 60000, 10, unreasonable},
                      DimensionCase{"HeicAreaExactlyAtLimit", Format::heic, 50000, 4000, undecodable},
                      DimensionCase{"HeicSideOneAbove", Format::heic, 50001, 1, unreasonable},
                      DimensionCase{"HeicAreaAbove", Format::heic, 20000, 10001, unreasonable},
                      DimensionCase{"HeicWide", Format::heic, 60000, 10, unreasonable},
                      DimensionCase{"HeicBeyondTheDecodersOwnCap", Format::heic, 70000, 1, unreasonable}),
    [](const ::testing::TestParamInfo<DimensionCase> &param) { return std::string(param.param.name); });

// --- HEIF streams that code more than their container declares --------------------------------

// A real stream of a 64 × 64 picture (in blocks of 8 × 8) whose parameter set is rewritten to code
// 12488 × 65328: the HEVC decoder would allocate gigabytes for it, whatever the container declares.
EncodedHevc streamOfGigabytes()
{
    // Both sides are multiples of the 8-pixel block (1561 and 8166 blocks), and together they make
    // about 816 million pixels, over four times the area limit. Only the parameter set claims
    // this; the coded data is still that of the small picture.
    return codingPictureOf(encodeHevc(quadrantImage(64, 64), "medium"), 12488, 65328);
}

// Builds a HEIF file whose container declares width × height, whatever size the stream itself
// codes. The two are independent here, which is what lets the cases below make them disagree.
QByteArray heicDeclaring(quint32 width, quint32 height, const EncodedHevc &stream)
{
    HeifFileBuilder file;
    addHevcStream(file, stream, width, height);
    return file.build();
}

struct CodedSizeCase
{
    const char *name;
    // A callable and not finished bytes, so the encoding and building happen when the test runs
    // and not while the table of parameters is set up.
    std::function<QByteArray()> file;
    ImagePipelineError expected;
};

class ImageLoaderCodedSizeTest
    : public ImageLoaderTest
    , public ::testing::WithParamInterface<CodedSizeCase>
{ };

TEST_P(ImageLoaderCodedSizeTest, StreamCodingMoreThanDeclaredIsRefusedBeforeAnythingIsDecoded)
{
    ASSERT_TRUE(writeBytes(path("coded.heic"), GetParam().file()));
    // Taken after the file is built and written, so memory used by the encoder beforehand is not
    // charged to the loads.
    const long before = peakResidentKilobytes();
    // Opening for full resolution is included as well: it must refuse the file by itself, before
    // anyone asks it for pixels.
    for (const auto &load : std::initializer_list<std::function<void()>>{
             [&] { ImageLoader::loadBatchThumbnail(url("coded.heic")); }, [&] { ImageLoader::load(url("coded.heic")); },
             [&] { ImageLoader::loadFullResolution(url("coded.heic")); },
             [&] { ImageLoader::openFullResolution(url("coded.heic")); }}) {
        const auto error = errorOf(load);
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, GetParam().expected);
    }
    // The allowance is 256 MiB for the four loads together. The stream codes about 816 million
    // pixels, or some 778 MiB at just one byte each, so decoding it into memory would exceed the
    // allowance clearly.
    EXPECT_LT(peakResidentKilobytes() - before, 256 * 1024);
}

INSTANTIATE_TEST_SUITE_P(
    Heic, ImageLoaderCodedSizeTest,
    ::testing::Values(CodedSizeCase{"ImageCodingGigabytes", [] { return heicDeclaring(64, 48, streamOfGigabytes()); },
                                    ImagePipelineError::malformedImage()},
                      CodedSizeCase{"GridTileCodingGigabytes",
                                    [] {
                                        // As libheif writes a small image: a grid of one larger tile.
                                        HeifFileBuilder file;
                                        // The grid has one row and one column and shows 64 × 48 of
                                        // a 64 × 64 tile. A tile larger than its grid is
                                        // legitimate, so the refusal has to come from what the
                                        // tile's stream codes.
                                        const quint32 grid = file.addItem("grid", gridData(1, 1, 64, 48));
                                        file.putInIdat(grid);
                                        file.addProperty(grid, ispeBox(64, 48));
                                        // The "dimg" reference ties the grid to the tile it is
                                        // derived from; the tile's stream is therefore reached
                                        // through the grid and not directly.
                                        file.addReference("dimg", grid,
                                                          {addHevcStream(file, streamOfGigabytes(), 64, 64)});
                                        return file.build();
                                    },
                                    ImagePipelineError::malformedImage()},
                      CodedSizeCase{"AlphaCodingGigabytes",
                                    [] {
                                        // The main picture here is sound and declares its true
                                        // size. Only the alpha plane codes gigabytes, so checking
                                        // the main item alone would let the file through.
                                        HeifFileBuilder file;
                                        const quint32 image
                                            = addHevcStream(file, encodeHevc(quadrantImage(64, 64)), 64, 64);
                                        const quint32 alpha = addHevcStream(file, streamOfGigabytes(), 64, 64);
                                        // This URN marks the item as an alpha plane, and the
                                        // "auxl" reference on the next line runs from the alpha
                                        // item to the picture it belongs to.
                                        file.addProperty(alpha, auxCBox("urn:mpeg:hevc:2015:auxid:1"));
                                        file.addReference("auxl", alpha, {image});
                                        return file.build();
                                    },
                                    ImagePipelineError::malformedImage()},
                      // The declared size is checked first, and its error names it.
                      CodedSizeCase{"DeclaredBeyondTheLimitsToo",
                                    [] { return heicDeclaring(60000, 10, streamOfGigabytes()); },
                                    ImagePipelineError::unreasonableDimensions(60000, 10)}),
    [](const ::testing::TestParamInfo<CodedSizeCase> &param) { return std::string(param.param.name); });

// x265 codes 104 rows as 112 and crops 8 away; here the window crops 16, as for 96 rows declared.
TEST_F(ImageLoaderTest, HeicCodingRowsBeyondWhatItShowsLoadsCroppedToTheDeclaredSize)
{
    const EncodedHevc stream = encodeHevc(quadrantImage(128, 104));
    SpsFields fields = sequenceParameterSetFields(stream.sequenceParameterSet());
    // These two assertions hold the test to its premise. If the encoder padded or cropped
    // differently, the edited window would no longer mean 96 rows, and the test stops here instead
    // of checking something else.
    ASSERT_EQ(fields.height, 112u);
    ASSERT_EQ(fields.windowBottom, 4u); // in chroma rows
    // The window counts chroma rows, each worth two picture rows: 8 crops 16, and 112 − 16 = 96,
    // the height declared below. The stream thus codes more rows than declared, yet shows exactly
    // the declared size and must load.
    fields.windowBottom = 8;
    ASSERT_TRUE(writeBytes(path("cropped.heic"),
                           heicDeclaring(128, 96, stream.withSequenceParameterSet(sequenceParameterSet(fields)))));

    const ImportedPhoto thumbnail = ImageLoader::loadBatchThumbnail(url("cropped.heic"));
    EXPECT_EQ(thumbnail.pixelSize, (PixelSize{128, 96}));
    expectQuadrants(thumbnail.previewSource.image(), "thumbnail");
    const PixelImage full = ImageLoader::loadFullResolution(url("cropped.heic"));
    EXPECT_EQ(sizeOf(full), QSize(128, 96));
    expectQuadrants(full.image(), "full");
}

TEST_F(ImageLoaderTest, FileOfExactlyTheLargestSizeLoadsAndOneByteMoreIsTooLarge)
{
    // Sparse files: a small JPEG followed by a hole up to the size wanted.
    for (const qint64 size : {ImageLoader::maximumFileBytes, ImageLoader::maximumFileBytes + 1}) {
        const QString name = QStringLiteral("sparse%1.jpg").arg(size);
        ASSERT_TRUE(writeJpeg(path(name), quadrantImage(64, 48)));
        QFile file(path(name));
        // Growing the file leaves the JPEG at its start intact and adds only empty space behind
        // it, which the loader has to tolerate for the first size.
        ASSERT_TRUE(file.resize(size));
    }
    const ImportedPhoto photo
        = ImageLoader::loadBatchThumbnail(url(QStringLiteral("sparse%1.jpg").arg(ImageLoader::maximumFileBytes)));
    EXPECT_EQ(photo.pixelSize, (PixelSize{64, 48}));
    // The error reports the actual size of the file, here 2,000,000,001 bytes, and not the limit
    // of 2,000,000,000.
    EXPECT_EQ(errorOf([&] {
                  ImageLoader::loadBatchThumbnail(
                      url(QStringLiteral("sparse%1.jpg").arg(ImageLoader::maximumFileBytes + 1)));
              }),
              ImagePipelineError::fileTooLarge(2'000'000'001));
}

// --- Damaged files --------------------------------------------------------------------------

TEST_F(ImageLoaderTest, TruncatedFilesFailToDecode)
{
    const QImage image = makePhotographicImage(320, 240);
    for (Format format : {Format::jpeg, Format::png, Format::tiff, Format::heic}) {
        SCOPED_TRACE(fixtureFormatName(format));
        // Both names are written again for each format, replacing the files of the previous round.
        ASSERT_TRUE(writeFixture(format, path("whole"), image));
        const QByteArray whole = readBytes(path("whole"));
        // Two thirds keeps the headers of JPEG and PNG whole, so these are recognised and fail
        // only when their pixels run out.
        ASSERT_TRUE(writeBytes(path("cut"), whole.left(whole.size() * 2 / 3)));
        for (const auto &load :
             std::initializer_list<std::function<void()>>{[&] { ImageLoader::loadBatchThumbnail(url("cut")); },
                                                          [&] { ImageLoader::loadFullResolution(url("cut")); }}) {
            const auto error = errorOf(load);
            ASSERT_TRUE(error);
            // Which error is right depends on where a format keeps the data needed to find its
            // image, not on how much was cut.
            switch (format) {
            case Format::jpeg:
            case Format::png:
                EXPECT_EQ(*error, ImagePipelineError::decodingFailed());
                break;
            case Format::tiff:
                // libtiff writes the directory after the pixel data: cut off, the file holds no image.
            case Format::heic:
                // The box holding the coded data now claims more bytes than the file has.
                EXPECT_EQ(*error, ImagePipelineError::malformedImage());
                break;
            }
        }
    }
}

TEST_F(ImageLoaderTest, FilesCutInsideTheirHeaderAreMalformed)
{
    ASSERT_TRUE(writeJpeg(path("whole.jpg"), quadrantImage(64, 48)));
    ASSERT_TRUE(writePng(path("whole.png"), quadrantImage(64, 48)));
    // Four bytes hold the JPEG start marker and the beginning of the next one, so the format can
    // be recognised but no size can be read.
    ASSERT_TRUE(writeBytes(path("cut.jpg"), readBytes(path("whole.jpg")).left(4)));
    // Twenty bytes are the 8-byte PNG signature, the length and type of the IHDR chunk (4 + 4) and
    // the width (4). The cut falls just before the height.
    ASSERT_TRUE(writeBytes(path("cut.png"), readBytes(path("whole.png")).left(20)));
    EXPECT_EQ(errorOf([&] { ImageLoader::load(url("cut.jpg")); }), ImagePipelineError::malformedImage());
    EXPECT_EQ(errorOf([&] { ImageLoader::load(url("cut.png")); }), ImagePipelineError::malformedImage());
}

TEST_F(ImageLoaderTest, PngWithDamagedPixelDataFailsToDecode)
{
    ASSERT_TRUE(writePng(path("a.png"), makePhotographicImage(64, 64)));
    QByteArray bytes = readBytes(path("a.png"));
    const qsizetype idat = bytes.indexOf("IDAT");
    // indexOf gives -1 when the chunk is not found, and the index below would then hit an
    // unrelated byte.
    ASSERT_GT(idat, 0);
    // Skips the 4-byte chunk type and changes a byte 36 bytes into the compressed data. XOR with a
    // nonzero value always alters the byte, and the chunk's stored checksum stays as it was. The
    // header is untouched, hence a decoding error and not a malformed image.
    bytes[idat + 40] = char(bytes[idat + 40] ^ 0x5A);
    ASSERT_TRUE(writeBytes(path("a.png"), bytes));
    EXPECT_EQ(errorOf([&] { ImageLoader::load(url("a.png")); }), ImagePipelineError::decodingFailed());
}

TEST_F(ImageLoaderTest, FileThatVanishedSinceImportIsUnreadableAtExport)
{
    ASSERT_TRUE(writeJpeg(path("a.jpg"), quadrantImage(64, 48)));
    // This load succeeds while the file exists. The later one must go back to the disk and report
    // the loss, not lean on anything kept from here.
    ImageLoader::loadBatchThumbnail(url("a.jpg"));
    ASSERT_TRUE(QFile::remove(path("a.jpg")));
    EXPECT_EQ(errorOf([&] { ImageLoader::loadFullResolution(url("a.jpg")); }), ImagePipelineError::unreadableFile());
}

// --- Threads ------------------------------------------------------------------------------

TEST_F(ImageLoaderTest, LoadsRunConcurrentlyOnAnyThreads)
{
    // Embedded XMP makes the loads of these files read metadata while others run, so that step is
    // exercised concurrently along with the decoding.
    const QList<std::pair<QString, QString>> xmp{{QStringLiteral("Xmp.dc.title"), QStringLiteral("lang=x-default T")},
                                                 {QStringLiteral("Xmp.aux.Lens"), QStringLiteral("L")}};
    QList<QUrl> files;
    for (Format format : {Format::jpeg, Format::png, Format::tiff, Format::heic}) {
        const QString name = QString::fromLatin1(fixtureFormatName(format));
        ASSERT_TRUE(writeFixture(format, path(name), quadrantImage(320, 200)));
        if (format != Format::heic) {
            ASSERT_TRUE(writeMetadata(path(name), xmp));
        }
        files.append(url(name));
    }
    std::atomic<int> failures = 0;
    // The assertions above return early on failure, but they all come before any thread starts.
    // Returning while a thread is still joinable would end the whole program.
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop goes on changing it. files and failures are
        // captured by reference and stay valid because all threads are joined before the test
        // ends.
        threads.emplace_back([&files, &failures, t] {
            for (int round = 0; round < 4; ++round) {
                // Shifts each thread's starting point, so different formats are loaded side by
                // side and each thread still visits all four files: thread 5 takes files 1, 2, 3
                // and 0.
                const QUrl &file = files[(t + round) % files.size()];
                try {
                    const ImportedPhoto photo = ImageLoader::loadBatchThumbnail(file);
                    // 320 × 200 scales to 280 × 175, as 200 × 280 / 320 = 175.
                    if (photo.pixelSize != PixelSize{320, 200} || photo.previewSource.image().size() != QSize(280, 175))
                        ++failures;
                    if (ImageLoader::loadFullResolution(file).image().size() != QSize(320, 200))
                        ++failures;
                } catch (...) {
                    // An exception that left the thread's function would terminate the process, so
                    // it is counted like a wrong size.
                    ++failures;
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
}

// --- Profile name and metadata --------------------------------------------------------------

TEST_F(ImageLoaderTest, ProfileNameComesFromTheDecodedImage)
{
    FixtureOptions p3;
    p3.iccProfile = ColorProfile::displayP3().icc();
    FixtureOptions unnamed;
    unnamed.iccProfile = iccProfileWithoutDescription();
    ASSERT_TRUE(writeJpeg(path("p3.jpg"), quadrantImage(64, 48), p3));
    ASSERT_TRUE(writeHeic(path("p3.heic"), quadrantImage(64, 48), p3));
    ASSERT_TRUE(writePng(path("unnamed.png"), quadrantImage(64, 48), unnamed));
    ASSERT_TRUE(writeTiff(path("none.tif"), quadrantImage(64, 48)));

    // The name has three sources: the profile's own description, a fixed text for an embedded
    // profile without one, and an assumed sRGB when the file has no profile.
    EXPECT_EQ(ImageLoader::loadBatchThumbnail(url("p3.jpg")).colorProfileName, QStringLiteral("Display P3"));
    EXPECT_EQ(ImageLoader::loadBatchThumbnail(url("p3.heic")).colorProfileName, QStringLiteral("Display P3"));
    EXPECT_EQ(ImageLoader::loadBatchThumbnail(url("unnamed.png")).colorProfileName, QStringLiteral("Embedded profile"));
    EXPECT_EQ(ImageLoader::loadBatchThumbnail(url("none.tif")).colorProfileName, QStringLiteral("sRGB (assumed)"));

    const PixelImage full = ImageLoader::loadFullResolution(url("p3.jpg"));
    ASSERT_TRUE(full.profile());
    // Comparing the ICC bytes shows that the full decode hands on the embedded profile itself, not
    // just one with the same name.
    EXPECT_EQ(full.profile()->icc(), ColorProfile::displayP3().icc());
}

TEST_F(ImageLoaderTest, MetadataIsReadFromTheFileAndTheName)
{
    ASSERT_TRUE(writeJpeg(path("Lake 01.jpg"), quadrantImage(64, 48)));
    ASSERT_TRUE(writeMetadata(path("Lake 01.jpg"),
                              {{QStringLiteral("Exif.Image.Make"), QStringLiteral("Canon")},
                               {QStringLiteral("Exif.Image.Model"), QStringLiteral("EOS R5")},
                               {QStringLiteral("Exif.Photo.ISOSpeedRatings"), QStringLiteral("400")},
                               {QStringLiteral("Xmp.aux.Lens"), QStringLiteral("RF 50mm")},
                               {QStringLiteral("Xmp.dc.title"), QStringLiteral("lang=x-default Dawn")}}));
    // The values written above come back in display form: the title loses its language prefix, and
    // camera() joins make and model with a space.
    const ImportedPhoto photo = ImageLoader::load(url("Lake 01.jpg"));
    EXPECT_EQ(photo.filename(), QStringLiteral("Lake 01.jpg"));
    // The identity of a photo is its URL, so files of the same name in different folders stay
    // distinct.
    EXPECT_EQ(photo.id(), url("Lake 01.jpg"));
    EXPECT_EQ(photo.metadata.filename, QStringLiteral("Lake 01.jpg"));
    EXPECT_EQ(photo.metadata.camera(), QStringLiteral("Canon EOS R5"));
    EXPECT_EQ(photo.metadata.iso, QStringLiteral("400"));
    EXPECT_EQ(photo.metadata.lens, QStringLiteral("RF 50mm"));
    EXPECT_EQ(photo.metadata.title, QStringLiteral("Dawn"));
}

TEST_F(ImageLoaderTest, PhotoWithoutMetadataHasOnlyItsFileName)
{
    for (Format format : {Format::jpeg, Format::png, Format::tiff, Format::heic}) {
        ASSERT_TRUE(writeFixture(format, path("bare"), quadrantImage(64, 48)));
        const ImportedPhoto photo = ImageLoader::loadBatchThumbnail(url("bare"));
        // Comparing the whole structure against a default one with only the name set catches any
        // field the loader fills without a source, in each of the formats.
        PhotoMetadata expected;
        expected.filename = QStringLiteral("bare");
        EXPECT_EQ(photo.metadata, expected) << fixtureFormatName(format);
    }
}

} // namespace
