// The export flow inside the main window: the toolbar's export button after the "Add" menu, a run
// from the options to the report with the preview pane's progress card, and the flow's notices
// through the window's alert.

#include "App/Window/AddPhotosMenuButton.h"
#include "App/Window/ContentView.h"
#include "App/Window/ExportFlow.h"
#include "App/Window/MainToolbar.h"
#include "App/Window/WindowTestSupport.h"
#include "Features/Batch/BatchExportReportSheet.h"
#include "Features/Batch/ExportToolbarButton.h"
#include "Features/Shell/Preview/ExportProgressOverlay.h"
#include "Features/Shell/Preview/PreviewPane.h"
#include "Platform/CancellationError.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace Tessary {
namespace {

namespace Support = Tessary::Test;
using Support::processEventsUntil;

// An export job that waits until the run is cancelled.
struct HeldExport
{
    // Guards started, which a job raises and the test reads through startedCount() while the job
    // is still waiting.
    std::mutex mutex;
    // The _any variant is needed because std::condition_variable has no wait that takes a stop
    // token. Nothing notifies it, so a stop request is the one thing that ends the wait.
    std::condition_variable_any changed;
    int started = 0;

    // Takes the fake operations and replaces their export job. The job captures this, so a
    // HeldExport has to outlive the view that runs it; declaring it before the view gives that
    // order.
    ContentView::Operations operations()
    {
        ContentView::Operations result = Support::fakeOperations();
        result.exportJob = [this](const BatchExportJob &, std::stop_token token) {
            std::unique_lock lock(mutex);
            // Counted before the event loop is woken, so a condition that the wake-up causes to be
            // checked again finds the new value. The lock is still held at that point, and
            // startedCount() blocks until the wait below releases it.
            ++started;
            Support::wakeEventLoop();
            // The predicate is constantly false, so a spurious wake-up goes back to sleep. If the
            // stop was requested before the job got here, the wait returns at once.
            changed.wait(lock, token, [] { return false; });
            // Leaves the job as a cancellation, which is what lets the report count the photo as
            // cancelled.
            throw CancellationError();
        };
        return result;
    }

    int startedCount()
    {
        const std::lock_guard lock(mutex);
        return started;
    }
};

// Each test builds its own view as a local, so the view is gone before the process objects and the
// folder list that it refers to.
class ExportFlowWindowTest : public ::testing::Test
{
protected:
    Support::ProcessObjects process;

    // Returns a view that is already on screen, since the tests click in it and check visibility.
    // The exposure check is an EXPECT because gtest's ASSERT macros work only in functions
    // returning void.
    std::unique_ptr<ContentView> makeView(ContentView::Operations operations = Support::fakeOperations())
    {
        auto view = std::make_unique<ContentView>(process.shared(), std::move(operations));
        view->resize(1280, 760);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // Records the folder instead of opening it on the desktop. The list is what the run test
        // compares after "Done".
        view->exportFlow()->setFolderOpener([this](const QUrl &folder) { openedFolders.append(folder); });
        return view;
    }

    static ExportToolbarButton *exportButton(const ContentView &view)
    {
        return view.findChild<ExportToolbarButton *>(QStringLiteral("exportButton"));
    }

    // Goes through the real clicks: toolbar button, then the start button in the options. A failed
    // ASSERT in here leaves only this helper, not the calling test.
    static void pressStart(ContentView &view)
    {
        ExportToolbarButton *button = exportButton(view);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(view.exportFlow()->isShowingExportOptions());
        auto *start = view.exportFlow()->optionsView()->findChild<QPushButton *>(QStringLiteral("startExportButton"));
        ASSERT_TRUE(start->isEnabled());
        QTest::mouseClick(start, Qt::LeftButton);
    }

    QList<QUrl> openedFolders;
};

TEST_F(ExportFlowWindowTest, ToolbarCarriesTheExportButtonAfterTheAddMenu)
{
    auto view = makeView();
    ExportToolbarButton *button = exportButton(*view);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(view->toolbar()->isAncestorOf(button));
    EXPECT_TRUE(button->isVisible());
    // Both positions are mapped into the view's coordinates, as x values relative to different
    // parents could not be compared.
    EXPECT_GT(button->mapTo(view.get(), QPoint()).x(), view->toolbar()->addMenu()->mapTo(view.get(), QPoint()).x());
    EXPECT_EQ(button->text(), "Export JPEG");
    // With no photos the button is disabled and names a single export. Importing two photos
    // changes the title to the batch one and enables it.
    EXPECT_FALSE(button->isEnabled());

    ASSERT_TRUE(Support::importAndWait(*view, {process.file("a.jpg"), process.file("b.jpg")}));
    EXPECT_EQ(button->text(), "Export Batch");
    EXPECT_TRUE(button->isEnabled());

    // The shortcut opens the options below the button.
    view->activateWindow();
    // Qt matches window shortcuts against the active window, and activateWindow() is only a
    // request to the platform, so the active window is also set directly.
    QApplication::setActiveWindow(view.get());
    QTest::keyClick(view.get(), Qt::Key_E, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->exportFlow()->isShowingExportOptions(); }));
}

TEST_F(ExportFlowWindowTest, EscapeInTheOpenFormatListClosesTheListThenTheOptions)
{
    auto view = makeView();
    ASSERT_TRUE(Support::importAndWait(*view, {process.file("a.jpg")}));
    QTest::mouseClick(exportButton(*view), Qt::LeftButton);
    ASSERT_TRUE(view->exportFlow()->isShowingExportOptions());
    QComboBox *format = nullptr;
    // The options may hold several pickers, so the right one is found by its accessible name.
    for (QComboBox *picker : view->exportFlow()->optionsView()->findChildren<QComboBox *>()) {
        if (picker->accessibleName() == QStringLiteral("Format"))
            format = picker;
    }
    ASSERT_NE(format, nullptr);
    format->showPopup();
    // A combo box shows its list in a separate popup window, whose visibility can be checked apart
    // from the options.
    QWidget *list = format->view()->window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));

    // As a user's key arrives: at the window that has the keyboard.
    const auto pressEscape = [] {
        // Looked up again for each press: the first Escape goes to the list's window, the second
        // to whatever has the focus once the list is closed.
        QWindow *focused = QGuiApplication::focusWindow();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key_Escape);
        Support::drainPostedEvents();
    };
    // The first press must stop at the list. If it also reached the options, both would close
    // together and the two checks after it would fail.
    pressEscape();
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(view->exportFlow()->isShowingExportOptions());
    EXPECT_TRUE(view->exportFlow()->optionsView()->isVisible());
    pressEscape();
    EXPECT_FALSE(view->exportFlow()->isShowingExportOptions());
    EXPECT_FALSE(view->exportFlow()->optionsView()->isVisible());
}

TEST_F(ExportFlowWindowTest, RunShowsTheProgressCardInThePaneAndEndsInTheReport)
{
    HeldExport held;
    auto view = makeView(held.operations());
    ASSERT_TRUE(Support::importAndWait(*view, {process.file("a.jpg"), process.file("b.jpg")}));
    BatchExportConfiguration configuration = view->exportSession().configuration();
    // The folder is chosen up front, so the run has a destination, and the same URL is expected
    // from the folder opener at the end.
    configuration.chosenFolder = process.file("Out");
    view->exportSession().setConfiguration(configuration);

    pressStart(*view);
    // One started job is enough. Whether the second photo's job runs alongside it is left open, so
    // the test doesn't depend on how many run at once.
    ASSERT_TRUE(processEventsUntil([&] { return held.startedCount() >= 1; }));
    EXPECT_FALSE(exportButton(*view)->isEnabled());
    EXPECT_FALSE(view->toolbar()->addMenu()->isEnabled());
    auto *overlay = view->previewPane()->findChild<ExportProgressOverlay *>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());

    // Escape in the window cancels the run.
    view->activateWindow();
    QApplication::setActiveWindow(view.get());
    QTest::keyClick(view.get(), Qt::Key_Escape);
    // The held job ends only through its stop token, so reaching the report proves that Escape
    // cancelled the run.
    ASSERT_TRUE(processEventsUntil([&] { return view->exportFlow()->reportSheet() != nullptr; }));
    BatchExportReportSheet *sheet = view->exportFlow()->reportSheet();
    EXPECT_EQ(sheet->report().total, 2);
    // Both photos count as cancelled, including one whose job had not started.
    EXPECT_EQ(sheet->report().cancelled, 2);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);

    // "Done" with the preference on (its default) opens the output folder and clears the report.
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_EQ(openedFolders, QList<QUrl>{process.file("Out")});
    EXPECT_FALSE(view->exportSession().report().has_value());
    EXPECT_EQ(view->exportFlow()->reportSheet(), nullptr);
    EXPECT_TRUE(exportButton(*view)->isEnabled());
}

TEST_F(ExportFlowWindowTest, AWrongSourceFolderIsNamedInTheWindowsAlert)
{
    auto view = makeView();
    ASSERT_TRUE(Support::importAndWait(*view, {process.file("Shoot/a.jpg")}));
    BatchExportConfiguration configuration = view->exportSession().configuration();
    configuration.destinationMode = ExportDestinationMode::sourceSubfolder;
    view->exportSession().setConfiguration(configuration);
    // Queued before the start button is pressed, because the folder question is answered during
    // that click.
    process.dialogs.folderAnswers.append(process.file("Elsewhere"));

    pressStart(*view);
    // Checked before any further events are processed: the error is already set when the click
    // returns, and running the event loop lets the alert be answered, which clears it.
    ASSERT_TRUE(view->presentedError().has_value());
    EXPECT_EQ(view->presentedError()->title, "Choose the Source Folder");
    EXPECT_EQ(view->presentedError()->message,
              QString::fromUtf8("Select \u201CShoot\u201D or one of its parent folders to allow this export."));
    ASSERT_TRUE(processEventsUntil([&] { return !view->presentedError(); }));
    EXPECT_EQ(process.dialogs.alertTitles(), QStringList{"Choose the Source Folder"});
    EXPECT_FALSE(view->isExporting());
    // The refused folder starts no run and leaves the options open, so another attempt can follow
    // from the same place.
    EXPECT_TRUE(view->exportFlow()->isShowingExportOptions());
}

} // namespace
} // namespace Tessary
