/*
 * Exports small JPEG and PNG photos through the streamed path and checks the result against the
 * path that takes one step after another. A fixture writes source files into a temporary folder,
 * loads them as ImportedPhoto and exports them with an Operations value whose streamFromPixels
 * picks the path. Tests replace single operations, such as the encoder, the logo load or the write
 * call, to count calls or to fail at a chosen point. They then read the destination back and look
 * for staged files left beside it.
 */
#include "Export/ImageExporter.h"

#include "Imaging/ImageLoader.h"
#include "Imaging/ImagePipelineError.h"
#include "Persistence/LogoAssetError.h"
#include "Platform/CancellationError.h"
#include "Platform/ColorProfile.h"

#include "Support/FileSystemFaults.h"
#include "Support/ImageFileReadBack.h"
#include "Support/ImageFixtures.h"
#include "Support/TestSupport.h"
#include "Support/WrittenMetadataKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <optional>
#include <stop_token>
#include <string>

using namespace Tessary;
using namespace Tessary::Test;

namespace {

// Every export of these tests goes through the streamed path unless it says otherwise.
ImageExporter::Operations streamedOperations()
{
    // A threshold of 0 is reached by any pixel count, so the small test photos are not kept off
    // the streamed path by their size. Format and orientation still can keep them off it.
    ImageExporter::Operations operations;
    operations.streamFromPixels = 0;
    return operations;
}

ImageExporter::Operations steppedOperations()
{
    ImageExporter::Operations operations;
    // No test photo has this many pixels, so the same export takes the stepped path and can serve
    // as the reference.
    operations.streamFromPixels = std::numeric_limits<qint64>::max();
    return operations;
}

// Pixel for pixel, rows compared without their padding.
bool sameImages(const QImage &a, const QImage &b)
{
    // The loop below takes its bounds from the first image alone, so with unequal sizes it could
    // read past the rows of the second.
    if (a.size() != b.size())
        return false;
    // Decoders may deliver different pixel formats. After converting both to four bytes per pixel,
    // a row can be compared as bytes: a canvas 463 pixels wide gives 1852 bytes.
    const QImage first = a.convertToFormat(QImage::Format_RGBA8888);
    const QImage second = b.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < first.height(); ++y)
        if (std::memcmp(first.constScanLine(y), second.constScanLine(y), size_t(first.width()) * 4) != 0)
            return false;
    return true;
}

// Sources, destinations and staged files share one temporary folder that is new for each test, so
// a single listing of it shows what an export left behind.
class ImageExporterStreamedTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // An upright photographic JPEG with the camera's metadata, imported as the session would.
    ImportedPhoto writePhoto(const QString &name, int width = 400, int height = 270, const FixtureOptions &options = {})
    {
        const QString file = path(name);
        // EXPECT is needed here because the ASSERT macros return without a value and so do not
        // compile in a function that returns a photo.
        EXPECT_TRUE(writeJpeg(file, makePhotographicImage(width, height, 7), options));
        // The metadata goes into the finished JPEG, so it has to be written after the pixels and
        // before the load that reads the photo in.
        EXPECT_TRUE(writeMetadata(file,
                                  {{"Exif.Image.Make", "Rivet"},
                                   {"Exif.Image.Model", "RX-9 Mark II"},
                                   {"Exif.Photo.LensModel", "RF 50mm F1.2"}}));
        return ImageLoader::loadBatchThumbnail(QUrl::fromLocalFile(file));
    }

    QStringList stagedFiles() const { return stagedNames(m_dir.path()); }

    void exportWith(const ImportedPhoto &photo, const RenderRecipe &recipe, const QString &destination,
                    const ImageExporter::Operations &operations, ExportSettings settings = {ExportFormat::jpeg, 0.9},
                    std::stop_token stopToken = {})
    {
        // Replacing is allowed in each of these exports, so a file left by an earlier round or
        // written on purpose does not stop the job before the part under test.
        ImageExporter::exportImage(photo, recipe, settings, QUrl::fromLocalFile(destination), true, stopToken,
                                   operations);
    }

    QTemporaryDir m_dir;
};

// Gives the kind of a pipeline error, or nullopt when the run ends normally. Other exceptions,
// such as LogoAssetError or CancellationError, pass through and fail the test that did not expect
// them.
std::optional<ImagePipelineError::Kind> pipelineFailure(const std::function<void()> &run)
{
    try {
        run();
    } catch (const ImagePipelineError &error) {
        return error.kind();
    }
    return std::nullopt;
}

} // namespace

TEST_F(ImageExporterStreamedTest, WritesTheSamePixelsProfileAndMetadataAsOneStepAfterAnother)
{
    struct Case
    {
        const char *name;
        OutputColorProfile profile;
        CaptionPosition caption;
        double quality; // 0.95 and up: 4:4:4
        QByteArray icc;
    };
    const Case cases[] = {
        {"sRGB, caption in the border", OutputColorProfile::sRGB, CaptionPosition::borderBottomRight, 0.9, {}},
        {"Display P3, caption over the photo",
         OutputColorProfile::displayP3,
         CaptionPosition::imageBottomLeft,
         0.9,
         {}},
        {"preserved embedded profile, full chroma", OutputColorProfile::preserveSource,
         CaptionPosition::borderTopCenter, 0.97, ColorProfile::displayP3().icc()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FixtureOptions options;
        options.iccProfile = c.icc;
        // Neither 403 nor 277 is a multiple of 8, and nor are the canvas sides 463 and 337, so the
        // JPEG blocks at the right and bottom edges are partly filled in both source and output.
        const ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"), 403, 277, options);
        RenderRecipe recipe;
        recipe.borderWidth = 30;
        recipe.captionFontSize = 20;
        recipe.captionPosition = c.caption;
        recipe.outputColorProfile = c.profile;
        const ExportSettings settings{ExportFormat::jpeg, c.quality};
        // Both exports get the same photo, recipe and settings. Only the threshold differs, so a
        // difference between the files comes from the path taken.
        exportWith(photo, recipe, path(QStringLiteral("streamed.jpg")), streamedOperations(), settings);
        exportWith(photo, recipe, path(QStringLiteral("stepped.jpg")), steppedOperations(), settings);

        const ImageFileReadBack streamed = readJpegFile(path(QStringLiteral("streamed.jpg")));
        const ImageFileReadBack stepped = readJpegFile(path(QStringLiteral("stepped.jpg")));
        ASSERT_TRUE(streamed.error.isEmpty()) << streamed.error.toStdString();
        ASSERT_TRUE(stepped.error.isEmpty()) << stepped.error.toStdString();
        // The border of 30 is added on both sides of each axis, which gives 463 × 337.
        EXPECT_EQ(streamed.image.size(), QSize(403 + 60, 277 + 60));
        EXPECT_TRUE(sameImages(streamed.image, stepped.image));
        EXPECT_EQ(streamed.iccProfile, stepped.iccProfile);
        EXPECT_EQ(readMetadataWithExiv2(path(QStringLiteral("streamed.jpg"))),
                  readMetadataWithExiv2(path(QStringLiteral("stepped.jpg"))));
        // Also what another decoder makes of it.
        QImage byQt;
        ASSERT_TRUE(byQt.load(path(QStringLiteral("streamed.jpg"))));
        EXPECT_TRUE(sameImages(byQt, QImage(path(QStringLiteral("stepped.jpg")))));
        EXPECT_TRUE(stagedFiles().isEmpty());
    }
}

TEST_F(ImageExporterStreamedTest, OnlyUprightJpegsIntoJpegAreStreamed)
{
    // Exports one source and returns how often the encode operation ran. The streamed path does
    // not use that operation, so 0 means streamed and 1 means stepped.
    const auto encodeCalls = [this](const QString &source, const FixtureOptions &options, ExportFormat format) {
        const QString file = path(source);
        bool written = false;
        if (source.endsWith(QLatin1String(".png")))
            written = writePng(file, makePhotographicImage(200, 120), options);
        else
            written = writeJpeg(file, makePhotographicImage(200, 120), options);
        EXPECT_TRUE(written);
        const ImportedPhoto photo = ImageLoader::loadBatchThumbnail(QUrl::fromLocalFile(file));
        ImageExporter::Operations operations = streamedOperations();
        int calls = 0;
        // The real encoder is copied before its slot is overwritten. Calling operations.encode
        // from inside the replacement would call the replacement again without end.
        const ImageExporter::Encode real = operations.encode;
        operations.encode = [&](const PixelImage &image, int descriptor, ImageFileFormat imageFormat,
                                const ImageEncodingOptions &encoding, const FileSystemCalls &fileSystem) {
            ++calls;
            real(image, descriptor, imageFormat, encoding, fileSystem);
        };
        const QString destination = path(QStringLiteral("framed.") + filenameExtension(format));
        exportWith(photo, RenderRecipe::defaultRecipe(), destination, operations, {format, 0.9});
        // Reading the result back shows that a count of 0 comes from a streamed file and not from
        // an export that wrote nothing.
        const ImageFileReadBack back
            = format == ExportFormat::png ? readPngFile(destination) : readJpegFile(destination);
        EXPECT_EQ(back.error, QString());
        return calls;
    };
    FixtureOptions turned;
    turned.orientation = 6;
    EXPECT_EQ(encodeCalls(QStringLiteral("upright.jpg"), {}, ExportFormat::jpeg), 0);
    EXPECT_EQ(encodeCalls(QStringLiteral("turned.jpg"), turned, ExportFormat::jpeg), 1);
    EXPECT_EQ(encodeCalls(QStringLiteral("photo.png"), {}, ExportFormat::jpeg), 1);
    EXPECT_EQ(encodeCalls(QStringLiteral("upright.jpg"), {}, ExportFormat::png), 1);
}

TEST_F(ImageExporterStreamedTest, AFullVolumeAtAnyPointKeepsTheExistingFile)
{
    const ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"), 640, 480);
    const QString destination = path(QStringLiteral("framed.jpg"));
    // Each count is the number of bytes accepted before writes fail, from the very first write to
    // late in the file. It must stay below the size of the finished export, or no error would
    // occur.
    for (const qint64 bytes : {qint64(0), qint64(100), qint64(4096), qint64(30000), qint64(60000)}) {
        SCOPED_TRACE(bytes);
        ASSERT_TRUE(writeBytes(destination, "the user's earlier export"));
        ImageExporter::Operations operations = streamedOperations();
        operations.fileSystem.write = failingWritesAfter(bytes, ENOSPC);
        EXPECT_EQ(pipelineFailure([&] { exportWith(photo, RenderRecipe::defaultRecipe(), destination, operations); }),
                  ImagePipelineError::Kind::encodingFailed);
        EXPECT_EQ(readBytes(destination), "the user's earlier export");
        EXPECT_TRUE(stagedFiles().isEmpty());
    }
}

TEST_F(ImageExporterStreamedTest, FailuresKeepTheOrderOfOneStepAfterAnother)
{
    const ImportedPhoto photo = writePhoto(QStringLiteral("photo.jpg"), 320, 400);
    const QString source = photo.url.toLocalFile();
    const QString destination = path(QStringLiteral("framed.jpg"));
    const QByteArray whole = readBytes(source);
    // The logo error has a type of its own, so the exception that arrives tells whether the export
    // failed at the photo or got as far as the logo.
    ImageExporter::Operations failingLogo = streamedOperations();
    failingLogo.loadLogo = [](const std::optional<LogoConfiguration> &, std::stop_token) -> std::optional<PixelImage> {
        throw LogoAssetError::missingManagedAsset();
    };

    {
        SCOPED_TRACE("a damaged photo fails as such before its logo");
        // The cut keeps the start of the file and drops the last third, so 30000 bytes would
        // become 20000. The damage therefore lies in the image data that decoding reaches later.
        ASSERT_TRUE(writeBytes(source, whole.left(whole.size() * 2 / 3)));
        EXPECT_EQ(pipelineFailure([&] { exportWith(photo, RenderRecipe::defaultRecipe(), destination, failingLogo); }),
                  ImagePipelineError::Kind::decodingFailed);
        EXPECT_EQ(pipelineFailure(
                      [&] { exportWith(photo, RenderRecipe::defaultRecipe(), destination, streamedOperations()); }),
                  ImagePipelineError::Kind::decodingFailed);
        EXPECT_FALSE(QFileInfo::exists(destination));
        EXPECT_TRUE(stagedFiles().isEmpty());
    }
    {
        SCOPED_TRACE("a sound photo with a missing logo");
        ASSERT_TRUE(writeBytes(source, whole));
        EXPECT_THROW(exportWith(photo, RenderRecipe::defaultRecipe(), destination, failingLogo), LogoAssetError);
        EXPECT_FALSE(QFileInfo::exists(destination));
    }
    {
        SCOPED_TRACE("cancelled while the logo loads");
        std::stop_source stop;
        ImageExporter::Operations operations = streamedOperations();
        // The load itself succeeds without a logo, so the job can end only through a later check
        // of its stop token.
        operations.loadLogo = [&stop](const std::optional<LogoConfiguration> &, std::stop_token) {
            stop.request_stop();
            return std::optional<PixelImage>();
        };
        EXPECT_THROW(exportWith(photo, RenderRecipe::defaultRecipe(), destination, operations,
                                {ExportFormat::jpeg, 0.9}, stop.get_token()),
                     CancellationError);
        EXPECT_FALSE(QFileInfo::exists(destination));
        EXPECT_TRUE(stagedFiles().isEmpty());
    }
}
