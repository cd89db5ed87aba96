#pragma once

// Shared by the window tests: the process-wide objects on temporary files, scripted dialogs and
// fake background operations whose answers the test decides.

#include "App/Window/ContentView.h"
#include "Persistence/PresetLibrary.h"
#include "Platform/NaturalOrder.h"
#include "Shared/UI/Preferences.h"
#include "Support/EventLoopWaiting.h"
#include "Support/QtTestPrinting.h"
#include "Support/ScriptedDialogService.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPalette>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <future>
#include <memory>
#include <mutex>

namespace Tessary::Test {

// Qt hands a new application palette to existing widgets through posted events.
inline void applyApplicationPalette(const QPalette &palette)
{
    QApplication::setPalette(palette);
    QCoreApplication::sendPostedEvents();
}

// Runs the events already posted, and those they post in turn.
inline void drainPostedEvents()
{
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// A photo as the loader would make it for `url`, without reading the file: 6000 × 4000, a small
// photographic preview image.
inline ImportedPhoto fakePhoto(const QUrl &url, int previewWidth = 120, int previewHeight = 80)
{
    ImportedPhoto photo;
    photo.url = url;
    photo.type = SupportedImageType::jpeg;
    photo.pixelSize = PixelSize{6000, 4000};
    photo.metadata.filename = url.fileName();
    photo.previewSource = PixelImage(makePhotographicImage(previewWidth, previewHeight, quint32(qHash(url))));
    photo.colorProfileName = QStringLiteral("sRGB IEC61966-2.1");
    return photo;
}

// Blocks background calls until the test opens it; opens itself when destroyed, so that no thread
// stays blocked after a test.
class Gate
{
public:
    ~Gate() { open(); }
    void open()
    {
        const std::lock_guard lock(m_mutex);
        if (!m_opened) {
            m_opened = true;
            m_promise.set_value();
        }
    }
    void wait() const { m_future.wait(); }

private:
    std::mutex m_mutex;
    bool m_opened = false;
    std::promise<void> m_promise;
    std::shared_future<void> m_future = m_promise.get_future().share();
};

// Fake import operations: the scan hands every root over as a candidate; the load turns every
// file into a photo, except files whose name starts with "broken", which fail with the text
// "Kelvra could not read this file.". A closed gate holds every load until it opens.
struct FakeImport
{
    std::shared_ptr<Gate> loadGate;

    PhotoSession::ScanOperation scan() const
    {
        return [](const QList<QUrl> &roots, std::stop_token) {
            BatchImportScan found;
            found.candidates = roots;
            std::stable_sort(found.candidates.begin(), found.candidates.end(), &naturalLessByPath);
            return found;
        };
    }

    PhotoSession::LoadOperation load() const
    {
        return [gate = loadGate](const QList<QUrl> &urls, std::stop_token) {
            if (gate)
                gate->wait();
            BatchImportResult result;
            for (const QUrl &url : urls) {
                if (url.fileName().startsWith(QStringLiteral("broken")))
                    result.failures.append(
                        BatchExportFailure(url.fileName(), QStringLiteral("Kelvra could not read this file.")));
                else
                    result.photos.append(fakePhoto(url));
            }
            return result;
        };
    }
};

// Starts an import through the window and runs the events until it has ended and its alert, if
// any, has been shown.
inline bool importAndWait(ContentView &view, const QList<QUrl> &roots)
{
    bool finished = false;
    const QMetaObject::Connection connection
        = QObject::connect(&view, &ContentView::importFinished, [&finished] { finished = true; });
    view.importRoots(roots);
    const bool ended = processEventsUntil([&] { return finished && !view.presentedError(); });
    QObject::disconnect(connection);
    return ended;
}

// Runs the events until the import running now has ended and its alert, if any, has been shown.
inline bool waitForRunningImport(ContentView &view)
{
    bool finished = false;
    const QMetaObject::Connection connection
        = QObject::connect(&view, &ContentView::importFinished, [&finished] { finished = true; });
    const bool ended = processEventsUntil([&] { return finished && !view.presentedError(); });
    QObject::disconnect(connection);
    return ended;
}

// A preview render that frames nothing: the decoded image as it is.
inline PixelImage passThroughRender(const ImportedPhoto &photo, const RenderRecipe &, std::stop_token)
{
    return photo.previewSource;
}

// The objects one process shares, on temporary files.
struct ProcessObjects
{
    QTemporaryDir folder;
    Preferences preferences{std::make_unique<QSettings>(QDir(folder.path()).filePath(QStringLiteral("settings.ini")),
                                                        QSettings::IniFormat)};
    PresetLibrary presetLibrary{QUrl::fromLocalFile(QDir(folder.path()).filePath(QStringLiteral("presets.json")))};
    ScriptedDialogService dialogs;

    ContentView::Shared shared() { return {presetLibrary, preferences, dialogs}; }

    // A local file URL inside the temporary folder (the file need not exist).
    QUrl file(const QString &name) const { return QUrl::fromLocalFile(QDir(folder.path()).filePath(name)); }
};

// Window operations that touch no file: the fake import, a decode that makes a fake photo and a
// render that passes the decoded image through.
inline ContentView::Operations fakeOperations(const FakeImport &import = {})
{
    ContentView::Operations operations;
    operations.scan = import.scan();
    operations.load = import.load();
    operations.decodePreview = [](const QUrl &url) { return fakePhoto(url, 600, 400); };
    operations.renderPreview = &passThroughRender;
    operations.exportJob = [](const BatchExportJob &, std::stop_token) {};
    return operations;
}

} // namespace Tessary::Test
