/*
 * Exercises the logo store on real files: importing a logo as a copy under a new name, and loading
 * that copy through a decoder and an in-memory cache. A fixture gives a test its own temporary
 * folder, with sources on one side and the store on the other; helpers either import a file or
 * place one directly in the store, which lets the load path be tested without the import checks.
 * References tie the two halves together, since an import returns one and a load takes one.
 * Several cache tests change or delete the stored file between loads, so the order of their steps
 * is what they test.
 */
#include "Persistence/ManagedLogoStore.h"

#include "Persistence/FileOperationError.h"
#include "Persistence/LogoAssetError.h"
#include "Platform/CancellationError.h"
#include "Platform/ColorProfile.h"
#include "Shared/UserFacingError.h"
#include "Support/FileSizeLimit.h"
#include "Support/ImageFixtures.h"
#include "Support/LogoFixtures.h"
#include "Support/ScopedDataHome.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Tessary;
using namespace Tessary::Test;

namespace {

QUrl fileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

// A file that cannot be opened gives an empty array, just like an empty file, so a comparison
// means something only when one side is known to have content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden names are included because unfinished copies start with a dot; without that flag the
// checks for leftovers would miss them.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// Runs `call` and returns the LogoAssetError it throws; fails the test otherwise.
std::optional<LogoAssetError> logoErrorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const LogoAssetError &error) {
        return error;
    } catch (const std::exception &other) {
        // Recorded without aborting, since this function returns a value. Callers must therefore
        // assert has_value() before they dereference the result.
        ADD_FAILURE() << "another error: " << other.what();
        return std::nullopt;
    }
    ADD_FAILURE() << "no error";
    return std::nullopt;
}

// SetUp creates the source folder but not the store. Tests of refused imports rely on this: they
// check that the store folder still does not exist afterwards.
class ManagedLogoStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // An empty name gives the path of the source folder itself.
        ASSERT_TRUE(QDir().mkpath(sourcePath("")));
    }

    QString sourcePath(const QString &name) const { return m_dir.filePath("sources/" + name); }
    // Two levels deep, and neither exists at first, so a successful first import has to create the
    // parent as well.
    QString managedPath() const { return m_dir.filePath("store/Logos"); }
    QUrl managedUrl() const { return fileUrl(managedPath()); }

    // A file placed in the store directly, as an earlier import would have left it.
    LogoAssetReference placeInStore(const QString &name, const std::function<bool(const QString &)> &write)
    {
        // EXPECT and not ASSERT, because the fatal form can be used only in functions that return
        // void.
        EXPECT_TRUE(QDir().mkpath(managedPath()));
        EXPECT_TRUE(write(QDir(managedPath()).filePath(name)));
        // The id is random and unrelated to the file name, so loads of such a reference depend on
        // the managed file name.
        return LogoAssetReference{QUuid::createUuid(), "logo", name};
    }

    LogoAssetReference placePng(const QString &name, QColor color, int width = 40, int height = 20)
    {
        return placeInStore(
            name, [&](const QString &path) { return writeLogoPng(path, makeSolidImage(width, height, color)); });
    }

    // Replaces the file's content while the reference stays the same. A later load then shows by
    // its colour whether it read the disk or the cache. An assertion failing here leaves just this
    // helper, not the calling test.
    void overwrite(const LogoAssetReference &reference, QColor color)
    {
        ASSERT_TRUE(
            writeLogoPng(QDir(managedPath()).filePath(reference.managedFilename), makeSolidImage(40, 20, color)));
    }

    // Samples the centre, away from edges that scaling could blend. With the default maximum, the
    // load uses the same size as drawing does.
    QColor loadedColor(const LogoAssetReference &reference, qint64 maximum = ManagedLogoStore::drawingDimension)
    {
        const PixelImage image = ManagedLogoStore::load(reference, maximum, managedUrl());
        return image.image().pixelColor(image.width() / 2, image.height() / 2);
    }

    // Removes the folder and its content when the fixture is destroyed.
    QTemporaryDir m_dir;
};

// -- Importing ------------------------------------------------------------------------------------

struct ImportCase
{
    std::string name;
    QString fileName;
    // Writes the source file.
    std::function<bool(const QString &)> write;
    // The extension of the copy, or empty when the import must fail with `error`.
    QString extension;
    // The source's file name without its last extension: my.logo.v2.png gives my.logo.v2, and LOGO
    // stays as it is.
    QString displayName;
    // Looked at only in rows whose extension is empty; the accepted rows leave the default.
    LogoAssetError::Kind error = LogoAssetError::Kind::malformed;
};

void PrintTo(const ImportCase &c, std::ostream *os)
{
    *os << c.name;
}

// The shared fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would add a second Test base.
class ManagedLogoStoreImportTest
    : public ManagedLogoStoreTest
    , public ::testing::WithParamInterface<ImportCase>
{ };

TEST_P(ManagedLogoStoreImportTest, CopiesAcceptedLogosUnderANewNameAndNothingElse)
{
    const ImportCase &c = GetParam();
    const QString source = sourcePath(c.fileName);
    ASSERT_TRUE(c.write(source));

    if (c.extension.isEmpty()) {
        const auto error = logoErrorOf([&] { ManagedLogoStore::importAsset(fileUrl(source), managedUrl()); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), c.error);
        // A refused file must be rejected before the store folder is created, not cleaned up
        // afterwards.
        EXPECT_FALSE(QFileInfo::exists(managedPath()));
        return;
    }

    const LogoAssetReference reference = ManagedLogoStore::importAsset(fileUrl(source), managedUrl());
    const QString expectedName = reference.id.toString(QUuid::WithoutBraces).toUpper() + "." + c.extension;
    EXPECT_EQ(reference.managedFilename, expectedName);
    // The expected name above is built from the id that the import itself returned. This checks
    // the shape independently: upper-case hexadecimal groups of 8, 4, 4, 4 and 12, then a
    // lower-case extension.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.[a-z]+$")
                    .match(reference.managedFilename)
                    .hasMatch());
    EXPECT_EQ(reference.displayName, c.displayName);
    // Hidden entries count as well, so this also shows that no temporary file was left behind.
    EXPECT_EQ(entries(managedPath()), QStringList{expectedName});
    // The copy is byte for byte; nothing is re-encoded on the way in.
    EXPECT_EQ(readAll(QDir(managedPath()).filePath(expectedName)), readAll(source));
    // The copy loads.
    EXPECT_FALSE(ManagedLogoStore::load(reference, 100, managedUrl()).isNull());
}

const QColor brandRed(200, 30, 40);

// The content decides the type, not the name: PNG data called badge.jpg is stored with a png
// extension, and mark.tif becomes tiff. The refusals come in two kinds. Recognisable formats that
// logos may not use, such as JPEG, GIF and SVG, are unsupported, while plain text, an empty file
// and damaged PNG or PDF data are malformed.
INSTANTIATE_TEST_SUITE_P(
    Files, ManagedLogoStoreImportTest,
    ::testing::Values(
        ImportCase{"PngWithUpperCaseExtension", "logo.PNG",
                   [](const QString &p) { return writeLogoPng(p, makeSolidImage(30, 10, brandRed)); }, "png", "logo"},
        ImportCase{"TiffNamedTif", "mark.tif",
                   [](const QString &p) { return writeLogoTiff(p, makeSolidImage(30, 10, brandRed)); }, "tiff", "mark"},
        ImportCase{"PngNamedJpg", "badge.jpg",
                   [](const QString &p) { return writeLogoPng(p, makeSolidImage(30, 10, brandRed)); }, "png", "badge"},
        ImportCase{"Pdf", "brand.pdf", [](const QString &p) { return writeLogoPdf(p, QSizeF(144, 72), brandRed); },
                   "pdf", "brand"},
        ImportCase{"DotsInTheName", "my.logo.v2.png",
                   [](const QString &p) { return writeLogoPng(p, makeSolidImage(3, 3, brandRed)); }, "png",
                   "my.logo.v2"},
        ImportCase{"NameWithoutExtension", "LOGO",
                   [](const QString &p) { return writeLogoPng(p, makeSolidImage(3, 3, brandRed)); }, "png", "LOGO"},
        ImportCase{"Jpeg", "photo.jpg",
                   [](const QString &p) { return makeSolidImage(30, 10, brandRed).save(p, "JPG"); }, "", "",
                   LogoAssetError::Kind::unsupportedType},
        ImportCase{"Gif", "anim.gif",
                   [](const QString &p) { return writeLogoBytes(p, QByteArray("GIF89a\x01\0\x01\0", 10)); }, "", "",
                   LogoAssetError::Kind::unsupportedType},
        ImportCase{"Svg", "vector.svg",
                   [](const QString &p) {
                       return writeLogoBytes(p,
                                             "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                             "width=\"10\" height=\"10\"><rect width=\"10\" height=\"10\"/></svg>\n");
                   },
                   "", "", LogoAssetError::Kind::unsupportedType},
        ImportCase{"Text", "notes.png", [](const QString &p) { return writeLogoBytes(p, "just some words\n"); }, "", "",
                   LogoAssetError::Kind::malformed},
        ImportCase{"EmptyFile", "empty.png", [](const QString &p) { return writeLogoBytes(p, QByteArray()); }, "", "",
                   LogoAssetError::Kind::malformed},
        ImportCase{"DamagedPng", "broken.png",
                   [](const QString &p) { return writeLogoBytes(p, logoPngHeader(30, 10) + QByteArray(64, 'x')); }, "",
                   "", LogoAssetError::Kind::malformed},
        ImportCase{"DamagedPdf", "broken.pdf",
                   [](const QString &p) { return writeLogoBytes(p, "%PDF-1.4\ngarbage\n"); }, "", "",
                   LogoAssetError::Kind::malformed}),
    [](const ::testing::TestParamInfo<ImportCase> &param) { return param.param.name; });

// Imports are not deduplicated by content or by source path, so each reference has a file of its
// own.
TEST_F(ManagedLogoStoreTest, ImportingTheSameFileTwiceMakesTwoCopies)
{
    const QString source = sourcePath("logo.png");
    ASSERT_TRUE(writeLogoPng(source, makeSolidImage(8, 8, brandRed)));
    const LogoAssetReference first = ManagedLogoStore::importAsset(fileUrl(source), managedUrl());
    const LogoAssetReference second = ManagedLogoStore::importAsset(fileUrl(source), managedUrl());
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first.managedFilename, second.managedFilename);
    EXPECT_EQ(entries(managedPath()).size(), 2);
}

TEST_F(ManagedLogoStoreTest, AFolderOrAMissingFileIsRefused)
{
    // A folder exists but holds no image, so it counts as a malformed logo; the missing file below
    // is a file operation error instead.
    const auto folderError = logoErrorOf([&] { ManagedLogoStore::importAsset(fileUrl(sourcePath("")), managedUrl()); });
    ASSERT_TRUE(folderError.has_value());
    EXPECT_EQ(*folderError, LogoAssetError::malformed());

    EXPECT_THROW(ManagedLogoStore::importAsset(fileUrl(sourcePath("missing.png")), managedUrl()), FileOperationError);
    EXPECT_FALSE(QFileInfo::exists(managedPath()));
}

TEST_F(ManagedLogoStoreTest, AStoreThatCannotBeCreatedFailsWithTheFileError)
{
    const QString source = sourcePath("logo.png");
    ASSERT_TRUE(writeLogoPng(source, makeSolidImage(8, 8, brandRed)));
    // A regular file stands where the store's parent folder would have to be, so creating the
    // folder fails whatever the user's permissions are.
    ASSERT_TRUE(writeLogoBytes(m_dir.filePath("plain"), "x"));
    try {
        ManagedLogoStore::importAsset(fileUrl(source), fileUrl(m_dir.filePath("plain/Logos")));
        ADD_FAILURE() << "no error";
    } catch (const FileOperationError &error) {
        EXPECT_EQ(error.operation(), FileOperationError::Operation::createFolder);
        // The message names the folder by its last component, not by its full path. Only the start
        // is compared, leaving the system's cause open.
        EXPECT_TRUE(UserFacingError::message(error).startsWith("The folder “Logos” couldn’t be created"));
    }
}

TEST_F(ManagedLogoStoreTest, ACopyThatDoesNotFitLeavesNothingInTheStore)
{
    const QString source = sourcePath("logo.png");
    // Photographic content compresses poorly, which gives a file large enough for half its size to
    // be a useful limit.
    ASSERT_TRUE(writeLogoPng(source, makePhotographicImage(300, 300)));
    const qint64 size = QFileInfo(source).size();
    // Created up front, so that the later check for an empty folder looks at one that exists.
    ASSERT_TRUE(QDir().mkpath(managedPath()));
    try {
        // The volume fills up halfway through the copy.
        const ScopedFileSizeLimit limit(size / 2);
        ASSERT_TRUE(limit.isActive());
        ManagedLogoStore::importAsset(fileUrl(source), managedUrl());
        ADD_FAILURE() << "no error";
    } catch (const FileOperationError &error) {
        EXPECT_EQ(error.operation(), FileOperationError::Operation::copy);
        // EFBIG is what a write beyond the process's file size limit reports. It must reach the
        // caller as the reason for the failed copy.
        EXPECT_EQ(error.reason(), FileOperationError::reasonForErrno(EFBIG));
    }
    EXPECT_TRUE(entries(managedPath()).isEmpty());

    // The limit object was destroyed when the exception left the try block, so the same import now
    // succeeds and shows that the failure left nothing in its way.
    const LogoAssetReference reference = ManagedLogoStore::importAsset(fileUrl(source), managedUrl());
    EXPECT_EQ(entries(managedPath()), QStringList{reference.managedFilename});
    EXPECT_EQ(readAll(QDir(managedPath()).filePath(reference.managedFilename)), readAll(source));
}

TEST_F(ManagedLogoStoreTest, AnImportRemovesThePartCopiesThatKilledImportsLeftAndNothingElse)
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The form of an unfinished copy: a dot, an upper-case UUID, one of the three stored
    // extensions, a hyphen with twelve hexadecimal digits, and .tmp.
    const QStringList stale{"." + uuid + ".png-0123456789ab.tmp", "." + uuid + ".tiff-0123456789ab.tmp",
                            "." + uuid + ".pdf-0123456789ab.tmp"};
    // Fits the same pattern as the stale names. Only the lock taken below keeps it from being
    // removed.
    const QString held = "." + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".png-0123456789ab.tmp";
    // Near misses of that pattern, such as a lower-case UUID, a gif extension, no random part, no
    // leading dot, braces, or something after .tmp. Widening the cleanup pattern would delete one
    // of them and fail the test.
    const QStringList kept{
        uuid + ".png", // an earlier import's copy
        "." + uuid.toLower() + ".png-0123456789ab.tmp",
        "." + uuid + ".gif-0123456789ab.tmp",
        "." + uuid + ".png.tmp",
        uuid + ".png-0123456789ab.tmp",
        ".{" + uuid + "}.png-0123456789ab.tmp",
        ".presets.json-0123456789ab.tmp",
        "." + uuid + ".png-0123456789ab.tmp.part",
        "notes.txt",
    };
    ASSERT_TRUE(QDir().mkpath(managedPath()));
    for (const QString &name : stale + kept)
        ASSERT_TRUE(writeLogoBytes(QDir(managedPath()).filePath(name), "x")) << name.toStdString();
    // Another import still writing its copy holds its file's lock.
    const int holder = ::open(QFile::encodeName(QDir(managedPath()).filePath(held)).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    ASSERT_GE(holder, 0);
    // A flock lock belongs to the open file description, so the import meets it as a conflict even
    // within this process. LOCK_NB makes the test fail at once instead of hanging if the lock
    // cannot be had.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    const QString source = sourcePath("logo.png");
    ASSERT_TRUE(writeLogoPng(source, makeSolidImage(8, 8, brandRed)));
    // Must run while the holder is still open: closing the descriptor drops the lock, and the held
    // file would then look abandoned.
    const LogoAssetReference reference = ManagedLogoStore::importAsset(fileUrl(source), managedUrl());
    ::close(holder);

    QStringList expected = kept + QStringList{held, reference.managedFilename};
    // Both lists are sorted the same way, because a directory listing has its own order.
    expected.sort();
    QStringList left = entries(managedPath());
    left.sort();
    EXPECT_EQ(left, expected);
}

TEST_F(ManagedLogoStoreTest, WithoutAFolderGivenTheStoreIsInTheDataFolder)
{
    // Has to exist before the import, so that the default location leads into a temporary folder
    // and not into the user's own data.
    ScopedDataHome home;
    const QString source = sourcePath("logo.png");
    ASSERT_TRUE(writeLogoPng(source, makeSolidImage(8, 8, brandRed)));
    const LogoAssetReference reference = ManagedLogoStore::importAsset(fileUrl(source));
    EXPECT_TRUE(QFileInfo::exists(home.path("Kelvra/Logos/" + reference.managedFilename)));
    // Loading without a folder must look in the same default place. The 8-pixel logo keeps its
    // width because a maximum of 10 does not enlarge it.
    EXPECT_EQ(ManagedLogoStore::load(reference, 10).width(), 8);
}

// -- Limits ---------------------------------------------------------------------------------------

TEST_F(ManagedLogoStoreTest, FileSizeLimitIsInclusive)
{
    // Sparse files: only the header is real; the rest reads as zeros.
    const QString atLimit = sourcePath("at-limit.png");
    const QString overLimit = sourcePath("over-limit.png");
    for (const auto &[path, size] :
         {std::pair{atLimit, qint64(100'000'000)}, std::pair{overLimit, qint64(100'000'001)}}) {
        // Goes out of scope at the end of each pass, which flushes and closes the file before the
        // imports below read it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(logoPngHeader(10, 10));
        ASSERT_TRUE(file.resize(size));
    }

    const auto passes = logoErrorOf([&] { ManagedLogoStore::importAsset(fileUrl(atLimit), managedUrl()); });
    ASSERT_TRUE(passes.has_value());
    EXPECT_EQ(*passes, LogoAssetError::malformed()); // past the size check, refused by the decoder

    const auto refused = logoErrorOf([&] { ManagedLogoStore::importAsset(fileUrl(overLimit), managedUrl()); });
    ASSERT_TRUE(refused.has_value());
    // The error carries the actual size of the file, not the limit.
    EXPECT_EQ(*refused, LogoAssetError::fileTooLarge(100'000'001));
    // 100,000,001 bytes is 100.000001 MB; rounded to one decimal with the zero dropped, it reads
    // 100 MB.
    EXPECT_EQ(UserFacingError::message(*refused),
              "The logo file is too large to import safely (100 MB).\n\n"
              "Resize or simplify the logo, then import the smaller copy.");
    EXPECT_FALSE(QFileInfo::exists(managedPath()));
}

struct DimensionCase
{
    std::string name;
    quint32 width;
    quint32 height;
    bool tiff = false;
    // Within the limits the header-only file passes the check and then fails to decode.
    LogoAssetError::Kind expected;
};

void PrintTo(const DimensionCase &c, std::ostream *os)
{
    *os << c.name;
}

class ManagedLogoStoreDimensionTest
    : public ManagedLogoStoreTest
    , public ::testing::WithParamInterface<DimensionCase>
{ };

// The header states a size that no pixel data backs up, so the kind of error tells how far the
// file got. Loading repeats the check because a stored file need not have come through an import.
TEST_P(ManagedLogoStoreDimensionTest, StatedSizeIsCheckedBeforeDecodingOnImportAndLoad)
{
    const DimensionCase &c = GetParam();
    const QByteArray header = c.tiff ? logoTiffHeader(c.width, c.height) : logoPngHeader(c.width, c.height);
    // The extension says nothing about the format, so the header's bytes have to identify it.
    const QString source = sourcePath("stated.bin");
    ASSERT_TRUE(writeLogoBytes(source, header));

    const auto imported = logoErrorOf([&] { ManagedLogoStore::importAsset(fileUrl(source), managedUrl()); });
    ASSERT_TRUE(imported.has_value());
    EXPECT_EQ(imported->kind(), c.expected);

    const LogoAssetReference stored
        = placeInStore("stated.bin", [&](const QString &p) { return writeLogoBytes(p, header); });
    const auto loaded = logoErrorOf([&] { ManagedLogoStore::load(stored, 4000, managedUrl()); });
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->kind(), c.expected);
}

using Kind = LogoAssetError::Kind;
// A side may be at most 20,000 pixels and the area at most 100,000,000. 20000 by 5000 meets both
// limits exactly. 20001 by 10 is a small area but too wide, while 10001 by 10000 has acceptable
// sides and an area of 100,010,000. Zero sides are refused as unreasonable too.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ManagedLogoStoreDimensionTest,
    ::testing::Values(DimensionCase{"ExactlyTheLargestArea", 20000, 5000, false, Kind::malformed},
                      DimensionCase{"LargestSquare", 10000, 10000, false, Kind::malformed},
                      DimensionCase{"WidthOverTheLimit", 20001, 10, false, Kind::unreasonableDimensions},
                      DimensionCase{"HeightOverTheLimit", 10, 20001, false, Kind::unreasonableDimensions},
                      DimensionCase{"AreaOverTheLimit", 10001, 10000, false, Kind::unreasonableDimensions},
                      DimensionCase{"ZeroWidth", 0, 10, false, Kind::unreasonableDimensions},
                      DimensionCase{"ZeroHeight", 10, 0, false, Kind::unreasonableDimensions},
                      DimensionCase{"TiffWidthOverTheLimit", 20001, 10, true, Kind::unreasonableDimensions},
                      DimensionCase{"TiffAreaOverTheLimit", 10001, 10000, true, Kind::unreasonableDimensions}),
    [](const ::testing::TestParamInfo<DimensionCase> &param) { return param.param.name; });

// -- Decoding -------------------------------------------------------------------------------------

TEST_F(ManagedLogoStoreTest, RasterLogosShrinkToTheMaximumButNeverGrow)
{
    const LogoAssetReference wide = placePng("wide.png", brandRed, 300, 100);
    EXPECT_EQ(ManagedLogoStore::load(wide, 4000, managedUrl()).image().size(), QSize(300, 100));
    // The longer side goes from 300 to 150, a factor of 0.5, so the height goes from 100 to 50.
    EXPECT_EQ(ManagedLogoStore::load(wide, 150, managedUrl()).image().size(), QSize(150, 50));
    // At a width of 1 the height would be a third of a pixel; it is held at 1 so that the image is
    // not empty.
    EXPECT_EQ(ManagedLogoStore::load(wide, 0, managedUrl()).image().size(), QSize(1, 1)); // clamped to 1
    EXPECT_EQ(ManagedLogoStore::load(wide, 1'000'000, managedUrl()).image().size(), QSize(300, 100));
    const PixelImage image = ManagedLogoStore::load(wide, 150, managedUrl());
    EXPECT_EQ(image.image().format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(image.image().pixelColor(75, 25), brandRed);
}

// A PDF page has no pixel size of its own, so unlike a raster logo it is scaled up to the maximum.
// The 200 by 100 point page is drawn at 2 pixels a point for 400 and at 20 for 4000.
TEST_F(ManagedLogoStoreTest, PdfPagesRenderWithTheirLongerSideAtTheMaximumOnTransparency)
{
    const LogoAssetReference pdf = placeInStore(
        "page.pdf", [](const QString &p) { return writeLogoPdf(p, QSizeF(200, 100), QColor(0, 0, 255)); });
    const PixelImage small = ManagedLogoStore::load(pdf, 400, managedUrl());
    EXPECT_EQ(small.image().size(), QSize(400, 200));
    const PixelImage large = ManagedLogoStore::load(pdf, 4000, managedUrl());
    EXPECT_EQ(large.image().size(), QSize(4000, 2000));
    EXPECT_EQ(large.image().pixelColor(2000, 1000), QColor(0, 0, 255));
    // Near the corner nothing is drawn, and the background must stay transparent and not turn into
    // white paper.
    EXPECT_EQ(large.image().pixelColor(10, 10).alpha(), 0);
    EXPECT_FALSE(large.profile().has_value());
}

// Uncompressed RGB tiles of any size, the last ones overhanging the edges, are logos as the same
// image in strips is.
struct TiledTiffCase
{
    std::string name;
    int tileSide = 0; // 0: strips
};

void PrintTo(const TiledTiffCase &c, std::ostream *os)
{
    *os << c.name;
}

class ManagedLogoStoreTiledTiffTest
    : public ManagedLogoStoreTest
    , public ::testing::WithParamInterface<TiledTiffCase>
{ };

TEST_P(ManagedLogoStoreTiledTiffTest, ImportsAndLoadsAsTheStripsDo)
{
    // 96 by 48 divides evenly into tiles of 16 and 48. Tiles of 80 need two across and one down,
    // covering 160 by 80, so they overhang the right and bottom edges.
    const QImage picture = makePhotographicImage(96, 48);
    const FixtureOptions strips = uncompressedTiffOptions(0);
    const FixtureOptions tiles = uncompressedTiffOptions(GetParam().tileSide);
    const QString source = sourcePath("tiles.tif");
    ASSERT_TRUE(writeTiff(source, picture, tiles));
    // Placed directly in the store as the reference image, while the tiled file goes through the
    // import and so also has to pass its checks.
    const LogoAssetReference fromStrips
        = placeInStore("strips.tiff", [&](const QString &p) { return writeTiff(p, picture, strips); });

    const LogoAssetReference fromTiles = ManagedLogoStore::importAsset(fileUrl(source), managedUrl());
    const QImage expected = ManagedLogoStore::load(fromStrips, 4000, managedUrl()).image();
    // Anchors the baseline to the original picture first; otherwise strips and tiles could be
    // wrong in the same way and still match. Converting both to RGB32 removes the difference in
    // pixel format.
    EXPECT_TRUE(expected.convertToFormat(QImage::Format_RGB32) == picture.convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(ManagedLogoStore::load(fromTiles, 4000, managedUrl()).image() == expected);
}

INSTANTIATE_TEST_SUITE_P(Tiff, ManagedLogoStoreTiledTiffTest,
                         ::testing::Values(TiledTiffCase{"Strips", 0}, TiledTiffCase{"Tiles16", 16},
                                           TiledTiffCase{"Tiles48", 48},
                                           TiledTiffCase{"Tiles80OverhangingBothEdges", 80}),
                         [](const ::testing::TestParamInfo<TiledTiffCase> &param) { return param.param.name; });

// -- PDF render budget ----------------------------------------------------------------------------

// 2^20 fills: about a quarter of a minute unbounded on a fast machine. A budget of 0 refuses it at
// the first check, whatever the machine's speed.
constexpr int nestedDepth = 20;

TEST_F(ManagedLogoStoreTest, APdfThatRendersPastItsBudgetIsRefusedAtImport)
{
    const QString source = sourcePath("nested.pdf");
    ASSERT_TRUE(writeNestedFormPdf(source, nestedDepth));

    const auto error = logoErrorOf(
        [&] { ManagedLogoStore::importAsset(fileUrl(source), managedUrl(), std::chrono::milliseconds(0)); });

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, LogoAssetError::malformed());
    // The trial rendering happens before the store is touched, so a refusal leaves no folder.
    EXPECT_FALSE(QFileInfo::exists(managedPath()));
}

TEST_F(ManagedLogoStoreTest, AStoredPdfThatRendersPastItsBudgetFailsEveryLoad)
{
    // Placed directly, because an import with the same budget would refuse it and there would be
    // nothing to load.
    const LogoAssetReference stored
        = placeInStore("nested.pdf", [](const QString &p) { return writeNestedFormPdf(p, nestedDepth); });
    const LogoConfiguration configuration{.asset = stored};

    for (int attempt = 0; attempt < 2; ++attempt) { // failures are not cached
        SCOPED_TRACE(attempt);
        // The empty braces pass a default stop token, which can never request a stop, so the
        // budget alone ends the rendering.
        const auto loaded = logoErrorOf(
            [&] { ManagedLogoStore::load(stored, 4000, managedUrl(), {}, std::chrono::milliseconds(0)); });
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(*loaded, LogoAssetError::malformed());
        // The drawing path has to pass on the budget and the error in the same way, not return an
        // empty result that would look like a logo switched off.
        const auto drawn = logoErrorOf(
            [&] { ManagedLogoStore::loadIfEnabled(configuration, managedUrl(), {}, std::chrono::milliseconds(0)); });
        ASSERT_TRUE(drawn.has_value());
        EXPECT_EQ(*drawn, LogoAssetError::malformed());
    }
}

TEST_F(ManagedLogoStoreTest, APdfOfFewNestedFormsDrawsWithinTheBudget)
{
    const QString source = sourcePath("nested.pdf");
    // A depth of 3 gives 2^3, or 8, fills, so the nesting itself is accepted and only the amount
    // of work matters.
    ASSERT_TRUE(writeNestedFormPdf(source, 3));
    const LogoAssetReference reference = ManagedLogoStore::importAsset(fileUrl(source), managedUrl());

    // 20 pixels a point: the 1-point square at (10, 10) from the page's bottom left.
    const QImage image = ManagedLogoStore::load(reference, 4000, managedUrl()).image();
    ASSERT_EQ(image.size(), QSize(4000, 2000));
    // Pixel 210 is 10.5 points at 20 pixels a point, the middle of the square, which spans pixels
    // 200 to 220. The y value is subtracted from 2000 because PDF measures up from the bottom and
    // QImage down from the top.
    EXPECT_EQ(image.pixelColor(210, 2000 - 210), QColor(0, 0, 255));
    // 250 pixels is 12.5 points, to the right of the square, so nothing may be drawn there.
    EXPECT_EQ(image.pixelColor(250, 2000 - 210).alpha(), 0);
}

TEST_F(ManagedLogoStoreTest, APdfOfSixteenMillionFillsIsRefusedWithinTheRealBudget)
{
    const QString source = sourcePath("nested.pdf");
    // 2^24 is 16,777,216 fills. No budget is passed to the import below, so its default is the one
    // that has to stop the drawing.
    ASSERT_TRUE(writeNestedFormPdf(source, 24)); // minutes of drawing, unbounded

    const auto error = logoErrorOf([&] { ManagedLogoStore::importAsset(fileUrl(source), managedUrl()); });

    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, LogoAssetError::malformed());
}

struct OrientationCase
{
    // The orientation tag shared by TIFF and EXIF, from 1 to 8, where 1 means already upright.
    int orientation;
    QSize size;
    // Which stored corner appears at the top left and at the top right of the upright image.
    QColor topLeft;
    QColor topRight;
};

void PrintTo(const OrientationCase &c, std::ostream *os)
{
    *os << "orientation " << c.orientation;
}

// Four different colours, one per quadrant. The two at the top of the result are enough to tell
// the eight orientations apart, mirrored ones included.
const QColor storedTopLeft(255, 0, 0);
const QColor storedTopRight(0, 255, 0);
const QColor storedBottomLeft(0, 0, 255);
const QColor storedBottomRight(255, 255, 0);

class ManagedLogoStoreOrientationTest
    : public ManagedLogoStoreTest
    , public ::testing::WithParamInterface<OrientationCase>
{ };

TEST_P(ManagedLogoStoreOrientationTest, TiffAndPngOrientationsAreApplied)
{
    const OrientationCase &c = GetParam();
    // Wider than tall, so that a turn by 90 degrees also shows in the size. Each colour fills a
    // block of 3 by 2 pixels.
    QImage stored(6, 4, QImage::Format_RGBA8888);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x)
            stored.setPixelColor(x, y,
                                 y < 2 ? (x < 3 ? storedTopLeft : storedTopRight)
                                       : (x < 3 ? storedBottomLeft : storedBottomRight));
    }
    const LogoAssetReference tiff
        = placeInStore("oriented.tiff", [&](const QString &p) { return writeLogoTiff(p, stored, c.orientation); });
    // The braces leave out a colour profile and false keeps the image from being written as grey;
    // the orientation is the argument under test.
    const LogoAssetReference png = placeInStore(
        "oriented.png", [&](const QString &p) { return writeLogoPng(p, stored, {}, false, c.orientation); });

    for (const LogoAssetReference &reference : {tiff, png}) {
        SCOPED_TRACE(reference.managedFilename.toStdString());
        const QImage upright = ManagedLogoStore::load(reference, 100, managedUrl()).image();
        ASSERT_EQ(upright.size(), c.size);
        EXPECT_EQ(upright.pixelColor(0, 0), c.topLeft);
        EXPECT_EQ(upright.pixelColor(upright.width() - 1, 0), c.topRight);
    }
}

// Orientations 1 to 4 keep the 6 by 4 shape, and 5 to 8 swap the sides to 4 by 6. Orientation 6
// needs a quarter turn clockwise, which brings the stored bottom left corner to the top left and
// the stored top left to the top right.
INSTANTIATE_TEST_SUITE_P(AllEight, ManagedLogoStoreOrientationTest,
                         ::testing::Values(OrientationCase{1, {6, 4}, storedTopLeft, storedTopRight},
                                           OrientationCase{2, {6, 4}, storedTopRight, storedTopLeft},
                                           OrientationCase{3, {6, 4}, storedBottomRight, storedBottomLeft},
                                           OrientationCase{4, {6, 4}, storedBottomLeft, storedBottomRight},
                                           OrientationCase{5, {4, 6}, storedTopLeft, storedBottomLeft},
                                           OrientationCase{6, {4, 6}, storedBottomLeft, storedTopLeft},
                                           OrientationCase{7, {4, 6}, storedBottomRight, storedTopRight},
                                           OrientationCase{8, {4, 6}, storedTopRight, storedBottomRight}),
                         [](const ::testing::TestParamInfo<OrientationCase> &param) {
                             return "Orientation" + std::to_string(param.param.orientation);
                         });

TEST_F(ManagedLogoStoreTest, ColourProfilesOfTheFileTravelWithTheLogo)
{
    const QByteArray p3 = ColorProfile::displayP3().icc();
    const LogoAssetReference pngP3
        = placeInStore("p3.png", [&](const QString &p) { return writeLogoPng(p, makeSolidImage(4, 4, brandRed), p3); });
    const LogoAssetReference tiffP3 = placeInStore(
        "p3.tiff", [&](const QString &p) { return writeLogoTiff(p, makeSolidImage(4, 4, brandRed), 1, p3); });
    for (const LogoAssetReference &reference : {pngP3, tiffP3}) {
        const PixelImage image = ManagedLogoStore::load(reference, 100, managedUrl());
        ASSERT_TRUE(image.profile().has_value()) << reference.managedFilename.toStdString();
        // The profile must come through with its bytes unchanged, not as an equivalent one that
        // was generated anew.
        EXPECT_EQ(image.profile()->icc(), p3);
    }

    // Qt's PNG reader cannot hold a grey profile and drops it; the store reads it from the file.
    const QByteArray gray = grayIccProfile();
    // Guards the fixture: without real profile data the grey case below would test nothing.
    ASSERT_FALSE(gray.isEmpty());
    const LogoAssetReference grayPng = placeInStore("gray.png", [&](const QString &p) {
        return writeLogoPng(p, makeSolidImage(4, 4, QColor(90, 90, 90)), gray, true);
    });
    const PixelImage grayImage = ManagedLogoStore::load(grayPng, 100, managedUrl());
    ASSERT_TRUE(grayImage.profile().has_value());
    EXPECT_EQ(grayImage.profile()->model(), ColorProfile::Model::gray);

    // A profile an RGBA bitmap cannot carry (here one that calls itself CMYK) is dropped.
    QByteArray cmyk = ColorProfile::sRGB().icc();
    // Bytes 16 to 19 of an ICC header hold the signature of the data colour space. Overwriting
    // them relabels an otherwise ordinary sRGB profile.
    cmyk.replace(16, 4, "CMYK");
    const LogoAssetReference cmykTiff = placeInStore(
        "cmyk.tiff", [&](const QString &p) { return writeLogoTiff(p, makeSolidImage(4, 4, brandRed), 1, cmyk); });
    EXPECT_FALSE(ManagedLogoStore::load(cmykTiff, 100, managedUrl()).profile().has_value());

    const LogoAssetReference plain = placePng("plain.png", brandRed, 4, 4);
    // A file without a profile stays without one; the load does not fill in sRGB.
    EXPECT_FALSE(ManagedLogoStore::load(plain, 100, managedUrl()).profile().has_value());
}

// -- Loading and the cache ------------------------------------------------------------------------

TEST_F(ManagedLogoStoreTest, TheCacheEvictsTheOldestInsertedEntryAndAHitDoesNotRefreshIt)
{
    std::vector<LogoAssetReference> logos;
    for (int i = 0; i < 5; ++i)
        logos.push_back(placePng(QString("logo-%1.png").arg(i), brandRed));

    // Four new entries fill the cache and push out whatever earlier tests left in it, so its
    // content is known from here on.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(loadedColor(logos[i]), brandRed);
    // Changed on disk behind the cache's back: a cached entry still shows the old colour.
    overwrite(logos[0], Qt::blue);
    // This hit would save the entry under a least-recently-used rule. The checks below show that
    // insertion order decides instead.
    EXPECT_EQ(loadedColor(logos[0]), brandRed);

    // The fifth entry evicts the first inserted, although it was just used.
    EXPECT_EQ(loadedColor(logos[4]), brandRed);
    // Blue means that the file was read again, so the entry is gone. Loading it puts it back as
    // the newest and removes the second logo's entry, which is now the oldest.
    EXPECT_EQ(loadedColor(logos[0]), QColor(Qt::blue));
    // Reinserting the first evicted the second.
    overwrite(logos[1], Qt::blue);
    EXPECT_EQ(loadedColor(logos[1]), QColor(Qt::blue));
}

TEST_F(ManagedLogoStoreTest, EachRequestedMaximumIsItsOwnEntry)
{
    const LogoAssetReference logo = placePng("sizes.png", brandRed);
    EXPECT_EQ(loadedColor(logo, 4000), brandRed);
    overwrite(logo, Qt::blue);
    // The image is only 40 by 20, so both maxima decode to the same size. Seeing blue shows that
    // the entries are separated by the request and not by the result.
    EXPECT_EQ(loadedColor(logo, 2000), QColor(Qt::blue));
    EXPECT_EQ(loadedColor(logo, 4000), brandRed);
    // The key holds the maximum as asked, before clamping.
    EXPECT_EQ(loadedColor(logo, 30000), QColor(Qt::blue));
}

TEST_F(ManagedLogoStoreTest, AMissingCopyIsReportedEvenWhenItsImageIsCached)
{
    const LogoAssetReference logo = placePng("gone.png", brandRed);
    EXPECT_EQ(loadedColor(logo), brandRed);
    ASSERT_TRUE(QFile::remove(QDir(managedPath()).filePath("gone.png")));
    // The image for this key is still in the cache, so the file's existence has to be checked
    // before the cache is consulted.
    const auto error = logoErrorOf([&] { ManagedLogoStore::load(logo, 4000, managedUrl()); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, LogoAssetError::missingManagedAsset());
}

class ManagedLogoStoreNameTest
    : public ManagedLogoStoreTest
    , public ::testing::WithParamInterface<const char *>
{ };

TEST_P(ManagedLogoStoreNameTest, NamesThatAreNotOnePlainNameAreMissingAssets)
{
    // Real files wherever the names could lead: only the name rule refuses them.
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath("store/other")));
    ASSERT_TRUE(writeLogoPng(m_dir.filePath("store/other/x.png"), makeSolidImage(4, 4, brandRed)));
    ASSERT_TRUE(QDir().mkpath(managedPath() + "/sub"));
    ASSERT_TRUE(writeLogoPng(managedPath() + "/sub/x.png", makeSolidImage(4, 4, brandRed)));

    // Built by hand because an import would not produce such names; a reference read back from
    // saved data could contain any string.
    const LogoAssetReference reference{QUuid::createUuid(), "x", QString::fromUtf8(GetParam())};
    const auto error = logoErrorOf([&] { ManagedLogoStore::load(reference, 4000, managedUrl()); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, LogoAssetError::missingManagedAsset());
}

// Covers climbing out of the store, a subfolder's file, a folder, an absolute path, the empty name
// and both dot names. The last value is a proper plain name whose file does not exist, and it ends
// in the same error.
INSTANTIATE_TEST_SUITE_P(Names, ManagedLogoStoreNameTest,
                         ::testing::Values("../other/x.png", "sub/x.png", "sub/", "/etc/hostname", "", ".", "..",
                                           "never-imported.png"));

TEST_F(ManagedLogoStoreTest, AFailedDecodeIsNotCached)
{
    const LogoAssetReference logo
        = placeInStore("later.png", [](const QString &p) { return writeLogoBytes(p, logoPngHeader(4, 4)); });
    // The file has only a header, so it is recognised as a PNG and then fails to decode.
    EXPECT_TRUE(logoErrorOf([&] { ManagedLogoStore::load(logo, 4000, managedUrl()); }).has_value());
    overwrite(logo, brandRed);
    // A remembered failure would surface here; the repaired file has to be read afresh under the
    // same key.
    EXPECT_EQ(loadedColor(logo), brandRed);
}

TEST_F(ManagedLogoStoreTest, CancellationStopsOnlyLoadsThatWouldDecode)
{
    const LogoAssetReference cached = placePng("cached.png", brandRed);
    EXPECT_EQ(loadedColor(cached), brandRed);
    // Would fail to decode: the cancellation must come first.
    const LogoAssetReference uncached
        = placeInStore("uncached.png", [](const QString &p) { return writeLogoBytes(p, logoPngHeader(4, 4)); });

    std::stop_source stop;
    stop.request_stop();
    // The first load used the default maximum. This one hits its entry only because 4000 is the
    // same value, and a hit is returned even though a stop was requested.
    EXPECT_FALSE(ManagedLogoStore::load(cached, 4000, managedUrl(), stop.get_token()).isNull());
    EXPECT_THROW(ManagedLogoStore::load(uncached, 4000, managedUrl(), stop.get_token()), CancellationError);
}

TEST_F(ManagedLogoStoreTest, LoadIfEnabledSkipsAbsentAndSwitchedOffLogos)
{
    // No such file exists, so an attempt to load it would throw. That is how the disabled case
    // below shows that the store is not consulted at all.
    const LogoAssetReference missing{QUuid::createUuid(), "gone", "gone.png"};
    EXPECT_FALSE(ManagedLogoStore::loadIfEnabled(std::nullopt, managedUrl()).has_value());
    EXPECT_FALSE(ManagedLogoStore::loadIfEnabled(LogoConfiguration{.asset = missing, .isEnabled = false}, managedUrl())
                     .has_value());
    // Leaves isEnabled at its default, which must be on for the load to be attempted and fail.
    EXPECT_THROW(ManagedLogoStore::loadIfEnabled(LogoConfiguration{.asset = missing}, managedUrl()), LogoAssetError);

    const LogoAssetReference wide = placePng("wide.png", brandRed, 5000, 20);
    const std::optional<PixelImage> drawn
        = ManagedLogoStore::loadIfEnabled(LogoConfiguration{.asset = wide}, managedUrl());
    ASSERT_TRUE(drawn.has_value());
    // Drawing uses a maximum of 4000: 5000 shrinks by a factor of 0.8, and the height goes from 20
    // to 16.
    EXPECT_EQ(drawn->image().size(), QSize(4000, 16));
}

TEST_F(ManagedLogoStoreTest, ParallelLoadsShareTheCacheSafely)
{
    std::vector<LogoAssetReference> logos;
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    // Two of each kind, so that every decoder runs on several threads at once.
    for (int i = 0; i < 6; ++i) {
        const QString name = QString("parallel-%1").arg(i);
        if (i < 2)
            logos.push_back(placeInStore(name + ".pdf",
                                         [&](const QString &p) { return writeLogoPdf(p, QSizeF(64, 32), colors[i]); }));
        else if (i < 4)
            logos.push_back(placeInStore(
                name + ".tiff", [&](const QString &p) { return writeLogoTiff(p, makeSolidImage(64, 32, colors[i])); }));
        else
            logos.push_back(placePng(name + ".png", colors[i], 64, 32));
    }

    // One counter per thread, so the threads write to separate elements and need no lock.
    std::vector<int> wrong(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The thread number is captured by value because the loop changes it while threads run.
        // The rest is captured by reference and stays valid because the threads are joined before
        // the function ends.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 30; ++round) {
                const int i = (t + round) % 6;
                // Six logos at maxima of 32, 33 and 34 make 18 different keys, far more than the
                // four entries the cache keeps. Lookups, insertions and evictions therefore go on
                // throughout the run.
                const QImage image = ManagedLogoStore::load(logos[i], 32 + round % 3, managedUrl()).image();
                if (image.pixelColor(image.width() / 2, image.height() / 2) != colors[i])
                    ++wrong[t];
            }
        });
    }
    // The counters may be read only after this, when no thread can still be writing to them.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(std::accumulate(wrong.begin(), wrong.end(), 0), 0);
}

TEST(LogoAssetErrorTest, DescriptionsAndSuggestions)
{
    struct Row
    {
        LogoAssetError error;
        // The whole message as shown: the description, a blank line, then the recovery suggestion.
        // 123,456,789 bytes appears in it as 123.5 MB.
        const char *message;
    };
    const Row rows[] = {
        {LogoAssetError::fileTooLarge(123'456'789),
         "The logo file is too large to import safely (123.5 MB).\n\nResize or simplify the logo, then import the "
         "smaller copy."},
        {LogoAssetError::malformed(),
         "The logo file could not be decoded.\n\nOpen the asset in an image editor and export a fresh copy."},
        {LogoAssetError::unsupportedType(),
         "Choose a PNG, TIFF, or PDF logo. SVG is not supported yet.\n\nExport a tightly cropped PNG, TIFF, or PDF "
         "copy."},
        {LogoAssetError::unreasonableDimensions(),
         "The logo has unsafe or unreasonable dimensions.\n\nResize or simplify the logo, then import the smaller "
         "copy."},
        {LogoAssetError::missingManagedAsset(),
         "The saved logo asset is missing. Import it again.\n\nUse Replace Logo to select the asset again."},
    };
    for (const Row &row : rows)
        EXPECT_EQ(UserFacingError::message(row.error), QString::fromUtf8(row.message));
    EXPECT_EQ(LogoAssetError::fileTooLarge(5), LogoAssetError::fileTooLarge(5));
    // Calls operator== directly and expects false, so that the size is shown to take part in the
    // comparison.
    EXPECT_FALSE(LogoAssetError::fileTooLarge(5) == LogoAssetError::fileTooLarge(6));
    EXPECT_FALSE(LogoAssetError::malformed() == LogoAssetError::unsupportedType());
}

} // namespace
