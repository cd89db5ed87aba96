// The real session objects end to end, headless, on generated photos: import a folder, select a
// photo, receive its framed preview, export the included photos into a folder, read the report and
// check the files on disk.

#include "App/ExportSession.h"
#include "App/PhotoSession.h"
#include "App/PreviewLoader.h"
#include "Export/ExportPlanner.h"
#include "Imaging/Preview/PreviewRenderQueue.h"
#include "Persistence/SandboxAccessBroker.h"

#include "Support/EventLoopWaiting.h"
#include "Support/ImageFileReadBack.h"
#include "Support/ImageFixtures.h"
#include "Support/QtTestPrinting.h"
#include "Support/TestSupport.h"

#include <QColor>
#include <QDir>
#include <QFuture>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Tessary;
using Tessary::Test::processEventsUntil;

namespace {

struct GeneratedPhoto
{
    QString name;
    int width;
    int height;
};

// Access to the granted roots ends with the test, as it ends with the window.
class StopAllAccess
{
public:
    explicit StopAllAccess(SandboxAccessBroker &broker)
        : m_broker(broker)
    { }
    ~StopAllAccess() { m_broker.stopAllAccess(); }
    StopAllAccess(const StopAllAccess &) = delete;
    StopAllAccess &operator=(const StopAllAccess &) = delete;

private:
    SandboxAccessBroker &m_broker;
};

TEST(EndToEndTest, ImportPreviewAndExportAFolderOfPhotos)
{
    QTemporaryDir workspace;
    ASSERT_TRUE(workspace.isValid());
    const QString photosPath = workspace.filePath("Photos");
    const QString exportsPath = workspace.filePath("Exports");
    ASSERT_TRUE(QDir().mkpath(photosPath + "/Day 2"));
    ASSERT_TRUE(QDir().mkpath(exportsPath));
    const QList<GeneratedPhoto> generated = {
        {"Walk 10.jpg", 180, 120},
        {"Walk 2.jpg", 160, 200},
        {"Day 2/Walk 1.jpg", 240, 150},
    };
    quint32 seed = 1;
    for (const GeneratedPhoto &photo : generated)
        ASSERT_TRUE(Tessary::Test::writeJpeg(photosPath + "/" + photo.name,
                                             Tessary::Test::makePhotographicImage(photo.width, photo.height, seed++)));
    ASSERT_TRUE(Tessary::Test::writeGif(photosPath + "/Sketch.gif"));

    SandboxAccessBroker broker;
    const StopAllAccess stopAccess(broker);
    PhotoSession photoSession(broker);
    PreviewLoader previewLoader;
    PreviewRenderQueue renderQueue;
    ExportSession exportSession;

    // Import: photos in natural file-name order, the unsupported file reported, the first selected.
    QFuture<ImportOutcome> importing = photoSession.importPhotos({QUrl::fromLocalFile(photosPath)});
    ASSERT_TRUE(processEventsUntil([&] { return importing.isFinished(); }));
    const ImportOutcome outcome = importing.result();
    EXPECT_EQ(outcome.added, 3);
    ASSERT_EQ(outcome.failures.size(), 1);
    EXPECT_EQ(outcome.failures.at(0).filename, "Sketch.gif");
    EXPECT_FALSE(outcome.hadNothingNew);
    QStringList names;
    for (const ImportedPhoto &photo : photoSession.photos())
        names.append(photo.filename());
    ASSERT_EQ(names, QStringList({"Walk 1.jpg", "Walk 2.jpg", "Walk 10.jpg"}));
    EXPECT_EQ(photoSession.selectedPhotoID(), photoSession.photos().at(0).url);
    EXPECT_EQ(photoSession.photos().at(0).pixelSize, (PixelSize{240, 150}));

    // Walk 2 gets a recipe of its own; Walk 10 is left out of the export.
    const ImportedPhoto walk2 = photoSession.photos().at(1);
    photoSession.setSelectedPhotoID(walk2.url);
    photoSession.setScope(RecipeScope::selected);
    RenderRecipe ownRecipe = photoSession.activeRecipe();
    ownRecipe.borderWidth = 40;
    ownRecipe.borderColor = RGBAColor{0, 0, 0, 1};
    photoSession.applyRecipe(ownRecipe);
    photoSession.toggleIncluded(photoSession.photos().at(2).url);

    // The selected photo decoded for the preview, then framed with the active recipe.
    bool previewLoaded = false;
    std::exception_ptr previewError;
    previewLoader.load(photoSession.selectedPhoto(), [&](std::exception_ptr error) {
        previewError = error;
        previewLoaded = true;
    });
    ASSERT_TRUE(processEventsUntil([&] { return previewLoaded; }));
    ASSERT_FALSE(previewError);
    ASSERT_TRUE(previewLoader.photo());
    EXPECT_EQ(previewLoader.photo()->pixelSize, (PixelSize{160, 200}));

    renderQueue.request(previewLoader.photo(), photoSession.activeRecipe());
    ASSERT_TRUE(processEventsUntil([&] { return renderQueue.image() || renderQueue.errorMessage(); }));
    ASSERT_FALSE(renderQueue.errorMessage()) << renderQueue.errorMessage()->toStdString();
    const QImage preview = renderQueue.image()->image();
    // A photo smaller than the preview size is previewed at full scale.
    EXPECT_EQ(preview.size(), QSize(160 + 80, 200 + 80));
    EXPECT_EQ(preview.pixelColor(2, 2).rgb(), QColor(Qt::black).rgb());

    // The export of the included photos into the chosen folder.
    BatchExportConfiguration configuration = exportSession.configuration();
    configuration.chosenFolder = QUrl::fromLocalFile(exportsPath);
    exportSession.setConfiguration(configuration);
    broker.retainDestination(QUrl::fromLocalFile(exportsPath));
    const QList<ImportedPhoto> included = photoSession.includedPhotos();
    ASSERT_EQ(included.size(), 2);
    const BatchExportPlan plan = ExportPlanner().plan(included, exportSession.configuration(), exportSession.settings(),
                                                      photoSession.recipeScope(), photoSession.batchRecipe(),
                                                      photoSession.photoRecipes(), photoSession.photos());
    ASSERT_EQ(plan.jobs.size(), 2);
    exportSession.start(plan, included.size());
    EXPECT_TRUE(exportSession.isExporting());
    ASSERT_TRUE(processEventsUntil([&] { return exportSession.report().has_value(); }));

    const BatchExportReport report = *exportSession.report();
    EXPECT_EQ(report.total, 2);
    EXPECT_EQ(report.exported, 2);
    EXPECT_EQ(report.skipped, 0);
    EXPECT_EQ(report.cancelled, 0);
    for (const BatchExportFailure &failure : report.failures)
        ADD_FAILURE() << failure.filename.toStdString() << ": " << failure.message.toStdString();
    EXPECT_EQ(report.outputFolders, QList<QUrl>({QUrl::fromLocalFile(exportsPath)}));
    EXPECT_FALSE(exportSession.progress());
    EXPECT_FALSE(exportSession.isExporting());

    // Exactly the two framed files, no staged file left behind, each the size of its framing.
    EXPECT_EQ(QDir(exportsPath).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"Walk 1_framed.jpg", "Walk 2_framed.jpg"}));
    const Tessary::Test::ImageFileReadBack walk1File = Tessary::Test::readJpegFile(exportsPath + "/Walk 1_framed.jpg");
    ASSERT_TRUE(walk1File.error.isEmpty()) << walk1File.error.toStdString();
    EXPECT_EQ(walk1File.image.size(), QSize(240 + 240, 150 + 240));
    const Tessary::Test::ImageFileReadBack walk2File = Tessary::Test::readJpegFile(exportsPath + "/Walk 2_framed.jpg");
    ASSERT_TRUE(walk2File.error.isEmpty()) << walk2File.error.toStdString();
    // The preview at full scale is the export.
    EXPECT_EQ(walk2File.image.size(), preview.size());
    EXPECT_LT(qGray(walk2File.image.pixel(2, 2)), 16);
}

} // namespace
