/*
 * Exercises the export report at two levels: the view built directly from a report, and the sheet
 * that shows that view over a window. The view tests look child widgets up by object name and
 * compare their text, state and sizes with the report. The sheet tests go through a small fixture
 * that swaps in a recording folder opener, so a press on Done fills a list that can be compared.
 * Ways out of the sheet are then told apart by two results, the folders recorded and the number of
 * dismissals. Object names, the preference signal and the dismissal signal are therefore part of
 * what these tests pin down.
 */
#include "Features/Batch/BatchExportReportSheet.h"
#include "Features/Batch/BatchExportReportView.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

// The two folders share their last path component and differ in the parent, so a comparison by
// folder name alone could not tell them apart.
const QUrl folderA = QUrl::fromLocalFile(QStringLiteral("/photos/A/Kelvra Export"));
const QUrl folderB = QUrl::fromLocalFile(QStringLiteral("/photos/B/Kelvra Export"));

// Derives the total from the parts, so a case can't state a total that disagrees with them. With 3
// exported, 0 skipped, 1 cancelled and one failure the total is 3 + 0 + 1 + 1 = 5. Folders don't
// count towards it.
BatchExportReport reportWith(qint64 exported, qint64 skipped, qint64 cancelled, QList<BatchExportFailure> failures,
                             QList<QUrl> folders)
{
    // This must come before the return statement, which moves the failure list away; its size
    // could not be relied on afterwards.
    const qint64 total = exported + skipped + cancelled + failures.size();
    return BatchExportReport(total, exported, skipped, cancelled, std::move(failures), std::move(folders));
}

// One report as the sheet shows it.
struct ReportCase
{
    // Becomes the last part of the generated test name, so it has to be unique within the suite
    // and free of spaces and punctuation.
    const char *name;
    BatchExportReport report;
    const char *title;
    const char *counts;
    const char *openFoldersTitle;
    bool openFoldersEnabled;
    // The table expects 180 for a report without failures and 340 as soon as there is at least
    // one.
    int minimumHeight;
};

class ReportContentTest : public ::testing::TestWithParam<ReportCase>
{ };

TEST_P(ReportContentTest, ShowsTitleCountsListAndCheckboxForTheReport)
{
    const ReportCase &row = GetParam();
    // The preference is on for each row, which is why the checked state can be asserted below even
    // where the checkbox is disabled.
    BatchExportReportView view(row.report, true);
    EXPECT_EQ(view.findChild<QLabel *>("exportReportTitleText")->text(), row.title);
    auto *counts = view.findChild<QLabel *>("exportReportCounts");
    EXPECT_EQ(counts->text(), QString::fromUtf8(row.counts));
    EXPECT_EQ(counts->textFormat(), Qt::PlainText);
    // The spoken text replaces each space and dot pair with a comma and keeps the space that
    // follows: "3 exported · 0 skipped" becomes "3 exported, 0 skipped".
    QString spoken = QString::fromUtf8(row.counts);
    spoken.replace(QStringLiteral(" \u00B7"), QStringLiteral(","));
    EXPECT_EQ(counts->accessibleName(), spoken);

    // findChild returns null when nothing matches, so this checks both directions: a list with
    // failures, and no list at all without them.
    auto *list = view.findChild<QScrollArea *>("exportReportFailures");
    EXPECT_EQ(list != nullptr, !row.report.failures.isEmpty());
    auto *toggle = view.findChild<QCheckBox *>("openExportFoldersToggle");
    EXPECT_EQ(toggle->text(), row.openFoldersTitle);
    EXPECT_EQ(toggle->isEnabled(), row.openFoldersEnabled);
    // A disabled checkbox still shows the preference.
    EXPECT_TRUE(toggle->isChecked());
    // The height is checked on the built view and again through the static function, so the two
    // can't drift apart.
    EXPECT_EQ(view.minimumHeight(), row.minimumHeight);
    EXPECT_GE(view.minimumWidth(), 480);
    EXPECT_EQ(BatchExportReportView::minimumHeightFor(row.report), row.minimumHeight);
}

// The rows vary one thing at a time. Skipped or cancelled photos leave the title at "Export
// Complete"; a failure changes it. The checkbox title turns plural with two folders and stays
// singular for one or none, and having no folder disables the checkbox.
INSTANTIATE_TEST_SUITE_P(
    Reports, ReportContentTest,
    ::testing::Values(ReportCase{"CleanRunIntoOneFolder", reportWith(3, 0, 0, {}, {folderA}), "Export Complete",
                                 "3 exported \u00B7 0 skipped \u00B7 0 cancelled \u00B7 0 failed",
                                 "Open export folder when done", true, 180},
                      ReportCase{"CancelledWithoutFailures", reportWith(0, 0, 5, {}, {folderA}), "Export Complete",
                                 "0 exported \u00B7 0 skipped \u00B7 5 cancelled \u00B7 0 failed",
                                 "Open export folder when done", true, 180},
                      ReportCase{"SkippedOnly", reportWith(0, 4, 0, {}, {folderA}), "Export Complete",
                                 "0 exported \u00B7 4 skipped \u00B7 0 cancelled \u00B7 0 failed",
                                 "Open export folder when done", true, 180},
                      ReportCase{"FailuresWithoutFolder",
                                 reportWith(0, 0, 0,
                                            {BatchExportFailure("a.jpg", "Choose an export folder."),
                                             BatchExportFailure("b.jpg", "Choose an export folder.")},
                                            {}),
                                 "Export Finished with Issues",
                                 "0 exported \u00B7 0 skipped \u00B7 0 cancelled \u00B7 2 failed",
                                 "Open export folder when done", false, 340},
                      ReportCase{"TwoFoldersBesideSources", reportWith(7, 1, 0, {}, {folderA, folderB}),
                                 "Export Complete", "7 exported \u00B7 1 skipped \u00B7 0 cancelled \u00B7 0 failed",
                                 "Open export folders when done", true, 180},
                      ReportCase{"MixedWithFailure",
                                 reportWith(3, 0, 1, {BatchExportFailure("c.heic", "No output file was written.")},
                                            {folderA, folderB}),
                                 "Export Finished with Issues",
                                 "3 exported \u00B7 0 skipped \u00B7 1 cancelled \u00B7 1 failed",
                                 "Open export folders when done", true, 340}),
    [](const ::testing::TestParamInfo<ReportCase> &param) { return std::string(param.param.name); });

TEST(BatchExportReportViewTest, ListsFailuresInOrderAsPlainText)
{
    // The names and messages contain markup, an ampersand and line breaks, which must appear
    // literally. The last two entries have equal text on purpose: only their ids can show that
    // each has a row of its own.
    const QList<BatchExportFailure> failures{
        BatchExportFailure("<b>bold</b>.jpg", "Kelvra could not read this file.\n\nTry again."),
        BatchExportFailure("second & more.png", "<i>not italic</i>"),
        BatchExportFailure("second & more.png", "<i>not italic</i>"),
    };
    BatchExportReportView view(reportWith(0, 0, 0, failures, {}), false);
    const QList<QLabel *> names = view.findChildren<QLabel *>("failureFilename");
    const QList<QLabel *> messages = view.findChildren<QLabel *>("failureMessage");
    // The sizes are asserted rather than expected, because the loop below indexes both lists up to
    // 2 and would run past the end of a shorter one.
    ASSERT_EQ(names.size(), 3);
    ASSERT_EQ(messages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(names[i]->text(), failures[i].filename);
        EXPECT_EQ(names[i]->textFormat(), Qt::PlainText);
        EXPECT_EQ(messages[i]->text(), failures[i].message);
        EXPECT_EQ(messages[i]->textFormat(), Qt::PlainText);
        // Each row is the failure's own, also when two rows read alike.
        EXPECT_EQ(names[i]->parentWidget()->property("failureId").toUuid(), failures[i].id);
    }
    EXPECT_GE(view.findChild<QScrollArea *>("exportReportFailures")->minimumHeight(), 180);
}

TEST(BatchExportReportViewTest, CheckboxReportsTheNewPreferenceAndFollowsTheWindow)
{
    BatchExportReportView view(reportWith(1, 0, 0, {}, {folderA}), true);
    // The spy has to exist before the click, since it records only what is emitted after it was
    // attached.
    QSignalSpy edits(&view, &BatchExportReportView::openExportFoldersEdited);
    auto *toggle = view.findChild<QCheckBox *>("openExportFoldersToggle");
    toggle->click();
    ASSERT_EQ(edits.count(), 1);
    EXPECT_FALSE(edits.at(0).at(0).toBool());
    EXPECT_FALSE(view.openExportFolders());

    // Setting the preference from outside updates the checkbox without emitting an edit, so the
    // count stays at 1. Otherwise an owner that passes the stored value back would receive its own
    // change as a new edit.
    view.setOpenExportFolders(true);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(edits.count(), 1);
}

TEST(BatchExportReportViewTest, DoneCallsDismissAndCarriesItsIdentifier)
{
    int dismissals = 0;
    // The report has no folders, so this also shows that Done works while the folders checkbox has
    // nothing to offer.
    BatchExportReportView view(reportWith(1, 0, 0, {}, {}), true);
    QObject::connect(&view, &BatchExportReportView::doneRequested, [&] { ++dismissals; });
    QPushButton *done = view.findChild<QPushButton *>("dismissExportReportButton");
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->text(), "Done");
    EXPECT_TRUE(done->isDefault());
    done->click();
    EXPECT_EQ(dismissals, 1);
}

// A sheet over a window, with a fake folder opener.
class SheetFixture
{
public:
    // A plain helper rather than a test fixture class, because each test passes its own report and
    // preference, and some build two. The checks in here are EXPECT macros, as the ASSERT ones
    // return from the function and don't compile in a constructor.
    SheetFixture(const BatchExportReport &report, bool openFolders)
    {
        window.resize(800, 600);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        sheet = new BatchExportReportSheet(report, openFolders, &window);
        QObject::connect(sheet, &BatchExportReportSheet::dismissed, [this] { ++dismissals; });
        // Installed before the sheet opens, so a press on Done adds to the list instead of opening
        // a real folder.
        sheet->setFolderOpener([this](const QUrl &folder) { opened.append(folder); });
        sheet->open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
    }

    QPushButton *done() const { return sheet->findChild<QPushButton *>("dismissExportReportButton"); }
    QCheckBox *toggle() const { return sheet->findChild<QCheckBox *>("openExportFoldersToggle"); }

    // Parent of the sheet, which is deleted along with it; the raw pointer below therefore needs
    // no delete.
    QWidget window;
    BatchExportReportSheet *sheet = nullptr;
    QList<QUrl> opened;
    int dismissals = 0;
};

TEST(BatchExportReportSheetTest, IsModalToItsWindow)
{
    SheetFixture fixture(reportWith(1, 0, 0, {}, {folderA}), true);
    EXPECT_EQ(fixture.sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(fixture.sheet->parentWidget(), &fixture.window);
    EXPECT_EQ(fixture.sheet->windowTitle(), "Export Complete");
}

TEST(BatchExportReportSheetTest, DoneOpensEveryOutputFolderInOrderWhilePreferenceIsOn)
{
    // B is listed before A, so the expected result would fail if the folders were sorted instead
    // of kept in report order.
    SheetFixture fixture(reportWith(2, 0, 0, {}, {folderB, folderA}), true);
    fixture.done()->click();
    EXPECT_EQ(fixture.opened, QList<QUrl>({folderB, folderA}));
    EXPECT_EQ(fixture.dismissals, 1);
    EXPECT_FALSE(fixture.sheet->isVisible());
}

TEST(BatchExportReportSheetTest, DoneOpensNothingWhilePreferenceIsOff)
{
    SheetFixture fixture(reportWith(2, 0, 0, {}, {folderA, folderB}), false);
    fixture.done()->click();
    EXPECT_TRUE(fixture.opened.isEmpty());
    EXPECT_EQ(fixture.dismissals, 1);
    EXPECT_FALSE(fixture.sheet->isVisible());
}

TEST(BatchExportReportSheetTest, PreferenceIsReadWhenDoneIsPressed)
{
    // Starts with the preference off and turns it on by a click. The folder can open only if Done
    // uses the current value and not the one given at construction.
    SheetFixture fixture(reportWith(1, 0, 0, {}, {folderA}), false);
    QSignalSpy edits(fixture.sheet, &BatchExportReportSheet::openExportFoldersEdited);
    fixture.toggle()->click();
    ASSERT_EQ(edits.count(), 1);
    EXPECT_TRUE(edits.at(0).at(0).toBool());
    fixture.done()->click();
    EXPECT_EQ(fixture.opened, QList<QUrl>({folderA}));

    // The opposite direction, through the setter: built with the preference on, switched off
    // before Done, and nothing may open.
    SheetFixture later(reportWith(1, 0, 0, {}, {folderA}), true);
    later.sheet->setOpenExportFolders(false); // changed in the settings meanwhile
    later.done()->click();
    EXPECT_TRUE(later.opened.isEmpty());
}

TEST(BatchExportReportSheetTest, ReturnPressesDoneWhereverTheFocusIs)
{
    SheetFixture fixture(reportWith(1, 0, 0, {BatchExportFailure("x.jpg", "Broken.")}, {folderA}), true);
    fixture.toggle()->setFocus();
    // The key goes to the checkbox itself. Had it toggled the box instead of pressing Done, the
    // preference would be off and no folder recorded.
    QTest::keyClick(fixture.toggle(), Qt::Key_Return);
    EXPECT_EQ(fixture.opened, QList<QUrl>({folderA}));
    EXPECT_EQ(fixture.dismissals, 1);

    // Needs a failure in the report, because the list that takes the focus exists only then.
    // Key_Enter is the key on the keypad, distinct from Key_Return above.
    SheetFixture listFocused(reportWith(0, 0, 0, {BatchExportFailure("x.jpg", "Broken.")}, {folderA}), true);
    auto *list = listFocused.sheet->findChild<QScrollArea *>("exportReportFailures");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Enter);
    EXPECT_EQ(listFocused.opened, QList<QUrl>({folderA}));
    EXPECT_EQ(listFocused.dismissals, 1);
}

TEST(BatchExportReportSheetTest, EscapeDismissesWithoutOpeningFolders)
{
    // The preference is on and there are two folders, so an empty list can only come from the way
    // the sheet was left.
    SheetFixture fixture(reportWith(2, 0, 0, {}, {folderA, folderB}), true);
    QTest::keyClick(fixture.done(), Qt::Key_Escape);
    EXPECT_TRUE(fixture.opened.isEmpty());
    EXPECT_EQ(fixture.dismissals, 1);
    EXPECT_FALSE(fixture.sheet->isVisible());
}

TEST(BatchExportReportSheetTest, ClosingTheWindowOfTheSheetDismissesWithoutOpeningFolders)
{
    SheetFixture fixture(reportWith(2, 0, 0, {}, {folderA, folderB}), true);
    EXPECT_TRUE(fixture.sheet->close());
    EXPECT_TRUE(fixture.opened.isEmpty());
    EXPECT_EQ(fixture.dismissals, 1);
    // Nothing more happens on a second way out.
    fixture.sheet->accept();
    EXPECT_TRUE(fixture.opened.isEmpty());
    EXPECT_EQ(fixture.dismissals, 1);
}

TEST(BatchExportReportSheetTest, DismissMayScheduleTheSheetsDeletion)
{
    QWidget window;
    window.show();
    QList<QUrl> opened;
    // Turns null by itself once the sheet is destroyed, which is what the test checks at the end.
    QPointer<BatchExportReportSheet> sheet;
    sheet = new BatchExportReportSheet(reportWith(1, 0, 0, {}, {folderA}), true, &window);
    // This handler runs while the click on Done is still being processed inside the sheet.
    // deleteLater only queues the deletion, so the sheet outlives the call.
    QObject::connect(sheet, &BatchExportReportSheet::dismissed, [&] { sheet->deleteLater(); });
    sheet->setFolderOpener([&](const QUrl &folder) { opened.append(folder); });
    sheet->open();
    sheet->findChild<QPushButton *>("dismissExportReportButton")->click();
    // No event loop runs here to carry out the queued deletion, so it is delivered explicitly. The
    // folder must have been recorded even though the dismissal asked for the sheet to be deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sheet.isNull());
    EXPECT_EQ(opened, QList<QUrl>({folderA}));
}

} // namespace
