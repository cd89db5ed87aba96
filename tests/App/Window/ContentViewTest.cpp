/*
 * Runs a real ContentView against faked file operations and scripted dialogs, and checks what the
 * window does from the outside. A test builds the window, then triggers a menu action, an import,
 * a drag event, a selection or an export. It pumps the Qt event loop until the background work has
 * reported back, and then compares the session, the child widgets and the recorded dialogs. Gates
 * and stop tokens hold work open where a state in the middle, such as an import under way, has to
 * be seen. Waiting before checking matters throughout: import, decode and alert results arrive
 * through the event loop, not from the call that started them.
 */
#include "App/Window/ContentView.h"
#include "App/Window/AddPhotosMenuButton.h"
#include "App/Window/DropTargetOverlay.h"
#include "App/Window/MainToolbar.h"
#include "App/Window/WindowTestSupport.h"
#include "Features/Shell/Inspector/InspectorView.h"
#include "Features/Shell/Preview/PreviewPane.h"
#include "Features/Shell/Sidebar/PhotoSidebar.h"
#include "Imaging/ImagePipelineError.h"
#include "Persistence/SandboxAccessBroker.h"
#include "Platform/CancellationError.h"
#include "Platform/WorkerPool.h"
#include "Shared/UI/EmptyStateView.h"
#include "Shared/UI/Palette.h"
#include "Shared/UserFacingError.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace Tessary {
namespace {

namespace Support = Tessary::Test;

using Tessary::Test::processEventsUntil;

// googletest constructs a new fixture for each test, so the dialogs and preferences reached
// through process start over. The views are locals of the test bodies and are destroyed before
// process, which they need because they are built on process.shared().
class ContentViewTest : public ::testing::Test
{
protected:
    Support::ProcessObjects process;

    // The import is taken by value, but its loadGate is a shared pointer. A test that passes a
    // gated import keeps its own copy and can still release the load through it later.
    std::unique_ptr<ContentView> makeView(Support::FakeImport import = {})
    {
        auto view = std::make_unique<ContentView>(process.shared(), Support::fakeOperations(import));
        // The drag tests use points such as (300, 300), and the title test needs room for a whole
        // file name, so the size must stay generous. The show() that follows is needed too:
        // isVisible() is false for a child of a window that is not shown.
        view->resize(1280, 760);
        view->show();
        return view;
    }

    // Runs the import under way to its end and lets a raised alert show.
    static bool waitForImport(ContentView &view) { return Support::waitForRunningImport(view); }

    // Keeps the order of the list, so comparing the result checks the sorting as well as which
    // photos are there.
    static QStringList filenames(const QList<ImportedPhoto> &photos)
    {
        QStringList names;
        for (const ImportedPhoto &photo : photos)
            names.append(photo.filename());
        return names;
    }
};

TEST_F(ContentViewTest, AddPhotosPanelImportsTheChosenFilesInNaturalOrder)
{
    auto view = makeView();
    // One entry answers one panel, here with three files in reverse order. Plain text order would
    // put IMG_10 before IMG_2, so the expected 1, 2, 10 can only come from comparing the numbers
    // in the names. The answer must be queued before the trigger, because the panel is recorded by
    // the time trigger() returns.
    process.dialogs.fileAnswers.append({process.file(QStringLiteral("IMG_10.jpg")),
                                        process.file(QStringLiteral("IMG_2.jpg")),
                                        process.file(QStringLiteral("IMG_1.jpg"))});

    view->toolbar()->addMenu()->addPhotosAction()->trigger();

    // Has to be an ASSERT: first() on an empty list is undefined, so the test must stop here if no
    // panel opened.
    ASSERT_EQ(process.dialogs.panels.size(), 1);
    const OpenPanelRequest &panel = process.dialogs.panels.first().request;
    EXPECT_FALSE(process.dialogs.panels.first().choosesFolder);
    EXPECT_EQ(panel.title, QStringLiteral("Add Photos"));
    EXPECT_EQ(panel.prompt, QStringLiteral("Add"));
    EXPECT_TRUE(panel.allowsMultipleSelection);
    ASSERT_FALSE(panel.nameFilters.isEmpty());
    // The patterns are looked for as substrings of the first name filter, so that one entry must
    // cover these formats together; separate filters per format would fail.
    for (const char *pattern : {"*.jpg", "*.png", "*.tiff", "*.heic", "*.gif"})
        EXPECT_TRUE(panel.nameFilters.first().contains(QLatin1String(pattern))) << pattern;

    ASSERT_TRUE(waitForImport(*view));
    EXPECT_EQ(filenames(view->session().photos()),
              (QStringList{QStringLiteral("IMG_1.jpg"), QStringLiteral("IMG_2.jpg"), QStringLiteral("IMG_10.jpg")}));
    // The sidebar must list the photos in the session's order, not in the order they were chosen.
    EXPECT_EQ(filenames(view->sidebar()->photos()), filenames(view->session().photos()));
    // The first photo after sorting becomes the selection, although IMG_10.jpg was the first one
    // chosen. A photo's ID here is its file URL.
    EXPECT_EQ(view->session().selectedPhotoID(), process.file(QStringLiteral("IMG_1.jpg")));
    EXPECT_TRUE(process.dialogs.alerts.isEmpty()) << "a clean import shows no alert";
}

TEST_F(ContentViewTest, AddFolderPanelImportsTheFolder)
{
    // The scan lambda writes to these by reference, so they are declared before the view and
    // outlive it. They are read only after waitForImport has returned.
    std::atomic<int> scans = 0;
    QList<QUrl> scannedRoots;
    Support::FakeImport import;
    // The lambda is called on the spot and its result goes to the constructor. It starts from the
    // ordinary fakes and replaces only the scan, so loading still behaves as in the other tests.
    auto view = std::make_unique<ContentView>(process.shared(), [&] {
        ContentView::Operations operations = Support::fakeOperations(import);
        operations.scan = [&](const QList<QUrl> &roots, std::stop_token) {
            scannedRoots = roots;
            ++scans;
            BatchImportScan found;
            // The candidate is built from the root that was passed in: for a root ending in
            // /Holiday it is /Holiday/a.jpg. A wrong root would therefore show up in the result as
            // well as in scannedRoots.
            found.candidates = {QUrl::fromLocalFile(roots.first().toLocalFile() + QStringLiteral("/a.jpg"))};
            return found;
        };
        return operations;
    }());
    const QUrl folder = process.file(QStringLiteral("Holiday"));
    process.dialogs.folderAnswers.append(folder);

    view->toolbar()->addMenu()->addFolderAction()->trigger();

    ASSERT_EQ(process.dialogs.panels.size(), 1);
    EXPECT_TRUE(process.dialogs.panels.first().choosesFolder);
    EXPECT_EQ(process.dialogs.panels.first().request.title, QStringLiteral("Add a Folder of Photos"));
    EXPECT_EQ(process.dialogs.panels.first().request.prompt, QStringLiteral("Add Folder"));
    EXPECT_FALSE(process.dialogs.panels.first().request.allowsMultipleSelection);
    ASSERT_TRUE(waitForImport(*view));
    // Choosing one folder must lead to exactly one scan, with the chosen URL handed over unchanged
    // as the single root.
    EXPECT_EQ(scans.load(), 1);
    EXPECT_EQ(scannedRoots, QList<QUrl>{folder});
    EXPECT_EQ(filenames(view->session().photos()), QStringList{QStringLiteral("a.jpg")});
}

TEST_F(ContentViewTest, CancelledPanelsChangeNothing)
{
    // No answers are queued, so both panels open and come back as cancelled.
    auto view = makeView();
    view->toolbar()->addMenu()->addPhotosAction()->trigger();
    view->toolbar()->addMenu()->addFolderAction()->trigger();
    // Delivers whatever the two triggers may have posted, so that an import or alert started late
    // would be noticed by the checks below.
    Support::drainPostedEvents();

    EXPECT_EQ(process.dialogs.panels.size(), 2);
    EXPECT_FALSE(view->session().isImporting());
    EXPECT_TRUE(view->session().photos().isEmpty());
    EXPECT_FALSE(view->session().selectedPhotoID().has_value());
    EXPECT_TRUE(process.dialogs.alerts.isEmpty());
}

TEST_F(ContentViewTest, NothingNewRaisesNoNewPhotos)
{
    // The first import has to finish without an alert, or the single alert expected after the
    // second one could not be put down to the repeated files.
    auto view = makeView();
    const QList<QUrl> files{process.file(QStringLiteral("a.jpg")), process.file(QStringLiteral("b.jpg"))};
    view->importRoots(files);
    ASSERT_TRUE(waitForImport(*view));
    ASSERT_TRUE(process.dialogs.alerts.isEmpty());

    view->importRoots(files);
    ASSERT_TRUE(waitForImport(*view));

    ASSERT_EQ(process.dialogs.alerts.size(), 1);
    EXPECT_EQ(process.dialogs.alerts.first().title, QStringLiteral("No New Photos"));
    EXPECT_EQ(process.dialogs.alerts.first().message,
              QStringLiteral("The selection contained no new supported images."));
    EXPECT_EQ(process.dialogs.alerts.first().buttons, QStringList{QStringLiteral("OK")});
    // The same two URLs imported twice still give two photos, not four: files already in the list
    // are skipped.
    EXPECT_EQ(view->session().photos().size(), 2);
}

TEST_F(ContentViewTest, FailedFilesAreListedWithTheRestCounted)
{
    auto view = makeView();
    // One good file and seven broken ones. The alert names the first five failures and counts the
    // others: 7 - 5 = 2, which makes five lines plus the closing one, six in all. The good file is
    // still added.
    QList<QUrl> files{process.file(QStringLiteral("good.jpg"))};
    for (int index = 1; index <= 7; ++index)
        files.append(process.file(QStringLiteral("broken%1.jpg").arg(index)));

    view->importRoots(files);
    ASSERT_TRUE(waitForImport(*view));

    ASSERT_EQ(process.dialogs.alerts.size(), 1);
    EXPECT_EQ(process.dialogs.alerts.first().title, QStringLiteral("Some Files Weren’t Added"));
    const QStringList lines = process.dialogs.alerts.first().message.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 6);
    // The first and fifth lines are checked to show that failures are listed in import order and
    // that the named ones stop at broken5.
    EXPECT_EQ(lines.first(), QStringLiteral("broken1.jpg: Kelvra could not read this file."));
    EXPECT_EQ(lines.at(4), QStringLiteral("broken5.jpg: Kelvra could not read this file."));
    EXPECT_EQ(lines.last(), QStringLiteral("…and 2 more."));
    EXPECT_EQ(filenames(view->session().photos()), QStringList{QStringLiteral("good.jpg")});
}

TEST_F(ContentViewTest, AFailedFileIsNamedAsWrittenEvenWithPlaceholdersInItsName)
{
    auto view = makeView();
    // Chained QString::arg calls would take a %1 or %2 inside a name already inserted for a marker
    // of the template and replace it. The name must come through with both intact.
    view->importRoots({process.file(QStringLiteral("broken %2 of %1.jpg"))});
    ASSERT_TRUE(waitForImport(*view));

    ASSERT_EQ(process.dialogs.alerts.size(), 1);
    EXPECT_EQ(process.dialogs.alerts.first().message,
              QStringLiteral("broken %2 of %1.jpg: Kelvra could not read this file."));
}

TEST_F(ContentViewTest, AddMenuAndItsShortcutsAreOffWhileImporting)
{
    // The closed gate holds the load, so the import stays under way until the test opens it.
    Support::FakeImport import{std::make_shared<Support::Gate>()};
    auto view = makeView(import);
    view->activateWindow();
    // Window shortcuts fire only in the active window. Without this wait the key presses below
    // could do nothing for the wrong reason, and the check that no panel opened would prove
    // nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    AddPhotosMenuButton *addMenu = view->toolbar()->addMenu();
    EXPECT_TRUE(addMenu->isEnabled());

    view->importRoots({process.file(QStringLiteral("a.jpg"))});
    // Checked with no event processing in between: importRoots marks the session as importing, and
    // the menu follows, before it returns.
    ASSERT_TRUE(view->session().isImporting());
    EXPECT_FALSE(addMenu->isEnabled());
    EXPECT_FALSE(addMenu->addPhotosAction()->isEnabled());
    EXPECT_FALSE(addMenu->addFolderAction()->isEnabled());
    // A disabled action ignores its shortcut, so neither Ctrl+O nor Ctrl+Shift+O may open a panel
    // while the import runs.
    QTest::keyClick(view.get(), Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(view.get(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(process.dialogs.panels.isEmpty());

    import.loadGate->open();
    ASSERT_TRUE(waitForImport(*view));
    EXPECT_TRUE(addMenu->isEnabled());
    // The same shortcuts now work, which shows that the earlier silence came from the disabled
    // state. No answer is queued, so this panel is cancelled, no import starts, and the menu is
    // still enabled for the second shortcut.
    QTest::keyClick(view.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(process.dialogs.panels.size(), 1);
    EXPECT_FALSE(process.dialogs.panels.last().choosesFolder);
    QTest::keyClick(view.get(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(process.dialogs.panels.size(), 2);
    EXPECT_TRUE(process.dialogs.panels.last().choosesFolder);
}

TEST_F(ContentViewTest, AddMenuIsOffWhileExporting)
{
    // The export job captures the gate by value as a shared pointer, so the gate lives as long as
    // the operation that waits on it.
    auto gate = std::make_shared<Support::Gate>();
    auto view = std::make_unique<ContentView>(process.shared(), [&] {
        ContentView::Operations operations = Support::fakeOperations();
        operations.exportJob = [gate](const BatchExportJob &, std::stop_token) { gate->wait(); };
        return operations;
    }());
    BatchExportPlan plan;
    // A default job is enough, because the fake exportJob ignores its contents and just waits on
    // the gate.
    plan.jobs.append(BatchExportJob{});
    view->exportSession().start(plan, 1);
    ASSERT_TRUE(view->isExporting());
    EXPECT_FALSE(view->toolbar()->addMenu()->isEnabled());
    // The exporting state must reach the sidebar and the preview pane as well as the toolbar, and
    // without waiting for events.
    EXPECT_TRUE(view->sidebar()->isExporting());
    EXPECT_TRUE(view->previewPane()->isExporting());

    gate->open();
    // While the gate is closed the job cannot return and isExporting() stays true, so the gate is
    // opened before this wait. The end of the export then arrives through the event loop.
    ASSERT_TRUE(processEventsUntil([&] { return !view->isExporting(); }));
    EXPECT_TRUE(view->toolbar()->addMenu()->isEnabled());
}

// Checks an order: the running export must be told to stop before file access is given back. The
// stopAccess fake records whether the job's token had already been stopped at that moment, so the
// wrong order would give "a.jpg" instead of "a.jpg after cancel".
TEST_F(ContentViewTest, DisappearanceCancelsTheExportThenStopsAllAccess)
{
    // Guards jobToken and stops, which are shared between the export job and the test. It is not
    // recursive, so the test must not hold it when it calls stopAllAccess, which runs the locking
    // stopAccess fake.
    std::mutex mutex;
    std::stop_token jobToken;
    QStringList stops;
    auto view = std::make_unique<ContentView>(process.shared(), [&] {
        ContentView::Operations operations = Support::fakeOperations();
        operations.exportJob = [&](const BatchExportJob &, std::stop_token token) {
            {
                const std::lock_guard lock(mutex);
                jobToken = token;
            }
            // The job ends only by being cancelled. It leaves through CancellationError, which the
            // report counts as cancelled.
            while (!token.stop_requested())
                std::this_thread::yield();
            throw CancellationError();
        };
        // Reports success, so the imported file has an access that must be given back later.
        operations.startAccess = [](const QUrl &) { return true; };
        operations.stopAccess = [&](const QUrl &url) {
            const std::lock_guard lock(mutex);
            stops.append(url.fileName() + (jobToken.stop_requested() ? QStringLiteral(" after cancel") : QString()));
        };
        return operations;
    }());
    view->importRoots({process.file(QStringLiteral("a.jpg"))});
    ASSERT_TRUE(waitForImport(*view));

    BatchExportPlan plan;
    plan.jobs.append(BatchExportJob{});
    view->exportSession().start(plan, 1);
    ASSERT_TRUE(processEventsUntil([&] {
        const std::lock_guard lock(mutex);
        // A default stop_token has no stop state, so stop_possible() turns true only once the job
        // has stored its own token. Calling stopAllAccess earlier could find the empty token and
        // lose the suffix the test looks for.
        return jobToken.stop_possible();
    }));

    view->stopAllAccess();
    EXPECT_EQ(stops, QStringList{QStringLiteral("a.jpg after cancel")});
    ASSERT_TRUE(processEventsUntil([&] { return !view->isExporting(); }));
    ASSERT_TRUE(view->exportSession().report().has_value());
    // The one job of the plan is reported as cancelled, and the report stays readable after the
    // export has ended.
    EXPECT_EQ(view->exportSession().report()->cancelled, 1);
}

TEST_F(ContentViewTest, DropsOfLocalFilesAnywhereImportThemAndTextFieldsDoNotTakeThem)
{
    auto view = makeView();
    // A text field somewhere in the window, as the export options will have.
    auto *field = new QLineEdit(view->sidebar());
    // The sidebar is the field's parent and deletes it along with the window, so the test does
    // not.
    field->setGeometry(10, 10, 120, 24);
    field->show();
    // A precondition: the field would take drops by itself. If it did not, the window receiving
    // them would show nothing about who comes first.
    ASSERT_TRUE(field->acceptDrops());

    QMimeData data;
    // Two local files in reverse order with a web address between them. The expected import holds
    // just the local files, sorted, and the web address raises no alert.
    data.setUrls({process.file(QStringLiteral("dropped 2.jpg")), QUrl(QStringLiteral("https://example.com/x.jpg")),
                  process.file(QStringLiteral("dropped 1.jpg"))});
    QSignalSpy targeted(view.get(), &ContentView::isDropTargetedChanged);

    // The drag offers both copy and move, so the copy checked below is the window's choice. The
    // event goes straight to the field, as it would with the pointer over it, and still has to
    // turn the window's overlay on.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction) << "a drop never moves the photos";
    EXPECT_TRUE(view->isDropTargeted());
    EXPECT_TRUE(view->dropOverlay()->isVisible());

    QDragMoveEvent move(QPoint(22, 22), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &move);
    EXPECT_TRUE(move.isAccepted());

    QDropEvent drop(QPointF(22, 22), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_FALSE(view->isDropTargeted());
    EXPECT_FALSE(view->dropOverlay()->isVisible());
    // One change on entering and one on dropping. The move in between leaves the state as it is
    // and must not signal again.
    EXPECT_EQ(targeted.count(), 2);
    // The field took nothing from the drop; otherwise the file URLs could have ended up as its
    // text.
    EXPECT_TRUE(field->text().isEmpty());

    ASSERT_TRUE(waitForImport(*view));
    EXPECT_EQ(filenames(view->session().photos()),
              (QStringList{QStringLiteral("dropped 1.jpg"), QStringLiteral("dropped 2.jpg")}));
    EXPECT_TRUE(process.dialogs.alerts.isEmpty());
}

TEST_F(ContentViewTest, DragsWithoutLocalFilesAreNotTheWindows)
{
    auto view = makeView();
    auto *field = new QLineEdit(view->sidebar());
    field->show();

    // Two drags the window must leave alone: plain text, and a URL that is not a local file. A web
    // address on its own is refused, while one mixed with local files is merely skipped.
    QMimeData text;
    text.setText(QStringLiteral("some words"));
    QDragEnterEvent enterText(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &enterText);
    EXPECT_FALSE(enterText.isAccepted());

    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.com/a.jpg"))});
    QDragEnterEvent enterWeb(QPoint(5, 5), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &enterWeb);
    EXPECT_FALSE(enterWeb.isAccepted());
    EXPECT_FALSE(view->isDropTargeted());

    // The text field still takes a drop of text as usual.
    QDragEnterEvent enterField(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // The window steps in only for local files, so the same text drag that it refused itself is
    // accepted when sent to the field.
    QCoreApplication::sendEvent(field, &enterField);
    EXPECT_TRUE(enterField.isAccepted());
    Support::drainPostedEvents();
    EXPECT_FALSE(view->session().isImporting());
}

TEST_F(ContentViewTest, DropOverlayShowsWhileDraggingAndLetsThePointerThrough)
{
    auto view = makeView();
    QMimeData data;
    data.setUrls({process.file(QStringLiteral("a.jpg"))});
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &enter);
    ASSERT_TRUE(view->dropOverlay()->isVisible());

    // The overlay covers the whole window, which is why it must not catch the pointer: it would
    // otherwise block everything beneath it.
    EXPECT_EQ(view->dropOverlay()->geometry(), view->rect());
    EXPECT_TRUE(view->dropOverlay()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // childAt() expects coordinates of the widget it is called on, so the centre of the pane is
    // mapped to the window first. childAt() passes over widgets that are transparent for mouse
    // events, so it must find the pane or something inside it.
    const QPoint inPreview = view->previewPane()->mapTo(view.get(), view->previewPane()->rect().center());
    QWidget *under = view->childAt(inPreview);
    ASSERT_NE(under, nullptr);
    EXPECT_NE(under, view->dropOverlay());
    EXPECT_TRUE(under == view->previewPane() || view->previewPane()->isAncestorOf(under));

    QDragLeaveEvent leave;
    // Leaving without a drop has to reset the same state that a drop resets, or the overlay would
    // stay up.
    QCoreApplication::sendEvent(view.get(), &leave);
    EXPECT_FALSE(view->dropOverlay()->isVisible());
    EXPECT_FALSE(view->isDropTargeted());
}

TEST_F(ContentViewTest, DropDuringAnImportIsRefusedSilentlyAndTheFirstAlertStillShows)
{
    Support::FakeImport import{std::make_shared<Support::Gate>()};
    auto view = makeView(import);
    // The file will fail to load, but the closed gate keeps that failure back until after the
    // second drop. The alert it causes must survive the refused drop.
    view->importRoots({process.file(QStringLiteral("broken.jpg"))});
    ASSERT_TRUE(view->session().isImporting());

    QMimeData data;
    data.setUrls({process.file(QStringLiteral("second.jpg"))});
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &enter);
    EXPECT_TRUE(enter.isAccepted()) << "drops are taken at any time";
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // Gives an alert about the refused drop the chance to appear before its absence is checked.
    Support::drainPostedEvents();
    EXPECT_TRUE(process.dialogs.alerts.isEmpty());

    import.loadGate->open();
    ASSERT_TRUE(waitForImport(*view));
    // A single title: the failure of the first import. Had the second drop been kept for later,
    // second.jpg would have loaded and would be in the list.
    EXPECT_EQ(process.dialogs.alertTitles(), QStringList{QStringLiteral("Some Files Weren’t Added")});
    EXPECT_TRUE(view->session().photos().isEmpty()) << "the second drop was not queued";
}

TEST_F(ContentViewTest, TitleFollowsThePreviewedPhoto)
{
    auto view = makeView();
    EXPECT_EQ(view->toolbar()->title(), QStringLiteral("Preview"));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Preview"));

    view->importRoots({process.file(QStringLiteral("IMG_0042.jpg")), process.file(QStringLiteral("IMG_0043.jpg"))});
    ASSERT_TRUE(waitForImport(*view));
    // The end of the import does not mean that the preview is decoded, and the title follows the
    // decoded photo, so this second wait is needed.
    ASSERT_TRUE(processEventsUntil([&] { return view->previewLoader().photo().has_value(); }));
    EXPECT_EQ(view->toolbar()->title(), QStringLiteral("IMG_0042.jpg"));
    EXPECT_EQ(view->toolbar()->titleLabel()->text(), QStringLiteral("IMG_0042.jpg")) << "room enough: not elided";
    EXPECT_EQ(view->windowTitle(), QStringLiteral("IMG_0042.jpg"));

    view->session().setSelectedPhotoID(process.file(QStringLiteral("IMG_0043.jpg")));
    EXPECT_EQ(view->toolbar()->title(), QStringLiteral("Preview")) << "while the new preview decodes";
    // This wait works because changing the selection clears the old photo at once. If the old
    // photo stayed, the condition would already be true and the title check would run too early.
    ASSERT_TRUE(processEventsUntil([&] { return view->previewLoader().photo().has_value(); }));
    EXPECT_EQ(view->toolbar()->title(), QStringLiteral("IMG_0043.jpg"));

    view->session().setSelectedPhotoID(std::nullopt);
    EXPECT_EQ(view->toolbar()->title(), QStringLiteral("Preview"));
}

// Adds a decode whose outcome depends on the file name, so a test can choose success, failure or a
// held decode for each photo.
class PreviewDecodeTest : public ContentViewTest
{
protected:
    // Decodes fail for files named "unreadable…"; decodes of files named "slow…" wait for the gate.
    std::shared_ptr<Support::Gate> slowGate = std::make_shared<Support::Gate>();

    std::unique_ptr<ContentView> makeDecodingView()
    {
        ContentView::Operations operations = Support::fakeOperations();
        // The lambda holds its own reference to the gate, so a decode that is still waiting does
        // not depend on the fixture for it.
        operations.decodePreview = [gate = slowGate](const QUrl &url) {
            if (url.fileName().startsWith(QStringLiteral("slow")))
                gate->wait();
            // Tested after the wait, and with contains rather than startsWith: "slow
            // unreadable.jpg" is first held at the gate and then fails.
            if (url.fileName().contains(QStringLiteral("unreadable")))
                throw ImagePipelineError::decodingFailed();
            return Support::fakePhoto(url, 600, 400);
        };
        auto view = std::make_unique<ContentView>(process.shared(), std::move(operations));
        view->show();
        return view;
    }
};

TEST_F(PreviewDecodeTest, AFailedDecodeOfTheSelectionRaisesCouldntPreviewPhotoEachTime)
{
    auto view = makeDecodingView();
    // The first photo, a.jpg, is selected by the import and decodes without trouble, so the
    // failure comes only when the test selects the other one.
    view->importRoots({process.file(QStringLiteral("a.jpg")), process.file(QStringLiteral("unreadable.jpg"))});
    ASSERT_TRUE(waitForImport(*view));

    view->session().setSelectedPhotoID(process.file(QStringLiteral("unreadable.jpg")));
    ASSERT_TRUE(processEventsUntil([&] { return process.dialogs.alerts.size() == 1; }));
    EXPECT_EQ(process.dialogs.alerts.first().title, QStringLiteral("Couldn’t Preview Photo"));
    // The expected text is built from the same error that the decode throws, so the test checks
    // that the message is passed on and does not depend on its wording.
    EXPECT_EQ(process.dialogs.alerts.first().message,
              UserFacingError::message(std::make_exception_ptr(ImagePipelineError::decodingFailed())));
    EXPECT_FALSE(view->previewLoader().photo().has_value());
    EXPECT_EQ(view->previewPane()->content(), PreviewPane::Content::empty);

    // Selecting the good photo and waiting for it ends the failed selection. Coming back then
    // starts a new decode, whose identical failure must raise a second alert.
    view->session().setSelectedPhotoID(process.file(QStringLiteral("a.jpg")));
    ASSERT_TRUE(processEventsUntil([&] { return view->previewLoader().photo().has_value(); }));
    view->session().setSelectedPhotoID(process.file(QStringLiteral("unreadable.jpg")));
    ASSERT_TRUE(processEventsUntil([&] { return process.dialogs.alerts.size() == 2; }));
    EXPECT_EQ(process.dialogs.alerts.last().title, QStringLiteral("Couldn’t Preview Photo"));
}

TEST_F(PreviewDecodeTest, ASupersededDecodeIsNeitherShownNorReported)
{
    auto view = makeDecodingView();
    view->importRoots({process.file(QStringLiteral("b.jpg")), process.file(QStringLiteral("slow unreadable.jpg"))});
    ASSERT_TRUE(waitForImport(*view));
    ASSERT_TRUE(processEventsUntil([&] { return view->previewLoader().photo().has_value(); }));

    // The selection moves on while the slow decode is requested, and returns to b.jpg at once. The
    // preview of b.jpg has to arrive although the slow decode is still held at the gate.
    view->session().setSelectedPhotoID(process.file(QStringLiteral("slow unreadable.jpg")));
    view->session().setSelectedPhotoID(process.file(QStringLiteral("b.jpg")));
    ASSERT_TRUE(processEventsUntil([&] { return view->previewLoader().photo().has_value(); }));
    slowGate->open();
    // The overtaken decode must have failed, and its result must have been delivered, before the
    // checks. Without this wait and the drain after it, the empty alert list could simply mean
    // that the failure had not arrived yet.
    ASSERT_TRUE(WorkerPool::waitForAll(std::chrono::seconds(30)));
    Support::drainPostedEvents();

    EXPECT_TRUE(process.dialogs.alerts.isEmpty());
    ASSERT_TRUE(view->previewLoader().photo().has_value());
    EXPECT_EQ(view->previewLoader().photo()->filename(), QStringLiteral("b.jpg"));
}

TEST_F(ContentViewTest, ClearingTheListClearsThePreviewAtOnce)
{
    auto view = makeView();
    view->importRoots({process.file(QStringLiteral("a.jpg"))});
    ASSERT_TRUE(waitForImport(*view));
    ASSERT_TRUE(processEventsUntil([&] { return view->previewPane()->content() == PreviewPane::Content::preview; }));

    // The sidebar's "Clear List" runs the window's clearAll.
    QPushButton *clear = nullptr;
    // The button is found by its text because the sidebar has several possible buttons; if the
    // text changes, the ASSERT below stops the test before a null pointer is used.
    for (QPushButton *button : view->sidebar()->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Clear List"))
            clear = button;
    }
    ASSERT_NE(clear, nullptr);
    clear->click();

    // No events are processed after the click, so the list, the preview and the title must already
    // be cleared when click() returns.
    EXPECT_TRUE(view->session().photos().isEmpty());
    EXPECT_FALSE(view->previewLoader().photo().has_value());
    EXPECT_FALSE(view->previewLoader().isLoading());
    EXPECT_EQ(view->previewPane()->content(), PreviewPane::Content::empty);
    EXPECT_EQ(view->toolbar()->title(), QStringLiteral("Preview"));
    EXPECT_TRUE(process.dialogs.alerts.isEmpty());
}

TEST_F(ContentViewTest, AWindowGoesWithAnUnfinishedEditInTheInspector)
{
    auto view = makeView();
    view->importRoots({process.file(QStringLiteral("a.jpg"))});
    ASSERT_TRUE(waitForImport(*view));
    // The inspector gets its photo after the import has ended, and its fields are looked up only
    // then.
    ASSERT_TRUE(processEventsUntil([&] { return view->inspector()->photo().has_value(); }));
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));

    // A field of the inspector holds an edit not yet written: it may finish as the window goes,
    // after the window's session, and must reach nothing that is gone.
    QLineEdit *field = nullptr;
    for (QLineEdit *candidate : view->inspector()->findChildren<QLineEdit *>()) {
        // A hidden, disabled or read-only field could not take the key press below, so it would
        // never hold an unfinished edit.
        if (candidate->isVisible() && candidate->isEnabled() && !candidate->isReadOnly()) {
            field = candidate;
            break;
        }
    }
    ASSERT_NE(field, nullptr);
    field->setFocus();
    ASSERT_TRUE(processEventsUntil([&] { return field->hasFocus(); }));
    QTest::keyClick(field, Qt::Key_1);
    // A QPointer becomes null when its object is destroyed, so it can be asked after the reset.
    // The plain field pointer must not be used from there on.
    const QPointer<QLineEdit> watched(field);
    // Destroys the window while the field still has focus and an unfinished edit. Apart from the
    // check that follows, the test consists of getting through this line without a crash.
    view.reset();
    EXPECT_TRUE(watched.isNull());
}

TEST_F(ContentViewTest, AlertsShowOneAtATimeAndEachRaiseCounts)
{
    auto view = makeView();
    // Two raises in one turn of the event loop: the first shows, then the second.
    view->raiseError(PresentedError(QStringLiteral("First"), QStringLiteral("one")));
    // Raised while the first error is still pending. It must wait its turn and not replace the
    // first, so presentedError() still holds "First" afterwards.
    view->raiseError(PresentedError(QStringLiteral("Second"), QStringLiteral("two")));
    ASSERT_TRUE(view->presentedError().has_value());
    EXPECT_EQ(view->presentedError()->title, "First");
    // presentedError() becomes empty only when no error is left waiting, so this one wait covers
    // both alerts.
    ASSERT_TRUE(processEventsUntil([&] { return !view->presentedError(); }));
    EXPECT_EQ(process.dialogs.alertTitles(), QStringList({QStringLiteral("First"), QStringLiteral("Second")}));
    EXPECT_EQ(process.dialogs.alerts.at(0).message, "one");
    EXPECT_EQ(process.dialogs.alerts.at(1).message, "two");
    // A failure gets the warning look; news does not.
    EXPECT_EQ(process.dialogs.alerts.at(0).style, AlertStyle::warning);
    view->raiseError(PresentedError(QStringLiteral("News"), QStringLiteral("Nothing changed."), false));
    ASSERT_TRUE(processEventsUntil([&] { return !view->presentedError(); }));
    EXPECT_EQ(process.dialogs.alerts.last().style, AlertStyle::informational);

    view->raiseError(PresentedError(QStringLiteral("Second"), QStringLiteral("two")));
    ASSERT_TRUE(processEventsUntil([&] { return !view->presentedError(); }));
    // The four are First, Second, News and Second again: equal title and text do not make a raise
    // a duplicate.
    EXPECT_EQ(process.dialogs.alerts.size(), 4) << "the same texts raised again show again";
}

TEST_F(ContentViewTest, BackdropIsRememberedPerAppearance)
{
    auto view = makeView();
    view->setPalette(Palette::forScheme(ColorScheme::light));
    EXPECT_EQ(view->previewPane()->backdrop(), PreviewBackdrop::white);

    // Emitting the pane's signal stands for the user picking a backdrop. The window must store it
    // under the current appearance, so light becomes Gray and dark keeps Black.
    emit view->previewPane()->backdropEdited(PreviewBackdrop::gray);
    EXPECT_EQ(process.preferences.previewBackdropLight(), QStringLiteral("Gray"));
    EXPECT_EQ(process.preferences.previewBackdropDark(), QStringLiteral("Black"));
    EXPECT_EQ(view->previewPane()->backdrop(), PreviewBackdrop::gray);

    view->setPalette(Palette::forScheme(ColorScheme::dark));
    EXPECT_EQ(view->previewPane()->backdrop(), PreviewBackdrop::black);
    // Writing the preference directly must reach the pane without a palette change. Charcoal is
    // not among the choices, so the pane falls back to black; White is, and is taken over.
    process.preferences.setPreviewBackdropDark(QStringLiteral("Charcoal"));
    EXPECT_EQ(view->previewPane()->backdrop(), PreviewBackdrop::black) << "not selectable: the dark default";
    process.preferences.setPreviewBackdropDark(QStringLiteral("White"));
    EXPECT_EQ(view->previewPane()->backdrop(), PreviewBackdrop::white);

    view->setPalette(Palette::forScheme(ColorScheme::light));
    // Gray was picked in the light appearance and returns with it, untouched by the changes made
    // to the dark one.
    EXPECT_EQ(view->previewPane()->backdrop(), PreviewBackdrop::gray);
}

TEST_F(ContentViewTest, TheBackdropRunsOnUnderTheToolbarAboveThePreview)
{
    auto view = makeView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->setPalette(Palette::forScheme(ColorScheme::dark));
    ASSERT_EQ(view->previewPane()->backdrop(), PreviewBackdrop::black);
    // Carries out pending layout requests, so that the positions measured below match what grab()
    // draws.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QImage drawn = view->grab().toImage();
    MainToolbar *toolbar = view->toolbar();
    const int barTop = toolbar->mapTo(view.get(), QPoint(0, 0)).y();
    // Toolbar and pane are both measured in window coordinates, the ones used to look up pixels in
    // the grabbed image.
    const QRect pane(view->previewPane()->mapTo(view.get(), QPoint(0, 0)), view->previewPane()->size());
    ASSERT_GT(pane.top(), barTop) << "the preview lies below the toolbar";
    const QColor black = Palette::Backdrop::black();
    // Near the pane's two sides (clear of the centred title), at the top of the bar and just above
    // the pane.
    for (const int x : {pane.left() + 4, pane.right() - 4}) {
        // Gives four sample points: 4 pixels in from either side of the pane, each at 1 pixel
        // below the top of the bar and 2 pixels above the pane. A band that is too narrow or too
        // short misses at least one.
        for (const int y : {barTop + 1, pane.top() - 2}) {
            EXPECT_EQ(drawn.pixelColor(x, y).name().toStdString(), black.name().toStdString()) << x << "," << y;
        }
    }
    // Beside the preview column the bar keeps the window's colour.
    const int sidebarX = view->sidebar()->mapTo(view.get(), QPoint(view->sidebar()->width() / 2, 0)).x();
    EXPECT_NE(drawn.pixelColor(sidebarX, barTop + 1).name().toStdString(), black.name().toStdString());

    // The title over the band reads on it, also in the light appearance on the black backdrop.
    view->setPalette(Palette::forScheme(ColorScheme::light));
    emit view->previewPane()->backdropEdited(PreviewBackdrop::black);
    QCoreApplication::sendPostedEvents();
    // The title colour must come from the backdrop and not from the appearance: the window is
    // light here, yet on black the title needs the foreground meant for black.
    EXPECT_EQ(toolbar->titleLabel()->palette().color(QPalette::WindowText),
              primaryForegroundColor(PreviewBackdrop::black));
    emit view->previewPane()->backdropEdited(PreviewBackdrop::white);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(toolbar->titleLabel()->palette().color(QPalette::WindowText),
              primaryForegroundColor(PreviewBackdrop::white));

    // It follows the backdrop and the column's width.
    view->setPalette(Palette::forScheme(ColorScheme::dark));
    emit view->previewPane()->backdropEdited(PreviewBackdrop::gray);
    // The window is drawn again, since the earlier image still shows the black band. The band must
    // have turned gray together with the pane.
    const QImage gray = view->grab().toImage();
    EXPECT_EQ(gray.pixelColor(pane.left() + 4, barTop + 1).name().toStdString(),
              Palette::Backdrop::gray().name().toStdString());
}

TEST_F(ContentViewTest, InspectorColumnShowsItsEmptyState)
{
    auto view = makeView();
    // Nothing has been imported, so the column has no photo to show and must offer this
    // placeholder. findChild() returns null when there is none, hence the ASSERT before its texts
    // are read.
    auto *empty = view->inspectorColumn()->findChild<EmptyStateView *>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->title(), QStringLiteral("No Selection"));
    EXPECT_EQ(empty->systemImage(), QStringLiteral("sidebar.right"));
    EXPECT_EQ(empty->message(), QStringLiteral("Open a photo to see framing controls."));
}

} // namespace
} // namespace Tessary
