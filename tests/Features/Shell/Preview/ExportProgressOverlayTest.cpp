/*
 * Checks the overlay that covers the preview pane during a batch export. Table rows compare its
 * text, spoken value and bar position, first from the static functions and then from the built
 * widgets and their accessibility interface. The other tests put the overlay in a real window and
 * drive it through setExporting and setProgress, counting cancel requests from the button and from
 * Escape. Throughout, a cancel request leaves the overlay up; it goes away when exporting is set
 * to false.
 */
#include "Features/Shell/Preview/ExportProgressOverlay.h"
#include "Features/Batch/BatchExportReportSheet.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

BatchExportProgress progressOf(qint64 completed, qint64 total, const QString &filename)
{
    BatchExportProgress progress;
    progress.completed = completed;
    progress.total = total;
    progress.currentFilename = filename;
    return progress;
}

// One row of the table: what the run reports, then the visible text, the text for screen readers
// and the bar's position.
struct ProgressCase
{
    const char *name;
    // Empty before the first report, which reads "Preparing" and is a different case from a report
    // of 0 of 0.
    std::optional<BatchExportProgress> progress;
    const char *status;
    const char *spoken;
    int barValue;
};

class ProgressFiguresTest : public ::testing::TestWithParam<ProgressCase>
{ };

TEST_P(ProgressFiguresTest, ShowsTheFiguresOfTheRun)
{
    const ProgressCase &row = GetParam();
    // Figures are plain digits in every locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // German would group 1234 as "1.234", so the row with large counts fails if the figures are
    // formatted with the default locale.
    EXPECT_EQ(ExportProgressOverlay::statusText(row.progress), QString::fromUtf8(row.status));
    EXPECT_EQ(ExportProgressOverlay::accessibleProgressValue(row.progress), row.spoken);
    EXPECT_EQ(ExportProgressOverlay::barValue(row.progress), row.barValue);

    QWidget pane;
    // Created after its parent on the stack, so it is destroyed first and the pane does not try to
    // delete it.
    ExportProgressOverlay overlay(&pane);
    overlay.setProgress(row.progress);
    auto *bar = overlay.findChild<QProgressBar *>("exportProgressBar");
    // A fixed range: never the busy indicator of a 0…0 bar.
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), ExportProgressOverlay::barRange);
    EXPECT_EQ(bar->value(), row.barValue);
    EXPECT_EQ(overlay.findChild<QLabel *>("exportProgressStatus")->text(), QString::fromUtf8(row.status));
    // Qt keeps the interface in its own cache, so it is not deleted here.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::ProgressBar);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Batch export progress");
    // The spoken value is the count, such as "3 of 10", while the value interface below gives the
    // raw bar position, 300.
    EXPECT_EQ(accessible->text(QAccessible::Value), row.spoken);
    ASSERT_NE(accessible->valueInterface(), nullptr);
    EXPECT_EQ(accessible->valueInterface()->currentValue().toInt(), row.barValue);
    // The default locale belongs to the whole process, so the German one must not stay for the
    // tests that follow.
    QLocale::setDefault(QLocale::c());
}

// The bar runs to 1000: 3 of 10 gives 300, and 1234 of 5000 gives 246.8, rounded to 247. A total
// of 0 gives 0 without a division, and 12 of 10 stops at 1000 although the text keeps the real
// figures. The row names become test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Figures, ProgressFiguresTest,
    ::testing::Values(ProgressCase{"NoProgressYet", std::nullopt, "Preparing export\u2026", "Preparing", 0},
                      ProgressCase{"ThreeOfTen", progressOf(3, 10, "IMG_0042.jpg"), "Exporting 3 of 10: IMG_0042.jpg",
                                   "3 of 10", 300},
                      ProgressCase{"TotalZero", progressOf(0, 0, "a.jpg"), "Exporting 0 of 0: a.jpg", "0 of 0", 0},
                      ProgressCase{"Done", progressOf(10, 10, "z.png"), "Exporting 10 of 10: z.png", "10 of 10", 1000},
                      ProgressCase{"LargeCountsWithoutGrouping", progressOf(1234, 5000, "b.tif"),
                                   "Exporting 1234 of 5000: b.tif", "1234 of 5000", 247},
                      ProgressCase{"MoreThanTheTotalFillsTheBar", progressOf(12, 10, "c.heic"),
                                   "Exporting 12 of 10: c.heic", "12 of 10", 1000},
                      ProgressCase{"FileNameVerbatim", progressOf(1, 2, "<b>50% & more</b>.jpg"),
                                   "Exporting 1 of 2: <b>50% & more</b>.jpg", "1 of 2", 500}),
    [](const ::testing::TestParamInfo<ProgressCase> &param) { return std::string(param.param.name); });

// A window with a pane (holding a text field, as the inspector beside it would) and the overlay.
class PaneFixture
{
public:
    // Waits until the window is both exposed and active, because keyboard focus and shortcuts
    // depend on the active window. The checks are EXPECT, as the ASSERT macros return from the
    // function and cannot be used in a constructor.
    PaneFixture()
    {
        window.resize(900, 600);
        auto *layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        layout->addWidget(field);
        pane = new QWidget(&window);
        // The stretch of 1 gives the pane the height the field leaves over, so it grows with the
        // window.
        layout->addWidget(pane, 1);
        overlay = new ExportProgressOverlay(pane);
        QObject::connect(overlay, &ExportProgressOverlay::cancelRequested, [this] { ++cancels; });
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QPushButton *cancelButton() const { return overlay->findChild<QPushButton *>("cancelExportButton"); }

    // Owns the widgets below through Qt's parent chain; the plain pointers are just for access.
    QWidget window;
    QLineEdit *field = nullptr;
    QWidget *pane = nullptr;
    ExportProgressOverlay *overlay = nullptr;
    int cancels = 0;
};

TEST(ExportProgressOverlayTest, CoversThePaneOnlyWhileExporting)
{
    PaneFixture fixture;
    EXPECT_FALSE(fixture.overlay->isVisible());
    fixture.overlay->setExporting(true);
    EXPECT_TRUE(fixture.overlay->isVisible());
    EXPECT_EQ(fixture.overlay->geometry(), fixture.pane->rect());
    fixture.window.resize(1200, 800);
    // Lets the layout resize the pane, after which the overlay has to have followed.
    QCoreApplication::processEvents();
    EXPECT_EQ(fixture.overlay->geometry(), fixture.pane->rect());
    fixture.overlay->setExporting(false);
    EXPECT_FALSE(fixture.overlay->isVisible());
}

TEST(ExportProgressOverlayTest, CancelButtonCallsTheActionAndLeavesTheOverlayUp)
{
    PaneFixture fixture;
    fixture.overlay->setExporting(true);
    QPushButton *cancel = fixture.cancelButton();
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_EQ(cancel->accessibleDescription(), "Stops scheduling new exports; completed files remain saved");
    cancel->click();
    EXPECT_EQ(fixture.cancels, 1);
    // Exports already running may still finish, so the request alone does not hide the overlay.
    EXPECT_TRUE(fixture.overlay->isVisible());
}

TEST(ExportProgressOverlayTest, EscapeAnywhereInTheWindowCancelsWhileExporting)
{
    PaneFixture fixture;
    fixture.field->setFocus();
    // The key goes to the field, which has the focus, and not to the overlay. It is tried before,
    // during and after the export; only the middle press may count.
    QTest::keyClick(fixture.field, Qt::Key_Escape);
    EXPECT_EQ(fixture.cancels, 0);

    fixture.overlay->setExporting(true);
    fixture.overlay->setProgress(progressOf(1, 4, "a.jpg"));
    QTest::keyClick(fixture.field, Qt::Key_Escape);
    EXPECT_EQ(fixture.cancels, 1);
    EXPECT_TRUE(fixture.overlay->isVisible());

    fixture.overlay->setExporting(false);
    QTest::keyClick(fixture.field, Qt::Key_Escape);
    // Still 1: once the overlay is hidden, Escape is free for the rest of the window again.
    EXPECT_EQ(fixture.cancels, 1);
}

TEST(ExportProgressOverlayTest, EscapeInTheReportDoesNotReachTheOverlay)
{
    PaneFixture fixture;
    fixture.overlay->setExporting(true);
    // The run ends: the pane hides the overlay and the window shows the report.
    fixture.overlay->setExporting(false);
    int dismissals = 0;
    auto *sheet = new BatchExportReportSheet(BatchExportReport(1, 1, 0, 0, {}, {}), true, &fixture.window);
    QObject::connect(sheet, &BatchExportReportSheet::dismissed, [&] { ++dismissals; });
    // The closing sheet deletes itself, so the pointer must not be used after the Escape below.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Unlike exec, open returns at once, so the test can go on to send the key.
    sheet->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(fixture.cancels, 0);
}

TEST(ExportProgressOverlayTest, LongFileNameIsCutToThePanesWidthOnOneLine)
{
    PaneFixture fixture;
    fixture.window.resize(500, 400);
    fixture.overlay->setExporting(true);
    // Over 400 characters cannot fit a 500 px window on one line. The ending has to stay readable,
    // so the cut may not be made at the end of the name.
    fixture.overlay->setProgress(progressOf(2, 9, QString(400, QLatin1Char('n')) + QStringLiteral(".jpg")));
    QCoreApplication::processEvents();
    auto *card = fixture.overlay->findChild<QWidget *>("exportProgressCard");
    auto *status = fixture.overlay->findChild<QLabel *>("exportProgressStatus");
    EXPECT_LE(card->geometry().right(), fixture.overlay->rect().right());
    EXPECT_GE(card->geometry().left(), 0);
    EXPECT_EQ(status->height(), status->sizeHint().height());
    EXPECT_TRUE(status->text().endsWith(QStringLiteral(".jpg")));

    // A short name gives a card no wider than its content needs.
    fixture.overlay->setProgress(progressOf(2, 9, QStringLiteral("a.jpg")));
    QCoreApplication::processEvents();
    EXPECT_LT(card->width(), fixture.overlay->width());
    EXPECT_GE(card->width(), ExportProgressOverlay::barWidth);
}

} // namespace
