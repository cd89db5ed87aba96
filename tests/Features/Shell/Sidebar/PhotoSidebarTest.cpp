/*
 * Drives a whole PhotoSidebar through its setters and through simulated mouse and key input, then
 * checks what it shows and which requests it sends. The sidebar asks and its owner decides: a
 * click on a checkbox or footer button arrives as a signal, which the harness records, and the
 * inclusion state changes only when the test hands in a new set. Child widgets are found by type
 * or object name, and points to click or sample come from the delegate's own geometry. Tests that
 * send input or check visibility show the window first.
 */
#include "Features/Shell/Sidebar/PhotoSidebar.h"
#include "Features/Shell/Sidebar/MetadataResizeHandle.h"
#include "Features/Shell/Sidebar/PhotoListModel.h"
#include "Features/Shell/Sidebar/PhotoRowDelegate.h"
#include "Features/Shell/Sidebar/SelectedPhotoMetadataPanel.h"
#include "Shared/UI/EmptyStateView.h"
#include "Support/ImportedPhotoFixtures.h"
#include "Support/LocaleGuard.h"
#include "Support/QtTestPrinting.h"
#include "Support/WrappedLabelFit.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Tessary;
using Tessary::Test::makeFlatImportedPhoto;
using Tessary::Test::makeImportedPhoto;
using Tessary::Test::showsWholeText;

using Tessary::Test::LocaleGuard;

namespace {

// Row order follows the order of the names, which the tests rely on when they address rows by
// number. Size and type are the fixture's defaults, read back below as 6,000 × 4,000 px JPEG.
QList<ImportedPhoto> photosNamed(const QStringList &names)
{
    QList<ImportedPhoto> photos;
    for (const QString &name : names)
        photos.append(makeImportedPhoto(name));
    return photos;
}

// Has to give the same URL as the photo fixture does for that name, since photos are excluded,
// selected and compared by URL: "a.jpg" stands for /photos/a.jpg.
QUrl urlOf(const QString &name)
{
    return QUrl::fromLocalFile(QStringLiteral("/photos/") + name);
}

// A sidebar with its requests recorded, shown offscreen at a sidebar's ideal width.
struct SidebarHarness
{
    QList<QUrl> toggled;
    int removeCalls = 0;
    int clearCalls = 0;
    // Declared after the recorders, so it is destroyed before them and no signal sent during its
    // destruction can reach a dead list or counter.
    PhotoSidebar sidebar;

    SidebarHarness()
    {
        sidebar.resize(280, 760);
        // The lambdas capture this, which stays valid because the widget member makes the harness
        // impossible to copy or move.
        QObject::connect(&sidebar, &PhotoSidebar::inclusionToggled, [this](const QUrl &url) { toggled.append(url); });
        QObject::connect(&sidebar, &PhotoSidebar::removeRequested, [this] { ++removeCalls; });
        QObject::connect(&sidebar, &PhotoSidebar::clearRequested, [this] { ++clearCalls; });
    }

    // Shortcuts and keyboard focus need an active window, so this waits for activation. A timeout
    // is recorded as a failure but does not stop the test.
    void show()
    {
        sidebar.show();
        sidebar.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&sidebar));
    }

    // The names here must match the object names given inside the sidebar; findChild returns null
    // for a name it does not find.
    QListView *list() const { return sidebar.findChild<QListView *>("photoList"); }
    QPushButton *removeButton() const { return sidebar.findChild<QPushButton *>("removeHighlightedButton"); }
    QPushButton *clearButton() const { return sidebar.findChild<QPushButton *>("clearListButton"); }
    QLabel *countLine() const { return sidebar.findChild<QLabel *>("photoCountLine"); }
    SelectedPhotoMetadataPanel *panel() const { return sidebar.findChild<SelectedPhotoMetadataPanel *>(); }
    MetadataResizeHandle *handle() const { return sidebar.findChild<MetadataResizeHandle *>(); }
    QModelIndex index(int row) const { return list()->model()->index(row, 0); }

    // Rebuilds enough of the view's style option for the delegate's static rectangle functions to
    // work, so the tests carry no layout numbers of their own. The result is in viewport
    // coordinates.
    QStyleOptionViewItem optionFor(int row) const
    {
        QStyleOptionViewItem option;
        option.initFrom(list());
        option.rect = list()->visualRect(index(row));
        option.widget = list();
        return option;
    }
    QPoint checkboxCentre(int row) const { return PhotoRowDelegate::checkboxRect(optionFor(row)).center(); }
    // A point near the right end of the row, away from the checkbox, where a click selects instead
    // of toggling. For a row spanning x from 0 to 279 it gives x = 259.
    QPoint nameArea(int row) const
    {
        const QRect rect = list()->visualRect(index(row));
        return QPoint(rect.right() - 20, rect.center().y());
    }
};

// Used by the plain tests only. The parameterized suites have fixtures of their own, and the row
// suite sets a locale for each case.
class PhotoSidebarTest : public ::testing::Test
{
protected:
    // Sizes are written in the default locale: pin it for every test here.
    LocaleGuard m_locale{QLocale(QLocale::English, QLocale::UnitedStates)};
};

// --- The empty column -------------------------------------------------------------------------

struct EmptyCase
{
    const char *name;
    bool loading;
    const char *title;
    // Decoded with fromUtf8 in the test, because one of the messages ends in a real ellipsis
    // character.
    const char *message;
};

class SidebarEmptyStateTest : public ::testing::TestWithParam<EmptyCase>
{ };

TEST_P(SidebarEmptyStateTest, ShowsTheEmptyStateOfTheImportState)
{
    const EmptyCase &row = GetParam();
    SidebarHarness harness;
    harness.sidebar.setLoading(row.loading);
    harness.show();
    auto *empty = harness.sidebar.findChild<EmptyStateView *>("photoSidebarEmptyState");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_FALSE(harness.list()->isVisible());
    EXPECT_EQ(empty->title(), QString::fromUtf8(row.title));
    EXPECT_EQ(empty->message(), QString::fromUtf8(row.message));
    EXPECT_EQ(empty->systemImage(), "photo.on.rectangle.angled");
    EXPECT_FALSE(empty->primaryForegroundColor().has_value());
    auto *progress = harness.sidebar.findChild<QProgressBar *>("photoSidebarEmptyProgress");
    EXPECT_EQ(progress->isVisible(), row.loading);
    EXPECT_EQ(progress->maximum(), 0); // indeterminate
    EXPECT_EQ(harness.sidebar.windowTitle(), "Photos");
    // No footer without photos: its shortcuts do nothing either.
    QTest::keyClick(&harness.sidebar, Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier);
    // The harness counts every clear request, so zero shows that the shortcut stayed silent while
    // the list was empty.
    EXPECT_EQ(harness.clearCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(
    States, SidebarEmptyStateTest,
    ::testing::Values(EmptyCase{"NoImport", false, "No Photos", "Add photos, choose a folder, or drop images here."},
                      EmptyCase{"Importing", true, "Adding Photos", "Reading thumbnails and metadata…"}),
    [](const ::testing::TestParamInfo<EmptyCase> &param) { return std::string(param.param.name); });

// Across the widths the window gives the column, every line of the message shows.
class SidebarEmptyStateWidthTest : public ::testing::TestWithParam<int>
{ };

TEST_P(SidebarEmptyStateWidthTest, TheWholeMessageShowsWhenItWraps)
{
    // Both states are tried at each width because their messages differ in length and so wrap
    // differently.
    for (const bool loading : {false, true}) {
        SidebarHarness harness;
        // Replaces the width of 280 that the harness sets, before the window is shown and laid
        // out.
        harness.sidebar.resize(GetParam(), 760);
        harness.sidebar.setLoading(loading);
        harness.show();
        // A wrapping label asks for a new layout through a posted event. Delivering those events
        // now settles the heights before the text is measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        auto *empty = harness.sidebar.findChild<EmptyStateView *>("photoSidebarEmptyState");
        ASSERT_TRUE(empty->isVisible());
        EXPECT_TRUE(showsWholeText(*empty->findChild<QLabel *>("emptyStateMessage"), harness.sidebar))
            << (loading ? "importing" : "no import");
    }
}

// Test names may hold only letters, digits and underscores, which a plain number satisfies.
INSTANTIATE_TEST_SUITE_P(Widths, SidebarEmptyStateWidthTest, ::testing::Values(230, 280, 360),
                         [](const ::testing::TestParamInfo<int> &param) { return std::to_string(param.param); });

// With photos listed, an import shows as a capsule over the list; without any, the empty state
// takes over and carries the import's title instead. The test crosses from one to the other while
// loading stays true.
TEST_F(PhotoSidebarTest, ClearingTheListDuringAnImportShowsAddingPhotosUntilTheImportEnds)
{
    SidebarHarness harness;
    harness.sidebar.setPhotos(photosNamed({"a.jpg"}));
    harness.sidebar.setLoading(true);
    harness.show();
    auto *capsule = harness.sidebar.findChild<QWidget *>("addingPhotosIndicator");
    EXPECT_TRUE(capsule->isVisible());
    // The capsule floats 8 px above the list's bottom edge, centred.
    const QWidget *area = capsule->parentWidget();
    // QRect::bottom is the last row inside the rectangle, hence the extra 1. In an area 500 high
    // the last row is 499 and the capsule must end at 491, leaving rows 492 to 499 free.
    EXPECT_EQ(capsule->geometry().bottom(), area->height() - 1 - 8);
    // One pixel of slack covers the rounding when a width is halved.
    EXPECT_NEAR(capsule->geometry().center().x(), area->width() / 2, 1);

    // Loading is still on here, so the title must be the importing one. It changes only once
    // loading is switched off below.
    harness.sidebar.setPhotos({});
    auto *empty = harness.sidebar.findChild<EmptyStateView *>("photoSidebarEmptyState");
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->title(), "Adding Photos");
    harness.sidebar.setLoading(false);
    EXPECT_EQ(empty->title(), "No Photos");
    EXPECT_FALSE(harness.sidebar.findChild<QProgressBar *>("photoSidebarEmptyProgress")->isVisible());
}

// --- The header's count line ------------------------------------------------------------------

struct CountCase
{
    const char *name;
    QStringList photos;
    QStringList excluded;
    qint64 included;
    const char *line;
};

class SidebarCountLineTest : public ::testing::TestWithParam<CountCase>
{ };

// The count is not the number of photos minus the size of the excluded set. With five photos and
// only gone.jpg excluded, subtraction would give 4, but that URL is not listed and the answer is
// 5.
TEST_P(SidebarCountLineTest, CountsListedPhotosThatAreNotExcluded)
{
    const CountCase &row = GetParam();
    SidebarHarness harness;
    const QList<ImportedPhoto> photos = photosNamed(row.photos);
    QSet<QUrl> excluded;
    for (const QString &name : row.excluded)
        excluded.insert(urlOf(name));
    harness.sidebar.setPhotos(photos);
    harness.sidebar.setExcludedPhotoIDs(excluded);
    EXPECT_EQ(harness.sidebar.includedCount(), row.included);
    // The static overload takes the photos and the set directly and must agree with the count the
    // sidebar keeps for itself.
    EXPECT_EQ(PhotoSidebar::includedCount(photos, excluded), row.included);
    EXPECT_EQ(harness.countLine()->text(), QString::fromUtf8(row.line));
    EXPECT_EQ(harness.countLine()->textFormat(), Qt::PlainText);
    EXPECT_EQ(harness.sidebar.findChild<QLabel *>("photoListNote")->text(), "Checked photos are included in export.");
}

INSTANTIATE_TEST_SUITE_P(Counts, SidebarCountLineTest,
                         ::testing::Values(CountCase{"TwoOfFiveExcluded",
                                                     {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"},
                                                     {"2.jpg", "4.jpg"},
                                                     3,
                                                     "Photos · 3 of 5 included"},
                                           CountCase{"ExcludedUrlNotListed",
                                                     {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"},
                                                     {"gone.jpg"},
                                                     5,
                                                     "Photos · 5 of 5 included"},
                                           CountCase{"AllExcluded",
                                                     {"1.jpg", "2.jpg", "3.jpg"},
                                                     {"1.jpg", "2.jpg", "3.jpg"},
                                                     0,
                                                     "Photos · 0 of 3 included"},
                                           CountCase{"NoGroupingSeparators",
                                                     [] {
                                                         QStringList names;
                                                         // Makes p0.jpg to p1202.jpg. Excluding p0.jpg leaves
                                                         // 1202 of 1203, both long enough to show a thousands
                                                         // separator if one were used.
                                                         for (int i = 0; i < 1203; ++i)
                                                             names.append(QStringLiteral("p%1.jpg").arg(i));
                                                         return names;
                                                     }(),
                                                     {"p0.jpg"},
                                                     1202,
                                                     "Photos · 1202 of 1203 included"}),
                         [](const ::testing::TestParamInfo<CountCase> &param) {
                             return std::string(param.param.name);
                         });

// --- Rows -------------------------------------------------------------------------------------

struct RowCase
{
    const char *name;
    const char *locale;
    qint64 width;
    qint64 height;
    SupportedImageType type;
    bool excluded;
    const char *sizeText;
    const char *format;
    // The full sentence a screen reader gets for the row: name, size, format and inclusion, in
    // that order.
    const char *spoken;
};

class SidebarRowTest : public ::testing::TestWithParam<RowCase>
{ };

TEST_P(SidebarRowTest, ShowsNameSizeAndFormatAndReadsAsOneElement)
{
    const RowCase &row = GetParam();
    // Set before the harness exists and restored after it is gone, so the size text is formed
    // under the case's locale throughout.
    LocaleGuard locale{QLocale(QString::fromLatin1(row.locale))};
    SidebarHarness harness;
    // The name ends in .jpg in every case, so the PNG, HEIC and TIFF rows pass only if the format
    // text comes from the type and not from the extension.
    const ImportedPhoto photo = makeImportedPhoto("IMG_0042.jpg", row.width, row.height, row.type);
    harness.sidebar.setPhotos({photo});
    if (row.excluded)
        harness.sidebar.setExcludedPhotoIDs({photo.url});
    const QModelIndex index = harness.index(0);
    EXPECT_EQ(index.data(Qt::DisplayRole).toString(), "IMG_0042.jpg");
    EXPECT_EQ(index.data(PhotoListModel::sizeTextRole).toString(), QString::fromUtf8(row.sizeText));
    EXPECT_EQ(index.data(PhotoListModel::formatRole).toString(), row.format);
    EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString(), QString::fromUtf8(row.spoken));
    EXPECT_EQ(index.data(PhotoListModel::checkboxLabelRole).toString(), "Include IMG_0042.jpg in export");
    // The check state is the reverse of exclusion: a photo absent from the excluded set is
    // checked.
    EXPECT_EQ(index.data(Qt::CheckStateRole).toInt(), row.excluded ? Qt::Unchecked : Qt::Checked);
    EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), row.excluded ? "Excluded from export" : "Included in export");
}

// The locale decides the grouping: 4032 reads 4.032 in German and 6000 reads 6,000 in English,
// while 640 is too short to be grouped at all.
INSTANTIATE_TEST_SUITE_P(
    Rows, SidebarRowTest,
    ::testing::Values(RowCase{"IncludedJpegEnglish", "en_US", 6000, 4000, SupportedImageType::jpeg, false,
                              "6,000 × 4,000 px", "JPEG", "IMG_0042.jpg, 6,000 × 4,000 px, JPEG, included in export"},
                      RowCase{"ExcludedHeicGerman", "de_DE", 4032, 3024, SupportedImageType::heic, true,
                              "4.032 × 3.024 px", "HEIC", "IMG_0042.jpg, 4.032 × 3.024 px, HEIC, excluded from export"},
                      RowCase{"SmallPng", "en_US", 640, 480, SupportedImageType::png, false, "640 × 480 px", "PNG",
                              "IMG_0042.jpg, 640 × 480 px, PNG, included in export"},
                      RowCase{"ExcludedTiff", "en_US", 12000, 8000, SupportedImageType::tiff, true, "12,000 × 8,000 px",
                              "TIFF", "IMG_0042.jpg, 12,000 × 8,000 px, TIFF, excluded from export"}),
    [](const ::testing::TestParamInfo<RowCase> &param) { return std::string(param.param.name); });

TEST_F(PhotoSidebarTest, ScreenReadersMeetEachRowAsOneCheckableElement)
{
    SidebarHarness harness;
    harness.sidebar.setPhotos(photosNamed({"a.jpg", "b.jpg"}));
    harness.sidebar.setExcludedPhotoIDs({urlOf("b.jpg")});
    harness.show();
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(harness.list());
    ASSERT_NE(list, nullptr);
    QStringList names;
    QList<bool> checked;
    // The list may expose children that are not rows, so only those with the list item role are
    // collected.
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface *child = list->child(i);
        if (child->role() != QAccessible::ListItem)
            continue;
        names.append(child->text(QAccessible::Name));
        EXPECT_TRUE(child->state().checkable);
        checked.append(child->state().checked);
    }
    // Comparing the whole list also proves that there is exactly one element per photo, in row
    // order, with no separate element for the checkbox or the size.
    EXPECT_EQ(names,
              (QStringList{"a.jpg, 6,000 × 4,000 px, JPEG, included in export",
                           "b.jpg, 6,000 × 4,000 px, JPEG, excluded from export"}));
    EXPECT_EQ(checked, (QList<bool>{true, false}));
}

TEST_F(PhotoSidebarTest, ExcludedRowsDimTheirThumbnailAndAddALine)
{
    SidebarHarness harness;
    // Both photos have the same flat colour, so any difference between the two thumbnails comes
    // from the exclusion alone.
    harness.sidebar.setPhotos(
        {makeFlatImportedPhoto("in.jpg", QColor(200, 0, 0)), makeFlatImportedPhoto("out.jpg", QColor(200, 0, 0))});
    harness.sidebar.setExcludedPhotoIDs({urlOf("out.jpg")});
    harness.show();
    QListView *list = harness.list();
    // The extra line makes the excluded row taller.
    EXPECT_GT(list->visualRect(harness.index(1)).height(), list->visualRect(harness.index(0)).height());

    const QImage drawn = list->viewport()->grab().toImage();
    // The delegate gives the rectangle in viewport coordinates, so the point is scaled by the
    // device pixel ratio before it indexes the image.
    const auto thumbnailCentre = [&](int row) {
        const QPoint centre = PhotoRowDelegate::thumbnailRect(harness.optionFor(row)).center();
        return drawn.pixelColor(centre * drawn.devicePixelRatio());
    };
    const QColor included = thumbnailCentre(0);
    const QColor excluded = thumbnailCentre(1);
    EXPECT_NEAR(included.red(), 200, 2);
    EXPECT_NEAR(included.green(), 0, 2);
    // At 0.58 opacity over the list's background.
    const QColor base = list->viewport()->palette().color(QPalette::Base);
    // Over a white base the blend is 0.58 × 200 + 0.42 × 255, about 223 for red, and 0.42 × 255,
    // about 107 for green, since the photo has no green of its own.
    EXPECT_NEAR(excluded.red(), qRound(0.58 * 200 + 0.42 * base.red()), 3);
    EXPECT_NEAR(excluded.green(), qRound(0.42 * base.green()), 3);
}

TEST_F(PhotoSidebarTest, ThumbnailFillsItsFrameWithRoundedCorners)
{
    SidebarHarness harness;
    // A very wide photo: it is cropped at the sides, never letterboxed.
    harness.sidebar.setPhotos({makeFlatImportedPhoto("wide.jpg", QColor(0, 0, 200), 9000, 1000)});
    harness.show();
    const QImage drawn = harness.list()->viewport()->grab().toImage();
    const qreal ratio = drawn.devicePixelRatio();
    const QRect thumb = PhotoRowDelegate::thumbnailRect(harness.optionFor(0));
    // At 9 to 1 a photo fitted whole into the frame would leave bars above and below it. Finding
    // its blue one pixel inside both edges shows that it fills the height.
    const QColor top = drawn.pixelColor(QPoint(thumb.center().x(), thumb.top() + 1) * ratio);
    const QColor bottom = drawn.pixelColor(QPoint(thumb.center().x(), thumb.bottom() - 1) * ratio);
    EXPECT_NEAR(top.blue(), 200, 2);
    EXPECT_NEAR(bottom.blue(), 200, 2);
    // The corner lies outside the radius: the list's background shows there.
    const QColor corner = drawn.pixelColor(thumb.topLeft() * ratio);
    const QColor base = harness.list()->viewport()->palette().color(QPalette::Base);
    // Red is compared because the photo has none of it. The margin of 40 leaves room for the
    // smoothed edge of the rounded corner.
    EXPECT_NEAR(corner.red(), base.red(), 40);
}

// --- Checkboxes and selection ------------------------------------------------------------------

TEST_F(PhotoSidebarTest, CheckboxAsksTheOwnerOnceAndWaitsForTheNewExcludedSet)
{
    SidebarHarness harness;
    harness.sidebar.setPhotos(photosNamed({"a.jpg", "b.jpg"}));
    harness.show();
    QSignalSpy edits(&harness.sidebar, &PhotoSidebar::selectedPhotoIDEdited);
    // Sent to the viewport, because that is the widget which receives the list's mouse events and
    // whose coordinates the point uses.
    QTest::mouseClick(harness.list()->viewport(), Qt::LeftButton, {}, harness.checkboxCentre(1));
    // Exactly one entry: the press and the release together must count as a single request.
    EXPECT_EQ(harness.toggled, QList<QUrl>{urlOf("b.jpg")});
    // Nothing changes until the owner hands in its new set; the click selects nothing.
    EXPECT_EQ(harness.index(1).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(edits.count(), 0);
    EXPECT_FALSE(harness.sidebar.selectedPhotoID().has_value());

    // Plays the owner's part by answering the request. Only now do the check mark and the count
    // line follow.
    harness.sidebar.setExcludedPhotoIDs({urlOf("b.jpg")});
    EXPECT_EQ(harness.index(1).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(harness.countLine()->text(), "Photos · 1 of 2 included");

    // Space on the current row asks as well.
    harness.sidebar.setSelectedPhotoID(urlOf("a.jpg"));
    // Space goes to the focused list and acts on its current row, so a selection handed in from
    // outside has to move the current row too.
    harness.list()->setFocus();
    QTest::keyClick(harness.list(), Qt::Key_Space);
    EXPECT_EQ(harness.toggled, (QList<QUrl>{urlOf("b.jpg"), urlOf("a.jpg")}));
}

TEST_F(PhotoSidebarTest, SettingTheCurrentInclusionCallsNothing)
{
    SidebarHarness harness;
    harness.sidebar.setPhotos(photosNamed({"a.jpg"}));
    QAbstractItemModel *model = harness.list()->model();
    // The photo starts out included, so asking for Checked is no change: setData returns false and
    // no request goes out.
    EXPECT_FALSE(model->setData(harness.index(0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(harness.toggled.isEmpty());
    // A different value sends the request. The return value is left unchecked here; what counts is
    // the single recorded URL.
    model->setData(harness.index(0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(harness.toggled, QList<QUrl>{urlOf("a.jpg")});
}

TEST_F(PhotoSidebarTest, ClickingARowReportsTheSelectionAndHandedInSelectionsAreNotReported)
{
    SidebarHarness harness;
    harness.sidebar.setPhotos(photosNamed({"a.jpg", "b.jpg", "c.jpg"}));
    harness.show();
    QSignalSpy edits(&harness.sidebar, &PhotoSidebar::selectedPhotoIDEdited);

    QTest::mouseClick(harness.list()->viewport(), Qt::LeftButton, {}, harness.nameArea(1));
    ASSERT_EQ(edits.count(), 1);
    // The signal carries an optional URL, so the spy's argument is unpacked as that same type
    // before it is compared.
    EXPECT_EQ(edits.at(0).at(0).value<std::optional<QUrl>>(), std::optional<QUrl>(urlOf("b.jpg")));
    EXPECT_EQ(harness.sidebar.selectedPhotoID(), std::optional<QUrl>(urlOf("b.jpg")));
    EXPECT_TRUE(harness.list()->selectionModel()->isSelected(harness.index(1)));

    harness.sidebar.setSelectedPhotoID(urlOf("c.jpg"));
    EXPECT_TRUE(harness.list()->selectionModel()->isSelected(harness.index(2)));
    // Still 1: only the user's own choice is reported. Otherwise an owner that hands its selection
    // back in would be told about its own change.
    EXPECT_EQ(edits.count(), 1);

    // A new photo list keeps the highlight on the same photo, wherever it is now.
    harness.sidebar.setPhotos(photosNamed({"0.jpg", "a.jpg", "b.jpg", "c.jpg"}));
    // c.jpg moves from row 2 to row 3 because 0.jpg now comes first, so the highlight has to
    // follow the URL and not the row number.
    EXPECT_TRUE(harness.list()->selectionModel()->isSelected(harness.index(3)));
    EXPECT_EQ(edits.count(), 1);
}

TEST_F(PhotoSidebarTest, ASelectionOfAnUnlistedPhotoHighlightsNothingButCanBeRemoved)
{
    SidebarHarness harness;
    harness.sidebar.setPhotos(photosNamed({"a.jpg", "b.jpg"}));
    harness.sidebar.setSelectedPhotoID(urlOf("a.jpg"));
    harness.show();
    EXPECT_TRUE(harness.panel()->isVisible());

    harness.sidebar.setSelectedPhotoID(urlOf("elsewhere.jpg"));
    // The ID is kept even though no row matches it. Whatever needs the photo itself, such as the
    // highlight, the metadata panel and its resize handle, has nothing to show.
    EXPECT_TRUE(harness.list()->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_FALSE(harness.sidebar.selectedPhoto().has_value());
    EXPECT_FALSE(harness.panel()->isVisible());
    EXPECT_FALSE(harness.handle()->isVisible());
    // Removal depends on a selected ID being set, not on a highlighted row, so the button works
    // for an unlisted photo as well.
    EXPECT_TRUE(harness.removeButton()->isEnabled());
    harness.removeButton()->click();
    EXPECT_EQ(harness.removeCalls, 1);
}

TEST_F(PhotoSidebarTest, DuringAnExportRowsCanBeSelectedButNotIncludedOrRemoved)
{
    SidebarHarness harness;
    harness.sidebar.setPhotos(photosNamed({"a.jpg", "b.jpg"}));
    harness.sidebar.setSelectedPhotoID(urlOf("a.jpg"));
    harness.sidebar.setExporting(true);
    harness.show();
    EXPECT_FALSE(harness.removeButton()->isEnabled());
    EXPECT_FALSE(harness.clearButton()->isEnabled());
    // Without this flag the row offers no checkbox to toggle; the click and the Space key below
    // confirm it in practice.
    EXPECT_FALSE(harness.index(0).flags().testFlag(Qt::ItemIsUserCheckable));

    QTest::mouseClick(harness.list()->viewport(), Qt::LeftButton, {}, harness.checkboxCentre(0));
    harness.list()->setFocus();
    QTest::keyClick(harness.list(), Qt::Key_Space);
    // Covers both ways of toggling at once, the mouse on the checkbox and Space on the focused
    // list.
    EXPECT_TRUE(harness.toggled.isEmpty());

    QSignalSpy edits(&harness.sidebar, &PhotoSidebar::selectedPhotoIDEdited);
    // Selecting stays possible during an export, so the user can still move between photos while
    // inclusion is locked.
    QTest::mouseClick(harness.list()->viewport(), Qt::LeftButton, {}, harness.nameArea(1));
    EXPECT_EQ(edits.count(), 1);
    EXPECT_EQ(harness.sidebar.selectedPhotoID(), std::optional<QUrl>(urlOf("b.jpg")));

    // The lock follows the exporting state both ways: ending the export makes the rows checkable
    // again and frees the remove button for the photo still selected.
    harness.sidebar.setExporting(false);
    EXPECT_TRUE(harness.index(0).flags().testFlag(Qt::ItemIsUserCheckable));
    EXPECT_TRUE(harness.removeButton()->isEnabled());
}

// --- Footer -----------------------------------------------------------------------------------

struct FooterCase
{
    const char *name;
    // A file name that urlOf turns into a URL; nullopt leaves the sidebar with no selection.
    std::optional<QString> selection;
    bool exporting;
    bool removeEnabled;
    bool clearEnabled;
};

class SidebarFooterTest : public ::testing::TestWithParam<FooterCase>
{ };

// The harness only counts requests and never takes photos away, so the list and the selection stay
// as they are and each further key or click adds one more request.
TEST_P(SidebarFooterTest, ButtonsAndTheirShortcutsWorkOnlyWhileEnabled)
{
    const FooterCase &row = GetParam();
    SidebarHarness harness;
    harness.sidebar.setPhotos(photosNamed({"a.jpg", "b.jpg"}));
    if (row.selection)
        harness.sidebar.setSelectedPhotoID(urlOf(*row.selection));
    harness.sidebar.setExporting(row.exporting);
    harness.show();

    EXPECT_EQ(harness.removeButton()->isEnabled(), row.removeEnabled);
    EXPECT_EQ(harness.clearButton()->isEnabled(), row.clearEnabled);

    // Ctrl+Backspace and Ctrl+Delete remove; with Shift they clear.
    QTest::keyClick(&harness.sidebar, Qt::Key_Backspace, Qt::ControlModifier);
    QTest::keyClick(&harness.sidebar, Qt::Key_Delete, Qt::ControlModifier);
    // Two, one for each key. When the button is disabled its shortcuts must be dead as well, hence
    // 0.
    EXPECT_EQ(harness.removeCalls, row.removeEnabled ? 2 : 0);
    EXPECT_EQ(harness.clearCalls, 0);
    QTest::keyClick(&harness.sidebar, Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&harness.sidebar, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(harness.clearCalls, row.clearEnabled ? 2 : 0);
    // Checked again after the Shift combinations, so that a clear shortcut cannot also fire a
    // removal.
    EXPECT_EQ(harness.removeCalls, row.removeEnabled ? 2 : 0);

    // QAbstractButton::click does nothing on a disabled button, so the totals go from 2 to 3 or
    // stay at 0.
    harness.removeButton()->click();
    harness.clearButton()->click();
    EXPECT_EQ(harness.removeCalls, row.removeEnabled ? 3 : 0);
    EXPECT_EQ(harness.clearCalls, row.clearEnabled ? 3 : 0);
}

// Remove needs a selection and no export running, while clear needs only listed photos and no
// export. Both photos are listed in each case, so clear is disabled only in the exporting ones.
INSTANTIATE_TEST_SUITE_P(
    Footer, SidebarFooterTest,
    ::testing::Values(FooterCase{"NoSelection", std::nullopt, false, false, true},
                      FooterCase{"ListedSelection", QStringLiteral("b.jpg"), false, true, true},
                      FooterCase{"UnlistedSelection", QStringLiteral("x.jpg"), false, true, true},
                      FooterCase{"ExportingWithSelection", QStringLiteral("a.jpg"), true, false, false},
                      FooterCase{"ExportingWithoutSelection", std::nullopt, true, false, false}),
    [](const ::testing::TestParamInfo<FooterCase> &param) { return std::string(param.param.name); });

TEST_F(PhotoSidebarTest, FooterCarriesTheNoteAndTheButtonsHelp)
{
    SidebarHarness harness;
    harness.sidebar.setPhotos(photosNamed({"a.jpg"}));
    auto *note = harness.sidebar.findChild<QWidget *>("originalsNote");
    ASSERT_NE(note, nullptr);
    const QList<QLabel *> texts = note->findChildren<QLabel *>();
    // The note must hold a single label, which makes the first one below the whole text.
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.first()->text(), "Original files are never changed");
    EXPECT_EQ(harness.removeButton()->text(), "Remove Highlighted");
    EXPECT_EQ(harness.removeButton()->toolTip(),
              "Remove the highlighted photo from this list. Its original file remains untouched.");
    EXPECT_EQ(harness.clearButton()->text(), "Clear List");
    EXPECT_EQ(harness.clearButton()->toolTip(), "Remove every photo from this list. Original files remain untouched.");
}

TEST_F(PhotoSidebarTest, FileNamesAreShownAsPlainText)
{
    SidebarHarness harness;
    // A name full of markup: a label left on automatic detection could take it for rich text and
    // draw it bold, with the entity decoded.
    const ImportedPhoto photo = makeImportedPhoto("<b>bold<b> &amp; more.jpg");
    harness.sidebar.setPhotos({photo});
    harness.sidebar.setSelectedPhotoID(photo.url);
    harness.show();
    EXPECT_EQ(harness.index(0).data(Qt::DisplayRole).toString(), "<b>bold<b> &amp; more.jpg");
    // The photo is selected, so the metadata panel is filled in and its labels are among those
    // checked here. The object name in the failure message tells which label broke the rule.
    for (const QLabel *label : harness.sidebar.findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
}

} // namespace
