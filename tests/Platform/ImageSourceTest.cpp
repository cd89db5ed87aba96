/*
 * Writes image files into a temporary folder, opens them with ImageSource and checks what it
 * reports: type, count, properties, XMP values, colour profile and decoded pixels. The
 * parameterized suites share one fixture and vary orientation, reduced size, pixel layout, tiling
 * or streaming. Damaged and oversized files have to fail cleanly, and a file replaced after
 * opening must not change the answers. The tests at the end compare the size and turning helpers
 * with worked sizes and with Qt's own transformations.
 */
#include "Platform/ImageSource.h"
#include "Platform/ImageTransforms.h"

#include "Support/FixtureFormats.h"
#include "Support/HeifFixtures.h"
#include "Support/ImageFixtures.h"
#include "Support/PeakResidentSize.h"
#include "Support/TestSupport.h"

#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QTransform>

#include <functional>

#include <gtest/gtest.h>

using namespace Tessary;
using namespace Tessary::Test;

// Readable failure messages for property values.
static void PrintTo(const QVariant &value, std::ostream *out)
{
    *out << value.typeName() << " " << qPrintable(value.toString());
    // A list has no text of its own as a QVariant, so its items are printed one by one. Otherwise
    // a failing comparison of authors would show an empty value.
    if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant &item : value.toList())
            *out << " [" << qPrintable(item.toString()) << "]";
    }
}

namespace {

using Format = FixtureFormat;

ImageTypeIdentifier typeOf(Format format)
{
    switch (format) {
    case Format::jpeg:
        return ImageTypeIdentifier::jpeg();
    case Format::png:
        return ImageTypeIdentifier::png();
    case Format::tiff:
        return ImageTypeIdentifier::tiff();
    case Format::heic:
        return ImageTypeIdentifier::heic();
    }
    // Reached for a value outside the enumerators; without it the function could end without
    // returning a value.
    return ImageTypeIdentifier::jpeg();
}

// GoogleTest makes a new fixture for each test, so tests do not see one another's files and may
// use the same names. Within a test, a loop that writes to one path replaces the file of the round
// before.
class ImageSourceTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

// --- Recognition ---------------------------------------------------------------------------

TEST_F(ImageSourceTest, RecognisesTheFourPhotoTypesByContentWhateverTheName)
{
    const QImage image = quadrantImage(64, 48);
    const struct
    {
        Format format;
        const char *name;
    } files[] = {
        {Format::jpeg, "jpeg.png"}, {Format::png, "png.jpg"}, {Format::tiff, "tiff.heic"}, {Format::heic, "heic.tif"}};
    for (const auto &file : files) {
        ASSERT_TRUE(writeFixture(file.format, path(file.name), image)) << file.name;
        const auto source = ImageSource::create(path(file.name));
        ASSERT_TRUE(source) << file.name;
        ASSERT_TRUE(source->type()) << file.name;
        EXPECT_EQ(*source->type(), typeOf(file.format)) << file.name;
        EXPECT_EQ(source->count(), 1) << file.name;
    }
}

TEST_F(ImageSourceTest, HeifWithoutHevcBrandsIsHeifAndConformsToNeitherOtherPhotoType)
{
    ASSERT_TRUE(writeHeifWithoutHevcBrands(path("a.heif"), quadrantImage(64, 48)));

    const auto source = ImageSource::create(path("a.heif"));
    // Both are tested in one assertion that ends the test, because the lines below dereference
    // source and type.
    ASSERT_TRUE(source && source->type());
    EXPECT_EQ(*source->type(), ImageTypeIdentifier::heif());
    EXPECT_TRUE(source->type()->conformsTo(ImageTypeIdentifier::heif()));
    EXPECT_FALSE(source->type()->conformsTo(ImageTypeIdentifier::heic()));
    EXPECT_FALSE(source->type()->conformsTo(ImageTypeIdentifier::jpeg()));
    // The missing brands affect the type, not the decoding: the picture still comes back, at its
    // own size despite the far larger bound.
    const auto image = source->createOrientedImage(4096);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->image().size(), QSize(64, 48));
}

TEST_F(ImageSourceTest, HeicConformsToHeifButNotTheOtherWayRound)
{
    // The relation runs one way, from the special type to the general one. Code that asks whether
    // a file is HEIF may thus get HEIC, but not the reverse.
    EXPECT_TRUE(ImageTypeIdentifier::heic().conformsTo(ImageTypeIdentifier::heif()));
    EXPECT_FALSE(ImageTypeIdentifier::heif().conformsTo(ImageTypeIdentifier::heic()));
    EXPECT_FALSE(ImageTypeIdentifier::png().conformsTo(ImageTypeIdentifier::jpeg()));
}

TEST_F(ImageSourceTest, GifIsAnImageOfAnotherTypeDescribedByTheSystem)
{
    ASSERT_TRUE(writeGif(path("photo.jpg")));
    const auto source = ImageSource::create(path("photo.jpg"));
    ASSERT_TRUE(source && source->type());
    EXPECT_EQ(source->type()->identifier(), QStringLiteral("image/gif"));
    // The text comes from the system's MIME database and may differ between machines, so it is
    // looked up and not written out.
    EXPECT_EQ(source->type()->localizedDescription(), QMimeDatabase().mimeTypeForName("image/gif").comment());
    EXPECT_FALSE(source->type()->localizedDescription().isEmpty());
    // The image is counted although nothing can be done with it: no properties and no decode. A
    // count of 1 therefore does not promise a picture.
    EXPECT_EQ(source->count(), 1);
    EXPECT_FALSE(source->properties());
    EXPECT_FALSE(source->createOrientedImage(280));
}

TEST_F(ImageSourceTest, CameraRawWithTiffSignatureIsNotTiff)
{
    FixtureOptions options;
    // This tag turns an otherwise ordinary TIFF into a camera raw file. Without looking for it,
    // the signature alone would pass the file to the TIFF decoder.
    options.dngVersionTag = true;
    ASSERT_TRUE(writeTiff(path("raw.tif"), quadrantImage(32, 32), options));
    const auto source = ImageSource::create(path("raw.tif"));
    ASSERT_TRUE(source && source->type());
    EXPECT_EQ(source->type()->identifier(), QStringLiteral("image/x-adobe-dng"));
    EXPECT_FALSE(source->type()->conformsTo(ImageTypeIdentifier::tiff()));
    EXPECT_FALSE(source->createOrientedImage(280));
}

TEST_F(ImageSourceTest, ContentThatIsNoImageHoldsNoImages)
{
    ASSERT_TRUE(writeBytes(path("notes.jpg"), "Just some words, no pixels at all.\n"));
    ASSERT_TRUE(writeBytes(path("empty.png"), {}));
    for (const char *name : {"notes.jpg", "empty.png"}) {
        const auto source = ImageSource::create(path(name));
        // Opening succeeds for a readable file whatever it holds. That it is no image shows in the
        // count of 0 and the failing decode.
        ASSERT_TRUE(source) << name;
        EXPECT_EQ(source->count(), 0) << name;
        EXPECT_FALSE(source->createOrientedImage(280)) << name;
    }
    EXPECT_FALSE(ImageSource::create(path("empty.png"))->type());
}

TEST_F(ImageSourceTest, MissingFileOrFolderCannotBeOpened)
{
    EXPECT_FALSE(ImageSource::create(path("missing.jpg")));
    // A folder exists and can be named by a path, but is refused like a missing file.
    EXPECT_FALSE(ImageSource::create(m_dir.path()));
}

TEST_F(ImageSourceTest, UnknownIdentifierHasNoType)
{
    EXPECT_FALSE(ImageTypeIdentifier::fromIdentifier("image/x-no-such-type"));
    ASSERT_TRUE(ImageTypeIdentifier::fromIdentifier("image/heic"));
    EXPECT_EQ(*ImageTypeIdentifier::fromIdentifier("image/heic"), ImageTypeIdentifier::heic());
}

// --- Orientation ---------------------------------------------------------------------------

struct OrientationCase
{
    Format format;
    int orientation;
};

std::string orientationCaseName(const ::testing::TestParamInfo<OrientationCase> &param)
{
    // Gives names such as the format's followed by Orientation6. The combination of format and
    // number keeps them unique, as GoogleTest requires.
    return std::string(fixtureFormatName(param.param.format)) + "Orientation" + std::to_string(param.param.orientation);
}

class ImageSourceOrientationTest
    : public ImageSourceTest
    , public ::testing::WithParamInterface<OrientationCase>
{ };

// Stored 96 × 64 (or 64 × 96 for the turning orientations): decodes are upright, the full one at
// exactly the upright size, the reduced one bounded on its longer side.
TEST_P(ImageSourceOrientationTest, DecodesUprightWithTheQuadrantsInPlace)
{
    const auto [format, orientation] = GetParam();
    const QImage upright = quadrantImage(96, 64);
    FixtureOptions options;
    options.orientation = orientation;
    // The picture is stored turned the other way, so that applying the recorded orientation brings
    // it upright again. The file name has no extension, which leaves recognition to the content.
    ASSERT_TRUE(writeFixture(format, path("photo"), storedForOrientation(upright, orientation), options));

    const auto source = ImageSource::create(path("photo"));
    ASSERT_TRUE(source);
    const auto properties = source->properties();
    ASSERT_TRUE(properties);
    // Orientations 5 to 8 exchange width and height, so the upright 96 × 64 is stored as 64 × 96.
    const bool swaps = orientation >= 5;
    if (format == Format::heic) {
        // The boxes are applied by the container's own size: the properties already speak upright.
        EXPECT_EQ(properties->value(ImagePropertyKey::pixelWidth).toDouble(), 96);
        EXPECT_EQ(properties->value(ImagePropertyKey::pixelHeight).toDouble(), 64);
        EXPECT_EQ(properties->value(ImagePropertyKey::orientation).toDouble(), 1);
    } else {
        // For these formats the properties describe the stored picture and pass the orientation
        // on. A caller that wants the upright size has to exchange the sides itself, which it must
        // not do for HEIC.
        EXPECT_EQ(properties->value(ImagePropertyKey::pixelWidth).toDouble(), swaps ? 64 : 96);
        EXPECT_EQ(properties->value(ImagePropertyKey::pixelHeight).toDouble(), swaps ? 96 : 64);
        EXPECT_EQ(properties->value(ImagePropertyKey::orientation).toDouble(), orientation);
    }

    // The bound equals the longer side, so this is the decode at full size.
    const auto full = source->createOrientedImage(96);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->image().size(), QSize(96, 64));
    expectQuadrants(full->image(), "full");

    // Half the bound gives exactly half of both sides, 48 × 32. Looking at the quadrants again
    // shows that the reduced path turns the picture too.
    const auto reduced = source->createOrientedImage(48);
    ASSERT_TRUE(reduced);
    EXPECT_EQ(reduced->image().size(), QSize(48, 32));
    expectQuadrants(reduced->image(), "reduced");
}

// Four formats with eight orientations give 32 cases.
std::vector<OrientationCase> orientationCases()
{
    std::vector<OrientationCase> cases;
    for (Format format : {Format::jpeg, Format::png, Format::tiff, Format::heic}) {
        for (int orientation = 1; orientation <= 8; ++orientation)
            cases.push_back({format, orientation});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllFormats, ImageSourceOrientationTest, ::testing::ValuesIn(orientationCases()),
                         orientationCaseName);

TEST_F(ImageSourceTest, OrientationOutsideOneToEightLeavesTheImageAsStored)
{
    const QImage upright = quadrantImage(96, 64);
    for (int orientation : {0, 9}) {
        const QString file = path(QStringLiteral("o%1.jpg").arg(orientation));
        FixtureOptions options;
        options.orientation = orientation == 0 ? 0 : orientation;
        ASSERT_TRUE(writeJpeg(file, upright, options));
        // The bound is far above both sides, so the size returned is the stored one, and a turn by
        // a quarter would show as 64 × 96.
        const auto image = ImageSource::create(file)->createOrientedImage(1000);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->image().size(), QSize(96, 64));
        expectQuadrants(image->image(), "orientation " + std::to_string(orientation));
    }
}

// The container declares 64 × 48 and libheif checks no more; the HEVC stream codes 12488 × 65328,
// for which the decoder would allocate gigabytes.
TEST_F(ImageSourceTest, HeicStreamCodingMoreThanDeclaredIsNotDecoded)
{
    HeifFileBuilder file;
    // Encodes a real small picture and then makes its stream claim the large size, while the
    // container goes on declaring 64 × 48.
    addHevcStream(file, codingPictureOf(encodeHevc(quadrantImage(64, 64), "medium"), 12488, 65328), 64, 48);
    ASSERT_TRUE(writeBytes(path("coded.heic"), file.build()));
    const std::optional<ImageSource> source = ImageSource::create(path("coded.heic"));
    ASSERT_TRUE(source);
    // The size reported comes from the container, so nothing in the properties hints at the larger
    // picture. It takes codedPicturesFit to tell.
    EXPECT_EQ(source->properties()->value(ImagePropertyKey::pixelWidth), QVariant(64.0));
    EXPECT_FALSE(source->codedPicturesFit({50'000, 200'000'000}));

    // A peak does not fall when memory is freed again, so the difference also catches a large
    // buffer that was released before the call returned. It is taken after the fixture is written,
    // to leave the encoder's memory out.
    const long before = peakResidentKilobytes();
    EXPECT_FALSE(source->createOrientedImage(280));
    // The bound is 256 MiB. The 815,816,064 luma samples would need about 778 MiB at one byte
    // each, even without chroma, so a decode that had begun would stand out.
    EXPECT_LT(peakResidentKilobytes() - before, 256 * 1024);
}

TEST_F(ImageSourceTest, ExifOrientationInsideHeicIsIgnored)
{
    FixtureOptions options;
    // Orientation 6 is a quarter turn. Following it would exchange the sides and report a width of
    // 64, while the file's picture is already upright.
    options.heicExifOrientation = 6;
    ASSERT_TRUE(writeHeic(path("a.heic"), quadrantImage(96, 64), options));
    const auto source = ImageSource::create(path("a.heic"));
    EXPECT_EQ(source->properties()->value(ImagePropertyKey::orientation).toDouble(), 1);
    EXPECT_EQ(source->properties()->value(ImagePropertyKey::pixelWidth).toDouble(), 96);
    const auto image = source->createOrientedImage(96);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->image().size(), QSize(96, 64));
    expectQuadrants(image->image(), "heic");
}

// --- Reduced decodes ------------------------------------------------------------------------

struct ReductionCase
{
    const char *name;
    Format format;
    // The size before the orientation is applied, whereas expected is the size after it.
    QSize stored;
    int orientation;
    int maximumDimension;
    QSize expected;
    bool progressive = false;
};

class ImageSourceReductionTest
    : public ImageSourceTest
    , public ::testing::WithParamInterface<ReductionCase>
{ };

TEST_P(ImageSourceReductionTest, DecodesTheLongerSideToTheMaximumAndNeverEnlarges)
{
    const ReductionCase &c = GetParam();
    FixtureOptions options;
    options.orientation = c.orientation;
    options.jpegProgressive = c.progressive;
    ASSERT_TRUE(
        writeFixture(c.format, path("photo"), makePhotographicImage(c.stored.width(), c.stored.height()), options));
    // The bound applies to the longer side of the upright picture: 2400 × 1600 with orientation 6
    // and a bound of 1600 becomes 1067 × 1600.
    const auto image = ImageSource::create(path("photo"))->createOrientedImage(c.maximumDimension);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->image().size(), c.expected);
    // One pixel format comes out whatever the file's format and whether or not the picture was
    // reduced.
    EXPECT_EQ(image->image().format(), QImage::Format_RGBA8888_Premultiplied);
}

// At 1/8 the JPEG of 2400 × 1600 is 300 × 200, still large enough to be resampled to 280. The
// shorter side is rounded: 1600 × 280 / 2400 is 186.67 and gives 187, and 333 × 280 / 1001 is
// 93.15 and gives 93. For the strip 6 × 280 / 3000 is 0.56, which gives the one row a picture
// needs.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ImageSourceReductionTest,
    ::testing::Values(
        // JPEG at each of libjpeg's reduced scales: 1/8, 1/4, 1/2, and a full decode resampled.
        ReductionCase{"JpegEighth", Format::jpeg, {2400, 1600}, 1, 280, {280, 187}},
        ReductionCase{"JpegQuarter", Format::jpeg, {2400, 1600}, 1, 600, {600, 400}},
        ReductionCase{"JpegHalf", Format::jpeg, {2400, 1600}, 1, 1200, {1200, 800}},
        ReductionCase{"JpegHalfResampled", Format::jpeg, {2400, 1600}, 1, 1100, {1100, 733}},
        ReductionCase{"JpegFullResampled", Format::jpeg, {2400, 1600}, 1, 1600, {1600, 1067}},
        ReductionCase{"JpegTurnedPreview", Format::jpeg, {2400, 1600}, 6, 1600, {1067, 1600}},
        ReductionCase{"JpegTurnedSidebar", Format::jpeg, {2400, 1600}, 8, 280, {187, 280}},
        ReductionCase{"JpegOddSizes", Format::jpeg, {1001, 333}, 1, 280, {280, 93}},
        ReductionCase{"JpegThinStrip", Format::jpeg, {3000, 6}, 1, 280, {280, 1}},
        ReductionCase{"JpegNeverEnlarged", Format::jpeg, {200, 100}, 1, 280, {200, 100}},
        ReductionCase{"JpegProgressiveSidebar", Format::jpeg, {2400, 1600}, 6, 280, {187, 280}, true},
        ReductionCase{"JpegProgressiveFull", Format::jpeg, {900, 600}, 3, 900, {900, 600}, true},
        ReductionCase{"PngSidebar", Format::png, {900, 600}, 6, 280, {187, 280}},
        ReductionCase{"PngNeverEnlarged", Format::png, {200, 100}, 1, 280, {200, 100}},
        ReductionCase{"TiffSidebar", Format::tiff, {900, 600}, 5, 280, {187, 280}},
        ReductionCase{"HeicSidebar", Format::heic, {900, 600}, 6, 280, {187, 280}},
        ReductionCase{"HeicFull", Format::heic, {900, 600}, 7, 900, {600, 900}}),
    [](const ::testing::TestParamInfo<ReductionCase> &param) { return std::string(param.param.name); });

// --- Pixel layouts of lossless files ---------------------------------------------------------

struct LayoutCase
{
    const char *name;
    QImage::Format format; // of the picture written
    // Returns whether the file was written, which the test asserts before it reads anything.
    std::function<bool(const QString &, const QImage &)> write;
};

class ImageSourceLayoutTest
    : public ImageSourceTest
    , public ::testing::WithParamInterface<LayoutCase>
{ };

// Every layout decodes to the same colours (unpremultiplied for comparison) as the picture written.
TEST_P(ImageSourceLayoutTest, DecodesToThePixelsWritten)
{
    const LayoutCase &c = GetParam();
    // The format with alpha comes first, because the translucent quadrant below could not be kept
    // in one without it.
    QImage picture = quadrantImage(40, 30).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 20; ++x)
            picture.setPixelColor(x, y, QColor(220, 30, 30, 128)); // a translucent quadrant
    }
    // Turning to the case's format may lose colour or alpha. The expected colours are read from
    // the picture after this step, so a grey file is compared with grey and not with the original.
    picture = picture.convertToFormat(c.format);
    ASSERT_TRUE(c.write(path("layout"), picture));

    const auto image = ImageSource::create(path("layout"))->createOrientedImage(100);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->image().size(), QSize(40, 30));
    // One point near the middle of each quadrant, well away from the edges between them.
    for (const QPoint point : {QPoint(10, 7), QPoint(30, 7), QPoint(10, 22), QPoint(30, 22)}) {
        const QColor expected = picture.pixelColor(point);
        const QColor actual = image->image().pixelColor(point);
        // Decoded pixels are premultiplied, and going back costs a little accuracy. Red 220 at
        // alpha 128 is stored as 110, which gives 219 again, so the colours may differ by 2.
        EXPECT_NEAR(actual.alpha(), expected.alpha(), 1) << point.x() << "," << point.y();
        EXPECT_NEAR(actual.red(), expected.red(), 2) << point.x() << "," << point.y();
        EXPECT_NEAR(actual.green(), expected.green(), 2) << point.x() << "," << point.y();
        EXPECT_NEAR(actual.blue(), expected.blue(), 2) << point.x() << "," << point.y();
    }
}

bool saveWithQt(const QString &path, const QImage &image)
{
    // The format is named because the path has no extension from which Qt could take it.
    return image.save(path, "PNG");
}

FixtureOptions tiffOptions(bool sixteenBits, bool tiled)
{
    FixtureOptions options;
    options.tiffSixteenBits = sixteenBits;
    options.tiffTiled = tiled;
    return options;
}

// The layouts Qt can write go through saveWithQt. The project's own writers also take options, so
// lambdas bring them to the two arguments that LayoutCase expects.
INSTANTIATE_TEST_SUITE_P(
    Lossless, ImageSourceLayoutTest,
    ::testing::Values(LayoutCase{"PngPalette", QImage::Format_Indexed8, saveWithQt},
                      LayoutCase{"PngGrey", QImage::Format_Grayscale8, saveWithQt},
                      LayoutCase{"PngGreySixteenBits", QImage::Format_Grayscale16, saveWithQt},
                      LayoutCase{"PngRgbaSixteenBits", QImage::Format_RGBA64, saveWithQt},
                      LayoutCase{"PngAlpha", QImage::Format_ARGB32,
                                 [](const QString &file, const QImage &image) { return writePng(file, image); }},
                      LayoutCase{"PngInterlaced", QImage::Format_ARGB32,
                                 [](const QString &file, const QImage &image) {
                                     // In an interlaced PNG the rows arrive in several passes, so
                                     // a pixel is final only after the last one that touches it.
                                     FixtureOptions options;
                                     options.pngInterlaced = true;
                                     return writePng(file, image, options);
                                 }},
                      LayoutCase{"TiffGrey", QImage::Format_Grayscale8,
                                 [](const QString &file, const QImage &image) { return writeTiff(file, image); }},
                      LayoutCase{"TiffAlpha", QImage::Format_ARGB32,
                                 [](const QString &file, const QImage &image) { return writeTiff(file, image); }},
                      LayoutCase{"TiffSixteenBits", QImage::Format_RGB32,
                                 [](const QString &file, const QImage &image) {
                                     return writeTiff(file, image, tiffOptions(true, false));
                                 }},
                      LayoutCase{"TiffTiledAlpha", QImage::Format_ARGB32,
                                 [](const QString &file, const QImage &image) {
                                     return writeTiff(file, image, tiffOptions(false, true));
                                 }}),
    [](const ::testing::TestParamInfo<LayoutCase> &param) { return std::string(param.param.name); });

// Uncompressed tiles whose size is no multiple of libtiff's 1 KB read buffer (16 × 16 RGB is 768
// bytes), and tiles overhanging the image's edges, read as the same file in strips does.
struct TileCase
{
    const char *name;
    int tileSide = 0; // 0: strips
};

void PrintTo(const TileCase &c, std::ostream *out)
{
    *out << c.name;
}

class ImageSourceTileTest
    : public ImageSourceTest
    , public ::testing::WithParamInterface<TileCase>
{ };

TEST_P(ImageSourceTileTest, UncompressedRgbTilesDecodeAsTheStripsDo)
{
    const QImage picture = makePhotographicImage(96, 48);
    // A side of 0 asks for strips, which is also what the first case compares with itself.
    const FixtureOptions strips = uncompressedTiffOptions(0);
    const FixtureOptions tiles = uncompressedTiffOptions(GetParam().tileSide);
    ASSERT_TRUE(writeTiff(path("strips.tif"), picture, strips));
    ASSERT_TRUE(writeTiff(path("tiles.tif"), picture, tiles));

    const auto fromStrips = ImageSource::create(path("strips.tif"))->createOrientedImage(96);
    const auto fromTiles = ImageSource::create(path("tiles.tif"))->createOrientedImage(96);
    ASSERT_TRUE(fromStrips);
    ASSERT_TRUE(fromTiles);
    const QImage expected = fromStrips->image().convertToFormat(QImage::Format_RGB32);
    // Holds the strips against the original first. Otherwise strips and tiles could be wrong in
    // the same way and still agree. Equality is exact, since the files are uncompressed.
    EXPECT_TRUE(expected == picture.convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(fromTiles->image().convertToFormat(QImage::Format_RGB32) == expected);
}

// The larger tiles miss the multiple as well: 48 × 48 × 3 is 6912 bytes and 80 × 80 × 3 is 19,200.
// For the picture of 96 × 48, tiles of 80 need two columns, 160 wide, and one row, 80 high, so
// they reach over the right and the lower edge.
INSTANTIATE_TEST_SUITE_P(Tiff, ImageSourceTileTest,
                         ::testing::Values(TileCase{"Strips", 0}, TileCase{"Tiles16", 16}, TileCase{"Tiles48", 48},
                                           TileCase{"Tiles80OverhangingBothEdges", 80}),
                         [](const ::testing::TestParamInfo<TileCase> &param) { return std::string(param.param.name); });

// --- Colour profiles ------------------------------------------------------------------------

TEST_F(ImageSourceTest, CarriesTheEmbeddedProfileOfEveryFormat)
{
    FixtureOptions options;
    options.iccProfile = ColorProfile::displayP3().icc();
    for (Format format : {Format::jpeg, Format::png, Format::tiff, Format::heic}) {
        ASSERT_TRUE(writeFixture(format, path("p3"), quadrantImage(64, 48), options)) << fixtureFormatName(format);
        // The decode is also reduced to half, so the profile has to survive the resampling.
        const auto image = ImageSource::create(path("p3"))->createOrientedImage(32);
        ASSERT_TRUE(image) << fixtureFormatName(format);
        ASSERT_TRUE(image->profile()) << fixtureFormatName(format);
        // Compares the raw profile bytes, which shows that the embedded profile is handed on
        // unchanged and not replaced by one that merely has the same name.
        EXPECT_EQ(image->profile()->icc(), ColorProfile::displayP3().icc()) << fixtureFormatName(format);
        EXPECT_EQ(image->profile()->name(), QStringLiteral("Display P3")) << fixtureFormatName(format);
    }
}

TEST_F(ImageSourceTest, FilesWithoutProfileDecodeWithoutOne)
{
    for (Format format : {Format::jpeg, Format::png, Format::tiff}) {
        ASSERT_TRUE(writeFixture(format, path("plain"), quadrantImage(64, 48)));
        const auto image = ImageSource::create(path("plain"))->createOrientedImage(64);
        ASSERT_TRUE(image) << fixtureFormatName(format);
        // A missing profile stays missing, so the caller can tell untagged pictures from tagged
        // ones and choose the assumption itself.
        EXPECT_FALSE(image->profile()) << fixtureFormatName(format);
    }
}

TEST_F(ImageSourceTest, CmykJpegBecomesRgb)
{
    const uchar cyan[4] = {255, 0, 0, 0};
    ASSERT_TRUE(writeCmykJpeg(path("cmyk.jpg"), 32, 16, cyan));
    const auto image = ImageSource::create(path("cmyk.jpg"))->createOrientedImage(32);
    ASSERT_TRUE(image);
    // JPEG is lossy, so the values may miss pure cyan by up to 8. Inks read as inverted would miss
    // it by far more.
    const QColor color = image->image().pixelColor(8, 8);
    EXPECT_LE(color.red(), 8);
    EXPECT_GE(color.green(), 247);
    EXPECT_GE(color.blue(), 247);
    EXPECT_EQ(color.alpha(), 255);
    EXPECT_FALSE(image->profile());
}

// --- Properties -----------------------------------------------------------------------------

TEST_F(ImageSourceTest, PropertiesCarryTiffExifAndIptcValuesInTheirGroups)
{
    for (Format format : {Format::jpeg, Format::png, Format::tiff}) {
        SCOPED_TRACE(fixtureFormatName(format));
        ASSERT_TRUE(writeFixture(format, path("meta"), quadrantImage(64, 48)));
        // A list of pairs and not a map, because the byline occurs twice and both values have to
        // be written, in this order.
        const QList<std::pair<QString, QString>> values{
            {"Exif.Image.Make", "Canon"},
            {"Exif.Image.Model", "Canon EOS R5"},
            {"Exif.Image.Artist", "Ada Example"},
            {"Exif.Image.Copyright", "© Ada"},
            {"Exif.Image.ImageDescription", "A quiet lake"},
            {"Exif.Image.DateTime", "2024:05:06 07:08:09"},
            {"Exif.Photo.LensModel", "RF 24-70mm F2.8"},
            {"Exif.Photo.FocalLength", "50/1"},
            {"Exif.Photo.FNumber", "28/10"},
            {"Exif.Photo.ExposureTime", "1/250"},
            {"Exif.Photo.ISOSpeedRatings", "400"},
            {"Exif.Photo.ExposureBiasValue", "-1/3"},
            {"Exif.Photo.DateTimeOriginal", "2024:05:06 07:08:00"},
            {"Exif.Photo.DateTimeDigitized", "2024:05:06 07:08:01"},
            {"Iptc.Application2.Byline", "First Author"},
            {"Iptc.Application2.Byline", "Second Author"},
            {"Iptc.Application2.Copyright", "IPTC Copyright"},
            {"Iptc.Application2.ObjectName", "Lake"},
            {"Iptc.Application2.Caption", "Caption text"},
            {"Xmp.dc.title", "lang=x-default The Title"},
            {"Xmp.dc.description", "lang=x-default The Description"},
            {"Xmp.photoshop.DateCreated", "2024-05-06T07:08:09+02:00"},
            {"Xmp.aux.Lens", "Aux Lens"},
            {"Xmp.exifEX.LensModel", "ExifEX Lens"},
        };
        // Adds the metadata to the picture file already in place, so the fixture has to be written
        // first.
        ASSERT_TRUE(writeMetadata(path("meta"), values));

        const auto source = ImageSource::create(path("meta"));
        const auto properties = source->properties();
        ASSERT_TRUE(properties);
        const QVariantMap tiff = properties->value(ImagePropertyKey::tiffGroup).toMap();
        EXPECT_EQ(tiff.value(ImagePropertyKey::tiffMake), QVariant(QStringLiteral("Canon")));
        EXPECT_EQ(tiff.value(ImagePropertyKey::tiffModel), QVariant(QStringLiteral("Canon EOS R5")));
        EXPECT_EQ(tiff.value(ImagePropertyKey::tiffArtist), QVariant(QStringLiteral("Ada Example")));
        EXPECT_EQ(tiff.value(ImagePropertyKey::tiffCopyright), QVariant(QStringLiteral("© Ada")));
        EXPECT_EQ(tiff.value(ImagePropertyKey::tiffImageDescription), QVariant(QStringLiteral("A quiet lake")));
        EXPECT_EQ(tiff.value(ImagePropertyKey::tiffDateTime), QVariant(QStringLiteral("2024:05:06 07:08:09")));

        const QVariantMap exif = properties->value(ImagePropertyKey::exifGroup).toMap();
        EXPECT_EQ(exif.value(ImagePropertyKey::exifLensModel), QVariant(QStringLiteral("RF 24-70mm F2.8")));
        EXPECT_EQ(exif.value(ImagePropertyKey::exifFocalLength), QVariant(50.0));
        // Rationals arrive as floating-point numbers: 28/10 becomes 2.8, and the exposure bias of
        // -1/3 keeps its sign.
        EXPECT_EQ(exif.value(ImagePropertyKey::exifFNumber), QVariant(2.8));
        EXPECT_EQ(exif.value(ImagePropertyKey::exifExposureTime), QVariant(1.0 / 250.0));
        // The speed is a list even for a single value, so readers have to take its first item and
        // not convert the whole to a number.
        EXPECT_EQ(exif.value(ImagePropertyKey::exifISOSpeedRatings), QVariant(QVariantList{400.0}));
        EXPECT_EQ(exif.value(ImagePropertyKey::exifExposureBiasValue), QVariant(-1.0 / 3.0));
        EXPECT_EQ(exif.value(ImagePropertyKey::exifDateTimeOriginal), QVariant(QStringLiteral("2024:05:06 07:08:00")));
        EXPECT_EQ(exif.value(ImagePropertyKey::exifDateTimeDigitized), QVariant(QStringLiteral("2024:05:06 07:08:01")));

        const QVariantMap iptc = properties->value(ImagePropertyKey::iptcGroup).toMap();
        // Both authors come back, in the order written.
        EXPECT_EQ(iptc.value(ImagePropertyKey::iptcByline),
                  QVariant(QVariantList{QStringLiteral("First Author"), QStringLiteral("Second Author")}));
        EXPECT_EQ(iptc.value(ImagePropertyKey::iptcCopyrightNotice), QVariant(QStringLiteral("IPTC Copyright")));
        EXPECT_EQ(iptc.value(ImagePropertyKey::iptcObjectName), QVariant(QStringLiteral("Lake")));
        EXPECT_EQ(iptc.value(ImagePropertyKey::iptcCaptionAbstract), QVariant(QStringLiteral("Caption text")));

        const XmpValues xmp = source->xmpValues();
        // The language mark in front of the text belongs to the notation used for writing and does
        // not appear in the value.
        EXPECT_EQ(xmp.value(XmpKey::dcTitle), QVariant(QStringLiteral("The Title")));
        EXPECT_EQ(xmp.value(XmpKey::dcDescription), QVariant(QStringLiteral("The Description")));
        EXPECT_EQ(xmp.value(XmpKey::photoshopDateCreated), QVariant(QStringLiteral("2024-05-06T07:08:09+02:00")));
        EXPECT_EQ(xmp.value(XmpKey::auxLens), QVariant(QStringLiteral("Aux Lens")));
        // The lens has three sources, Exif and two XMP names. They are given different texts, so a
        // value taken from the wrong one would show.
        EXPECT_EQ(xmp.value(XmpKey::exifEXLensModel), QVariant(QStringLiteral("ExifEX Lens")));
    }
}

TEST_F(ImageSourceTest, TitleWithoutDefaultLanguageGivesItsFirstLanguage)
{
    // The title exists in German alone, without an x-default entry. Falling back to the first
    // language gives a title where a strict lookup would give none.
    ASSERT_TRUE(writeJpeg(path("a.jpg"), quadrantImage(32, 32)));
    ASSERT_TRUE(
        writeMetadata(path("a.jpg"), {{QStringLiteral("Xmp.dc.title"), QStringLiteral("lang=de-DE Der Titel")}}));
    EXPECT_EQ(ImageSource::create(path("a.jpg"))->xmpValues().value(XmpKey::dcTitle),
              QVariant(QStringLiteral("Der Titel")));
}

TEST_F(ImageSourceTest, FileWithoutMetadataHasOnlyItsSize)
{
    ASSERT_TRUE(writePng(path("a.png"), quadrantImage(40, 30)));
    const auto source = ImageSource::create(path("a.png"));
    const auto properties = source->properties();
    ASSERT_TRUE(properties);
    // No orientation is listed, so an absent one is not filled in with 1. The height comes first
    // because that is the order in which keys returns them.
    EXPECT_EQ(properties->keys(), (QStringList{ImagePropertyKey::pixelHeight, ImagePropertyKey::pixelWidth}));
    EXPECT_TRUE(source->xmpValues().isEmpty());
}

// A photo replaced while it is loaded: its size, metadata and pixels all come from the version
// that was read, never a mix of two versions.
TEST_F(ImageSourceTest, SizeMetadataAndPixelsComeFromTheFileAsItWasReadOnce)
{
    for (Format format : {Format::jpeg, Format::png, Format::tiff, Format::heic}) {
        SCOPED_TRACE(fixtureFormatName(format));
        const QString file = path(QStringLiteral("replaced"));
        ASSERT_TRUE(writeFixture(format, file, quadrantImage(64, 48)));
        // HEIC is left out of the metadata steps and is judged by its size and pixels alone.
        const bool hasExiv2Metadata = format != Format::heic;
        if (hasExiv2Metadata) {
            ASSERT_TRUE(writeMetadata(file, {{QStringLiteral("Exif.Image.Make"), QStringLiteral("First")}}));
        }
        // The moment that counts: what the source reports afterwards has to come from the bytes as
        // they are now.
        const auto source = ImageSource::create(file);
        ASSERT_TRUE(source);

        // From here the path leads to another picture of 40 × 30 with another maker. A source that
        // opened the path again for any of the answers below would give itself away.
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(writeFixture(format, file, quadrantImage(40, 30)));
        if (hasExiv2Metadata) {
            ASSERT_TRUE(writeMetadata(file, {{QStringLiteral("Exif.Image.Make"), QStringLiteral("Second")}}));
        }

        EXPECT_EQ(source->count(), 1);
        const auto properties = source->properties();
        ASSERT_TRUE(properties);
        EXPECT_EQ(properties->value(ImagePropertyKey::pixelWidth).toDouble(), 64);
        EXPECT_EQ(properties->value(ImagePropertyKey::pixelHeight).toDouble(), 48);
        if (hasExiv2Metadata) {
            EXPECT_EQ(properties->value(ImagePropertyKey::tiffGroup).toMap().value(ImagePropertyKey::tiffMake),
                      QVariant(QStringLiteral("First")));
        }
        const auto image = source->createOrientedImage(1000);
        ASSERT_TRUE(image);
        // The bound of 1000 reduces neither version, so the size tells which of the two was
        // decoded.
        EXPECT_EQ(image->image().size(), QSize(64, 48));
        expectQuadrants(image->image(), fixtureFormatName(format));
    }
}

// --- Decoding straight into the caller's rows -----------------------------------------------

struct StreamedCase
{
    const char *name;
    Format format;
    int orientation; // 0: none recorded
    bool cmyk; // a CMYK JPEG instead
    // Whether streamedDecode is expected to offer a decode; an absent one is a regular answer and
    // no error.
    bool streams;
};

class ImageSourceStreamedDecodeTest
    : public ImageSourceTest
    , public ::testing::WithParamInterface<StreamedCase>
{ };

// Only a file whose stored rows are the rows shown streams: the others decode whole and turn.
TEST_P(ImageSourceStreamedDecodeTest, OnlyUprightRgbJpegsStreamTheirFullDecode)
{
    const StreamedCase c = GetParam();
    FixtureOptions options;
    options.orientation = c.orientation;
    options.iccProfile = ColorProfile::displayP3().icc();
    const QImage stored = makePhotographicImage(97, 61, 4);
    // The CMYK file ignores format, orientation and profile of the case, so its colour model is
    // what keeps it from streaming.
    if (c.cmyk) {
        const uchar inks[4] = {30, 200, 0, 10};
        ASSERT_TRUE(writeCmykJpeg(path("photo"), 97, 61, inks));
    } else {
        ASSERT_TRUE(writeFixture(c.format, path("photo"), stored, options));
    }
    std::optional<ImageSource> source = ImageSource::create(path("photo"));
    ASSERT_TRUE(source);
    // Makes sure that the file can be decoded at all. Without this a broken fixture would look
    // like a file that rightly does not stream.
    ASSERT_TRUE(source->createOrientedImage(97)) << "the fixture does not decode";

    const std::optional<StreamedDecode> streamed = source->streamedDecode();
    ASSERT_EQ(streamed.has_value(), c.streams);
    // Without a streamed decode there is nothing more to look at, and the lines below dereference
    // it.
    if (!c.streams)
        return;
    ASSERT_TRUE(streamed->profile);
    EXPECT_EQ(streamed->profile->icc(), ColorProfile::displayP3().icc());
    ASSERT_EQ(streamed->size, QSize(97, 61));

    // The decode keeps the file's bytes: the source may be gone by then.
    const QImage expected = source->createOrientedImage(97)->image();
    source.reset();
    QImage bitmap(streamed->size, QImage::Format_RGBA8888_Premultiplied);
    // New pixels are uninitialised. Filling them with a colour foreign to the picture makes a row
    // that was not written show in the comparison.
    bitmap.fill(Qt::magenta);
    // The caller provides the memory and its row length, so the buffer has to be as large as the
    // size announced in the streamed decode, at four bytes a pixel.
    ASSERT_TRUE(streamed->decodeInto(bitmap.bits(), bitmap.bytesPerLine(), {}));
    // Exact equality, although JPEG is lossy: both ways decode the same file and must not differ
    // in a single value.
    EXPECT_TRUE(bitmap == expected);
}

INSTANTIATE_TEST_SUITE_P(Files, ImageSourceStreamedDecodeTest,
                         ::testing::Values(StreamedCase{"JpegWithoutOrientation", Format::jpeg, 0, false, true},
                                           StreamedCase{"JpegUpright", Format::jpeg, 1, false, true},
                                           StreamedCase{"JpegTurnedHalfway", Format::jpeg, 3, false, false},
                                           StreamedCase{"JpegTurnedAQuarter", Format::jpeg, 6, false, false},
                                           StreamedCase{"JpegInCmyk", Format::jpeg, 0, true, false},
                                           StreamedCase{"Png", Format::png, 0, false, false}),
                         [](const ::testing::TestParamInfo<StreamedCase> &param) {
                             return std::string(param.param.name);
                         });

// --- Damaged files --------------------------------------------------------------------------

TEST_F(ImageSourceTest, HeaderOnlyFilesDeclareTheirSizeButDoNotDecode)
{
    // The files announce a size without pixel data that could be decoded, so size and decode are
    // shown to be separate questions.
    ASSERT_TRUE(writeJpegHeaderOnly(path("a.jpg"), 60000, 10));
    ASSERT_TRUE(writePngHeaderOnly(path("a.png"), 60000, 10));
    ASSERT_TRUE(writeTiffHeaderOnly(path("a.tif"), 60000, 10));
    ASSERT_TRUE(writeHeicDeclaringSize(path("a.heic"), 60000, 10));
    for (const char *name : {"a.jpg", "a.png", "a.tif", "a.heic"}) {
        const auto source = ImageSource::create(path(name));
        ASSERT_TRUE(source) << name;
        EXPECT_EQ(source->count(), 1) << name;
        const auto properties = source->properties();
        ASSERT_TRUE(properties) << name;
        EXPECT_EQ(properties->value(ImagePropertyKey::pixelWidth).toDouble(), 60000) << name;
        EXPECT_EQ(properties->value(ImagePropertyKey::pixelHeight).toDouble(), 10) << name;
        // HEIC additionally reports the coded size, which can differ from the shown one when the
        // container turns the picture.
        if (QByteArray(name).endsWith("heic")) {
            EXPECT_EQ(properties->value(ImagePropertyKey::codedPixelWidth).toDouble(), 60000);
            EXPECT_EQ(properties->value(ImagePropertyKey::codedPixelHeight).toDouble(), 10);
        }
        EXPECT_FALSE(source->createOrientedImage(280)) << name;
    }
}

TEST_F(ImageSourceTest, TruncatedAndCorruptFilesFailToDecode)
{
    const QImage image = makePhotographicImage(300, 200);
    for (Format format : {Format::jpeg, Format::png, Format::tiff, Format::heic}) {
        SCOPED_TRACE(fixtureFormatName(format));
        ASSERT_TRUE(writeFixture(format, path("whole"), image));
        const QByteArray whole = readBytes(path("whole"));
        // Half a file keeps its beginning, so it may still be recognised as an image; that is why
        // create has to succeed and the decode to fail.
        ASSERT_TRUE(writeBytes(path("half"), whole.left(whole.size() / 2)));
        const auto half = ImageSource::create(path("half"));
        ASSERT_TRUE(half);
        EXPECT_FALSE(half->createOrientedImage(300));
        // The reduced decode takes another path through some decoders and is tried as well.
        // Neither may return a picture of which part is missing.
        EXPECT_FALSE(half->createOrientedImage(100));
    }
}

TEST_F(ImageSourceTest, PngWithDamagedPixelDataFailsToDecode)
{
    ASSERT_TRUE(writePng(path("a.png"), makePhotographicImage(64, 64)));
    QByteArray bytes = readBytes(path("a.png"));
    // Finds the type field of the first chunk of pixel data. Its data begins 4 bytes later, so
    // offset 40 lies 36 bytes into the compressed stream.
    const qsizetype idat = bytes.indexOf("IDAT");
    ASSERT_GT(idat, 0);
    // XOR with a value other than zero changes the byte whatever it was. The chunk's checksum is
    // left as it is and no longer matches.
    bytes[idat + 40] = char(bytes[idat + 40] ^ 0x5A);
    ASSERT_TRUE(writeBytes(path("b.png"), bytes));
    EXPECT_FALSE(ImageSource::create(path("b.png"))->createOrientedImage(64));
}

TEST_F(ImageSourceTest, ArbitraryBytesAfterEachSignatureNeverDecode)
{
    // The lengths are given because several signatures contain null bytes, at which a plain
    // literal would end. The last one is split since the f of ftyp would otherwise be read as part
    // of the hexadecimal escape before it.
    const QByteArray signatures[]
        = {QByteArray("\xFF\xD8\xFF\xE0", 4), QByteArray("\x89PNG\r\n\x1A\n", 8), QByteArray("II*\0\x08\0\0\0", 8),
           QByteArray("\0\0\0\x18"
                      "ftypheic\0\0\0\0mif1heic",
                      24)};
    // A fixed start makes the bytes the same in every run, so a failure can be repeated. The seed
    // is carried on from round to round, which gives the 80 files different noise.
    quint32 seed = 7;
    for (const QByteArray &signature : signatures) {
        for (int round = 0; round < 20; ++round) {
            QByteArray bytes = signature;
            for (int i = 0; i < 2000; ++i) {
                // The product wraps around at 32 bits, which is defined for unsigned numbers. The
                // top byte is used because the low bits of such a generator repeat after short
                // periods.
                seed = seed * 1664525u + 1013904223u;
                bytes.append(char(seed >> 24));
            }
            ASSERT_TRUE(writeBytes(path("noise"), bytes));
            const auto source = ImageSource::create(path("noise"));
            ASSERT_TRUE(source);
            // The results of these three calls are not compared, since noise may happen to look
            // like a header. They have to return without crashing.
            source->count();
            source->properties();
            source->xmpValues();
            EXPECT_FALSE(source->createOrientedImage(280));
        }
    }
}

// --- Geometry helpers -----------------------------------------------------------------------

TEST(ImageTransformsTest, BoundedSizeRoundsTheShorterSideAndNeverEnlarges)
{
    // The shorter side is 4000 × 280 / 6000 = 186.67, rounded to 187.
    EXPECT_EQ(ImageTransforms::boundedSize({6000, 4000}, 280), QSize(280, 187));
    EXPECT_EQ(ImageTransforms::boundedSize({4000, 6000}, 1600), QSize(1067, 1600));
    // The shorter side would round to 0, and an image without rows is none, so at least 1 is kept.
    EXPECT_EQ(ImageTransforms::boundedSize({50000, 1}, 280), QSize(280, 1));
    EXPECT_EQ(ImageTransforms::boundedSize({200, 100}, 280), QSize(200, 100));
    EXPECT_EQ(ImageTransforms::boundedSize({280, 280}, 280), QSize(280, 280));
}

struct OrientCase
{
    const char *name;
    // Width and height are those of the stored image, before it is turned.
    int width;
    int height;
    int orientation;
};

void PrintTo(const OrientCase &value, std::ostream *os)
{
    *os << value.name;
}

class ImageTransformsOrientTest : public ::testing::TestWithParam<OrientCase>
{ };

// Every pixel its own value, so that any pixel out of place shows.
QImage numberedImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<quint32 *>(image.scanLine(y));
        // The column fits into the lower 16 bits, as the widest image has 4097 columns. On a
        // little-endian machine the top byte is alpha, and setting it makes the pixel opaque, so
        // the other bytes are valid as premultiplied colours whatever they are.
        for (int x = 0; x < width; ++x)
            row[x] = (quint32(y) * 65536u + quint32(x)) | 0xFF000000u;
    }
    return image;
}

// Qt's own turns and mirrors, as an image editor applies the orientations.
QImage orientedByQt(const QImage &image, int orientation)
{
    // A positive angle turns clockwise, because Qt's y axis points down. Orientation 6 is this
    // turn by 90, and orientation 8 the one by 270.
    const auto turned = [&image](qreal degrees) { return image.transformed(QTransform().rotate(degrees)); };
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.mirrored(true, true);
    case 4:
        return image.mirrored(false, true);
    case 5:
        // A clockwise quarter turn followed by a left-right mirror exchanges rows and columns: the
        // pixel at (x, y) goes to (y, x). Mirroring up and down instead, as for orientation 7,
        // reflects about the other diagonal.
        return turned(90).mirrored(true, false);
    case 6:
        return turned(90);
    case 7:
        return turned(90).mirrored(false, true);
    case 8:
        return turned(270);
    default:
        return image;
    }
}

// Small images are turned on the calling thread; large ones in bands on the pool. Neither side
// is a multiple of the blocks the turns work in.
TEST_P(ImageTransformsOrientTest, TurnsAndMirrorsAsQtDoes)
{
    const OrientCase c = GetParam();
    const QImage stored = numberedImage(c.width, c.height);
    // The optional is dereferenced without a test, so the cases have to stay within the
    // orientations 1 to 8.
    const QImage upright = ImageTransforms::oriented(stored, *imageOrientationFromExif(c.orientation));
    const QImage expected = orientedByQt(stored, c.orientation);
    ASSERT_EQ(upright.size(), expected.size());
    // The comparison below needs both images in one format, and turning must not change the stored
    // one.
    ASSERT_EQ(upright.format(), stored.format());
    EXPECT_TRUE(upright == expected);
}

// The small image takes the seven orientations that change something. The large one takes the half
// turn and the four that exchange the sides.
INSTANTIATE_TEST_SUITE_P(Orientations, ImageTransformsOrientTest,
                         ::testing::Values(OrientCase{"Small2", 131, 67, 2}, OrientCase{"Small3", 131, 67, 3},
                                           OrientCase{"Small4", 131, 67, 4}, OrientCase{"Small5", 131, 67, 5},
                                           OrientCase{"Small6", 131, 67, 6}, OrientCase{"Small7", 131, 67, 7},
                                           OrientCase{"Small8", 131, 67, 8}, OrientCase{"Large3", 4097, 2049, 3},
                                           OrientCase{"Large5", 4097, 2049, 5}, OrientCase{"Large6", 4097, 2049, 6},
                                           OrientCase{"Large7", 4097, 2049, 7}, OrientCase{"Large8", 4097, 2049, 8}),
                         [](const ::testing::TestParamInfo<OrientCase> &param) {
                             return std::string(param.param.name);
                         });

} // namespace
