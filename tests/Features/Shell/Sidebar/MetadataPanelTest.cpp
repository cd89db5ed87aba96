/*
 * Checks the photo metadata panel and the handle that resizes it, first alone and then inside a
 * real PhotoSidebar. The early tests compute rows and heights from an ImportedPhoto or show a
 * single panel. The later ones go through PanelHarness, which selects photos and sends mouse
 * events to the handle, then reads the height back from the sidebar. Two ranges matter throughout:
 * a fit to a selection stays within 125 to 290, while a resize by hand may go from 90 to 320.
 * Expected sidebar heights are mostly measured with the fonts in use, so a test compares against a
 * computed fit instead of a fixed number.
 */
#include "Features/Shell/Sidebar/MetadataResizeHandle.h"
#include "Features/Shell/Sidebar/PhotoSidebar.h"
#include "Features/Shell/Sidebar/SelectedPhotoMetadataPanel.h"
#include "Shared/UI/Palette.h"
#include "Support/AppearanceTestSupport.h"
#include "Support/ImportedPhotoFixtures.h"
#include "Support/LocaleGuard.h"
#include "Support/QtTestPrinting.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>

using namespace Tessary;
using Tessary::Test::makeImportedPhoto;

using Tessary::Test::LocaleGuard;

namespace {

// Joins count copies of piece; a count of zero or less gives an empty string. Tests use it to
// build values of a known length, such as 60 characters of "x".
QString repeated(const QString &piece, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// A photo with every one of the eight rows short.
ImportedPhoto fullyDescribed(const QString &name)
{
    // The fixture already supplies the Dimensions and Profile rows. The seven fields set below add
    // six more, because make and model share the Camera row, which gives eight. Tests pick rows by
    // position from this set, so adding or dropping a field here shifts their indexes.
    ImportedPhoto photo = makeImportedPhoto(name);
    photo.metadata.cameraMake = QStringLiteral("Canon");
    photo.metadata.cameraModel = QStringLiteral("EOS R5");
    photo.metadata.lens = QStringLiteral("RF 24-70mm F2.8");
    photo.metadata.focalLength = QStringLiteral("50 mm");
    photo.metadata.aperture = QStringLiteral("f/2.8");
    photo.metadata.shutterSpeed = QStringLiteral("1/250 s");
    photo.metadata.iso = QStringLiteral("ISO 100");
    return photo;
}

// --- The fit ----------------------------------------------------------------------------------

struct FitCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    // Changes a fresh fixture photo in place, and may replace it as a whole.
    std::function<void(ImportedPhoto &)> describe;
    int rows;
    // The expected height after the fit's limits are applied, so it can differ from the plain sum
    // of rows and lines.
    double height;
};

class MetadataFitTest : public ::testing::TestWithParam<FitCase>
{ };

TEST_P(MetadataFitTest, EstimatesTheHeightFromRowsAndLongValues)
{
    // The fixture photo already has two rows before describe runs, so the row count in a case
    // includes Dimensions and Profile unless the case clears them.
    const FitCase &row = GetParam();
    ImportedPhoto photo = makeImportedPhoto("a.jpg");
    row.describe(photo);
    EXPECT_EQ(SelectedPhotoMetadataPanel::rows(photo).size(), row.rows);
    // Called without metrics, fittedHeight gives the same numbers whatever the font, which is why
    // this table can hold literal heights. The sidebar tests pass measured metrics instead.
    EXPECT_DOUBLE_EQ(SelectedPhotoMetadataPanel::fittedHeight(photo), row.height);
}

// The heights follow 105 + 16 per row + 18 per extra line, kept within 125 and 290. Two rows give
// 137 and eight give 233; one row gives 121 and is raised to 125. A line holds 28 characters, so a
// lens of 29 needs a second line (153 + 18 = 171) and one of 60 needs three (153 + 36 = 189).
INSTANTIATE_TEST_SUITE_P(
    Fits, MetadataFitTest,
    ::testing::Values(
        FitCase{"NoCameraData", [](ImportedPhoto &) {}, 2, 137},
        FitCase{"AllEightShort", [](ImportedPhoto &photo) { photo = fullyDescribed("a.jpg"); }, 8, 233},
        FitCase{"OneRowRaisedToTheMinimum", [](ImportedPhoto &photo) { photo.colorProfileName.clear(); }, 1, 125},
        FitCase{"LensOf60CharactersAddsTwoLines",
                [](ImportedPhoto &photo) { photo.metadata.lens = repeated(QStringLiteral("x"), 60); }, 3, 189},
        FitCase{"LensOf28CharactersAddsNone",
                [](ImportedPhoto &photo) { photo.metadata.lens = repeated(QStringLiteral("x"), 28); }, 3, 153},
        FitCase{"LensOf29CharactersAddsOne",
                [](ImportedPhoto &photo) { photo.metadata.lens = repeated(QStringLiteral("x"), 29); }, 3, 171},
        FitCase{"EmptyLensIsHiddenAndNotCounted", [](ImportedPhoto &photo) { photo.metadata.lens = QString(); }, 2,
                137},
        FitCase{"CharactersNotCodeUnits",
                // 28 letters with a combining accent each: 56 code units, 28 characters.
                [](ImportedPhoto &photo) { photo.metadata.lens = repeated(QStringLiteral("e\u0301"), 28); }, 3, 153},
        FitCase{"AllEightWithFourExtraLinesLoweredToTheMaximum",
                [](ImportedPhoto &photo) {
                    // Replaces the photo first, since assigning it later would wipe the long
                    // values. The four extra lines make 233 + 4 × 18 = 305, which is lowered to
                    // 290.
                    photo = fullyDescribed("a.jpg");
                    photo.metadata.lens = repeated(QStringLiteral("l"), 60); // 2
                    // The line count is taken from the joined Camera value: "Canon " and 30
                    // letters make 36 characters, one line more than the 28 that fit.
                    photo.metadata.cameraModel = repeated(QStringLiteral("m"), 30); // "Canon mmm…": 1
                    photo.metadata.iso = repeated(QStringLiteral("9"), 40); // 1
                },
                8, 290}),
    [](const ::testing::TestParamInfo<FitCase> &param) { return std::string(param.param.name); });

TEST(MetadataPanelTest, ListsTheRowsInOrderWithTheValuesAsTheyAre)
{
    // The Dimensions text groups its digits by locale, so the test pins one that writes 6,000 with
    // a comma. Without it the expected string would depend on the machine.
    LocaleGuard locale{QLocale(QLocale::English, QLocale::UnitedStates)};
    ImportedPhoto photo = fullyDescribed("a.jpg");
    // The trailing space checks the joining of make and model: the Camera row must still read
    // "Canon EOS R5" with a single space.
    photo.metadata.cameraMake = QStringLiteral("Canon ");
    photo.metadata.aperture = QString(); // hidden, no placeholder
    // Looks like markup on purpose. The tags and the ampersand must come through literally, which
    // the PlainText check on the label below confirms for the display.
    photo.metadata.iso = QStringLiteral("<i>ISO</i> 100 & up");
    // Order matters here, as QList equality compares element by element. Aperture would stand
    // between Focal length and Shutter, and its absence shows that an empty value leaves no gap.
    const QList<SelectedPhotoMetadataPanel::Row> expected{
        {"Dimensions", "6,000 × 4,000 px"}, {"Profile", "sRGB IEC61966-2.1"}, {"Camera", "Canon EOS R5"},
        {"Lens", "RF 24-70mm F2.8"},        {"Focal length", "50 mm"},        {"Shutter", "1/250 s"},
        {"ISO", "<i>ISO</i> 100 & up"},
    };
    EXPECT_EQ(SelectedPhotoMetadataPanel::rows(photo), expected);

    SelectedPhotoMetadataPanel panel;
    panel.setPhoto(photo);
    // findChildren returns the row widgets in the order the panel holds them, and the loop pairs
    // them with expected by index. The size check must come first, or a missing row would lead to
    // reading past the end of the list.
    const QList<QWidget *> lines = panel.findChildren<QWidget *>("metadataRow");
    ASSERT_EQ(lines.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const auto *label = lines[i]->findChild<QLabel *>("metadataLabel");
        const auto *value = lines[i]->findChild<QLabel *>("metadataValue");
        EXPECT_EQ(label->text(), expected[i].label);
        EXPECT_EQ(value->text(), expected[i].value);
        EXPECT_EQ(value->textFormat(), Qt::PlainText);
        EXPECT_TRUE(value->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
        // One element for a screen reader: label and value together.
        EXPECT_EQ(lines[i]->accessibleName(), expected[i].label + ", " + expected[i].value);
    }
    EXPECT_EQ(panel.findChild<QLabel *>("metadataPanelNote")->text(),
              "Missing metadata cannot be reconstructed. GPS is never shown or copied.");
    // Looks the labels up beneath the title widget and expects exactly one, so an additional label
    // in the title bar would fail here.
    const QList<QLabel *> title = panel.findChild<QWidget *>("metadataPanelTitle")->findChildren<QLabel *>();
    ASSERT_EQ(title.size(), 1);
    EXPECT_EQ(title.first()->text(), "Selected Photo Metadata");
}

TEST(MetadataPanelTest, ALongValueTakesAtMostTwoLinesAndOnlyTheGridScrolls)
{
    ImportedPhoto photo = fullyDescribed("a.jpg");
    // 300 characters, far beyond two lines at a width of 280, so the cap on the label's height is
    // certain to apply.
    photo.metadata.lens = repeated(QStringLiteral("word "), 60);
    SelectedPhotoMetadataPanel panel;
    panel.setPhoto(photo);
    // 125 is the smallest height the fit gives, well short of what eight rows need, so the grid is
    // forced to scroll.
    panel.resize(280, 125);
    panel.setPanelHeight(125);
    panel.show();
    // Geometry and scroll ranges are settled by layout once the window is shown, so the
    // measurements below wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_EQ(panel.height(), 125);
    const QList<QLabel *> values = panel.findChildren<QLabel *>("metadataValue");
    ASSERT_EQ(values.size(), 8);
    // Rows come in the order Dimensions, Profile, Camera, Lens, so index 3 is the lens.
    const QLabel *lens = values[3];
    const int line = QFontMetrics(lens->font()).lineSpacing();
    // Two whole lines, never squeezed by the small panel: the grid scrolls instead.
    EXPECT_GE(lens->height(), 2 * line - 2);
    // Together with the lower bound this pins the label to two lines: at least two line spacings,
    // less two pixels of slack, and under three.
    EXPECT_LT(lens->height(), 3 * line);
    EXPECT_GE(lens->height(), lens->heightForWidth(lens->width()));
    EXPECT_EQ(lens->text(), photo.metadata.lens); // the whole value can still be copied
    auto *scroll = panel.findChild<QScrollArea *>("metadataGridScroll");
    // A maximum above zero means the content is taller than the viewport, so the rows overflow
    // into scrolling instead of being squeezed.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    // Title and note stay in view.
    EXPECT_TRUE(panel.findChild<QWidget *>("metadataPanelTitle")->isVisible());
    const QWidget *note = panel.findChild<QWidget *>("metadataPanelNote");
    // The note's bottom edge must stay above the panel's lower padding, so it is not pushed out
    // even when the rows do not fit.
    EXPECT_LE(note->geometry().bottom(), panel.height() - SelectedPhotoMetadataPanel::padding);
}

TEST(MetadataPanelTest, AValueCutAfterTwoLinesEndsInAnEllipsis)
{
    // Two panels side by side: one with a lens value longer than two lines, one with just the
    // words those two lines show. They draw alike but for the end of the second line.
    const auto shownValue = [](SelectedPhotoMetadataPanel &panel, const QString &lens) {
        ImportedPhoto photo = fullyDescribed("a.jpg");
        photo.metadata.lens = lens;
        panel.setPhoto(photo);
        panel.resize(280, 290);
        panel.setPanelHeight(290);
        panel.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
        // Runs layout requests still waiting in the queue, so the label has its final size before
        // the caller measures or grabs it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The label belongs to the panel passed in, so the pointer is valid only as long as that
        // panel lives. Both panels are therefore locals of the test body, not of this lambda.
        return panel.findChildren<QLabel *>("metadataValue").at(3);
    };
    const QString longLens = repeated(QStringLiteral("word "), 40).trimmed();
    SelectedPhotoMetadataPanel cutPanel;
    QLabel *cut = shownValue(cutPanel, longLens);
    ASSERT_EQ(cut->text(), longLens); // the whole value can still be copied

    // The words of the two lines the label shows, laid out as it lays them out.
    QTextLayout layout(longLens, cut->font());
    QTextOption option;
    // The wrap mode must match the label's own, otherwise the breaks computed here would fall on
    // other words and the two panels would differ for that reason alone.
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int shownEnd = 0;
    for (int i = 0; i < 2; ++i) {
        // Lines must be created in order, each given its width before the next, because a line
        // starts where the previous one stopped. After the second pass shownEnd is the index just
        // past the last character on line two.
        QTextLine line = layout.createLine();
        line.setLineWidth(cut->contentsRect().width());
        shownEnd = line.textStart() + line.textLength();
    }
    // Asks for a third line. If there were none, the value would fit in two lines, nothing would
    // be cut and the image comparison would prove nothing.
    ASSERT_TRUE(layout.createLine().isValid()) << "the value must need more than two lines";
    layout.endLayout();
    SelectedPhotoMetadataPanel wholePanel;
    // Trimmed because a wrapped line keeps the space at its break, which would otherwise end the
    // shorter value.
    QLabel *whole = shownValue(wholePanel, longLens.left(shownEnd).trimmed());
    // Equal sizes are a precondition of the comparison below, which walks both images with the
    // bounds of the first.
    ASSERT_EQ(whole->size(), cut->size());

    const QImage cutImage = cut->grab().toImage();
    const QImage wholeImage = whole->grab().toImage();
    const int lineHeight = QFontMetrics(cut->font()).lineSpacing();
    // Compares pixel rows from top up to but not including bottom, clamped to the image, and stops
    // at the first difference.
    const auto rowsDiffer = [](const QImage &a, const QImage &b, int top, int bottom) {
        for (int y = std::max(0, top); y < std::min(bottom, a.height()); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                if (a.pixel(x, y) != b.pixel(x, y))
                    return true;
            }
        }
        return false;
    };
    // The range ends two pixel rows before the second line, to keep that line's drawing out of the
    // check on the first.
    EXPECT_FALSE(rowsDiffer(cutImage, wholeImage, 0, lineHeight - 2)) << "the first line is drawn alike";
    // The words of both second lines are the same, so a difference here can come only from how the
    // cut line ends.
    EXPECT_TRUE(rowsDiffer(cutImage, wholeImage, lineHeight, cutImage.height())) << "no ellipsis on the cut line";
    EXPECT_LT(cut->height(), 3 * lineHeight);
}

// --- The panel in the sidebar: fitting and resizing --------------------------------------------

struct PanelHarness
{
    // Declared before the photos, but the constructor body runs after all three members exist, so
    // it can hand the photos over.
    PhotoSidebar sidebar;
    ImportedPhoto plain = makeImportedPhoto("plain.jpg"); // two rows
    ImportedPhoto full = fullyDescribed("full.jpg"); // eight rows

    PanelHarness()
    {
        // The width is the one fitOf passes on when measuring; the 900 leaves room for the panel
        // at its tallest, 320.
        sidebar.resize(280, 900);
        sidebar.setPhotos({full, plain});
    }

    // Kept apart from the constructor so that a test can read metadataHeight before the window
    // exists. Panel pixel heights and handle positions are read after this call.
    void show()
    {
        sidebar.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
    }

    // Looked up by type on each call, which relies on the sidebar having a single handle; the
    // result is null if there is none.
    MetadataResizeHandle *handle() const { return sidebar.findChild<MetadataResizeHandle *>(); }
    SelectedPhotoMetadataPanel *panel() const { return sidebar.findChild<SelectedPhotoMetadataPanel *>(); }
    // The height the sidebar fits the panel to for this photo, measured with the fonts in use.
    double fitOf(const ImportedPhoto &photo) const
    {
        return SelectedPhotoMetadataPanel::fittedHeight(photo, panel()->fitMetrics(sidebar.width()));
    }

    // A drag on the handle as the pointer moves it on the screen, from its centre by these travels.
    void drag(const QList<double> &travels)
    {
        // Each travel is measured from the press, not from the previous move, and negative means
        // up. {-50, -400} thus visits 50 and then 400 above the start. The start point is taken
        // once in screen coordinates, because the handle itself moves as the panel resizes.
        MetadataResizeHandle *strip = handle();
        const QPointF start = strip->mapToGlobal(QPointF(strip->rect().center()));
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        for (double travel : travels)
            send(QEvent::MouseMove, start + QPointF(0, travel), Qt::NoButton, Qt::LeftButton);
        // Releases where the last move ended, so the release adds no travel of its own. With an
        // empty list this is a plain click.
        send(QEvent::MouseButtonRelease, start + QPointF(0, travels.isEmpty() ? 0 : travels.last()), Qt::LeftButton,
             Qt::NoButton);
    }

    void send(QEvent::Type type, QPointF global, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        // The local position is worked out anew for each event from the handle's present place,
        // while the global one stays as given. sendEvent delivers at once, so the event can live
        // on the stack and its effects are visible on return.
        MetadataResizeHandle *strip = handle();
        QMouseEvent event(type, strip->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(strip, &event);
    }
};

TEST(MetadataPanelSidebarTest, FitsWhenShownAndOnEveryChangeOfSelection)
{
    PanelHarness harness;
    // With nothing selected the height starts at the fit's minimum.
    EXPECT_DOUBLE_EQ(harness.sidebar.metadataHeight(), 125);
    const double plainFit = harness.fitOf(harness.plain);
    const double fullFit = harness.fitOf(harness.full);
    // More rows fit taller, within the fit's range.
    EXPECT_GE(plainFit, 125);
    EXPECT_GT(fullFit, plainFit);
    EXPECT_LE(fullFit, 290);
    harness.sidebar.setSelectedPhotoID(harness.plain.url);
    // Read before the window is shown: the fit is made on selection, not on showing.
    EXPECT_DOUBLE_EQ(harness.sidebar.metadataHeight(), plainFit);
    harness.show();
    // Widget heights are whole pixels while the sidebar keeps a fractional height, hence the
    // rounding.
    EXPECT_EQ(harness.panel()->height(), std::lround(plainFit));
    harness.sidebar.setSelectedPhotoID(harness.full.url);
    EXPECT_DOUBLE_EQ(harness.sidebar.metadataHeight(), fullFit);
    EXPECT_EQ(harness.panel()->height(), std::lround(fullFit));
    EXPECT_EQ(harness.panel()->shownRows().size(), 8);
}

TEST(MetadataPanelSidebarTest, DraggingResizesWithinItsRangeAndTheNextSelectionRefits)
{
    PanelHarness harness;
    harness.sidebar.setSelectedPhotoID(harness.plain.url);
    harness.show();
    const double plainFit = harness.fitOf(harness.plain);
    ASSERT_DOUBLE_EQ(harness.sidebar.metadataHeight(), plainFit);
    // Makes sure the second move below goes further up than the first, as 300 - plainFit is then
    // more than 40.
    ASSERT_LT(plainFit + 40, 300);

    // Up makes the panel taller; the travel counts from the press, on the screen.
    MetadataResizeHandle *strip = harness.handle();
    const QPointF start = strip->mapToGlobal(QPointF(strip->rect().center()));
    harness.send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    harness.send(QEvent::MouseMove, start + QPointF(0, -40), Qt::NoButton, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(harness.sidebar.metadataHeight(), plainFit + 40);
    // The drag start stays at the height held when the button went down, not the current one;
    // later moves are measured from it.
    EXPECT_EQ(harness.sidebar.metadataDragStart(), std::optional<double>(plainFit));
    // This travel alone leads to exactly 300. If moves were added up, the result would be 340 and
    // stop at the limit of 320, so the check tells the two apart.
    harness.send(QEvent::MouseMove, start + QPointF(0, -(300 - plainFit)), Qt::NoButton, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(harness.sidebar.metadataHeight(), 300);
    EXPECT_EQ(harness.panel()->height(), 300);
    harness.send(QEvent::MouseButtonRelease, start + QPointF(0, -(300 - plainFit)), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(harness.sidebar.metadataDragStart().has_value());

    // From 300, both moves ask for more than the limit (350, then 700), so the height stops at
    // 320.
    harness.drag({-50, -400});
    EXPECT_DOUBLE_EQ(harness.sidebar.metadataHeight(), 320);
    // From 320 the first move gives 290 and the second would give -280, which is held at 90.
    harness.drag({30, 600});
    EXPECT_DOUBLE_EQ(harness.sidebar.metadataHeight(), 90);
    EXPECT_EQ(harness.panel()->height(), 90);

    // A press that never moves a whole pixel is no drag.
    harness.drag({0.5});
    EXPECT_DOUBLE_EQ(harness.sidebar.metadataHeight(), 90);

    // Goes up from the lower limit, 90 + 210 = 300, so that the refit on the next selection has a
    // dragged height to replace.
    harness.drag({-210});
    EXPECT_DOUBLE_EQ(harness.sidebar.metadataHeight(), 300);
    harness.sidebar.setSelectedPhotoID(harness.full.url);
    EXPECT_DOUBLE_EQ(harness.sidebar.metadataHeight(), harness.fitOf(harness.full));
}

TEST(MetadataPanelSidebarTest, ANewPhotoListWithTheSameSelectionKeepsTheHeight)
{
    PanelHarness harness;
    harness.sidebar.setSelectedPhotoID(harness.plain.url);
    harness.show();
    const double plainFit = harness.fitOf(harness.plain);
    // The exact sum below holds while plainFit is at most 220, since the drag stops at 320.
    harness.drag({-100});
    ASSERT_DOUBLE_EQ(harness.sidebar.metadataHeight(), plainFit + 100);
    // Has the same file name as the selected photo but eight rows instead of two, so a refit
    // caused by the new list would show up as a changed height.
    ImportedPhoto described = fullyDescribed("plain.jpg");
    harness.sidebar.setPhotos({harness.full, described});
    EXPECT_DOUBLE_EQ(harness.sidebar.metadataHeight(), plainFit + 100);
    // The panel shows the new values all the same.
    EXPECT_EQ(harness.panel()->shownRows().size(), 8);
}

TEST(MetadataPanelSidebarTest, ClearingTheSelectionHidesThePanelAndKeepsItsHeight)
{
    PanelHarness harness;
    harness.sidebar.setSelectedPhotoID(harness.full.url);
    harness.show();
    const double fullFit = harness.fitOf(harness.full);
    // Leaves room below the drag limit; without it the drag would be clamped and fullFit + 40
    // could not be reached.
    ASSERT_LT(fullFit + 40, 320);
    harness.drag({-40});
    ASSERT_DOUBLE_EQ(harness.sidebar.metadataHeight(), fullFit + 40);

    harness.sidebar.setSelectedPhotoID(std::nullopt);
    EXPECT_FALSE(harness.panel()->isVisible());
    EXPECT_FALSE(harness.handle()->isVisible());
    EXPECT_DOUBLE_EQ(harness.sidebar.metadataHeight(), fullFit + 40);
    // A selection that matches no listed photo behaves like none: the panel stays hidden and the
    // height is kept.
    harness.sidebar.setSelectedPhotoID(QUrl::fromLocalFile("/photos/not-listed.jpg"));
    EXPECT_FALSE(harness.panel()->isVisible());
    EXPECT_DOUBLE_EQ(harness.sidebar.metadataHeight(), fullFit + 40);

    // Selecting the photo again refits, so the dragged extra 40 is dropped even though this same
    // photo was selected before.
    harness.sidebar.setSelectedPhotoID(harness.full.url);
    EXPECT_TRUE(harness.panel()->isVisible());
    EXPECT_DOUBLE_EQ(harness.sidebar.metadataHeight(), fullFit);
}

// The fitted panel shows every one of its rows whole, without scrolling, whatever the sidebar's
// width and the size of the desktop's font: the fit is measured, not assumed.
struct WholeRowsCase
{
    const char *name;
    std::function<ImportedPhoto()> photo;
    int sidebarWidth;
    double fontPointSize; // 0: the platform's
};

// GoogleTest finds this by argument-dependent lookup when it describes a parameter, so it must
// stay in the same namespace as WholeRowsCase.
void PrintTo(const WholeRowsCase &row, std::ostream *out)
{
    *out << row.name;
}

class MetadataWholeRowsTest : public ::testing::TestWithParam<WholeRowsCase>
{ };

TEST_P(MetadataWholeRowsTest, TheFittedPanelShowsEveryRowWhole)
{
    const WholeRowsCase &row = GetParam();
    // The font is application-wide and would carry over into later tests, so it is kept here and
    // put back at the end.
    const QFont platformFont = QApplication::font();
    if (row.fontPointSize > 0) {
        // Set before the sidebar is built, so its widgets take up the larger font from the start
        // and the fit is measured with it.
        QFont larger = platformFont;
        larger.setPointSizeF(row.fontPointSize);
        QApplication::setFont(larger);
    }
    {
        // The inner block ends the sidebar's life before the platform font is put back, so it is
        // never laid out again with another font.
        PhotoSidebar sidebar;
        sidebar.resize(row.sidebarWidth, 900);
        const ImportedPhoto photo = row.photo();
        sidebar.setPhotos({photo});
        sidebar.setSelectedPhotoID(photo.url);
        sidebar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        auto *panel = sidebar.findChild<SelectedPhotoMetadataPanel *>();
        // A fit that reaches 290 may be a clamped one, and scrolling would then be legitimate.
        ASSERT_LT(sidebar.metadataHeight(), 290) << "the case must fit below the maximum";
        auto *scroll = panel->findChild<QScrollArea *>("metadataGridScroll");
        // Zero means there is nothing to scroll to. The row loop then checks each row's rectangle,
        // and names the failing row with its position.
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
        const QWidget *viewport = scroll->viewport();
        const QList<QWidget *> lines = panel->findChildren<QWidget *>("metadataRow");
        ASSERT_EQ(lines.size(), panel->shownRows().size());
        for (const QWidget *line : lines) {
            // Translates the row's rectangle into viewport coordinates, as a row's own position is
            // relative to its parent inside the scrolled content.
            const QRect box(line->mapTo(viewport, QPoint(0, 0)), line->size());
            EXPECT_TRUE(viewport->rect().contains(box))
                << line->accessibleName().toStdString() << " at " << box.top() << "–" << box.bottom()
                << " in a viewport of " << viewport->height();
        }
    }
    QApplication::setFont(platformFont);
}

INSTANTIATE_TEST_SUITE_P(
    Fits, MetadataWholeRowsTest,
    ::testing::Values(WholeRowsCase{"TwoRows", [] { return makeImportedPhoto("plain.jpg"); }, 280, 0},
                      WholeRowsCase{"AllEight", [] { return fullyDescribed("full.jpg"); }, 280, 0},
                      WholeRowsCase{"AllEightNarrow", [] { return fullyDescribed("full.jpg"); }, 230, 0},
                      WholeRowsCase{"AllEightWide", [] { return fullyDescribed("full.jpg"); }, 360, 0},
                      WholeRowsCase{"AllEightWithATwoLineLens",
                                    [] {
                                        ImportedPhoto photo = fullyDescribed("full.jpg");
                                        // 39 characters, more than one line but short of three, so
                                        // the fit has to allow for one wrapped row.
                                        photo.metadata.lens = QStringLiteral("RF 100-500mm F4.5-7.1 L IS USM Extender");
                                        return photo;
                                    },
                                    280, 0},
                      WholeRowsCase{"FiveRowsInALargerFont",
                                    [] {
                                        ImportedPhoto photo = fullyDescribed("full.jpg");
                                        // Leaves the optional values unset instead of empty. Three
                                        // of the eight rows go, which keeps the fit under 290
                                        // despite the 13-point font.
                                        photo.metadata.focalLength.reset();
                                        photo.metadata.aperture.reset();
                                        photo.metadata.shutterSpeed.reset();
                                        return photo;
                                    },
                                    280, 13}),
    [](const ::testing::TestParamInfo<WholeRowsCase> &param) { return std::string(param.param.name); });

TEST(MetadataPanelSidebarTest, HidingTheHandleMidDragEndsTheDrag)
{
    PanelHarness harness;
    harness.sidebar.setSelectedPhotoID(harness.full.url);
    harness.show();
    MetadataResizeHandle *strip = harness.handle();
    const QPointF start = strip->mapToGlobal(QPointF(strip->rect().center()));
    harness.send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    harness.send(QEvent::MouseMove, start + QPointF(0, -10), Qt::NoButton, Qt::LeftButton);
    // Proves that a drag is under way, so the final check cannot pass merely because none was
    // started.
    ASSERT_TRUE(harness.sidebar.metadataDragStart().has_value());
    // Hides the handle with the button still down. No release is sent, so hiding alone must clear
    // the drag start.
    harness.sidebar.setSelectedPhotoID(std::nullopt);
    EXPECT_FALSE(harness.sidebar.metadataDragStart().has_value());
}

// --- The handle for assistive technologies ----------------------------------------------------

struct SpokenCase
{
    const char *name;
    double height;
    const char *spoken;
};

class HandleValueTextTest : public ::testing::TestWithParam<SpokenCase>
{ };

TEST_P(HandleValueTextTest, ReadsTheHeightCutToWholePoints)
{
    // The fraction is dropped, not rounded: 137.9 reads as 137. Four digits are written without a
    // separator, so 1320 does not become 1,320.
    EXPECT_EQ(MetadataResizeHandle::accessibleValueText(GetParam().height), GetParam().spoken);
}

INSTANTIATE_TEST_SUITE_P(Values, HandleValueTextTest,
                         ::testing::Values(SpokenCase{"Whole", 137, "137 points high"},
                                           SpokenCase{"FractionDropped", 137.9, "137 points high"},
                                           SpokenCase{"JustAbove", 137.01, "137 points high"},
                                           SpokenCase{"NoGrouping", 1320, "1320 points high"}),
                         [](const ::testing::TestParamInfo<SpokenCase> &param) {
                             return std::string(param.param.name);
                         });

TEST(MetadataPanelSidebarTest, TheHandleIsAnAdjustableSliderOverTheDragRange)
{
    PanelHarness harness;
    harness.sidebar.setSelectedPhotoID(harness.plain.url);
    harness.show();
    const double fit = harness.fitOf(harness.plain);
    // Builds the expected text the same way: the cast to qint64 cuts the fraction and a plain %1
    // adds no grouping. It is needed because the measured fit may be fractional.
    const auto spoken = [](double height) { return QStringLiteral("%1 points high").arg(qint64(height)); };
    // Qt keeps and owns the interface for the widget, so the test does not delete it.
    QAccessibleInterface *slider = QAccessible::queryAccessibleInterface(harness.handle());
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->role(), QAccessible::Slider);
    EXPECT_EQ(slider->text(QAccessible::Name), "Resize metadata panel");
    EXPECT_EQ(slider->text(QAccessible::Value), spoken(fit));
    EXPECT_EQ(harness.handle()->toolTip(), "Drag to resize the metadata panel");

    QAccessibleValueInterface *value = slider->valueInterface();
    ASSERT_NE(value, nullptr);
    // The range offered to assistive technologies is that of dragging, 90 to 320, not the narrower
    // one of the fit.
    EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), 90);
    EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 320);
    EXPECT_DOUBLE_EQ(value->minimumStepSize().toDouble(), 20);

    QAccessibleActionInterface *actions = slider->actionInterface();
    ASSERT_NE(actions, nullptr);
    // One action moves the height by one step of 20, and the spoken value must follow it.
    actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_DOUBLE_EQ(harness.sidebar.metadataHeight(), fit + 20);
    EXPECT_EQ(slider->text(QAccessible::Value), spoken(fit + 20));
    // Ten steps ask for 200 points down, enough to pass the lower limit from any start up to 290;
    // the height must stop at 90.
    for (int i = 0; i < 10; ++i)
        actions->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_DOUBLE_EQ(harness.sidebar.metadataHeight(), 90);
    // A value set directly is clamped as well: 1000 becomes 320.
    value->setCurrentValue(1000.0);
    EXPECT_DOUBLE_EQ(harness.sidebar.metadataHeight(), 320);
    EXPECT_EQ(harness.panel()->height(), 320);

    // The keyboard does what the slider's actions do.
    harness.handle()->setFocus();
    // Down takes one step of 20 from 320 to 300, and Up returns to the limit.
    QTest::keyClick(harness.handle(), Qt::Key_Down);
    EXPECT_DOUBLE_EQ(harness.sidebar.metadataHeight(), 300);
    QTest::keyClick(harness.handle(), Qt::Key_Up);
    EXPECT_DOUBLE_EQ(harness.sidebar.metadataHeight(), 320);
}

// The handle is a Tab stop on purpose (Up and Down resize the panel): a ring in the accent colour
// around its grip shows that it has the focus, in the light and the dark look.
class HandleFocusRingTest : public ::testing::TestWithParam<ColorScheme>
{
protected:
    // As a fixture member it exists from before the test body until after it, and so spans the
    // change of the application palette made there.
    ApplicationPaletteGuard m_palette;
};

TEST_P(HandleFocusRingTest, ShowsWhileTheHandleHasTheFocus)
{
    const QPalette palette = Palette::forScheme(GetParam());
    // Set before the widgets are created, so they start out with the colours of the scheme under
    // test.
    setApplicationPalette(palette);
    QWidget window;
    // Fills the window with its palette colour, so a pixel where no ring is drawn has a known
    // colour to compare with.
    window.setAutoFillBackground(true);
    auto *handle = new MetadataResizeHandle(&window);
    // A second focus stop. It takes the focus first, so that the handle can be seen without its
    // ring and then reached by keyboard.
    auto *other = new QLineEdit(&window);
    handle->setGeometry(0, 0, 240, MetadataResizeHandle::stripHeight);
    other->setGeometry(0, 20, 100, 24);
    window.resize(240, 50);
    window.show();
    window.activateWindow();
    // Keyboard focus takes effect only in an active window, so being merely exposed would not be
    // enough here.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    // The ring's top edge, above the middle of the grip.
    const auto ringPixel = [&] { return window.grab(QRect(0, 0, 240, 10)).toImage().pixelColor(120, 0); };
    // Allows 32 steps of difference per channel, so a ring pixel blended slightly with its
    // surroundings still counts as the accent colour.
    const auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) <= 32 && std::abs(a.green() - b.green()) <= 32
            && std::abs(a.blue() - b.blue()) <= 32;
    };
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    // The check without focus comes first; otherwise a ring that is drawn permanently would pass
    // the test.
    EXPECT_TRUE(near(ringPixel(), palette.color(QPalette::Window)));
    // Goes back one stop from the line edit, which reaches the handle because it was created
    // first. Using the key instead of setFocus also shows that the handle is a Tab stop.
    QTest::keyClick(&window, Qt::Key_Backtab);
    ASSERT_TRUE(handle->hasFocus());
    EXPECT_TRUE(near(ringPixel(), highlight)) << ringPixel().name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Schemes, HandleFocusRingTest, ::testing::Values(ColorScheme::light, ColorScheme::dark),
                         [](const ::testing::TestParamInfo<ColorScheme> &param) {
                             // Names the cases by scheme, since the suite would otherwise number
                             // them 0 and 1.
                             return std::string(param.param == ColorScheme::light ? "Light" : "Dark");
                         });

} // namespace
