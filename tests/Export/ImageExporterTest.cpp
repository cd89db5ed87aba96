/*
 * Runs ImageExporter::exportImage against a temporary folder and checks the file it writes, or the
 * error it throws and what it leaves behind. The fixture writes a turned JPEG, imports it and
 * keeps the upright pixels, so a test must create its photo before it exports or compares
 * anything. Failures and timing are forced through ImageExporter::Operations, where the logo load,
 * the encoder and single file-system calls can be replaced. Most tests then look at three things:
 * the kind of error, the content at the destination and whether a staged file remains in the
 * folder. The groups follow a job's course, from the refusals made before decoding through
 * encoding and placing, then the logo and cancellation.
 */
#include "Export/ImageExporter.h"

#include "Imaging/ImageLoader.h"
#include "Imaging/ImagePipelineError.h"
#include "Imaging/RenderLayout.h"
#include "Persistence/LogoAssetError.h"
#include "Persistence/ManagedLogoStore.h"
#include "Platform/CancellationError.h"
#include "Platform/ColorProfile.h"
#include "Platform/ImageEncodingError.h"

#include "Support/FileSystemFaults.h"
#include "Support/ImageFileReadBack.h"
#include "Support/ImageFixtures.h"
#include "Support/LogoFixtures.h"
#include "Support/PixelProbe.h"
#include "Support/ScopedDataHome.h"
#include "Support/TestSupport.h"
#include "Support/WrittenMetadataKeys.h"
#include "Support/ZoneAndLocale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iostream>
#include <optional>
#include <ostream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include <unistd.h>

using namespace Tessary;
using namespace Tessary::Test;

namespace {

// Width and height differ so that a mix-up of the axes shows: the upright 96 × 64 photo is stored
// as 64 × 96 under orientation 6, and the mismatch test swaps the two values to make a wrong size.
constexpr int s_photoWidth = 96;
constexpr int s_photoHeight = 64;

// The border of 12 puts the photo's top-left pixel at (12, 12). The pixel checks use that number
// directly, so changing it here means changing them too.
RenderRecipe smallRecipe()
{
    RenderRecipe recipe;
    recipe.borderWidth = 12;
    return recipe;
}

// The expected size comes from the same layout code that rendering relies on, so the size checks
// follow a change of layout. They show that the file has the planned canvas, not that the plan is
// right.
PixelSize canvasOf(const ImportedPhoto &photo, const RenderRecipe &recipe)
{
    return RenderLayout::fullResolutionLayout(photo.pixelSize, recipe).canvasSize;
}

// The switch has no default, so a compiler can warn when a format is added without a reader. The
// return at the end is reached only by a value that is none of the enumerators.
ImageFileReadBack readBack(ExportFormat format, const QString &path)
{
    switch (format) {
    case ExportFormat::jpeg:
        return readJpegFile(path);
    case ExportFormat::png:
        return readPngFile(path);
    case ExportFormat::tiff:
        return readTiffFile(path);
    case ExportFormat::heic:
        return readHeicFile(path);
    }
    return {};
}

// For HEIC the EXIF block is first taken out of the file and then decoded by itself; the other
// formats are read as whole files. Both ways give a map from key to text, with a failure reported
// under the key "error", which callers check before they trust the rest.
QMap<QString, QString> exiv2Metadata(ExportFormat format, const QString &path)
{
    if (format == ExportFormat::heic)
        return decodeExifBlock(readHeicFile(path).exif);
    return readMetadataWithExiv2(path);
}

// The mean difference per colour component between `expected` and the same-sized region of
// `image` at `origin`, sampled every fourth pixel.
qint64 meanDifference(const QImage &image, QPoint origin, const QImage &expected)
{
    // For the 96 × 64 photo this visits 24 columns and 16 rows, 384 points, and so adds up 1152
    // component differences. The region at the origin must lie wholly inside the image.
    qint64 difference = 0;
    qint64 samples = 0;
    for (int y = 0; y < expected.height(); y += 4) {
        for (int x = 0; x < expected.width(); x += 4) {
            const Rgba written = rgbaAt(image, origin.x() + x, origin.y() + y);
            const Rgba wanted = rgbaAt(expected, x, y);
            // Only the three colour components count; alpha is left out.
            for (int component = 0; component < 3; ++component) {
                difference += std::abs(written[component] - wanted[component]);
                ++samples;
            }
        }
    }
    // The division drops the fraction, so a total of 2000 over 1152 samples gives 1. An empty
    // `expected` would leave no samples and divide by zero.
    return difference / samples;
}

// Runs the export and gives back what it threw (nullopt when it wrote its file).
template<typename Error>
std::optional<Error> exportFailure(const std::function<void()> &run)
{
    // Only the named type and types derived from it are caught. Anything else leaves this function
    // and gtest reports it as a failure, so the type a test asks for is itself part of what it
    // checks.
    try {
        run();
    } catch (const Error &error) {
        // The error is returned by value because the caught object does not outlive the handler.
        return error;
    }
    return std::nullopt;
}

// Reduces the error to its kind so that a test can compare the result with a bare Kind. An export
// that succeeds gives nullopt, which equals no kind, so such a comparison also fails when nothing
// was thrown.
std::optional<ImagePipelineError::Kind> pipelineFailure(const std::function<void()> &run)
{
    const std::optional<ImagePipelineError> error = exportFailure<ImagePipelineError>(run);
    return error ? std::optional(error->kind()) : std::nullopt;
}

// A logo load that fails the test if the export ever gets that far.
ImageExporter::Operations refusingLogoLoad(bool *called)
{
    // The other operations keep their defaults. The replacement only sets the flag and reports no
    // logo; it is the test's own check of the flag that fails. The flag must outlive the export,
    // since the lambda holds a pointer to it.
    ImageExporter::Operations operations;
    operations.loadLogo = [called](const std::optional<LogoConfiguration> &, std::stop_token) {
        *called = true;
        return std::optional<PixelImage>();
    };
    return operations;
}

// Every suite here builds on this fixture. gtest makes a new object for each test, so each test
// has its own folder and no test sees another's files.
class ImageExporterTest : public ::testing::Test
{
protected:
    // Nepal's zone is offset by 5 hours and 45 minutes and German writes a comma as the decimal
    // mark, so a lost offset or a number formatted by locale would change the output. The zone is
    // the first member, so it is set before the folder exists and restored after the folder is
    // gone.
    ImageExporterTest()
        : m_zone("Asia/Kathmandu", QLocale(QLocale::German, QLocale::Germany))
    { }

    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a usable
    // folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Only builds the path. A name with folders in it, such as photos/photo.jpg, needs those
    // folders to be made first.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A photographic JPEG stored turned (EXIF orientation 6) with the camera's metadata and more
    // that an export must drop, imported as the session would import it.
    ImportedPhoto writePhoto(const QString &name, bool withMetadata = true, const QByteArray &icc = {})
    {
        // The checks in this helper are EXPECT and not ASSERT because an ASSERT can only be used
        // in a function that returns void. A failed write is therefore recorded and the import is
        // tried all the same.
        const QString file = path(name);
        // These pixels are the reference for later comparisons. They are kept as they were before
        // JPEG coding, so even a lossless export differs from them by the loss in the source file.
        const QImage upright = makePhotographicImage(s_photoWidth, s_photoHeight, 3);
        FixtureOptions options;
        options.orientation = 6;
        options.iccProfile = icc;
        EXPECT_TRUE(writeJpeg(file, storedForOrientation(upright, 6), options));
        if (withMetadata) {
            EXPECT_TRUE(writeMetadata(file,
                                      {
                                          {"Exif.Image.Make", "Rivet"},
                                          {"Exif.Image.Model", "RX-9 Mark II"},
                                          {"Exif.Image.Artist", "Jörg Ærø"},
                                          {"Exif.Image.Copyright", "© 2024 Jörg Ærø"},
                                          {"Exif.Photo.DateTimeOriginal", "2024:03:05 14:07:09"},
                                          {"Exif.Photo.LensModel", "RF 50mm F1.2"},
                                          {"Exif.Photo.FNumber", "28/10"},
                                          {"Exif.Photo.ISOSpeedRatings", "400"},
                                          {"Exif.GPSInfo.GPSLatitudeRef", "N"},
                                          {"Exif.GPSInfo.GPSLatitude", "47/1 30/1 0/1"},
                                          {"Iptc.Application2.Byline", "Someone Else"},
                                          {"Xmp.dc.title", "lang=x-default A title"},
                                      }));
        }
        // Each call replaces the reference, so it belongs to the photo written last. A test that
        // writes two photos and compares pixels must do so before the second call.
        m_upright = upright;
        return ImageLoader::loadBatchThumbnail(QUrl::fromLocalFile(file));
    }

    // Files of a folder whose names begin as staged names do.
    static QStringList stagedFiles(const QString &folder)
    {
        // The names begin with a dot, so without the Hidden filter the list would be empty and the
        // checks would pass for nothing. The pattern is wider than the exporter's own names, so a
        // similar file of someone else's is listed too. A folder that does not exist gives an
        // empty list.
        return QDir(folder).entryList({QStringLiteral(".Kelvra-*")}, QDir::Files | QDir::Hidden | QDir::System);
    }

    // A zone and a locale far from the usual ones: what an export writes must depend on neither
    // (beyond the zone in which the capture date is written, which the source shares).
    ZoneAndLocale m_zone;
    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir m_dir;
    // Null until writePhoto has run.
    QImage m_upright;
};

// --- Every format, end to end -----------------------------------------------------------------

struct FormatCase
{
    // Becomes part of the gtest test name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char *name;
    ExportFormat format;
    OutputColorProfile profile;
    int tolerance; // of the border's white, for the lossy formats
};

// gtest finds this by argument-dependent lookup and uses it in its messages. Without it a failing
// row would be printed as the raw bytes of the struct.
void PrintTo(const FormatCase &row, std::ostream *out)
{
    *out << row.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one the fixture already has.
class ImageExporterFormatTest
    : public ImageExporterTest
    , public ::testing::WithParamInterface<FormatCase>
{ };

// One export is checked in layers: size and profile first, then pixels, then the exact set of
// metadata. The size comes early because the pixel comparison reads at fixed positions and means
// nothing on a wrong canvas.
TEST_P(ImageExporterFormatTest, WritesTheUprightCanvasWithItsProfileAndOnlyTheAllowedMetadata)
{
    const FormatCase &param = GetParam();
    // The preserved profile is the source's own: one no built-in profile has.
    const QByteArray sourceIcc = iccProfileWithoutDescription();
    // The photo carries this unusual profile in every row, so an sRGB or Display P3 export that
    // wrongly passed the source's profile on would be noticed.
    const ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"), true, sourceIcc);
    // The import records the upright size, although the file stores 64 × 96. The extra parentheses
    // keep the comma inside the braces from splitting the macro's arguments.
    ASSERT_EQ(photo.pixelSize, (PixelSize{s_photoWidth, s_photoHeight}));
    RenderRecipe recipe = smallRecipe();
    recipe.outputColorProfile = param.profile;
    const QString destination = path(QStringLiteral("framed.") + filenameExtension(param.format));

    ImageExporter::exportImage(photo, recipe, ExportSettings{param.format, 0.9}, QUrl::fromLocalFile(destination),
                               false);

    const ImageFileReadBack back = readBack(param.format, destination);
    ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    const PixelSize canvas = canvasOf(photo, recipe);
    EXPECT_EQ(back.image.width(), canvas.width);
    EXPECT_EQ(back.image.height(), canvas.height);
    // The embedded profile is compared byte for byte, so even one with the same meaning but
    // another encoding fails.
    QByteArray expectedIcc;
    switch (param.profile) {
    case OutputColorProfile::sRGB:
        expectedIcc = ColorProfile::sRGB().icc();
        break;
    case OutputColorProfile::displayP3:
        expectedIcc = ColorProfile::displayP3().icc();
        break;
    case OutputColorProfile::preserveSource:
        expectedIcc = sourceIcc;
        break;
    }
    EXPECT_EQ(back.iccProfile, expectedIcc);

    // The border is white and the photo inside it is upright.
    const Rgba corner = rgbaAt(back.image, 2, 2);
    // With a tolerance of 3 a JPEG component may fall to 252 and with 6 a HEIC one to 249, while
    // PNG and TIFF must hold exactly 255. The pixel at (2, 2) lies well within the 12 pixel
    // border.
    for (int component = 0; component < 3; ++component)
        EXPECT_GE(corner[component], 255 - param.tolerance) << "component " << component;
    const QImage upright = m_upright.convertToFormat(QImage::Format_RGBA8888);
    // Measures the photo as it should be and, as a yardstick, against the same photo turned by
    // half. Mirroring both ways keeps the 96 × 64 size, so the two means cover the same region and
    // the same number of samples.
    const qint64 asStored = meanDifference(back.image, QPoint(12, 12), upright);
    const qint64 turned = meanDifference(back.image, QPoint(12, 12), upright.mirrored(true, true));
    // The right way up must fit more than three times better than the turned one. Multiplying
    // instead of dividing loses nothing to rounding: a mean of 10 needs at least 31 on the other
    // side.
    EXPECT_LT(asStored * 3, turned) << "the photo is not upright";
    // The ratio alone could be met by a poor picture: means of 50 and 200 pass the line above but
    // fail here.
    EXPECT_LT(asStored, 40);

    const QMap<QString, QString> read = exiv2Metadata(param.format, destination);
    // Must come before the loop, which would otherwise report the reader's own error entry as an
    // unexpected key.
    ASSERT_FALSE(read.contains(QStringLiteral("error"))) << read.value(QStringLiteral("error")).toStdString();
    // This rules out IPTC and XMP keys. GPS and lens keys also begin with "Exif.", so only the
    // exact comparison of keys further down shows that they are gone.
    for (auto it = read.begin(); it != read.end(); ++it)
        EXPECT_TRUE(it.key().startsWith(QLatin1String("Exif."))) << "unexpected " << it.key().toStdString();
    // The source said 6, but the pixels are already turned. Copying the 6 would make a viewer turn
    // the picture a second time.
    EXPECT_EQ(read.value(QStringLiteral("Exif.Image.Orientation")).toStdString(), "1");
    EXPECT_EQ(read.value(QStringLiteral("Exif.Image.Make")).toStdString(), "Rivet");
    EXPECT_EQ(read.value(QStringLiteral("Exif.Image.Model")).toStdString(), "RX-9 Mark II");
    EXPECT_EQ(read.value(QStringLiteral("Exif.Image.Artist")).toStdString(), "Jörg Ærø");
    EXPECT_EQ(read.value(QStringLiteral("Exif.Image.Copyright")).toStdString(), "© 2024 Jörg Ærø");
    // The same text as in the source, so the date went through the import and the export without
    // being shifted by the zone.
    EXPECT_EQ(read.value(QStringLiteral("Exif.Photo.DateTimeOriginal")).toStdString(), "2024:03:05 14:07:09");
    // A TIFF keeps its structural tags in the same directory as the camera's, so the raw tag
    // numbers of both directories are compared instead of a list of keys.
    if (param.format == ExportFormat::tiff) {
        const TiffStructure tiff = parseTiffStructure(readBytes(destination));
        ASSERT_TRUE(tiff.error.isEmpty()) << tiff.error.toStdString();
        QSet<int> expected = tiffStructureTags();
        // Beyond the structural tags, these stand for the orientation, the four camera and author
        // texts checked above, the colour profile and the link to the Exif directory.
        expected.unite({271, 272, 274, 315, 33432, 34665, 34675});
        const auto firstKeys = tiff.firstDirectory.keys();
        EXPECT_EQ(QSet<int>(firstKeys.begin(), firstKeys.end()), expected);
        const auto exifKeys = tiff.exifDirectory.keys();
        // Only the capture date may be left in this directory. The lens, aperture and sensitivity
        // written to the source would show up here as further tags.
        EXPECT_EQ(QSet<int>(exifKeys.begin(), exifKeys.end()), QSet<int>({36867}));
    } else {
        // Both sets are turned into sorted text, so their order does not matter and a failure
        // shows the keys themselves.
        EXPECT_EQ(sortedKeysText(QSet<QString>(read.keyBegin(), read.keyEnd())), sortedKeysText(writtenExifKeys()));
    }

    EXPECT_TRUE(stagedFiles(m_dir.path()).isEmpty());
}

// The fixture still stores the photo turned with orientation 6, so the tag matters here as well.
// The export has to write an orientation even when there is nothing else to say.
TEST_P(ImageExporterFormatTest, APhotoWithoutMetadataStillSaysOrientationOne)
{
    const FormatCase &param = GetParam();
    const ImportedPhoto photo = writePhoto(QStringLiteral("bare.jpg"), false);
    // Guards the premise: if the fixture or the import supplied a camera make, the rest would no
    // longer test a bare photo.
    ASSERT_FALSE(photo.metadata.cameraMake.has_value());
    const QString destination = path(QStringLiteral("bare-framed.") + filenameExtension(param.format));

    ImageExporter::exportImage(photo, smallRecipe(), ExportSettings{param.format, 0.9},
                               QUrl::fromLocalFile(destination), false);

    const QMap<QString, QString> read = exiv2Metadata(param.format, destination);
    ASSERT_FALSE(read.contains(QStringLiteral("error"))) << read.value(QStringLiteral("error")).toStdString();
    EXPECT_EQ(read.value(QStringLiteral("Exif.Image.Orientation")).toStdString(), "1");
    if (param.format == ExportFormat::tiff) {
        const TiffStructure tiff = parseTiffStructure(readBytes(destination));
        QSet<int> expected = tiffStructureTags();
        // Orientation and colour profile remain. The link to the Exif directory, present in the
        // test above, is not allowed here, so an empty Exif directory would fail.
        expected.unite({274, 34675});
        const auto firstKeys = tiff.firstDirectory.keys();
        EXPECT_EQ(QSet<int>(firstKeys.begin(), firstKeys.end()), expected);
    } else {
        EXPECT_EQ(sortedKeysText(QSet<QString>(read.keyBegin(), read.keyEnd())), "Exif.Image.Orientation");
    }
}

// Each format runs with one profile, and together the four rows cover all three profiles without
// testing all twelve pairs. The tolerance is zero where the format is lossless.
INSTANTIATE_TEST_SUITE_P(
    Formats, ImageExporterFormatTest,
    ::testing::Values(FormatCase{"JpegInSrgb", ExportFormat::jpeg, OutputColorProfile::sRGB, 3},
                      FormatCase{"PngInDisplayP3", ExportFormat::png, OutputColorProfile::displayP3, 0},
                      FormatCase{"TiffInTheSourceProfile", ExportFormat::tiff, OutputColorProfile::preserveSource, 0},
                      FormatCase{"HeicInSrgb", ExportFormat::heic, OutputColorProfile::sRGB, 6}),
    [](const ::testing::TestParamInfo<FormatCase> &row) { return std::string(row.param.name); });

// JPEG quality is read from the file's quantization table, which depends on the setting and not on
// the picture, so equal tables mean equal effective quality.
TEST_F(ImageExporterTest, QualityIsClampedAndAppliesOnlyToJpegAndHeic)
{
    const ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"));
    // Returns the path so that an export can be written straight into a comparison. The name
    // should be new each time, since replacing is not allowed.
    const auto exportAt = [&](ExportFormat format, double quality, const QString &name) {
        const QString destination = path(name);
        ImageExporter::exportImage(photo, smallRecipe(), ExportSettings{format, quality},
                                   QUrl::fromLocalFile(destination), false);
        return destination;
    };
    const auto luma = [](const QString &file) { return readJpegFile(file).jpegLumaQuantization; };

    // 1.3 must act as 1.0 here, and -0.2 as 0.0 in the next check.
    EXPECT_EQ(luma(exportAt(ExportFormat::jpeg, 1.3, QStringLiteral("over.jpg"))),
              luma(exportAt(ExportFormat::jpeg, 1.0, QStringLiteral("one.jpg"))));
    EXPECT_EQ(luma(exportAt(ExportFormat::jpeg, -0.2, QStringLiteral("under.jpg"))),
              luma(exportAt(ExportFormat::jpeg, 0.0, QStringLiteral("zero.jpg"))));
    // Reads one.jpg, which the first check wrote, so the order of these statements matters. A
    // different table at 0.5 shows that the equalities above are not met simply by ignoring the
    // quality.
    EXPECT_NE(luma(path(QStringLiteral("one.jpg"))),
              luma(exportAt(ExportFormat::jpeg, 0.5, QStringLiteral("half.jpg"))));
    // Equal bytes for 0.9 and 0.1 show that the quality has no effect. They also require two
    // exports of one photo to be identical, so a time stamp or random value in the file would fail
    // here.
    EXPECT_EQ(readBytes(exportAt(ExportFormat::png, 0.9, QStringLiteral("a.png"))),
              readBytes(exportAt(ExportFormat::png, 0.1, QStringLiteral("b.png"))));
    EXPECT_EQ(readBytes(exportAt(ExportFormat::tiff, 0.9, QStringLiteral("a.tiff"))),
              readBytes(exportAt(ExportFormat::tiff, 0.1, QStringLiteral("b.tiff"))));
}

// --- Never over the source --------------------------------------------------------------------

struct SourceCase
{
    // Forms the first half of the test name, followed by _Replacing or _NotReplacing.
    const char *name;
    // The destination that names the source photo `source` in the folder `dir`.
    std::function<QString(const QString &dir, const QString &source)> destination;
};

void PrintTo(const SourceCase &row, std::ostream *out)
{
    *out << row.name;
}

// The parameter is a pair: how the source is named, and whether replacing is allowed.
class ImageExporterSourceTest
    : public ImageExporterTest
    , public ::testing::WithParamInterface<std::tuple<SourceCase, bool>>
{ };

// Permission to replace must not open a way to overwrite the source, so both values of the flag
// expect the same refusal.
TEST_P(ImageExporterSourceTest, RefusesTheSourceBeforeDecodingEvenWhenReplacing)
{
    const SourceCase &sourceCase = std::get<0>(GetParam());
    const bool replaceExisting = std::get<1>(GetParam());
    const ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"));
    const QString source = photo.url.toLocalFile();
    const QByteArray before = readBytes(source);
    // Called only after the photo is written, because several cases make links to it. The call
    // itself creates those links and folders.
    const QString destination = sourceCase.destination(m_dir.path(), source);
    bool logoLoaded = false;

    const auto error = pipelineFailure([&] {
        ImageExporter::exportImage(photo, smallRecipe(), ExportSettings{}, QUrl::fromLocalFile(destination),
                                   replaceExisting, {}, refusingLogoLoad(&logoLoaded));
    });

    EXPECT_EQ(error, ImagePipelineError::Kind::destinationIsSource);
    // A logo load would mean that the job went past its opening checks.
    EXPECT_FALSE(logoLoaded);
    // Comparing all bytes also catches a source that was rewritten as a valid picture.
    EXPECT_EQ(readBytes(source), before);
    EXPECT_TRUE(stagedFiles(m_dir.path()).isEmpty());
    EXPECT_TRUE(stagedFiles(QFileInfo(destination).path()).isEmpty());
}

// The entries are functions because the temporary folder is known only once a test runs. Each
// makes what it needs in that folder and returns a path that reaches photo.jpg.
const SourceCase s_sourceCases[] = {
    {"SamePath", [](const QString &, const QString &source) -> QString { return source; }},
    {"DotAndDotDot",
     [](const QString &dir, const QString &) -> QString {
         // The folder must exist, since the kernel looks up "sub" before it follows the "..".
         QDir(dir).mkdir(QStringLiteral("sub"));
         return dir + QStringLiteral("/./sub/../photo.jpg");
     }},
    {"LinkToTheSource",
     [](const QString &dir, const QString &source) -> QString {
         // The text of this path differs from the source's; only following the link shows that
         // they are one file.
         const QString link = dir + QStringLiteral("/alias.jpg");
         EXPECT_TRUE(QFile::link(source, link));
         return link;
     }},
    {"ThroughALinkedFolder",
     [](const QString &dir, const QString &) -> QString {
         // Here the last part of the path is an ordinary file and the link is a folder before it,
         // so checking just the file itself for being a link would miss it.
         const QString link = dir + QStringLiteral("/folder-alias");
         EXPECT_TRUE(QFile::link(dir, link));
         return link + QStringLiteral("/photo.jpg");
     }},
    // One file under two names, as a differently cased name is on a volume that ignores case.
    {"SameFileUnderAnotherName",
     [](const QString &dir, const QString &source) -> QString {
         const QString other = dir + QStringLiteral("/PHOTO.JPG");
         // A hard link leaves nothing to resolve: both paths are real and differ. Only comparing
         // the identity of the files reveals that they are the same.
         EXPECT_EQ(::link(QFile::encodeName(source).constData(), QFile::encodeName(other).constData()), 0);
         return other;
     }},
};

// Five destinations with both values of the flag give ten tests, named for example
// SamePath_Replacing.
INSTANTIATE_TEST_SUITE_P(Destinations, ImageExporterSourceTest,
                         ::testing::Combine(::testing::ValuesIn(s_sourceCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<SourceCase, bool>> &row) {
                             return std::string(std::get<0>(row.param).name)
                                 + (std::get<1>(row.param) ? "_Replacing" : "_NotReplacing");
                         });

TEST_F(ImageExporterTest, WritesWhereThePathSaysNotWhereALinkBeforeDotDotLeads)
{
    // photos/photo.jpg is the source; out/up links to photos/sub, so the kernel would take
    // out/up/../photo.jpg to the source. The export writes out/photo.jpg.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("photos/sub")));
    // Both folders have to exist before writePhoto and QFile::link are called, as neither is
    // relied on to create parents.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("out")));
    const ImportedPhoto photo = writePhoto(QStringLiteral("photos/photo.jpg"));
    const QString source = photo.url.toLocalFile();
    // The link holds the full path of photos/sub, so its parent as the kernel sees it is photos
    // and not out.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("photos/sub")), path(QStringLiteral("out/up"))));
    const QByteArray before = readBytes(source);

    // Replacing is allowed so that an export resolving the path as the kernel does is not stopped
    // merely because a file exists there.
    ImageExporter::exportImage(photo, smallRecipe(), ExportSettings{},
                               QUrl::fromLocalFile(path(QStringLiteral("out/up/../photo.jpg"))), true);

    EXPECT_EQ(readBytes(source), before);
    // Reading the result at the cleaned path proves where it went; an unchanged source alone would
    // not.
    const ImageFileReadBack back = readJpegFile(path(QStringLiteral("out/photo.jpg")));
    EXPECT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    EXPECT_TRUE(stagedFiles(path(QStringLiteral("out"))).isEmpty());
}

// --- Existing files ---------------------------------------------------------------------------

TEST_F(ImageExporterTest, KeepsAnExistingFileBeforeDecodingUnlessReplacingIsAllowed)
{
    ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"));
    const QString destination = path(QStringLiteral("framed.jpg"));
    ASSERT_TRUE(writeBytes(destination, "keep me"));

    // The source is no image any more: a decode would fail otherwise than with the existing file.
    const QString broken = path(QStringLiteral("broken.jpg"));
    ASSERT_TRUE(writeBytes(broken, "not an image"));
    // A copy that keeps the recorded size and metadata, so the unreadable file is the only
    // difference from a job that works.
    ImportedPhoto brokenPhoto = photo;
    brokenPhoto.url = QUrl::fromLocalFile(broken);
    // destinationExists is the answer only if the existing file is noticed before the source is
    // opened.
    EXPECT_EQ(pipelineFailure([&] {
                  ImageExporter::exportImage(brokenPhoto, smallRecipe(), ExportSettings{},
                                             QUrl::fromLocalFile(destination), false);
              }),
              ImagePipelineError::Kind::destinationExists);
    EXPECT_EQ(readBytes(destination), "keep me");
    EXPECT_TRUE(stagedFiles(m_dir.path()).isEmpty());

    // The same destination with the intact photo: now the text is replaced by a picture, which the
    // canvas width confirms.
    ImageExporter::exportImage(photo, smallRecipe(), ExportSettings{}, QUrl::fromLocalFile(destination), true);
    const ImageFileReadBack back = readJpegFile(destination);
    ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    EXPECT_EQ(back.image.width(), canvasOf(photo, smallRecipe()).width);
    EXPECT_TRUE(stagedFiles(m_dir.path()).isEmpty());
}

TEST_F(ImageExporterTest, AFileThatAppearsWhileEncodingIsKept)
{
    const ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"));
    const QString destination = path(QStringLiteral("framed.jpg"));
    ImageExporter::Operations operations;
    // The real encoder runs first and the other file appears afterwards, so the early check has
    // already passed. Only the placing step can still notice the file, which is why placing must
    // itself refuse to overwrite.
    operations.encode = [&](const PixelImage &image, int descriptor, ImageFileFormat format,
                            const ImageEncodingOptions &options, const FileSystemCalls &calls) {
        ImageDestination::write(image, descriptor, format, options, calls);
        writeBytes(destination, "another program's file");
    };

    EXPECT_EQ(pipelineFailure([&] {
                  ImageExporter::exportImage(photo, smallRecipe(), ExportSettings{}, QUrl::fromLocalFile(destination),
                                             false, {}, operations);
              }),
              ImagePipelineError::Kind::destinationExists);
    EXPECT_EQ(readBytes(destination), "another program's file");
    EXPECT_TRUE(stagedFiles(m_dir.path()).isEmpty());
}

TEST_F(ImageExporterTest, ADanglingLinkAtTheDestinationIsKept)
{
    const ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"));
    const QString destination = path(QStringLiteral("framed.jpg"));
    // QFileInfo::exists follows links and answers false for a broken one, so a check made that way
    // would take this name to be free.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere.jpg")), destination));

    EXPECT_EQ(pipelineFailure([&] {
                  ImageExporter::exportImage(photo, smallRecipe(), ExportSettings{}, QUrl::fromLocalFile(destination),
                                             false);
              }),
              ImagePipelineError::Kind::destinationExists);
    // The link must still point where it did, and its target must not exist: writing through the
    // link would have created nowhere.jpg.
    EXPECT_EQ(QFileInfo(destination).symLinkTarget(), path(QStringLiteral("nowhere.jpg")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("nowhere.jpg"))));
    EXPECT_TRUE(stagedFiles(m_dir.path()).isEmpty());
}

TEST_F(ImageExporterTest, AFolderAtTheDestinationIsNotReplaced)
{
    const ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"));
    const QString destination = path(QStringLiteral("framed.jpg"));
    // The folder is empty, so code that cleared the name before placing would succeed in deleting
    // it. Replacing is allowed below and still covers only files.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("framed.jpg")));

    const auto error = exportFailure<ImagePipelineError>([&] {
        ImageExporter::exportImage(photo, smallRecipe(), ExportSettings{}, QUrl::fromLocalFile(destination), true);
    });

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), ImagePipelineError::Kind::outputWriteFailed);
    // The default settings export JPEG, and the error carries the format's display name.
    EXPECT_EQ(error->format(), QStringLiteral("JPEG"));
    EXPECT_TRUE(QFileInfo(destination).isDir());
    EXPECT_TRUE(stagedFiles(m_dir.path()).isEmpty());
}

// --- Placing, with the file-system calls failing one way or another ---------------------------

struct PlacementCase
{
    const char *name;
    // When false, placing tries an exclusive rename, then a hard link, then an existence check
    // with a plain rename. When true it goes straight to the plain rename, which may overwrite.
    bool replaceExisting;
    // Errors the calls report instead of acting; nullopt runs the real call.
    std::optional<int> renameNoReplaceError;
    // Matters only when the exclusive rename reported that it is not available.
    std::optional<int> linkError;
    std::optional<int> renameError;
    // The answer to the existence check made before the last-resort rename; nullopt asks the real
    // file system.
    std::optional<bool> existsAnswer;
    // nullopt: the file is placed.
    std::optional<ImagePipelineError::Kind> expected;
};

void PrintTo(const PlacementCase &row, std::ostream *out)
{
    *out << row.name;
}

class ImageExporterPlacementTest
    : public ImageExporterTest
    , public ::testing::WithParamInterface<PlacementCase>
{ };

FileSystemCalls::PathPairCall failingOr(std::optional<int> error, FileSystemCalls::PathPairCall real)
{
    if (!error)
        return real;
    return [code = *error](const QString &, const QString &) { return code; };
}

TEST_P(ImageExporterPlacementTest, PlacesTheFileOrLeavesNothing)
{
    const PlacementCase &param = GetParam();
    const ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"));
    const QString destination = path(QStringLiteral("framed.jpg"));
    ImageExporter::Operations operations;
    // A reference into operations, so the changes below reach the export. Each helper is given the
    // current call as its fallback, which keeps the real one wherever the row names no error.
    FileSystemCalls &calls = operations.fileSystem;
    // These fallbacks are those of a staged name: a volume without unnamed files.
    calls.open = refusingUnnamedFiles(EOPNOTSUPP);
    calls.renameNoReplace = failingOr(param.renameNoReplaceError, calls.renameNoReplace);
    calls.link = failingOr(param.linkError, calls.link);
    calls.rename = failingOr(param.renameError, calls.rename);
    if (param.existsAnswer)
        calls.exists = [answer = *param.existsAnswer](const QString &) { return answer; };
    QStringList removed;
    // Records the path and then really removes it, so the check for leftovers at the end still
    // tests the outcome.
    calls.remove = [&removed](const QString &staged) {
        removed.append(staged);
        return FileSystemCalls::systemRemove(staged);
    };

    const auto error = exportFailure<ImagePipelineError>([&] {
        ImageExporter::exportImage(photo, smallRecipe(), ExportSettings{}, QUrl::fromLocalFile(destination),
                                   param.replaceExisting, {}, operations);
    });

    // An empty optional on both sides means that the export succeeded and was expected to.
    EXPECT_EQ(error ? std::optional(error->kind()) : std::nullopt, param.expected);
    if (error && error->kind() == ImagePipelineError::Kind::outputWriteFailed) {
        EXPECT_EQ(error->format(), QStringLiteral("JPEG"));
    }
    if (!param.expected) {
        const ImageFileReadBack back = readJpegFile(destination);
        EXPECT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    } else {
        // Holds even in the row where the existence check claims a file, because there the claim
        // is made up and nothing was created.
        EXPECT_FALSE(QFileInfo::exists(destination));
    }
    // Exactly one removal is expected in every row, successes included. After a hard link the
    // staged name is a second name for the finished file and has to go; after a rename it is
    // already gone and removing it does no harm. The ASSERT protects the calls to first() below.
    ASSERT_EQ(removed.size(), 1);
    EXPECT_TRUE(QFileInfo(removed.first()).fileName().startsWith(QLatin1String(".Kelvra-")));
    EXPECT_TRUE(removed.first().endsWith(QLatin1String(".jpg")));
    // The staged file must share the destination's folder, because neither a rename nor a hard
    // link works across file systems.
    EXPECT_EQ(QFileInfo(removed.first()).path(), m_dir.path());
    EXPECT_TRUE(stagedFiles(m_dir.path()).isEmpty());
}

using Kind = ImagePipelineError::Kind;

// EINVAL, ENOSYS and EOPNOTSUPP from the exclusive rename lead on to the hard link; EPERM and
// EOPNOTSUPP from the link lead on to the plain rename. EEXIST means that the destination is
// taken, and EIO ends the attempt. In PlainRenameFails, for example, EINVAL skips the first way,
// EPERM the second, and EIO from the third becomes outputWriteFailed.
INSTANTIATE_TEST_SUITE_P(
    Calls, ImageExporterPlacementTest,
    ::testing::Values(
        PlacementCase{"ExclusiveRename", false, {}, {}, {}, {}, {}},
        PlacementCase{"ExclusiveRenameFails", false, EIO, {}, {}, {}, Kind::outputWriteFailed},
        PlacementCase{"ExclusiveRenameFindsAFile", false, EEXIST, {}, {}, {}, Kind::destinationExists},
        PlacementCase{"HardLinkWhereNoExclusiveRename", false, EINVAL, {}, {}, {}, {}},
        PlacementCase{"HardLinkWhereTheKernelHasNone", false, ENOSYS, {}, {}, {}, {}},
        PlacementCase{"HardLinkFindsAFile", false, EOPNOTSUPP, EEXIST, {}, {}, Kind::destinationExists},
        PlacementCase{"HardLinkFails", false, EINVAL, EIO, {}, {}, Kind::outputWriteFailed},
        PlacementCase{"PlainRenameWhereNoHardLinks", false, EINVAL, EPERM, {}, {}, {}},
        PlacementCase{
            "PlainRenameRefusedWhenAFileIsThere", false, EINVAL, EOPNOTSUPP, {}, true, Kind::destinationExists},
        PlacementCase{"PlainRenameFails", false, EINVAL, EPERM, EIO, {}, Kind::outputWriteFailed},
        PlacementCase{"ReplacingRename", true, {}, {}, {}, {}, {}},
        PlacementCase{"ReplacingRenameFails", true, {}, {}, EACCES, {}, Kind::outputWriteFailed}),
    [](const ::testing::TestParamInfo<PlacementCase> &row) { return std::string(row.param.name); });

// --- Failures before and while writing --------------------------------------------------------

TEST_F(ImageExporterTest, EncodingFailureLeavesNoStagedFile)
{
    const ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"));
    const QString destination = path(QStringLiteral("framed.png"));
    // Covers both ways of staging. The first round expects no visible name at all while writing,
    // so the temporary folder must be on a file system that supports unnamed files.
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed staged file" : "staged name");
        ImageExporter::Operations operations;
        if (!unnamed)
            operations.fileSystem.open = refusingUnnamedFiles(EOPNOTSUPP);
        // Filled by the encoder below, the only moment at which the staged file is open and can be
        // seen.
        QStringList namesWhileWriting;
        operations.encode = [&](const PixelImage &, int descriptor, ImageFileFormat format,
                                const ImageEncodingOptions &, const FileSystemCalls &calls) {
            namesWhileWriting = stagedFiles(m_dir.path());
            // The text is 11 bytes long. Something is written first so that the failure leaves a
            // partial file to clean up.
            EXPECT_EQ(calls.writeAll(descriptor, "half a file", 11), 0);
            // The encoder's own error type must not reach the caller: it comes out as an
            // ImagePipelineError that names the format.
            throw ImageEncodingError(format, QStringLiteral("disk full"));
        };

        const auto error = exportFailure<ImagePipelineError>([&] {
            ImageExporter::exportImage(photo, smallRecipe(), ExportSettings{ExportFormat::png, 0.9},
                                       QUrl::fromLocalFile(destination), false, {}, operations);
        });

        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), ImagePipelineError::Kind::encodingFailed);
        EXPECT_EQ(error->format(), QStringLiteral("PNG"));
        // Must be fatal, because first() on an empty list is not allowed.
        ASSERT_EQ(namesWhileWriting.size(), unnamed ? 0 : 1);
        if (!unnamed) {
            EXPECT_TRUE(namesWhileWriting.first().endsWith(QLatin1String(".png")));
        }
        EXPECT_TRUE(stagedFiles(m_dir.path()).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(destination));
    }
}

// Not being able to create the staged file counts as an encoding failure, not as a failed write of
// the output. The last check shows that the export does not create the missing folder.
TEST_F(ImageExporterTest, AMissingDestinationFolderFailsTheEncoding)
{
    const ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"));
    const auto error = exportFailure<ImagePipelineError>([&] {
        ImageExporter::exportImage(photo, smallRecipe(), ExportSettings{ExportFormat::tiff, 0.9},
                                   QUrl::fromLocalFile(path(QStringLiteral("gone/framed.tiff"))), false);
    });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), ImagePipelineError::Kind::encodingFailed);
    EXPECT_EQ(error->format(), QStringLiteral("TIFF"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("gone"))));
}

TEST_F(ImageExporterTest, AFolderThatCannotBeWrittenFailsBeforeDecoding)
{
    // The source is no image: a job that got as far as decoding would fail otherwise.
    const QString broken = path(QStringLiteral("broken.jpg"));
    ASSERT_TRUE(writeBytes(broken, "not an image"));
    // Imported from a good file first, so the record is complete; then only its URL is pointed at
    // the broken one.
    ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"));
    photo.url = QUrl::fromLocalFile(broken);

    struct Folder
    {
        const char *name;
        QString destination;
        // Unlike the rename and link calls, open returns a descriptor, so its errors come back as
        // negative numbers.
        FileSystemCalls::OpenCall open;
    };
    // The last entry refuses an unnamed file with EOPNOTSUPP, which sends the export on to a named
    // one, and then refuses that with EROFS. O_TMPFILE includes the bits of O_DIRECTORY, so the
    // whole mask is compared; a plain bit test would also match a folder opened normally.
    std::vector<Folder> folders{
        {"missing folder", path(QStringLiteral("gone/framed.jpg")), FileSystemCalls::systemOpen},
        {"read-only volume", path(QStringLiteral("framed.jpg")), [](const QString &, int) { return -EROFS; }},
        {"read-only card without unnamed files", path(QStringLiteral("framed.jpg")),
         [](const QString &, int flags) { return (flags & O_TMPFILE) == O_TMPFILE ? -EOPNOTSUPP : -EROFS; }},
    };
    const QString locked = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    // Root may write whatever the permission bits say, so for root this folder would not fail.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
        folders.push_back({"read-only folder", locked + QStringLiteral("/framed.jpg"), FileSystemCalls::systemOpen});
    } else {
        std::cout << "[   INFO   ] running as root: the real read-only folder is left out\n";
    }
    for (const Folder &folder : folders) {
        SCOPED_TRACE(folder.name);
        bool logoLoaded = false;
        ImageExporter::Operations operations = refusingLogoLoad(&logoLoaded);
        // Set after refusingLogoLoad has built the operations, since assigning a new set would
        // undo it.
        operations.fileSystem.open = folder.open;
        const auto error = exportFailure<ImagePipelineError>([&] {
            ImageExporter::exportImage(photo, smallRecipe(), ExportSettings{}, QUrl::fromLocalFile(folder.destination),
                                       true, {}, operations);
        });
        ASSERT_TRUE(error.has_value());
        // Replacing is allowed, so the failure cannot come from an existing file. This kind, and
        // not a decoding error, shows that the folder was tried before the source was read.
        EXPECT_EQ(error->kind(), ImagePipelineError::Kind::encodingFailed);
        EXPECT_EQ(error->format(), QStringLiteral("JPEG"));
        EXPECT_FALSE(logoLoaded);
        EXPECT_FALSE(QFileInfo::exists(folder.destination));
    }
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    EXPECT_TRUE(stagedFiles(m_dir.path()).isEmpty());
}

TEST_F(ImageExporterTest, StagedFilesLeftByACrashAreRemovedByTheNextExport)
{
    const ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"));
    // Builds the form the exporter recognizes as its own: the prefix, a UUID in upper case without
    // braces, a dot and the extension.
    const auto stagedName = [](const char *extension) -> QString {
        return QStringLiteral(".Kelvra-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
            + QLatin1Char('.') + QLatin1String(extension);
    };
    // One leftover for each format, although the export below writes only a JPEG, so the clean-up
    // must cover all four extensions. The files are moments old, so it cannot depend on their age.
    for (const char *extension : {"jpg", "png", "tiff", "heic"})
        ASSERT_TRUE(writeBytes(path(stagedName(extension)), "left by a killed export"));
    // Only exactly that form is ours.
    const QString notOurs = QStringLiteral(".Kelvra-notes.jpg");
    ASSERT_TRUE(writeBytes(path(notOurs), "someone's"));
    // Four leftovers and the foreign file: the listing pattern matches all five, so the check
    // after the export can tell them apart.
    ASSERT_EQ(stagedFiles(m_dir.path()).size(), 5);

    ImageExporter::exportImage(photo, smallRecipe(), ExportSettings{},
                               QUrl::fromLocalFile(path(QStringLiteral("framed.jpg"))), false);

    EXPECT_EQ(stagedFiles(m_dir.path()), QStringList{notOurs});
    EXPECT_TRUE(readJpegFile(path(QStringLiteral("framed.jpg"))).error.isEmpty());
}

TEST_F(ImageExporterTest, AFullVolumeOrAFailedFlushKeepsTheExistingFile)
{
    const ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"));
    const QString destination = path(QStringLiteral("framed.tiff"));
    // One failure together with the kind it must produce. Each inject function replaces a single
    // call and leaves the others alone.
    struct Fault
    {
        const char *name;
        std::function<void(FileSystemCalls &)> inject;
        ImagePipelineError::Kind expected;
    };
    // A write error strikes while the encoder is running and is an encoding failure. A failed
    // flush comes after the encoder has finished, so it counts as failing to write the output.
    const Fault faults[] = {
        {"full volume at once", [](FileSystemCalls &calls) { calls.write = failingWritesAfter(0, ENOSPC); },
         ImagePipelineError::Kind::encodingFailed},
        {"full volume midway", [](FileSystemCalls &calls) { calls.write = failingWritesAfter(5000, ENOSPC); },
         ImagePipelineError::Kind::encodingFailed},
        {"file size limit", [](FileSystemCalls &calls) { calls.write = failingWritesAfter(5000, EFBIG); },
         ImagePipelineError::Kind::encodingFailed},
        {"flush fails", [](FileSystemCalls &calls) { calls.syncData = [](int) { return EIO; }; },
         ImagePipelineError::Kind::outputWriteFailed},
    };
    // Two ways of staging with four faults make eight rounds. All of them share one destination,
    // so they must run one after another.
    for (const bool unnamed : {true, false}) {
        for (const Fault &fault : faults) {
            SCOPED_TRACE(std::string(fault.name) + (unnamed ? ", unnamed" : ", named"));
            // Written anew in each round, so that damage from one fault cannot be carried into the
            // next.
            ASSERT_TRUE(writeBytes(destination, "the user's earlier export"));
            ImageExporter::Operations operations;
            if (!unnamed)
                operations.fileSystem.open = refusingUnnamedFiles(EOPNOTSUPP);
            fault.inject(operations.fileSystem);
            EXPECT_EQ(pipelineFailure([&] {
                          ImageExporter::exportImage(photo, smallRecipe(), ExportSettings{ExportFormat::tiff, 0.9},
                                                     QUrl::fromLocalFile(destination), true, {}, operations);
                      }),
                      fault.expected);
            // Replacing is allowed, so the old file is at risk here. It survives because it is
            // replaced only once the new one is complete and flushed.
            EXPECT_EQ(readBytes(destination), "the user's earlier export");
            EXPECT_TRUE(stagedFiles(m_dir.path()).isEmpty());
        }
    }
}

TEST_F(ImageExporterTest, APhotoThatChangedSinceImportIsAMismatch)
{
    ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"));
    photo.pixelSize = PixelSize{s_photoHeight, s_photoWidth}; // as recorded before the file changed
    const QString destination = path(QStringLiteral("framed.jpg"));

    const auto error = exportFailure<ImagePipelineError>([&] {
        ImageExporter::exportImage(photo, smallRecipe(), ExportSettings{}, QUrl::fromLocalFile(destination), false);
    });

    ASSERT_TRUE(error.has_value());
    // The whole error is compared, not just its kind. The recorded size comes first and the
    // decoded one second: 64 × 96 against 96 × 64.
    EXPECT_EQ(*error,
              ImagePipelineError::fullResolutionMismatch(PixelSize{s_photoHeight, s_photoWidth},
                                                         PixelSize{s_photoWidth, s_photoHeight}));
    EXPECT_FALSE(QFileInfo::exists(destination));
    EXPECT_TRUE(stagedFiles(m_dir.path()).isEmpty());
}

TEST_F(ImageExporterTest, ASourceGoneSinceImportFailsAsTheLoaderSays)
{
    const ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(QFile::remove(photo.url.toLocalFile()));
    // The kind for a missing source has to pass through unchanged; turning it into an export error
    // would hide which file is at fault.
    EXPECT_EQ(pipelineFailure([&] {
                  ImageExporter::exportImage(photo, smallRecipe(), ExportSettings{},
                                             QUrl::fromLocalFile(path(QStringLiteral("framed.jpg"))), false);
              }),
              ImagePipelineError::Kind::unreadableFile);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("framed.jpg"))));
}

TEST_F(ImageExporterTest, ADestinationThatIsNoLocalFileIsRefusedBeforeDecoding)
{
    const ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"));
    bool logoLoaded = false;
    // Replacing is allowed, so the refusal can only concern the URL itself.
    const auto error = exportFailure<ImagePipelineError>([&] {
        ImageExporter::exportImage(photo, smallRecipe(), ExportSettings{},
                                   QUrl(QStringLiteral("https://example.com/framed.jpg")), true, {},
                                   refusingLogoLoad(&logoLoaded));
    });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), ImagePipelineError::Kind::outputWriteFailed);
    // Here the error names no format, unlike the other write failures. QString compares a null and
    // an empty string as equal, so either one passes.
    EXPECT_EQ(error->format(), QString());
    EXPECT_FALSE(logoLoaded);
}

// --- The logo ---------------------------------------------------------------------------------

class ImageExporterLogoTest : public ImageExporterTest
{
protected:
    // The base version checks the temporary folder and has to be called explicitly. A fatal
    // failure inside it returns only from that call, so the second check still runs.
    void SetUp() override
    {
        ImageExporterTest::SetUp();
        ASSERT_TRUE(m_dataHome.isValid());
    }

    // The configuration refers to the store's copy and not to logo.png in the test folder.
    // Deleting the logo therefore means deleting the managed file, as the test for a missing logo
    // does.
    LogoConfiguration importRedLogo()
    {
        const QString file = path(QStringLiteral("logo.png"));
        EXPECT_TRUE(writeLogoPng(file, makeSolidImage(50, 50, QColor(255, 0, 0))));
        return LogoConfiguration{.asset = ManagedLogoStore::importAsset(QUrl::fromLocalFile(file))};
    }

    // The logo store keeps its files below this folder, under Kelvra/Logos, for as long as the
    // test runs.
    ScopedDataHome m_dataHome;
};

TEST_F(ImageExporterLogoTest, DrawsTheStoredLogo)
{
    const ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"));
    RenderRecipe recipe = smallRecipe();
    recipe.captionEnabled = false;
    recipe.logo = importRedLogo();
    recipe.logo->horizontalPadding = 10;
    recipe.logo->verticalPadding = 10;
    // 25 percent of the photo's width of 96 is 24 pixels, and the square logo gets the same
    // height.
    recipe.logo->widthPercent = 25;
    const QString destination = path(QStringLiteral("framed.png"));

    ImageExporter::exportImage(photo, recipe, ExportSettings{ExportFormat::png, 0.9}, QUrl::fromLocalFile(destination),
                               false);

    // Photo 96 × 64 at (12, 12); the logo 24 × 24 in its bottom-right corner, 10 pixels in.
    const ImageFileReadBack back = readPngFile(destination);
    ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    // The photo ends at x = 108 and y = 76. Going back 10 for the padding and 12 for half the logo
    // gives (86, 54), the middle of a logo that covers x from 74 to 97 and y from 42 to 65. The
    // middle is far from edges blended by scaling.
    const Rgba centre = rgbaAt(back.image, 12 + 96 - 10 - 12, 12 + 64 - 10 - 12);
    EXPECT_GE(centre[0], 253);
    EXPECT_LE(centre[1], 2);
    EXPECT_LE(centre[2], 2);
}

TEST_F(ImageExporterLogoTest, AMissingLogoFileFailsTheJob)
{
    const ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"));
    RenderRecipe recipe = smallRecipe();
    recipe.logo = importRedLogo();
    // Removed after the import, so the recipe holds a reference that was valid once. The slash at
    // the end of the folder is needed because the two parts are simply joined.
    ASSERT_TRUE(QFile::remove(m_dataHome.path(QStringLiteral("Kelvra/Logos/")) + recipe.logo->asset.managedFilename));
    const QString destination = path(QStringLiteral("framed.jpg"));

    // The logo's own error type reaches the caller, and the job fails instead of exporting without
    // the logo.
    const auto error = exportFailure<LogoAssetError>(
        [&] { ImageExporter::exportImage(photo, recipe, ExportSettings{}, QUrl::fromLocalFile(destination), false); });

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), LogoAssetError::Kind::missingManagedAsset);
    EXPECT_FALSE(QFileInfo::exists(destination));
    EXPECT_TRUE(stagedFiles(m_dir.path()).isEmpty());
}

TEST_F(ImageExporterLogoTest, AStoredPdfLogoThatRendersPastItsBudgetFailsTheJob)
{
    // Placed in the store as an import before the budget existed would have left it.
    const QString folder = m_dataHome.path(QStringLiteral("Kelvra/Logos"));
    // No import has run in this test, so the store's folder must be made by hand.
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeNestedFormPdf(QDir(folder).filePath(QStringLiteral("nested.pdf")), 20));
    const ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"));
    RenderRecipe recipe = smallRecipe();
    // The UUID is new and matches nothing in the store; the file is found through its managed
    // filename.
    recipe.logo = LogoConfiguration{
        .asset = LogoAssetReference{QUuid::createUuid(), QStringLiteral("nested"), QStringLiteral("nested.pdf")}};
    ImageExporter::Operations operations;
    operations.loadLogo = [](const std::optional<LogoConfiguration> &configuration, std::stop_token stopToken) {
        // With a budget of zero any rendering is over it, so the result does not depend on how
        // fast the machine is.
        return ManagedLogoStore::loadIfEnabled(configuration, std::nullopt, std::move(stopToken),
                                               std::chrono::milliseconds(0));
    };
    const QString destination = path(QStringLiteral("framed.jpg"));

    const auto error = exportFailure<LogoAssetError>([&] {
        ImageExporter::exportImage(photo, recipe, ExportSettings{}, QUrl::fromLocalFile(destination), false, {},
                                   operations);
    });

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, LogoAssetError::malformed());
    EXPECT_FALSE(QFileInfo::exists(destination));
    EXPECT_TRUE(stagedFiles(m_dir.path()).isEmpty());
}

TEST_F(ImageExporterLogoTest, ASwitchedOffLogoIsNotLoaded)
{
    const ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"));
    RenderRecipe recipe = smallRecipe();
    // The reference leads to no file. Loading it would fail the job as a missing logo does, so a
    // finished export shows that the switch was looked at first.
    recipe.logo = LogoConfiguration{
        .asset = LogoAssetReference{QUuid::createUuid(), QStringLiteral("gone"), QStringLiteral("gone.png")},
        .isEnabled = false};
    const QString destination = path(QStringLiteral("framed.jpg"));

    ImageExporter::exportImage(photo, recipe, ExportSettings{}, QUrl::fromLocalFile(destination), false);

    EXPECT_TRUE(readJpegFile(destination).error.isEmpty());
}

// --- Cancellation -----------------------------------------------------------------------------

TEST_F(ImageExporterTest, ACancelledJobDoesNotStart)
{
    const ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"));
    std::stop_source stop;
    // Requested before the call, so the job's first check must see it.
    stop.request_stop();
    bool logoLoaded = false;

    EXPECT_THROW(ImageExporter::exportImage(photo, smallRecipe(), ExportSettings{},
                                            QUrl::fromLocalFile(path(QStringLiteral("framed.jpg"))), false,
                                            stop.get_token(), refusingLogoLoad(&logoLoaded)),
                 CancellationError);
    EXPECT_FALSE(logoLoaded);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("framed.jpg"))));
}

TEST_F(ImageExporterLogoTest, ACancelBeforeTheLogoDecodeStopsTheJobThere)
{
    const ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"));
    RenderRecipe recipe = smallRecipe();
    recipe.logo = importRedLogo();
    std::stop_source stop;
    ImageExporter::Operations operations;
    // The cancel arrives while the photo decodes; the real store sees it with the job's token.
    bool stoppedInTheStore = false;
    // Requests the stop and then hands over to the real store with the job's own token, so the
    // store has to notice it.
    operations.loadLogo = [&](const std::optional<LogoConfiguration> &configuration, std::stop_token token) {
        stop.request_stop();
        try {
            return ImageExporter::loadStoredLogo(configuration, std::move(token));
        } catch (const CancellationError &) {
            // A later check in the export would throw the same type, so the exception alone cannot
            // show where the job stopped; this flag does. The error is thrown on unchanged for the
            // outer check.
            stoppedInTheStore = true;
            throw;
        }
    };
    const QString destination = path(QStringLiteral("framed.jpg"));

    EXPECT_THROW(ImageExporter::exportImage(photo, recipe, ExportSettings{}, QUrl::fromLocalFile(destination), false,
                                            stop.get_token(), operations),
                 CancellationError);
    EXPECT_TRUE(stoppedInTheStore);
    EXPECT_FALSE(QFileInfo::exists(destination));
    EXPECT_TRUE(stagedFiles(m_dir.path()).isEmpty());
}

TEST_F(ImageExporterTest, ACancelAfterTheLogoStopsAtTheDrawingsCheck)
{
    const ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"));
    std::stop_source stop;
    ImageExporter::Operations operations;
    bool encoded = false;
    // Requests the stop but returns normally, ignoring the token, so the next check has to come
    // from the export itself.
    operations.loadLogo = [&stop](const std::optional<LogoConfiguration> &, std::stop_token) {
        stop.request_stop();
        return std::optional<PixelImage>();
    };
    // Writes nothing; it only records whether a cancelled job still reached the encoder.
    operations.encode = [&encoded](const PixelImage &, int, ImageFileFormat, const ImageEncodingOptions &,
                                   const FileSystemCalls &) { encoded = true; };
    const QString destination = path(QStringLiteral("framed.jpg"));

    EXPECT_THROW(ImageExporter::exportImage(photo, smallRecipe(), ExportSettings{}, QUrl::fromLocalFile(destination),
                                            false, stop.get_token(), operations),
                 CancellationError);
    EXPECT_FALSE(encoded);
    EXPECT_FALSE(QFileInfo::exists(destination));
}

TEST_F(ImageExporterTest, AJobPastItsLastCheckStillWritesItsFile)
{
    const ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"));
    std::stop_source stop;
    ImageExporter::Operations operations;
    operations.encode = [&stop](const PixelImage &image, int descriptor, ImageFileFormat format,
                                const ImageEncodingOptions &options, const FileSystemCalls &calls) {
        // The stop comes when encoding has begun, after the last point at which the job looks at
        // its token. The file is then encoded, placed and left complete, and no CancellationError
        // is thrown.
        stop.request_stop();
        ImageDestination::write(image, descriptor, format, options, calls);
    };
    const QString destination = path(QStringLiteral("framed.jpg"));

    ImageExporter::exportImage(photo, smallRecipe(), ExportSettings{}, QUrl::fromLocalFile(destination), false,
                               stop.get_token(), operations);

    EXPECT_TRUE(readJpegFile(destination).error.isEmpty());
    EXPECT_TRUE(stagedFiles(m_dir.path()).isEmpty());
}

} // namespace
