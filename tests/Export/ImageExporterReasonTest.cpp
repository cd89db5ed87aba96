// Exports that fail for a reason of the system (a full volume, the file size limit, a read-only or
// removed folder) say so: the error keeps its own texts and equality and carries the system's
// wording of the cause, which the user reads between the description and the suggestion.

#include "Export/ImageExporter.h"

#include "Imaging/ImageLoader.h"
#include "Imaging/ImagePipelineError.h"
#include "Shared/UserFacingError.h"

#include "Support/FileSizeLimit.h"
#include "Support/FileSystemFaults.h"
#include "Support/ImageFixtures.h"
#include "Support/QtTestPrinting.h"
#include "Support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include <fcntl.h>

using namespace Tessary;
using namespace Tessary::Test;

namespace {

using Kind = ImagePipelineError::Kind;

// The system's own wording of `error` in the locale's language, as the user is to read it.
QString strerrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

ImagePipelineError plainError(Kind kind, ExportFormat format)
{
    return kind == Kind::encodingFailed ? ImagePipelineError::encodingFailed(format)
                                        : ImagePipelineError::outputWriteFailed(format);
}

// The error's own texts, then the system's reason, as the report's row shows them.
QString expectedMessage(Kind kind, ExportFormat format, int error)
{
    const ImagePipelineError plain = plainError(kind, format);
    return plain.errorDescription() + QStringLiteral("\n\n") + strerrorText(error) + QStringLiteral("\n\n")
        + *plain.recoverySuggestion();
}

std::optional<ImagePipelineError> exportFailure(const std::function<void()> &run)
{
    try {
        run();
    } catch (const ImagePipelineError &error) {
        return error;
    }
    return std::nullopt;
}

// Where the system call fails.
enum class Step {
    write, // every write of the encoder
    writeMidway, // the writes after the first 2000 bytes
    open, // creating the staged file, unnamed or named
    openNamed, // creating a named staged file where the volume has no unnamed files
    syncData, // flushing the file's data before it is named
    linkDescriptor, // naming the unnamed file
    renameOver, // replacing the destination by the named moment of an unnamed file
    renameNoReplace, // the exclusive rename of a named staged file
    link, // the hard link where the volume cannot rename exclusively
    syncFolder, // flushing the folder after the file is named
};

struct Case
{
    const char *name;
    ExportFormat format;
    bool streamed; // the JPEG is decoded, drawn and encoded in bands
    Step step;
    int error;
    bool replaceExisting;
    Kind expected;
};

void PrintTo(const Case &row, std::ostream *out)
{
    *out << row.name;
}

void inject(FileSystemCalls &calls, Step step, int error)
{
    switch (step) {
    case Step::write:
        calls.write = failingWritesAfter(0, error);
        return;
    case Step::writeMidway:
        calls.write = failingWritesAfter(2000, error);
        return;
    case Step::open:
        calls.open = [error](const QString &, int) { return -error; };
        return;
    case Step::openNamed:
        calls.open
            = [error](const QString &, int flags) { return (flags & O_TMPFILE) == O_TMPFILE ? -EOPNOTSUPP : -error; };
        return;
    case Step::syncData:
        calls.syncData = [error](int) { return error; };
        return;
    case Step::linkDescriptor:
        calls.linkDescriptor = [error](int, const QString &) { return error; };
        return;
    case Step::renameOver:
        calls.rename = [error](const QString &, const QString &) { return error; };
        return;
    case Step::renameNoReplace:
        calls.open = refusingUnnamedFiles(EOPNOTSUPP);
        calls.renameNoReplace = [error](const QString &, const QString &) { return error; };
        return;
    case Step::link:
        calls.open = refusingUnnamedFiles(EOPNOTSUPP);
        calls.renameNoReplace = [](const QString &, const QString &) { return EINVAL; };
        calls.link = [error](const QString &, const QString &) { return error; };
        return;
    case Step::syncFolder:
        calls.syncFolder = [error](const QString &) { return error; };
        return;
    }
}

class ImageExporterReasonTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // An upright JPEG, so that a JPEG export of it can also be streamed.
    ImportedPhoto writePhoto()
    {
        const QString file = path(QStringLiteral("photo.jpg"));
        EXPECT_TRUE(writeJpeg(file, makePhotographicImage(200, 140, 5)));
        return ImageLoader::loadBatchThumbnail(QUrl::fromLocalFile(file));
    }

    QTemporaryDir m_dir;
};

class ImageExporterReasonTableTest
    : public ImageExporterReasonTest
    , public ::testing::WithParamInterface<Case>
{ };

TEST_P(ImageExporterReasonTableTest, TheErrorKeepsItsTextsAndCarriesTheSystemsReason)
{
    const Case &row = GetParam();
    const ImportedPhoto photo = writePhoto();
    const QString destination = path(QStringLiteral("framed.") + filenameExtension(row.format));
    if (row.replaceExisting) {
        ASSERT_TRUE(writeBytes(destination, "the user's earlier export"));
    }
    ImageExporter::Operations operations;
    operations.streamFromPixels = row.streamed ? 0 : std::numeric_limits<qint64>::max();
    bool encoded = false;
    operations.encode
        = [&encoded, real = operations.encode](const PixelImage &image, int descriptor, ImageFileFormat format,
                                               const ImageEncodingOptions &options, const FileSystemCalls &calls) {
              encoded = true;
              real(image, descriptor, format, options, calls);
          };
    inject(operations.fileSystem, row.step, row.error);

    const std::optional<ImagePipelineError> error = exportFailure([&] {
        ImageExporter::exportImage(photo, RenderRecipe{}, ExportSettings{row.format, 0.9},
                                   QUrl::fromLocalFile(destination), row.replaceExisting, {}, operations);
    });

    ASSERT_TRUE(error.has_value());
    const ImagePipelineError plain = plainError(row.expected, row.format);
    EXPECT_EQ(error->kind(), row.expected);
    EXPECT_EQ(error->format(), plain.format());
    // Its own texts and its equality stay those of the kind and the format.
    EXPECT_EQ(*error, plain);
    EXPECT_EQ(error->errorDescription(), plain.errorDescription());
    EXPECT_EQ(error->recoverySuggestion(), plain.recoverySuggestion());
    // The reason is the system's, for this call's errno value.
    EXPECT_EQ(error->failureReason(), strerrorText(row.error));
    EXPECT_EQ(UserFacingError::message(*error), expectedMessage(row.expected, row.format, row.error));

    const bool encodeReached = row.step != Step::open && row.step != Step::openNamed;
    EXPECT_EQ(encoded, encodeReached && !row.streamed) << "the encode path of the row";
    if (row.step != Step::syncFolder) {
        // Nothing changed at the destination (a failed folder flush comes after the file is named).
        EXPECT_EQ(readBytes(destination), row.replaceExisting ? QByteArray("the user's earlier export") : QByteArray());
    }
    EXPECT_TRUE(stagedNames(m_dir.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ImageExporterReasonTableTest,
    ::testing::Values(
        // Encoding, every format's path.
        Case{"JpegFullVolume", ExportFormat::jpeg, false, Step::write, ENOSPC, false, Kind::encodingFailed},
        Case{"JpegFileSizeLimit", ExportFormat::jpeg, false, Step::writeMidway, EFBIG, false, Kind::encodingFailed},
        Case{"StreamedJpegFullVolume", ExportFormat::jpeg, true, Step::write, ENOSPC, false, Kind::encodingFailed},
        Case{"StreamedJpegFileSizeLimit", ExportFormat::jpeg, true, Step::writeMidway, EFBIG, false,
             Kind::encodingFailed},
        Case{"PngFullVolume", ExportFormat::png, false, Step::write, ENOSPC, false, Kind::encodingFailed},
        Case{"PngFileSizeLimit", ExportFormat::png, false, Step::writeMidway, EFBIG, true, Kind::encodingFailed},
        Case{"TiffFullVolume", ExportFormat::tiff, false, Step::write, ENOSPC, false, Kind::encodingFailed},
        Case{"TiffFileSizeLimit", ExportFormat::tiff, false, Step::writeMidway, EFBIG, false, Kind::encodingFailed},
        Case{"HeicFullVolume", ExportFormat::heic, false, Step::write, ENOSPC, false, Kind::encodingFailed},
        Case{"HeicFileSizeLimit", ExportFormat::heic, false, Step::writeMidway, EFBIG, true, Kind::encodingFailed},
        // Creating the staged file.
        Case{"ReadOnlyVolume", ExportFormat::jpeg, false, Step::open, EROFS, false, Kind::encodingFailed},
        Case{"ReadOnlyFolder", ExportFormat::png, false, Step::open, EACCES, true, Kind::encodingFailed},
        Case{"RemovedFolder", ExportFormat::tiff, false, Step::open, ENOENT, false, Kind::encodingFailed},
        Case{"ReadOnlyCardWithoutUnnamedFiles", ExportFormat::heic, false, Step::openNamed, EROFS, false,
             Kind::encodingFailed},
        Case{"FullVolumeWithoutUnnamedFiles", ExportFormat::jpeg, true, Step::openNamed, ENOSPC, false,
             Kind::encodingFailed},
        // Placing.
        Case{"FlushFindsTheVolumeFull", ExportFormat::jpeg, false, Step::syncData, ENOSPC, false,
             Kind::outputWriteFailed},
        Case{"FlushBeforeReplacingFails", ExportFormat::tiff, false, Step::syncData, EIO, true,
             Kind::outputWriteFailed},
        Case{"FolderRemovedBeforeTheName", ExportFormat::png, false, Step::linkDescriptor, ENOENT, false,
             Kind::outputWriteFailed},
        Case{"FolderMadeReadOnlyBeforeTheName", ExportFormat::jpeg, true, Step::linkDescriptor, EROFS, true,
             Kind::outputWriteFailed},
        Case{"ReplacingRefused", ExportFormat::heic, false, Step::renameOver, EACCES, true, Kind::outputWriteFailed},
        Case{"ExclusiveRenameRefused", ExportFormat::jpeg, false, Step::renameNoReplace, EACCES, false,
             Kind::outputWriteFailed},
        Case{"HardLinkFindsNoFolder", ExportFormat::png, false, Step::link, ENOENT, false, Kind::outputWriteFailed},
        Case{"FolderFlushFails", ExportFormat::tiff, false, Step::syncFolder, EIO, false, Kind::outputWriteFailed}),
    [](const ::testing::TestParamInfo<Case> &row) { return std::string(row.param.name); });

TEST_F(ImageExporterReasonTest, AFolderRemovedMidRunSaysSo)
{
    // The first job's folder goes while its file is written (an unnamed file needs no entry in
    // it); the next job finds no folder at all.
    const ImportedPhoto photo = writePhoto();
    const QString folder = path(QStringLiteral("Out"));
    ASSERT_TRUE(QDir().mkdir(folder));
    bool removed = false;
    ImageExporter::Operations operations;
    operations.fileSystem.syncData = [&](int descriptor) {
        removed = QDir().rmdir(folder);
        return FileSystemCalls::systemSyncData(descriptor);
    };
    const auto first = exportFailure([&] {
        ImageExporter::exportImage(photo, RenderRecipe{}, ExportSettings{},
                                   QUrl::fromLocalFile(folder + QStringLiteral("/a_framed.jpg")), false, {},
                                   operations);
    });
    if (!removed)
        GTEST_SKIP() << "this volume has no unnamed files: the staged name keeps the folder";
    const auto second = exportFailure([&] {
        ImageExporter::exportImage(photo, RenderRecipe{}, ExportSettings{},
                                   QUrl::fromLocalFile(folder + QStringLiteral("/b_framed.jpg")), false);
    });

    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, ImagePipelineError::outputWriteFailed(ExportFormat::jpeg));
    EXPECT_EQ(UserFacingError::message(*first), expectedMessage(Kind::outputWriteFailed, ExportFormat::jpeg, ENOENT));
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, ImagePipelineError::encodingFailed(ExportFormat::jpeg));
    EXPECT_EQ(UserFacingError::message(*second), expectedMessage(Kind::encodingFailed, ExportFormat::jpeg, ENOENT));
}

TEST_F(ImageExporterReasonTest, TheRealFileSizeLimitIsGivenAsTheReason)
{
    const ImportedPhoto photo = writePhoto();
    for (const ExportFormat format : {ExportFormat::jpeg, ExportFormat::png, ExportFormat::tiff, ExportFormat::heic}) {
        for (const bool streamed : {false, true}) {
            if (streamed && format != ExportFormat::jpeg)
                continue;
            SCOPED_TRACE(storedString(format).toStdString() + (streamed ? ", streamed" : ""));
            ImageExporter::Operations operations;
            operations.streamFromPixels = streamed ? 0 : std::numeric_limits<qint64>::max();
            const QString destination = path(QStringLiteral("framed.") + filenameExtension(format));
            std::optional<ImagePipelineError> error;
            {
                // Every file of these exports is larger than this.
                const ScopedFileSizeLimit limit(1500);
                ASSERT_TRUE(limit.isActive());
                error = exportFailure([&] {
                    ImageExporter::exportImage(photo, RenderRecipe{}, ExportSettings{format, 0.9},
                                               QUrl::fromLocalFile(destination), false, {}, operations);
                });
            }
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(*error, ImagePipelineError::encodingFailed(format));
            EXPECT_EQ(UserFacingError::message(*error), expectedMessage(Kind::encodingFailed, format, EFBIG));
            EXPECT_FALSE(QFileInfo::exists(destination));
            EXPECT_TRUE(stagedNames(m_dir.path()).isEmpty());
        }
    }
}

} // namespace
