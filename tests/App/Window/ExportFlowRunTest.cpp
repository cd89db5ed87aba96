// The export flow from the start of a run to the end of its report: real files written into a
// chosen folder, the progress overlay and cancelling by its button or by Escape, the ways out of
// the report sheet, and failure rows that say why a file could not be written.

#include "App/Window/ExportFlowHarness.h"
#include "Export/ImageExporter.h"
#include "Imaging/ImagePipelineError.h"

#include "Support/FileSystemFaults.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include <fcntl.h>

using namespace Tessary;
using namespace Tessary::Test;

namespace {

// Drives a harness window from the press of the start button to the closing of the report, and
// checks the outcome in the sheet's labels, the session's state and the files on disk. Photos,
// configuration and scripted answers are put in place before the start, because the flow reads
// them from there on. Behind the runs stand the real exporter, a gate that holds jobs so that the
// state in mid-run can be examined, or the real exporter with failing file-system calls. Widgets
// are looked up by object name, so a renamed one breaks the lookups rather than the behaviour
// under test.
QString countsText(const BatchExportReportSheet *sheet)
{
    return sheet->findChild<QLabel *>(QStringLiteral("exportReportCounts"))->text();
}

QPushButton *doneButton(const BatchExportReportSheet *sheet)
{
    return sheet->findChild<QPushButton *>(QStringLiteral("dismissExportReportButton"));
}

// Reads the label itself, so a test sees the words the user would, such as "Exporting 1 of 3:
// a.jpg".
QString statusText(const ExportProgressOverlay *overlay)
{
    return overlay->findChild<QLabel *>(QStringLiteral("exportProgressStatus"))->text();
}

// Keeps the harness's default export operation, unlike the gated tests below, so real JPEG files
// come out and can be read back.
TEST(ExportFlowRunTest, ExportsIntoAChosenFolderWritingFramedFiles)
{
    FlowHarness harness;
    harness.import({harness.writePhoto("Shoot/a.jpg", 1), harness.writePhoto("Shoot/b.jpg", 2)});
    // The gated tests name this folder without making it, since their operation writes nothing;
    // here files are really written into it.
    ASSERT_TRUE(QDir().mkpath(harness.path("Out")));
    harness.dialogs.script.folderAnswers.append(harness.url("Out"));
    harness.flow->setShowingExportOptions(true);
    QTest::mouseClick(harness.options()->findChild<QPushButton *>(QStringLiteral("chooseExportFolderButton")),
                      Qt::LeftButton);
    // The click closed the popover and the flow opens it again once the panel is answered, so an
    // open popover means that the chosen folder has arrived.
    ASSERT_TRUE(processEventsUntil([&] { return harness.flow->isShowingExportOptions(); }));

    harness.pressStart();
    EXPECT_FALSE(harness.flow->isShowingExportOptions());
    BatchExportReportSheet *sheet = harness.waitForReportSheet();
    ASSERT_NE(sheet, nullptr);

    for (const char *name : {"Out/a_framed.jpg", "Out/b_framed.jpg"}) {
        // QImage is null both for a missing file and for one it cannot decode; the assertion below
        // keeps the pixel checks off such an image.
        const QImage written(harness.path(name));
        ASSERT_FALSE(written.isNull()) << name;
        // The default frame: 120 pixels of border around the 64 × 48 photo.
        EXPECT_GE(written.width(), 64 + 2 * 120) << name;
        // The bounds come to 64 + 240 = 304 by 48 + 240 = 288 pixels. They are lower limits, so a
        // wider border passes too.
        EXPECT_GE(written.height(), 48 + 2 * 120) << name;
        const QColor corner = written.pixelColor(2, 2);
        // The pixel at (2, 2) lies well inside the border. Taking the darkest of its three
        // channels demands near white in all of them, and 250 instead of 255 allows for JPEG's
        // losses.
        EXPECT_GE(std::min({corner.red(), corner.green(), corner.blue()}), 250) << "white border: " << name;
    }
    // QDir leaves out dot files unless asked for them, and a leftover temporary file with such a
    // name would escape the count.
    EXPECT_EQ(QDir(harness.path("Out")).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no staged files left";

    const BatchExportReport report = sheet->report();
    EXPECT_EQ(report.total, 2);
    EXPECT_EQ(report.exported, 2);
    EXPECT_TRUE(report.failures.isEmpty());
    // Two files went into the same folder, which is listed once and not once per file.
    EXPECT_EQ(report.outputFolders, QList<QUrl>{harness.url("Out")});
    EXPECT_EQ(countsText(sheet), QString::fromUtf8("2 exported \u00B7 0 skipped \u00B7 0 cancelled \u00B7 0 failed"));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), &harness.window);
    // The report is still open here: the overlay and the button depend on the run, not on the
    // sheet being closed.
    EXPECT_FALSE(harness.overlay->isVisible());
    EXPECT_TRUE(harness.button->isEnabled());
}

enum class CancelBy {
    button,
    escapeKey,
};

struct CancelCase
{
    // Becomes the end of the test's name, so it has to be unique in the suite and made of letters,
    // digits and underscores.
    const char *name;
    CancelBy by;
};

class ExportFlowCancelTest : public ::testing::TestWithParam<CancelCase>
{ };

// The gate fixes the moment of the cancel: one of three jobs has started and none has finished.
// Cancelling ends the gate's wait with a CancellationError, and that job counts together with the
// two that never started, 1 + 2 = 3.
TEST_P(ExportFlowCancelTest, CancellingMidRunCountsTheJobsNotDoneAsCancelled)
{
    auto gate = std::make_shared<ExportGate>();
    FlowHarness harness(ExportGate::operation(gate));
    harness.import(
        {harness.writePhoto("A/a.jpg", 1), harness.writePhoto("A/b.jpg", 2), harness.writePhoto("A/c.jpg", 3)});
    harness.setConfiguration([&](BatchExportConfiguration &configuration) {
        configuration.chosenFolder = harness.url("Out");
        // With one export at a time the held job also keeps the other two from starting; with a
        // higher limit the started count could pass 1 before the wait below sees it.
        configuration.maximumConcurrentExports = 1;
    });
    // Closed before the start, since a job that finds the gate open ends at once and the run could
    // be over before the test looks.
    gate->setClosed(true);
    harness.pressStart();
    // The gate records the job and wakes the event loop before it waits, so this returns while the
    // job is still held.
    ASSERT_TRUE(processEventsUntil([&] { return gate->startedCount() == 1; }));

    // Running: the popover closed, the toolbar's button off, the pane dimmed with the card.
    EXPECT_FALSE(harness.flow->isShowingExportOptions());
    EXPECT_FALSE(harness.button->isEnabled());
    EXPECT_TRUE(harness.overlay->isVisible());
    EXPECT_EQ(statusText(harness.overlay), "Exporting 0 of 3: a.jpg");
    // The export options' shortcut is off while the run goes on.
    QTest::keyClick(&harness.window, Qt::Key_E, Qt::ShiftModifier | Qt::ControlModifier);
    // Handles what the key press may have queued, so that a popover opened a little later would be
    // noticed as well.
    QCoreApplication::processEvents();
    EXPECT_FALSE(harness.flow->isShowingExportOptions());

    // The popover closed by the start may have kept the activation on the offscreen platform, so
    // the window is made active again before it gets a click or a key.
    harness.activate();
    if (GetParam().by == CancelBy::button)
        QTest::mouseClick(harness.overlay->findChild<QPushButton *>(QStringLiteral("cancelExportButton")),
                          Qt::LeftButton);
    else
        QTest::keyClick(&harness.window, Qt::Key_Escape);

    BatchExportReportSheet *sheet = harness.waitForReportSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(gate->startedCount(), 1) << "no job starts after the cancel";
    EXPECT_EQ(sheet->report().total, 3);
    EXPECT_EQ(sheet->report().exported, 0);
    EXPECT_EQ(sheet->report().cancelled, 3);
    EXPECT_EQ(countsText(sheet), QString::fromUtf8("0 exported \u00B7 0 skipped \u00B7 3 cancelled \u00B7 0 failed"));
    EXPECT_FALSE(harness.overlay->isVisible());

    // The report's own Escape closes the report and nothing else: no folder opens, and the
    // export that has ended is not touched again.
    QTest::keyClick(sheet, Qt::Key_Escape);
    // The sheet and the session's report go together: leaving the one has to clear the other.
    EXPECT_FALSE(harness.exportSession.report().has_value());
    EXPECT_TRUE(harness.openedFolders.isEmpty());
    EXPECT_EQ(harness.flow->reportSheet(), nullptr);
    EXPECT_TRUE(harness.button->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Ways, ExportFlowCancelTest,
                         ::testing::Values(CancelCase{"CancelButton", CancelBy::button},
                                           CancelCase{"EscapeKey", CancelBy::escapeKey}),
                         [](const ::testing::TestParamInfo<CancelCase> &param) {
                             // Without this function the cases would be numbered; with it a
                             // failure names the way of cancelling, such as EscapeKey.
                             return std::string(param.param.name);
                         });

// A cancel does not take back finished work. One job has ended, one is held at the gate and one
// has not started, which makes 1 exported and 2 cancelled.
TEST(ExportFlowRunTest, JobsFinishedBeforeTheCancelStayExported)
{
    auto gate = std::make_shared<ExportGate>();
    FlowHarness harness(ExportGate::operation(gate));
    harness.import(
        {harness.writePhoto("A/a.jpg", 1), harness.writePhoto("A/b.jpg", 2), harness.writePhoto("A/c.jpg", 3)});
    harness.setConfiguration([&](BatchExportConfiguration &configuration) {
        configuration.chosenFolder = harness.url("Out");
        configuration.maximumConcurrentExports = 1;
    });
    // The first job ends at once; the second waits at the closed gate.
    gate->letThrough(1);
    gate->setClosed(true);
    harness.pressStart();
    ASSERT_TRUE(processEventsUntil([&] {
        // Both conditions are needed: the second job may start before the first one's end has
        // reached the session's progress. The progress is also tested for being there before its
        // count is read.
        return gate->startedCount() >= 2 && harness.exportSession.progress()
            && harness.exportSession.progress()->completed >= 1;
    }));
    // The count has moved on to 1, while the name is still that of the first photo although the
    // second job has started.
    EXPECT_EQ(statusText(harness.overlay), "Exporting 1 of 3: a.jpg");
    harness.exportSession.cancel();
    BatchExportReportSheet *sheet = harness.waitForReportSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->report().exported, 1);
    EXPECT_EQ(sheet->report().cancelled, 2);
}

// The ways to leave the report. The Done button and Return may open the output folders; the others
// close the sheet without opening them, the last one with no action by the user at all.
enum class WayOut {
    doneButton,
    returnKey,
    escapeKey,
    closeButton,
    clearedBySession,
};

struct WayOutCase
{
    const char *name;
    bool preference;
    // Ticked or cleared in the sheet (or elsewhere) before leaving it; none leaves it.
    std::optional<bool> sheetToggle;
    // Set through the preferences and not through the checkbox, to test the other direction: the
    // open sheet has to follow.
    std::optional<bool> preferenceElsewhere;
    WayOut way;
    // Whether the report's folders, both of them and in order, reach the folder opener.
    bool foldersOpened;
};

class ExportFlowReportTest : public ::testing::TestWithParam<WayOutCase>
{ };

// Both photos' files exist already and "Skip Existing" keeps them: the plan has no job, so the
// report comes at once, without progress.
TEST_P(ExportFlowReportTest, OnlyDoneOpensTheOutputFoldersAndOnlyWhileThePreferenceIsOn)
{
    const WayOutCase &row = GetParam();
    auto gate = std::make_shared<ExportGate>();
    FlowHarness harness(ExportGate::operation(gate));
    harness.preferences.setOpenExportFoldersAfterCompletion(row.preference);
    harness.writePhoto("A/a.jpg", 1);
    harness.writePhoto("B/b.jpg", 2);
    harness.writePhoto("A/Kelvra Export/a_framed.jpg", 3);
    harness.writePhoto("B/Kelvra Export/b_framed.jpg", 4);
    // Added with B before A, while the folders expected below start with A: the report's order
    // does not follow the order of adding.
    harness.import({harness.url("B/b.jpg"), harness.url("A/a.jpg")});
    // Photos added as files bring no write access to their folders. Without this the start would
    // ask for it in panels, and the dialog sequence checked below would not be empty.
    harness.broker.retainAccess({harness.url("A"), harness.url("B")});
    harness.setConfiguration([](BatchExportConfiguration &configuration) {
        configuration.destinationMode = ExportDestinationMode::sourceSubfolder;
        configuration.collisionRule = CollisionRule::skip;
    });
    // Attached before the start, so that even a run that began and ended at once would be counted.
    QSignalSpy exporting(&harness.exportSession, &ExportSession::isExportingChanged);

    harness.pressStart();
    BatchExportReportSheet *sheet = harness.flow->reportSheet();
    ASSERT_NE(sheet, nullptr) << "shown at once";
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(harness.dialogs.sequence.isEmpty());
    EXPECT_EQ(exporting.count(), 0);
    EXPECT_FALSE(harness.overlay->isVisible());
    EXPECT_EQ(gate->startedCount(), 0);
    EXPECT_EQ(sheet->report().total, 2);
    EXPECT_EQ(sheet->report().exported, 0);
    EXPECT_EQ(sheet->report().skipped, 2);
    // Skipped photos still contribute their output folders, which gives the Done button something
    // to open although nothing was exported.
    const QList<QUrl> outputFolders{harness.url("A/Kelvra Export"), harness.url("B/Kelvra Export")};
    EXPECT_EQ(sheet->report().outputFolders, outputFolders);
    auto *toggle = sheet->findChild<QCheckBox *>(QStringLiteral("openExportFoldersToggle"));
    EXPECT_EQ(toggle->isChecked(), row.preference);

    if (row.sheetToggle) {
        // A click toggles, so it is made just when the state differs; clicking a box that is
        // already right would turn it the wrong way.
        if (toggle->isChecked() != *row.sheetToggle)
            toggle->click();
        EXPECT_EQ(harness.preferences.openExportFoldersAfterCompletion(), *row.sheetToggle) << "written through";
    }
    if (row.preferenceElsewhere) {
        harness.preferences.setOpenExportFoldersAfterCompletion(*row.preferenceElsewhere);
        EXPECT_EQ(toggle->isChecked(), *row.preferenceElsewhere);
    }

    // Turns null when the sheet is destroyed, which a plain pointer could not show.
    const QPointer<BatchExportReportSheet> watched(sheet);
    switch (row.way) {
    case WayOut::doneButton:
        QTest::mouseClick(doneButton(sheet), Qt::LeftButton);
        break;
    case WayOut::returnKey:
        // A key press goes to the widget that has the focus, as a real one would, or to the sheet
        // itself if none has it.
        QTest::keyClick(sheet->focusWidget() ? sheet->focusWidget() : sheet, Qt::Key_Return);
        break;
    case WayOut::escapeKey:
        QTest::keyClick(sheet, Qt::Key_Escape);
        break;
    case WayOut::closeButton:
        sheet->close();
        break;
    case WayOut::clearedBySession:
        harness.exportSession.dismissReport();
        break;
    }

    EXPECT_FALSE(harness.exportSession.report().has_value());
    EXPECT_EQ(harness.flow->reportSheet(), nullptr);
    EXPECT_EQ(harness.openedFolders, row.foldersOpened ? outputFolders : QList<QUrl>{});
    // Deferred deletions wait for the event loop, which the test does not enter again, so they are
    // delivered by hand before the sheet is looked for.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull()) << "the sheet is freed";
}

// The first rows vary the way out and the preference. The last three change the preference while
// the sheet is open, and its value on leaving decides: TickedInTheSheetBeforeDone begins with
// false, ends with true and opens the folders.
INSTANTIATE_TEST_SUITE_P(
    Ways, ExportFlowReportTest,
    ::testing::Values(
        WayOutCase{"DoneWithPreferenceOn", true, std::nullopt, std::nullopt, WayOut::doneButton, true},
        WayOutCase{"ReturnWithPreferenceOn", true, std::nullopt, std::nullopt, WayOut::returnKey, true},
        WayOutCase{"DoneWithPreferenceOff", false, std::nullopt, std::nullopt, WayOut::doneButton, false},
        WayOutCase{"ReturnWithPreferenceOff", false, std::nullopt, std::nullopt, WayOut::returnKey, false},
        WayOutCase{"EscapeWithPreferenceOn", true, std::nullopt, std::nullopt, WayOut::escapeKey, false},
        WayOutCase{"CloseButtonWithPreferenceOn", true, std::nullopt, std::nullopt, WayOut::closeButton, false},
        WayOutCase{"ClearedBySessionWithPreferenceOn", true, std::nullopt, std::nullopt, WayOut::clearedBySession,
                   false},
        WayOutCase{"ClearedInTheSheetBeforeDone", true, false, std::nullopt, WayOut::doneButton, false},
        WayOutCase{"TickedInTheSheetBeforeDone", false, true, std::nullopt, WayOut::doneButton, true},
        WayOutCase{"SwitchedOffElsewhereBeforeDone", true, std::nullopt, false, WayOut::doneButton, false}),
    [](const ::testing::TestParamInfo<WayOutCase> &param) { return std::string(param.param.name); });

// --- Failure rows that say why ----------------------------------------------------------------

struct SystemFaultCase
{
    const char *name;
    // Replaces some of the calls in a set of file-system operations and leaves the others at their
    // defaults.
    std::function<void(FileSystemCalls &)> inject;
    int error;
    // Which error's text the row expects; the test takes anything but encodingFailed as
    // outputWriteFailed.
    ImagePipelineError::Kind kind;
};

// GoogleTest finds this function through the type's namespace and uses it to print the parameter,
// which would otherwise appear as raw bytes.
void PrintTo(const SystemFaultCase &row, std::ostream *out)
{
    *out << row.name;
}

class ExportFlowSystemFaultTest : public ::testing::TestWithParam<SystemFaultCase>
{ };

// The real exporter, its file-system calls failing as the row says.
TEST_P(ExportFlowSystemFaultTest, TheFailureRowShowsTheErrorThenTheSystemsReason)
{
    const SystemFaultCase &row = GetParam();
    // Runs on the session's threads with the row held by reference; the row outlives the harness,
    // whose destructor waits for the run to end. Each job gets operations of its own, so a fault
    // that keeps state starts anew.
    const auto exportWithFault = [&row](const BatchExportJob &job, std::stop_token stopToken) {
        ImageExporter::Operations operations;
        row.inject(operations.fileSystem);
        ImageExporter::exportImage(job.photo, job.recipe, job.settings, job.destination, job.replaceExisting,
                                   std::move(stopToken), operations);
    };
    FlowHarness harness(exportWithFault);
    harness.import({harness.writePhoto("A/a.jpg", 1)});
    harness.broker.retainAccess({harness.url("A")});
    harness.setConfiguration([](BatchExportConfiguration &configuration) {
        configuration.destinationMode = ExportDestinationMode::sourceSubfolder;
    });

    harness.pressStart();
    BatchExportReportSheet *sheet = harness.waitForReportSheet();
    ASSERT_NE(sheet, nullptr);

    // Built without a system reason, so the test checks how the message is put together and does
    // not repeat the error's wording.
    const ImagePipelineError plain = row.kind == ImagePipelineError::Kind::encodingFailed
        ? ImagePipelineError::encodingFailed(ExportFormat::jpeg)
        : ImagePipelineError::outputWriteFailed(ExportFormat::jpeg);
    // The error's own text, the system's reason in the locale's language, then the suggestion.
    const QString expected = plain.errorDescription() + QStringLiteral("\n\n")
        + QString::fromLocal8Bit(std::strerror(row.error)) + QStringLiteral("\n\n") + *plain.recoverySuggestion();
    EXPECT_EQ(sheet->report().failures.size(), 1);
    const QList<QLabel *> filenames = sheet->findChildren<QLabel *>(QStringLiteral("failureFilename"));
    const QList<QLabel *> messages = sheet->findChildren<QLabel *>(QStringLiteral("failureMessage"));
    ASSERT_EQ(filenames.size(), 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(filenames.first()->text(), QStringLiteral("a.jpg"));
    EXPECT_EQ(messages.first()->text(), expected);
    // Left to itself, QLabel guesses the format from the text and could take part of a message for
    // markup.
    EXPECT_EQ(messages.first()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(messages.first()->isVisible());
    EXPECT_EQ(countsText(sheet), QString::fromUtf8("0 exported \u00B7 0 skipped \u00B7 0 cancelled \u00B7 1 failed"));
    // Whichever call failed, no file may be left under the final name, not even a partial one.
    EXPECT_FALSE(QFileInfo::exists(harness.path("A/Kelvra Export/a_framed.jpg")));
}

// The first three faults strike while the file is being opened or written and are reported as
// encodingFailed; the last one strikes when the finished file gets its name, hence
// outputWriteFailed. Note the signs: the replaced open returns a negative error number, -EACCES,
// and the replaced rename a positive one, ENOENT.
INSTANTIATE_TEST_SUITE_P(
    Faults, ExportFlowSystemFaultTest,
    ::testing::Values(
        SystemFaultCase{"FullVolume", [](FileSystemCalls &calls) { calls.write = failingWritesAfter(0, ENOSPC); },
                        ENOSPC, ImagePipelineError::Kind::encodingFailed},
        SystemFaultCase{"FileSizeLimit", [](FileSystemCalls &calls) { calls.write = failingWritesAfter(4000, EFBIG); },
                        EFBIG, ImagePipelineError::Kind::encodingFailed},
        SystemFaultCase{"ReadOnlyFolder",
                        [](FileSystemCalls &calls) { calls.open = [](const QString &, int) { return -EACCES; }; },
                        EACCES, ImagePipelineError::Kind::encodingFailed},
        SystemFaultCase{"FolderRemovedBeforeTheName",
                        [](FileSystemCalls &calls) {
                            // Refusing unnamed files steers the exporter to a named one, so that
                            // the rename replaced below is the call that gives the file its final
                            // name.
                            calls.open = refusingUnnamedFiles(EOPNOTSUPP);
                            calls.renameNoReplace = [](const QString &, const QString &) { return ENOENT; };
                        },
                        ENOENT, ImagePipelineError::Kind::outputWriteFailed}),
    [](const ::testing::TestParamInfo<SystemFaultCase> &param) { return std::string(param.param.name); });

} // namespace
