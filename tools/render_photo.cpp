// Development tool: renders a photo with the default recipe at full resolution, exactly as an
// export draws it, and writes the framed image as a PNG so that a person can look at it.
//
//   render_photo <input> <output.png>
//
// An existing output file is replaced. Prints the sizes and the time of each step.
#include "Imaging/ImageLoader.h"
#include "Imaging/ImageRenderer.h"
#include "Models/RenderRecipe.h"
#include "Platform/ImageDestination.h"
#include "Platform/LocalizedError.h"
#include "Platform/QuietMessages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

#include <cstdio>
#include <exception>

using namespace Tessary;

namespace {

void printError(const char *step, const std::exception &error)
{
    const auto *localized = dynamic_cast<const LocalizedError *>(&error);
    const QString text = localized ? localized->errorDescription() : QString::fromLocal8Bit(error.what());
    std::fprintf(stderr, "render_photo: %s: %s\n", step, qPrintable(text));
}

int render(const QString &input, const QString &output)
{
    const QUrl url = QUrl::fromLocalFile(QFileInfo(input).absoluteFilePath());
    QElapsedTimer timer;
    const char *step = "loading";
    try {
        timer.start();
        const ImportedPhoto photo = ImageLoader::load(url);
        const PixelImage full = ImageLoader::loadFullResolution(url);
        const qint64 loaded = timer.restart();

        step = "rendering";
        const PixelImage framed
            = ImageRenderer::render(full, photo.pixelSize, RenderRecipe::defaultRecipe(), photo.metadata, std::nullopt,
                                    RenderSourceScale::fullResolution);
        const qint64 rendered = timer.restart();

        // The encoder creates its file exclusively: write beside the output, then put it in place.
        step = "writing";
        const QFileInfo target(output);
        const QString staged = target.absoluteDir().filePath(
            QStringLiteral(".%1.render-photo-%2").arg(target.fileName()).arg(QCoreApplication::applicationPid()));
        QFile::remove(staged);
        ImageEncodingOptions options;
        options.metadata.cameraMake = photo.metadata.cameraMake;
        options.metadata.cameraModel = photo.metadata.cameraModel;
        options.metadata.captureDate = photo.metadata.captureDate;
        ImageDestination::write(framed, staged, ImageFileFormat::png, options);
        if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target.absoluteFilePath()).constData())
            != 0) {
            QFile::remove(staged);
            std::fprintf(stderr, "render_photo: cannot write %s\n", qPrintable(output));
            return 1;
        }
        const qint64 written = timer.elapsed();

        std::printf("%s: %lld × %lld px (%s) → %s: %d × %d px (%s)\n", qPrintable(input),
                    static_cast<long long>(photo.pixelSize.width), static_cast<long long>(photo.pixelSize.height),
                    qPrintable(photo.colorProfileName), qPrintable(output), framed.width(), framed.height(),
                    framed.profile() ? qPrintable(framed.profile()->name()) : "no profile");
        std::printf("load %lld ms, render %lld ms, PNG %lld ms\n", static_cast<long long>(loaded),
                    static_cast<long long>(rendered), static_cast<long long>(written));
        return 0;
    } catch (const std::exception &error) {
        printError(step, error);
        return 1;
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: render_photo <input> <output.png>\n");
        return 2;
    }
    installQuietMessageHandler();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // no display needed; the fonts are all it uses
    QGuiApplication application(argc, argv);
    return render(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
}
