/*
 * Checks image encoding by writing generated pictures as JPEG, PNG, TIFF and HEIC, reading the
 * files back and comparing pixels, profile, alpha and metadata with what went in. The
 * parameterised tests run one body per FormatCase, which carries the reader and the tolerance that
 * suit its format; the plain tests cover what belongs to a single codec, such as JPEG tables or
 * PNG chunks. Write failures are provoked by replacing one function in FileSystemCalls or by
 * lowering a kernel limit. Writing to a path refuses an existing file, so a test that writes more
 * than once needs a new name for each file, inside its fixture's temporary folder.
 */
#include "Platform/ImageDestination.h"
#include "Platform/ColorProfile.h"
#include "Platform/ExifBlock.h"
#include "Platform/ImageEncodingError.h"
#include "Platform/PixelImage.h"
#include "Support/FileSystemFaults.h"
#include "Support/ImageFileReadBack.h"
#include "Support/TestSupport.h"
#include "Support/WrittenMetadataKeys.h"
#include "Support/ZoneAndLocale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <functional>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Tessary;
using namespace Tessary::Test;

namespace {

// The capture date is 14:07:09 in Berlin, and the metadata test runs under that same zone, so the
// text in the file must show the same clock time. The names hold letters outside ASCII to prove
// that text survives the trip through the file.
ImageFileMetadata fullMetadata()
{
    ImageFileMetadata metadata;
    metadata.cameraMake = QStringLiteral("Rivet");
    metadata.cameraModel = QStringLiteral("RX-9 Mark II");
    metadata.artist = QStringLiteral("Jörg Ærø");
    metadata.copyright = QStringLiteral("© 2024 Jörg Ærø");
    metadata.captureDate = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone(QByteArrayLiteral("Europe/Berlin")));
    return metadata;
}

// The default profile is Display P3 rather than sRGB, so a profile that was carried over can be
// told from the sRGB one given to images without a profile. Pass std::nullopt to get an image
// without a profile.
PixelImage opaqueImage(int width, int height, std::optional<ColorProfile> profile = ColorProfile::displayP3())
{
    return PixelImage(makePhotographicImage(width, height, 7), std::move(profile));
}

// Translucent, premultiplied: a gradient with alpha from 64 to 255 and a fully transparent corner.
PixelImage translucentImage(int width, int height)
{
    // Filled with straight alpha first, because the colour gradients are easier to state that way;
    // the conversion at the end multiplies the colours by alpha.
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // The divisor is kept at 1 or more so that an image one pixel wide does not divide by
            // zero. At width 40, x = 0 gives 64 below the corner and x = 39 gives 64 + 191 = 255.
            const int alpha = (x < 4 && y < 4) ? 0 : 64 + (x * 191) / std::max(1, width - 1);
            row[4 * x] = static_cast<uchar>((x * 255) / std::max(1, width - 1));
            row[4 * x + 1] = static_cast<uchar>((y * 255) / std::max(1, height - 1));
            row[4 * x + 2] = 90;
            row[4 * x + 3] = static_cast<uchar>(alpha);
        }
    }
    return PixelImage(image.convertToFormat(QImage::Format_RGBA8888_Premultiplied), ColorProfile::sRGB());
}

// Differences between two images in 8-bit channel levels, from 0 for equal to 255. The mean suits
// lossy formats, where single channels may stray; the maximum suits lossless ones.
struct PixelDifference
{
    double mean = 0;
    int maximum = 0;
};

// Compares premultiplied colour channels (and alpha when `withAlpha`).
PixelDifference compare(const QImage &expected, const QImage &actual, bool withAlpha)
{
    // Both sides are brought to one byte layout, so the loop can index four bytes per pixel
    // whatever format a reader returned. The loop runs over the size of the expected image, so
    // callers must have checked that both sizes agree.
    const QImage a = expected.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const QImage b = actual.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    PixelDifference difference;
    qint64 sum = 0;
    qint64 count = 0;
    const int channels = withAlpha ? 4 : 3;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *p = a.constScanLine(y);
        const uchar *q = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            for (int c = 0; c < channels; ++c) {
                const int d = std::abs(int(p[4 * x + c]) - int(q[4 * x + c]));
                difference.maximum = std::max(difference.maximum, d);
                sum += d;
                ++count;
            }
        }
    }
    // The count is zero for an empty image, which then reports no difference instead of dividing
    // by zero.
    difference.mean = count ? double(sum) / double(count) : 0;
    return difference;
}

// Drops the values, so that a test can compare which keys are present without regard to what they
// hold.
QSet<QString> keySet(const QMap<QString, QString> &map)
{
    return QSet<QString>(map.keyBegin(), map.keyEnd());
}

// Tag numbers used as keys into the parsed TIFF directories. The orientation tag is expected with
// and without metadata, so it appears in the expected set of both metadata tests.
constexpr int s_tiffOrientation = 274;
constexpr int s_tiffIcc = 34675;
constexpr int s_tiffExtraSamples = 338;

// One row of the format table: how to write the format, how to read it back, and how exact the
// result must be.
struct FormatCase
{
    // Doubles as the suffix of the test name and as the word expected in the error description, so
    // it must stay alphanumeric and match the format's name in that message.
    const char *name;
    ImageFileFormat format;
    // Takes a file path and reports trouble in the result's error text, which the tests check
    // before they trust the other fields.
    std::function<ImageFileReadBack(const QString &)> read;
    // Zero marks a lossless format and also switches on the check of the largest difference.
    double meanTolerance; // of the colour channels, on photographic content at quality 0.9
    // False for JPEG, where a translucent image is compared as if it lay over black.
    bool storesAlpha;
};

void PrintTo(const FormatCase &formatCase, std::ostream *stream)
{
    *stream << formatCase.name;
}

// What exiv2 reads. exiv2 0.27 misreads the item locations libheif writes (it ignores their base
// offset), so for HEIC it parses the EXIF block that libheif hands out.
QMap<QString, QString> exiv2Metadata(const FormatCase &formatCase, const QString &file)
{
    // Both branches give a map from exiv2 key names to text, with a failure reported under the key
    // "error", so the tests can treat the four formats alike.
    if (formatCase.format == ImageFileFormat::heic)
        return decodeExifBlock(readHeicFile(file).exif);
    return readMetadataWithExiv2(file);
}

// Runs each test body once per format. Googletest builds a new fixture for each run, so the
// formats do not share a folder and fixed file names cannot collide.
class ImageDestinationFormatTest : public ::testing::TestWithParam<FormatCase>
{
protected:
    QString path(const QString &name) const { return m_folder.filePath(name); }

    QTemporaryDir m_folder;
};

// Reads the file back and checks size, missing alpha, the exact profile bytes and the colour error
// against the format's own tolerance.
TEST_P(ImageDestinationFormatTest, WritesPixelsAndProfileAndNoAlphaForAnOpaqueImage)
{
    const FormatCase &param = GetParam();
    // Both sides of 61 × 37 are odd, so halved chroma does not divide evenly, and a single pixel
    // is the smallest image there is.
    for (const QSize size : {QSize(61, 37), QSize(1, 1)}) {
        const PixelImage image = opaqueImage(size.width(), size.height());
        const QString file = path(QStringLiteral("opaque-%1x%2").arg(size.width()).arg(size.height()));
        ImageEncodingOptions options;
        options.heicEncoderThreads = 1;
        ImageDestination::write(image, file, param.format, options);

        const ImageFileReadBack back = param.read(file);
        ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
        // Must stop the test on a mismatch, since the comparison below reads both images with the
        // dimensions of the first.
        ASSERT_EQ(back.image.size(), size);
        EXPECT_FALSE(back.hasAlpha);
        EXPECT_EQ(back.iccProfile, ColorProfile::displayP3().icc());
        const PixelDifference difference = compare(image.image(), back.image, false);
        EXPECT_LE(difference.mean, param.meanTolerance) << size.width() << "x" << size.height();
        // PNG and TIFF must give back the exact pixels. On a mismatch this line shows how far off
        // the worst channel is, which a mean close to zero would hide.
        if (param.meanTolerance == 0) {
            EXPECT_EQ(difference.maximum, 0);
        }
    }
}

// A missing profile is not left out of the file: the reader must find the bytes of the sRGB
// profile there.
TEST_P(ImageDestinationFormatTest, ImageWithoutProfileIsWrittenAsSRGB)
{
    const FormatCase &param = GetParam();
    const QString file = path(QStringLiteral("srgb"));
    ImageEncodingOptions options;
    options.heicEncoderThreads = 1;
    ImageDestination::write(opaqueImage(16, 16, std::nullopt), file, param.format, options);
    const ImageFileReadBack back = param.read(file);
    ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    EXPECT_EQ(back.iccProfile, ColorProfile::sRGB().icc());
}

// Guards against metadata that leaks as well as metadata that gets lost: the keys found are
// compared as a complete set, so one extra tag fails the test just as a missing one does.
TEST_P(ImageDestinationFormatTest, CarriesExactlyTheAllowedMetadataWithOrientationOne)
{
    const FormatCase &param = GetParam();
    // Has to be in force while the file is written, because the date is turned into local time
    // then. Under UTC the same moment would be written as 13:07:09.
    const ZoneAndLocale zone("Europe/Berlin", QLocale(QLocale::German, QLocale::Germany));
    const QString file = path(QStringLiteral("metadata"));
    ImageEncodingOptions options;
    options.metadata = fullMetadata();
    options.heicEncoderThreads = 1;
    ImageDestination::write(opaqueImage(24, 16), file, param.format, options);

    const QMap<QString, QString> read = exiv2Metadata(param, file);
    ASSERT_FALSE(read.contains(QStringLiteral("error"))) << read.value(QStringLiteral("error")).toStdString();
    QSet<QString> keys;
    // A key from another family, such as XMP or IPTC, would mean that metadata outside the EXIF
    // set had been written.
    for (auto it = read.begin(); it != read.end(); ++it) {
        EXPECT_TRUE(it.key().startsWith(QLatin1String("Exif."))) << "unexpected " << it.key().toStdString();
        keys.insert(it.key());
    }
    EXPECT_EQ(read.value(QStringLiteral("Exif.Image.Orientation")).toStdString(), "1");
    EXPECT_EQ(read.value(QStringLiteral("Exif.Image.Make")).toStdString(), "Rivet");
    EXPECT_EQ(read.value(QStringLiteral("Exif.Image.Model")).toStdString(), "RX-9 Mark II");
    EXPECT_EQ(read.value(QStringLiteral("Exif.Image.Artist")).toStdString(), "Jörg Ærø");
    EXPECT_EQ(read.value(QStringLiteral("Exif.Image.Copyright")).toStdString(), "© 2024 Jörg Ærø");
    EXPECT_EQ(read.value(QStringLiteral("Exif.Photo.DateTimeOriginal")).toStdString(), "2024:03:05 14:07:09");

    // A TIFF keeps these values in the file's own directories, among the tags that describe the
    // picture, so the set of exiv2 keys would differ from the other formats. The raw tag numbers
    // are compared instead.
    if (param.format == ImageFileFormat::tiff) {
        // The directories themselves: structure, the four texts, orientation, profile, EXIF link.
        QFile bytes(file);
        ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
        const TiffStructure tiff = parseTiffStructure(bytes.readAll());
        ASSERT_TRUE(tiff.error.isEmpty()) << tiff.error.toStdString();
        EXPECT_EQ(tiff.directoryCount, 1);
        // The tags any such file needs for its structure, joined with the four texts, orientation,
        // profile and the link to the EXIF directory. Whoever adds a written tag must add it here
        // too.
        QSet<int> expected = tiffStructureTags();
        expected.unite({271, 272, 315, 33432, s_tiffOrientation, s_tiffIcc, 34665});
        const auto firstKeys = tiff.firstDirectory.keys();
        EXPECT_EQ(QSet<int>(firstKeys.begin(), firstKeys.end()), expected);
        EXPECT_EQ(tiff.firstDirectory.value(s_tiffOrientation), QStringLiteral("1"));
        EXPECT_EQ(tiff.firstDirectory.value(271), QStringLiteral("Rivet"));
        const auto exifKeys = tiff.exifDirectory.keys();
        // The capture date is the single entry of the EXIF directory; the other texts belong to
        // the first directory.
        EXPECT_EQ(QSet<int>(exifKeys.begin(), exifKeys.end()), QSet<int>({36867}));
        EXPECT_EQ(tiff.exifDirectory.value(36867), QStringLiteral("2024:03:05 14:07:09"));
    } else {
        EXPECT_EQ(sortedKeysText(keys), sortedKeysText(writtenExifKeys()));
        // The embedded block itself, as the codec library hands it out.
        const ImageFileReadBack back = param.read(file);
        ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
        EXPECT_EQ(sortedKeysText(keySet(decodeExifBlock(back.exif))), sortedKeysText(writtenExifKeys()));
        // An EXIF block is laid out as a small TIFF file, so the same parser reads it. Its first
        // directory has no structure or profile tags, unlike that of a real TIFF.
        const TiffStructure block = parseTiffStructure(back.exif);
        ASSERT_TRUE(block.error.isEmpty()) << block.error.toStdString();
        const auto firstKeys = block.firstDirectory.keys();
        EXPECT_EQ(QSet<int>(firstKeys.begin(), firstKeys.end()),
                  QSet<int>({s_tiffOrientation, 271, 272, 315, 33432, 34665}));
    }
}

// Covers both kinds of absence: fields never set, and a camera make that is set but empty. Neither
// may leave an entry in the file, while the orientation is still written.
TEST_P(ImageDestinationFormatTest, WithoutMetadataSaysOnlyOrientationOne)
{
    const FormatCase &param = GetParam();
    const QString file = path(QStringLiteral("bare"));
    ImageEncodingOptions options;
    options.metadata.cameraMake = QString(); // known but empty: left out
    options.heicEncoderThreads = 1;
    ImageDestination::write(opaqueImage(16, 16), file, param.format, options);

    const QMap<QString, QString> read = exiv2Metadata(param, file);
    ASSERT_FALSE(read.contains(QStringLiteral("error"))) << read.value(QStringLiteral("error")).toStdString();
    EXPECT_EQ(read.value(QStringLiteral("Exif.Image.Orientation")).toStdString(), "1");
    // Checked key by key because for TIFF exiv2 also lists the structural tags, which are allowed.
    // The exact set of keys is compared further down, in the way that suits each format.
    for (const QString &key : writtenExifKeys()) {
        if (key != QLatin1String("Exif.Image.Orientation")) {
            EXPECT_FALSE(read.contains(key)) << key.toStdString();
        }
    }
    if (param.format == ImageFileFormat::tiff) {
        QFile bytes(file);
        ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
        const TiffStructure tiff = parseTiffStructure(bytes.readAll());
        QSet<int> expected = tiffStructureTags();
        expected.unite({s_tiffOrientation, s_tiffIcc});
        const auto firstKeys = tiff.firstDirectory.keys();
        EXPECT_EQ(QSet<int>(firstKeys.begin(), firstKeys.end()), expected);
    } else {
        EXPECT_EQ(sortedKeysText(keySet(read)), "Exif.Image.Orientation");
    }
}

// Splits into three expectations: JPEG must match the image over black, HEIC may differ by a small
// mean, and PNG and TIFF must agree within one level per channel.
TEST_P(ImageDestinationFormatTest, TranslucentPixelsKeepTheirAlphaWhereTheFormatHasIt)
{
    const FormatCase &param = GetParam();
    const PixelImage image = translucentImage(40, 24);
    const QString file = path(QStringLiteral("translucent"));
    ImageEncodingOptions options;
    // The best quality keeps the loss of JPEG and HEIC small enough for a mean limit of 2.0, which
    // is tighter than their tolerances at quality 0.9.
    options.quality = 1.0;
    options.heicEncoderThreads = 1;
    ImageDestination::write(image, file, param.format, options);

    const ImageFileReadBack back = param.read(file);
    ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    ASSERT_EQ(back.image.size(), image.image().size());
    if (!param.storesAlpha) {
        // JPEG drops alpha: what is left is the premultiplied colour, the image over black.
        QImage overBlack = image.image().copy();
        // Setting alpha to 255 and leaving the colours alone is the same as painting over black: a
        // premultiplied value already holds colour times alpha, and black adds nothing. Straight
        // 200 at alpha 128 is stored as 100 and stays 100.
        for (int y = 0; y < overBlack.height(); ++y) {
            uchar *row = overBlack.scanLine(y);
            for (int x = 0; x < overBlack.width(); ++x)
                row[4 * x + 3] = 255;
        }
        EXPECT_LE(compare(overBlack, back.image, false).mean, 2.0);
        // The checks that follow all concern stored alpha, which this format does not have.
        return;
    }
    EXPECT_TRUE(back.hasAlpha);
    // Associated alpha means that the colour samples are stored premultiplied, and the four
    // samples are red, green, blue and alpha.
    if (param.format == ImageFileFormat::tiff) {
        EXPECT_TRUE(back.tiffAssociatedAlpha);
        EXPECT_EQ(back.tiffSamplesPerPixel, 4);
    }
    const PixelDifference difference = compare(image.image(), back.image, true);
    if (param.format == ImageFileFormat::heic) {
        EXPECT_LE(difference.mean, 2.0);
    } else {
        // Straight alpha round trip: at most one level off once premultiplied again.
        EXPECT_LE(difference.maximum, 1);
    }
    // This pixel lies in the 4 × 4 corner that was made fully transparent, so its alpha must come
    // back as exactly zero, even from lossy HEIC.
    EXPECT_EQ(qAlpha(back.image.pixel(0, 0)), 0);
}

// Three failures in turn: a target that exists, a folder that does not, and an image without
// pixels. Each must throw, and the existing file must keep its content.
TEST_P(ImageDestinationFormatTest, NeverWritesThroughAnExistingFileAndLeavesNothingOnFailure)
{
    const FormatCase &param = GetParam();
    const QString existing = path(QStringLiteral("existing"));
    {
        // Lives in a block of its own so that the file is flushed and closed before the encoder
        // meets it.
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    try {
        ImageDestination::write(opaqueImage(8, 8), existing, param.format, {});
        // Reached when no exception was thrown; FAIL also leaves the test, so the content check
        // below is not run on a file that was overwritten.
        FAIL() << "wrote over an existing file";
    } catch (const ImageEncodingError &error) {
        EXPECT_EQ(error.format(), param.format);
        EXPECT_FALSE(error.detail().isEmpty());
    }
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep me"));

    // The parent folder is missing, so the file cannot be created at all.
    const QString missingFolder = path(QStringLiteral("no such folder/out"));
    EXPECT_THROW(ImageDestination::write(opaqueImage(8, 8), missingFolder, param.format, {}), ImageEncodingError);

    const QString empty = path(QStringLiteral("empty"));
    // A default PixelImage has nothing to encode, and the failure must not leave an empty file
    // behind.
    EXPECT_THROW(ImageDestination::write(PixelImage(), empty, param.format, {}), ImageEncodingError);
    EXPECT_FALSE(QFile::exists(empty));
}

// Covers the overload that takes a descriptor: the caller opens and closes the file, and the
// encoder sends its output through the given calls.
TEST_P(ImageDestinationFormatTest, WritesIntoAnOpenFileThroughTheCallsAndLeavesItOpen)
{
    const FormatCase &param = GetParam();
    const QString file = path(QStringLiteral("open"));
    // O_EXCL makes the open fail if the file is already there, so the bytes found later can only
    // come from this test.
    const int descriptor = FileSystemCalls::systemOpen(file, O_RDWR | O_CREAT | O_EXCL);
    ASSERT_GE(descriptor, 0);
    qint64 written = 0;
    FileSystemCalls calls;
    // Passes the data on to the real write and adds up what was accepted. A result below zero is
    // an error, not a size, so it counts as nothing. The counter is captured by reference and has
    // to outlive the calls object.
    calls.write = [&written](int to, const char *data, qint64 size) {
        const qint64 result = FileSystemCalls::systemWrite(to, data, size);
        written += std::max<qint64>(result, 0);
        return result;
    };
    ImageDestination::write(opaqueImage(40, 30), descriptor, param.format, {}, calls);
    // Asking for the descriptor's flags gives -1 once it has been closed, which shows whether the
    // encoder closed a descriptor it does not own.
    EXPECT_NE(::fcntl(descriptor, F_GETFD), -1) << "the descriptor stays the caller's";
    struct stat status;
    ASSERT_EQ(::fstat(descriptor, &status), 0);
    // TIFF writes its header again at the end: at least every byte went through the calls.
    EXPECT_GE(written, status.st_size);
    ASSERT_EQ(::close(descriptor), 0);
    const ImageFileReadBack back = param.read(file);
    ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    EXPECT_EQ(back.image.size(), QSize(40, 30));
}

// Writes the image once to learn its size, then again with room for fewer bytes than that.
// Wherever the space runs out, the encoder must throw and remove the partial file.
TEST_P(ImageDestinationFormatTest, AFullVolumeFailsAtAnyPointAndLeavesNothing)
{
    const FormatCase &param = GetParam();
    const PixelImage image = opaqueImage(64, 48);
    const QString complete = path(QStringLiteral("complete"));
    ImageDestination::write(image, complete, param.format, {});
    const qint64 size = QFileInfo(complete).size();
    // Keeps the budget of 100 below the size of the file; otherwise that round would succeed and
    // the test would blame the encoder.
    ASSERT_GT(size, 100);
    // From no byte at all, through the header and the middle, to a single byte short, where the
    // error may show only while the file is being finished.
    for (const qint64 budget : {qint64(0), qint64(1), qint64(100), size / 2, size - 1}) {
        SCOPED_TRACE(budget);
        FileSystemCalls calls;
        calls.write = failingWritesAfter(budget, ENOSPC);
        const QString file = path(QStringLiteral("full-%1").arg(budget));
        try {
            ImageDestination::write(image, file, param.format, {}, calls);
            ADD_FAILURE() << "reported success on a full volume";
        } catch (const ImageEncodingError &error) {
            EXPECT_EQ(error.format(), param.format);
        }
        EXPECT_FALSE(QFile::exists(file));
    }
}

// Lets the kernel refuse the write instead of a replaced function, so the path through the real
// system calls is covered too.
TEST_P(ImageDestinationFormatTest, TheFileSizeLimitFailsTheWrite)
{
    // EFBIG from the kernel itself, as on a volume with a quota; the signal would end the process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    // Lowers the soft limit and keeps the hard one, because a process without privileges may raise
    // the soft limit again only up to the hard one. A 200 × 150 picture needs more than 2000 bytes
    // in the formats tested.
    limited.rlim_cur = 2000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const QString file = path(QStringLiteral("limited"));
    // The outcome is kept in a flag so that the limit and the signal handler are restored before
    // it is checked. Both belong to the whole process and would otherwise affect later tests and
    // the test runner's own output files.
    bool failed = false;
    try {
        ImageDestination::write(opaqueImage(200, 150), file, GetParam().format, {});
    } catch (const ImageEncodingError &) {
        failed = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_P(ImageDestinationFormatTest, EncodingErrorNamesTheFormat)
{
    // The detail text must stay out of the description: the expected message names the format and
    // nothing else.
    const ImageEncodingError error(GetParam().format, QStringLiteral("disk full"));
    EXPECT_EQ(error.errorDescription(),
              QStringLiteral("The ") + QString::fromLatin1(GetParam().name)
                  + QStringLiteral(" image could not be encoded."));
}

// The lossy formats get a mean tolerance in channel levels, 6.0 for JPEG and 4.0 for HEIC, while
// PNG and TIFF must match exactly.
INSTANTIATE_TEST_SUITE_P(Formats, ImageDestinationFormatTest,
                         ::testing::Values(FormatCase{"JPEG", ImageFileFormat::jpeg, readJpegFile, 6.0, false},
                                           FormatCase{"PNG", ImageFileFormat::png, readPngFile, 0.0, true},
                                           FormatCase{"TIFF", ImageFileFormat::tiff, readTiffFile, 0.0, true},
                                           FormatCase{"HEIC", ImageFileFormat::heic, readHeicFile, 4.0, true}),
                         [](const ::testing::TestParamInfo<FormatCase> &formatCase) {
                             return std::string(formatCase.param.name);
                         });

// For tests tied to one codec or to a helper of the encoder. They need no format parameter.
class ImageDestinationTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_folder.filePath(name); }

    ImageFileReadBack writeJpeg(double quality, const std::optional<ColorProfile> &profile = std::nullopt)
    {
        // The counter gives each call a new name, q0, q1 and so on, because one test writes
        // several files and an existing file would be refused.
        const QString file = path(QStringLiteral("q%1").arg(m_count++));
        ImageEncodingOptions options;
        options.quality = quality;
        ImageDestination::write(opaqueImage(32, 32, profile), file, ImageFileFormat::jpeg, options);
        return readJpegFile(file);
    }

    QTemporaryDir m_folder;
    int m_count = 0;
};

// Looks at the quantization table in the file rather than at its size, since the table shows
// directly which library quality was used.
TEST_F(ImageDestinationTest, JpegQualityIsClampedOntoTheLibraryScale)
{
    // At libjpeg's highest quality all 64 entries of the table are 1. A quality above 1 and one
    // that is not a number must both end up there, while a negative one gives the same table as 0.
    const QList<int> best(64, 1);
    EXPECT_EQ(writeJpeg(1.3).jpegLumaQuantization, best);
    EXPECT_EQ(writeJpeg(1.0).jpegLumaQuantization, best);
    EXPECT_EQ(writeJpeg(std::nan("")).jpegLumaQuantization, best);
    EXPECT_EQ(writeJpeg(-0.2).jpegLumaQuantization, writeJpeg(0.0).jpegLumaQuantization);
    EXPECT_NE(writeJpeg(0.5).jpegLumaQuantization, writeJpeg(0.9).jpegLumaQuantization);

    // The scale runs from 0 to 100 with rounding to the nearest step: 0.904 becomes 90 and 0.905
    // becomes 91. Values outside the range land on its ends, -1 on 0 and 7 on 100.
    EXPECT_EQ(ImageDestination::codecQuality(0.9), 90);
    EXPECT_EQ(ImageDestination::codecQuality(0.904), 90);
    EXPECT_EQ(ImageDestination::codecQuality(0.905), 91);
    EXPECT_EQ(ImageDestination::codecQuality(-1), 0);
    EXPECT_EQ(ImageDestination::codecQuality(7), 100);
}

// The pairs are the horizontal and vertical sampling factors of luma and the two chroma
// components. With {2, 2} for luma, chroma has half the resolution both ways; with {1, 1}
// throughout it is stored in full. 0.94 and 0.95 are neighbouring steps around the switch.
TEST_F(ImageDestinationTest, JpegChromaIsHalvedBelowQualityNinetyFive)
{
    using Sampling = QList<QPair<int, int>>;
    EXPECT_EQ(writeJpeg(0.9).jpegSampling, Sampling({{2, 2}, {1, 1}, {1, 1}}));
    EXPECT_EQ(writeJpeg(0.94).jpegSampling, Sampling({{2, 2}, {1, 1}, {1, 1}}));
    EXPECT_EQ(writeJpeg(0.95).jpegSampling, Sampling({{1, 1}, {1, 1}, {1, 1}}));
}

// A JPEG marker segment cannot exceed 65,535 bytes. Without the length field and the ICC header,
// 65,519 are left for the profile, so the 150,000 added bytes and the profile in front of them
// take three markers.
TEST_F(ImageDestinationTest, JpegSplitsALargeProfileOverSeveralMarkers)
{
    QByteArray icc = ColorProfile::sRGB().icc();
    icc.append(QByteArray(150'000, '\x5a')); // bytes past the declared size are carried as they are
    const ImageFileReadBack back = writeJpeg(0.9, ColorProfile(icc, ColorProfile::Model::rgb, QStringLiteral("Big")));
    ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    EXPECT_EQ(back.jpegIccMarkerCount, 3);
    EXPECT_EQ(back.iccProfile, icc);
}

// A PNG reader needs the colour profile before the pixels, so the order of the chunks matters as
// well as their presence.
TEST_F(ImageDestinationTest, PngUsesTheStandardChunksBeforeTheImageData)
{
    const QString file = path(QStringLiteral("chunks.png"));
    ImageEncodingOptions options;
    options.metadata = fullMetadata();
    ImageDestination::write(opaqueImage(8, 8), file, ImageFileFormat::png, options);
    const ImageFileReadBack back = readPngFile(file);
    ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    const qsizetype data = back.pngChunks.indexOf("IDAT");
    ASSERT_GT(data, 0);
    // A missing chunk has index -1 and index 0 belongs to the header chunk, so a result above zero
    // shows that the chunk is there, and the second half that it precedes the pixels.
    EXPECT_TRUE(back.pngChunks.indexOf("iCCP") > 0 && back.pngChunks.indexOf("iCCP") < data);
    EXPECT_TRUE(back.pngChunks.indexOf("eXIf") > 0 && back.pngChunks.indexOf("eXIf") < data);
    EXPECT_FALSE(back.pngChunks.contains("tEXt") || back.pngChunks.contains("zTXt") || back.pngChunks.contains("iTXt"));
}

// HEIF can describe colour by an ICC profile or by nclx code points. The file must carry just the
// profile, so a reader has no second description to choose from.
TEST_F(ImageDestinationTest, HeicWritesTheProfileAloneWithoutAnNclxBox)
{
    const QString file = path(QStringLiteral("profile.heic"));
    ImageEncodingOptions options;
    options.heicEncoderThreads = 1;
    ImageDestination::write(opaqueImage(16, 16), file, ImageFileFormat::heic, options);
    const ImageFileReadBack back = readHeicFile(file);
    ASSERT_TRUE(back.error.isEmpty()) << back.error.toStdString();
    EXPECT_EQ(back.iccProfile, ColorProfile::displayP3().icc());
    EXPECT_FALSE(back.heicHasNclx);
}

struct DateCase
{
    const char *name;
    QDateTime date;
    // The EXIF form "YYYY:MM:DD hh:mm:ss" in Berlin time, or no text for an invalid date.
    const char *expected;
};

class ExifDateTextTest : public ::testing::TestWithParam<DateCase>
{ };

TEST_P(ExifDateTextTest, IsWrittenInTheLocalZoneWhateverTheLocale)
{
    // Arabic as used in Egypt has its own digits, so a text formatted through the default locale
    // would differ from the plain ASCII digits expected here.
    const ZoneAndLocale zone("Europe/Berlin", QLocale(QLocale::Arabic, QLocale::Egypt));
    EXPECT_EQ(ExifBlock::dateTimeText(GetParam().date), QString::fromLatin1(GetParam().expected));
}

// Berlin is one hour ahead of UTC in winter and two in summer: 13:07:09 becomes 14:07:09, and
// 22:30 on 1 July becomes 00:30 on 2 July. 20:00:59 in New York on New Year's Eve is 01:00:59 UTC
// and so 02:00:59 in the next year. Year 987 is padded to four digits.
INSTANTIATE_TEST_SUITE_P(
    Dates, ExifDateTextTest,
    ::testing::Values(
        DateCase{"LocalWinter", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::LocalTime), "2024:03:05 14:07:09"},
        DateCase{"UtcWinter", QDateTime(QDate(2024, 3, 5), QTime(13, 7, 9), Qt::UTC), "2024:03:05 14:07:09"},
        DateCase{"UtcSummer", QDateTime(QDate(2024, 7, 1), QTime(22, 30, 0), Qt::UTC), "2024:07:02 00:30:00"},
        DateCase{"OtherZone",
                 QDateTime(QDate(2023, 12, 31), QTime(20, 0, 59), QTimeZone(QByteArrayLiteral("America/New_York"))),
                 "2024:01:01 02:00:59"},
        DateCase{"EarlyYear", QDateTime(QDate(987, 6, 5), QTime(4, 3, 2), Qt::LocalTime), "0987:06:05 04:03:02"},
        DateCase{"Invalid", QDateTime(), ""}),
    [](const ::testing::TestParamInfo<DateCase> &dateCase) { return std::string(dateCase.param.name); });

} // namespace

// Records the ranges handed to startWriteback and checks that they cover the file from its start
// without gaps or overlaps, up to a remainder smaller than 2 MiB.
TEST_F(ImageDestinationTest, ALargeFileIsHandedToTheDeviceInPartsWhileItIsWritten)
{
    const QString file = path(QStringLiteral("large.png"));
    QList<std::pair<qint64, qint64>> ranges;
    FileSystemCalls calls;
    // Returns 0 as for success without asking the system for anything, so the test sees the ranges
    // but does not depend on the device.
    calls.startWriteback = [&ranges](int, qint64 offset, qint64 length) {
        ranges.append({offset, length});
        return 0;
    };
    ImageDestination::write(opaqueImage(2000, 1600), file, ImageFileFormat::png, {}, calls);
    const qint64 size = QFileInfo(file).size();
    // The picture must compress to more than 3 MiB. With less than 2 MiB allowed to remain, that
    // leaves more than 1 MiB that has to be handed over while writing.
    ASSERT_GT(size, 3 << 20);
    ASSERT_FALSE(ranges.isEmpty());
    // The end of the previous range, which is where the next one must start.
    qint64 next = 0;
    for (const auto &[offset, length] : ranges) {
        EXPECT_EQ(offset, next) << "parts follow each other from the start";
        EXPECT_GE(length, 1 << 20);
        next = offset + length;
    }
    EXPECT_LE(next, size);
    EXPECT_GT(next, size - (2 << 20)) << "no more than the last part is left to the flush";
}
