// Renders the main window offscreen with three generated photos imported and one selected, in the
// light and in the dark appearance, and keeps the pictures as test artefacts
// (<test binary folder>/screenshots/main-window-light.png and main-window-dark.png) for a person to
// look at. The checks here only make sure the pictures show what they should.

#include "App/Window/MainWindow.h"
#include "App/Window/WindowTestSupport.h"
#include "Features/Shell/Preview/PreviewPane.h"
#include "Features/Shell/Sidebar/PhotoSidebar.h"
#include "Shared/UI/AppearanceController.h"
#include "Shared/UI/Palette.h"
#include "Support/ImageFixtures.h"

#include <QDir>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <gtest/gtest.h>

namespace Tessary {
namespace {

namespace Support = Tessary::Test;

// Creating the folder succeeds when it already exists. The result is not checked here, so a folder
// that cannot be made shows up as a failed save in capture().
QString screenshotFolder()
{
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    return folder;
}

// The fixture changes state that belongs to the whole process, namely the application's name,
// palette and style, and puts it back afterwards so that later tests in the same binary do not
// inherit it.
class MainWindowScreenshotTest : public ::testing::Test
{
protected:
    Support::ProcessObjects process;
    QString originalStyle = QApplication::style()->name();
    // Member initialisers run before the constructor's body, so this holds the name from before
    // "Kelvra" is set.
    QString originalName = QCoreApplication::applicationName();

    // The wordmark shows the application's name, as in the application itself.
    MainWindowScreenshotTest() { QCoreApplication::setApplicationName(QStringLiteral("Kelvra")); }

    // Runs after the test body has destroyed its window and appearance controller, so neither can
    // react to the restored palette. The style is built anew from its saved name, because
    // QApplication deletes the old style object when another is set.
    ~MainWindowScreenshotTest() override
    {
        QCoreApplication::setApplicationName(originalName);
        Support::applyApplicationPalette(QPalette());
        QApplication::setStyle(QStyleFactory::create(originalStyle));
    }

    // Three photos of different proportions, with camera data for the caption.
    QList<QUrl> writePhotos()
    {
        struct Photo
        {
            const char *name;
            int width;
            int height;
            const char *model;
            const char *lens;
        };
        // The sizes give the proportions 3:2, 4:5 and 1:1, so landscape, portrait and square
        // pictures all appear.
        const Photo photos[] = {
            {"Harbour at Dawn.jpg", 1200, 800, "X100", "35mm f/2"},
            {"Market Street 2.jpg", 800, 1000, "M4", "50mm f/1.4"},
            {"Market Street 10.jpg", 1000, 1000, "M4", "28mm f/2.8"},
        };
        QList<QUrl> urls;
        // Each photo gets its own seed, here 7, 8 and 9, so the three pictures differ from each
        // other.
        quint32 seed = 7;
        for (const Photo &photo : photos) {
            const QString path = process.file(QString::fromUtf8(photo.name)).toLocalFile();
            // The image is written first because the metadata goes into the existing file. In the
            // other order the JPEG would overwrite it.
            EXPECT_TRUE(Support::writeJpeg(path, Support::makePhotographicImage(photo.width, photo.height, seed++)));
            EXPECT_TRUE(
                Support::writeMetadata(path,
                                       {{QStringLiteral("Exif.Image.Make"), QStringLiteral("Kestrel")},
                                        {QStringLiteral("Exif.Image.Model"), QString::fromUtf8(photo.model)},
                                        {QStringLiteral("Exif.Photo.LensModel"), QString::fromUtf8(photo.lens)}}));
            urls.append(QUrl::fromLocalFile(path));
        }
        return urls;
    }

    // The scheme only selects the file name. The caller has to switch the appearance and let it
    // take effect first, or the picture is saved under the wrong name. A picture from an earlier
    // run is replaced.
    static QImage capture(MainWindow &window, ColorScheme scheme)
    {
        const QImage image = window.grab().toImage();
        const QString name = scheme == ColorScheme::dark ? QStringLiteral("main-window-dark.png")
                                                         : QStringLiteral("main-window-light.png");
        EXPECT_TRUE(image.save(QDir(screenshotFolder()).filePath(name)));
        return image;
    }
};

TEST_F(MainWindowScreenshotTest, ThreePhotosOneSelectedInLightAndDark)
{
    AppearanceEnvironment environment;
    // The desktop reports no scheme and its changes are not followed, so the stored preference
    // alone decides and the result does not depend on the machine.
    environment.readDesktopColorScheme = [] { return std::optional<DesktopColorScheme>(); };
    environment.followDesktopChanges = false;
    process.preferences.setAppearancePreference(AppearancePreference::light);
    AppearanceController appearance(process.preferences, environment);
    // Delivers what the controller has posted, so the light appearance is in place before the
    // window is built.
    QCoreApplication::sendPostedEvents();

    // The real import, preview decode and render; exports are not part of the picture.
    ContentView::Operations operations;
    // Only the export is replaced, by a job that does nothing. The other operations keep their
    // defaults.
    operations.exportJob = [](const BatchExportJob &, std::stop_token) {};
    MainWindow window(process.shared(), std::move(operations), {});
    // The window is a local variable, so deleting it on close would free an object that was never
    // allocated on the heap.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    ContentView &view = *window.contentView();
    ASSERT_TRUE(Support::importAndWait(view, writePhotos()));
    ASSERT_EQ(view.session().photos().size(), 3);
    EXPECT_TRUE(process.dialogs.alerts.isEmpty()) << process.dialogs.alertTitles().join(QLatin1Char(' ')).toStdString();

    view.session().setSelectedPhotoID(view.session().photos().at(1).url);
    // The preview arrives some time after the selection, and a capture taken earlier would show
    // the pane without its image.
    ASSERT_TRUE(
        Support::processEventsUntil([&] { return view.previewPane()->content() == PreviewPane::Content::preview; }));
    EXPECT_EQ(window.windowTitle(), view.session().photos().at(1).filename());

    // A point of the preview's workspace, clear of the image and the backdrop menu.
    const QPoint workspace = view.previewPane()->mapTo(&window, QPoint(6, view.previewPane()->height() - 6));

    const QImage light = capture(window, ColorScheme::light);
    // A grab is measured in device pixels: a window of 1000 by 700 at a ratio of 2 gives 2000 by
    // 1400.
    EXPECT_EQ(light.size(), window.size() * window.devicePixelRatio());
    EXPECT_EQ(light.pixelColor(workspace).rgb(), Palette::Backdrop::white().rgb());
    EXPECT_FALSE(Palette::isDark(window.palette()));

    process.preferences.setAppearancePreference(AppearancePreference::dark);
    // The first call delivers the posted appearance change and the second handles the events that
    // follow from it. Both have to run before the palette is checked.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Palette::isDark(window.palette()));
    // The backdrop was white in the light picture and has to follow the appearance without being
    // set here.
    EXPECT_EQ(view.previewPane()->backdrop(), PreviewBackdrop::black);
    EXPECT_EQ(view.previewPane()->content(), PreviewPane::Content::preview) << "a backdrop change renders nothing";

    const QImage dark = capture(window, ColorScheme::dark);
    EXPECT_EQ(dark.pixelColor(workspace).rgb(), Palette::Backdrop::black().rgb());
    window.close();
}

} // namespace
} // namespace Tessary
