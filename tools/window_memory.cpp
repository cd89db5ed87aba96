// Measures what a closed window leaves in memory: the resident size with one empty window, after
// importing generated photos into a second window, and after closing that window again. The
// allocator's cache is trimmed before every figure, so only memory still in use counts.
//
// Then quits during a second import of the same photos, as the application does at its end, and
// tells how long the process would still run afterwards.
//
// Usage: window_memory [photo count (3000)] [photo folder (generated when missing)] [width height]
// Runs on any Qt platform (QT_QPA_PLATFORM=offscreen needs no display).
#include "App/Window/ContentView.h"
#include "App/Window/KelvraApp.h"
#include "App/Window/MainWindow.h"
#include "Persistence/PresetLibrary.h"
#include "Platform/WorkerPool.h"
#include "Shared/UI/DialogService.h"
#include "Shared/UI/Preferences.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Answers every panel with nothing and every alert with its first button.
class SilentDialogs : public Tessary::DialogService
{
public:
    QList<QUrl> chooseFiles(QWidget *, const Tessary::OpenPanelRequest &) override { return {}; }
    std::optional<QUrl> chooseFolder(QWidget *, const Tessary::OpenPanelRequest &) override { return std::nullopt; }
    std::optional<int> alert(QWidget *, const Tessary::AlertRequest &) override { return 0; }
    std::optional<QString> textPrompt(QWidget *, const Tessary::TextPromptRequest &) override { return std::nullopt; }
};

// The process's resident size in megabytes; `trimmed`: after handing the allocator's free memory
// back to the system first.
double residentMegabytes(bool trimmed = true)
{
    if (trimmed)
        malloc_trim(0);
    QFile status(u"/proc/self/statm"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = status.readAll().split(' ');
    const double pages = fields.size() > 1 ? fields.at(1).toDouble() : -1;
    return pages * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// JPEGs with a number on a colour, so that each decodes to a full thumbnail.
void generatePhotos(const QString &folder, int count, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int index = 0; index < count; ++index) {
        const QString path = folder + u"/photo-%1.jpg"_s.arg(index, 5, 10, QChar(u'0'));
        if (QFile::exists(path))
            continue;
        image.fill(QColor::fromHsv(index * 7 % 360, 160, 200));
        QPainter painter(&image);
        painter.setPen(Qt::black);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::number(index));
        painter.end();
        image.save(path, "JPEG", 85);
    }
}

void settle()
{
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(u"config"_s).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(u"data"_s).toLocal8Bit());

    QApplication application(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3000;
    QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : home.filePath(u"photos"_s);
    const QSize size = argc > 4
        ? QSize(QString::fromLocal8Bit(argv[3]).toInt(), QString::fromLocal8Bit(argv[4]).toInt())
        : QSize(1200, 800);
    QDir().mkpath(folder);
    std::printf("generating %d photos of %d × %d in %s\n", count, size.width(), size.height(), qPrintable(folder));
    generatePhotos(folder, count, size);

    Tessary::Preferences preferences(
        std::make_unique<QSettings>(home.filePath(u"settings.ini"_s), QSettings::IniFormat));
    Tessary::PresetLibrary presets(QUrl::fromLocalFile(home.filePath(u"presets.json"_s)));
    SilentDialogs dialogs;
    {
        Tessary::KelvraApp app({presets, preferences, dialogs});
        app.openMainWindow();
        settle();
        const double fresh = residentMegabytes();

        Tessary::MainWindow *second = app.openMainWindow();
        settle();
        QEventLoop waiting;
        QObject::connect(second->contentView(), &Tessary::ContentView::importFinished, &waiting, &QEventLoop::quit);
        QElapsedTimer timer;
        timer.start();
        second->contentView()->importRoots({QUrl::fromLocalFile(folder)});
        waiting.exec();
        const qint64 importMilliseconds = timer.elapsed();
        settle();
        const int imported = int(second->contentView()->session().photos().size());
        const double full = residentMegabytes();

        second->close();
        settle();
        Tessary::WorkerPool::waitForAll(std::chrono::minutes(10));
        settle();
        const double untrimmed = residentMegabytes(false);
        const double closed = residentMegabytes();

        std::printf("photos imported: %d in %.1f s\n", imported, double(importMilliseconds) / 1000.0);
        std::printf("resident MB, one empty window: %.0f\n", fresh);
        std::printf("resident MB, second window with the photos: %.0f\n", full);
        std::printf("resident MB, second window closed: %.0f before trimming the allocator's cache, %.0f after "
                    "(%+.0f over the fresh start)\n",
                    untrimmed, closed, closed - fresh);
    }

    // Quitting during an import, in the order of the application's main().
    {
        QElapsedTimer timer;
        {
            Tessary::KelvraApp app({presets, preferences, dialogs});
            Tessary::MainWindow *window = app.openMainWindow();
            settle();
            window->contentView()->importRoots({QUrl::fromLocalFile(folder)});
            QEventLoop running;
            QTimer::singleShot(300, &running, [&] {
                timer.start();
                app.quit();
                running.quit();
            });
            running.exec();
        }
        Tessary::WorkerPool::waitForAll(std::chrono::minutes(10));
        std::printf("quit 300 ms into an import: background work ended %lld ms after quitting\n",
                    static_cast<long long>(timer.elapsed()));
    }
    return 0;
}
