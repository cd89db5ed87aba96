/*
 * Tests an export button at two levels: tables check its title and enabled state through the
 * static functions and through a live button fed by the setters, and window tests press it by
 * pointer and by shortcut. The window tests share a fixture that puts the button in a toolbar and
 * an options view in its popover, and shows the window before a test begins. Input travels through
 * the event loop, so a test lets events run before it reads a state that a click or key leads to.
 * Whether the options are open is read from the button and from the popover's visibility.
 */
#include "Features/Batch/ExportToolbarButton.h"
#include "Features/Batch/BatchExportOptionsView.h"
#include "Shared/UI/AnchoredPopover.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

struct TitleCase
{
    // Becomes the last part of the test's name, so it has to be unique in the table and use only
    // letters, digits and underscores.
    const char *name;
    qint64 includedPhotos;
    ExportFormat format;
    const char *title;
};

class ExportButtonTitleTest : public ::testing::TestWithParam<TitleCase>
{ };

// The title switches at two photos: PNG with a count of 1 reads "Export PNG", and with a count of
// 2 "Export Batch". A count of 0 names the format as 1 does.
TEST_P(ExportButtonTitleTest, NamesTheFormatForOnePhotoAndTheBatchForMore)
{
    const TitleCase &row = GetParam();
    EXPECT_EQ(ExportToolbarButton::title(row.includedPhotos, row.format), row.title);
    // The same row again through an instance, to show that the setters lead to the text the static
    // function gives.
    ExportToolbarButton button;
    button.setIncludedPhotoCount(row.includedPhotos);
    button.setExportFormat(row.format);
    EXPECT_EQ(button.text(), row.title);
}

INSTANTIATE_TEST_SUITE_P(Titles, ExportButtonTitleTest,
                         ::testing::Values(TitleCase{"NoPhotoJpeg", 0, ExportFormat::jpeg, "Export JPEG"},
                                           TitleCase{"OnePhotoPng", 1, ExportFormat::png, "Export PNG"},
                                           TitleCase{"OnePhotoTiff", 1, ExportFormat::tiff, "Export TIFF"},
                                           TitleCase{"OnePhotoHeic", 1, ExportFormat::heic, "Export HEIC"},
                                           TitleCase{"TwoPhotos", 2, ExportFormat::png, "Export Batch"},
                                           TitleCase{"ManyPhotos", 500, ExportFormat::jpeg, "Export Batch"}),
                         [](const ::testing::TestParamInfo<TitleCase> &param) {
                             return std::string(param.param.name);
                         });

struct EnabledCase
{
    const char *name;
    qint64 includedPhotos;
    bool importing;
    bool exporting;
    bool enabled;
};

class ExportButtonEnabledTest : public ::testing::TestWithParam<EnabledCase>
{ };

// The button needs at least one photo and neither an import nor an export under way; either flag
// alone is enough to disable it.
TEST_P(ExportButtonEnabledTest, IsEnabledOnlyWithPhotosAndNothingRunning)
{
    const EnabledCase &row = GetParam();
    EXPECT_EQ(ExportToolbarButton::isEnabledFor(row.includedPhotos, row.importing, row.exporting), row.enabled);
    ExportToolbarButton button;
    button.setIncludedPhotoCount(row.includedPhotos);
    button.setImporting(row.importing);
    button.setExporting(row.exporting);
    EXPECT_EQ(button.isEnabled(), row.enabled);
}

// The rows with something running include 3 photos, so only the flags can be what disables the
// button there.
INSTANTIATE_TEST_SUITE_P(
    States, ExportButtonEnabledTest,
    ::testing::Values(EnabledCase{"NoPhotos", 0, false, false, false}, EnabledCase{"OnePhoto", 1, false, false, true},
                      EnabledCase{"Importing", 3, true, false, false}, EnabledCase{"Exporting", 3, false, true, false},
                      EnabledCase{"Both", 3, true, true, false}),
    [](const ::testing::TestParamInfo<EnabledCase> &param) { return std::string(param.param.name); });

// The button in a toolbar of a window, with the export options in its popover.
class ToolbarFixture
{
public:
    ToolbarFixture()
    {
        window.resize(900, 600);
        auto *layout = new QVBoxLayout(&window);
        auto *toolbar = new QToolBar(&window);
        // The toolbar and the button hang below the window member, so they are destroyed with the
        // fixture.
        button = new ExportToolbarButton(toolbar);
        toolbar->addWidget(button);
        layout->addWidget(toolbar);
        layout->addStretch();
        BatchExportConfiguration configuration;
        configuration.chosenFolder = QUrl::fromLocalFile(QStringLiteral("/tmp/out"));
        options = new BatchExportOptionsView(2, OutputColorProfile::sRGB, {}, configuration);
        // Plays the part of the export flow: it counts the request and closes the popover itself
        // through the button.
        QObject::connect(options, &BatchExportOptionsView::startExportRequested, [this] {
            ++starts;
            button->setShowingOptions(false);
        });
        button->optionsPopover()->setContentWidget(options);
        // With a count of zero the button would be disabled, and neither clicks nor the shortcut
        // would open the options.
        button->setIncludedPhotoCount(2);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Qt matches a window's shortcuts only while that window is active, so being exposed is
        // not enough for the shortcut tests.
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // A press and release through the window system, as a pointer makes them.
    void clickThroughWindow(QWidget *target) const
    {
        // The events go to the native window, not to the widget, so the position has to be in the
        // window's coordinates. The target's window must have been shown before, or there is no
        // handle to send to.
        QWindow *handle = target->window()->windowHandle();
        const QPoint position = target->mapTo(target->window(), target->rect().center());
        QTest::mousePress(handle, Qt::LeftButton, {}, position);
        QCoreApplication::processEvents();
        QTest::mouseRelease(handle, Qt::LeftButton, {}, position);
        QCoreApplication::processEvents();
    }

    QWidget window;
    ExportToolbarButton *button = nullptr;
    BatchExportOptionsView *options = nullptr;
    int starts = 0;
};

TEST(ExportToolbarButtonTest, CarriesItsIdentifierSymbolHelpAndShortcut)
{
    ExportToolbarButton button;
    EXPECT_EQ(button.objectName(), "exportButton");
    EXPECT_FALSE(button.icon().isNull());
    // These properties come from construction alone: no setter is called and the button is never
    // shown.
    EXPECT_EQ(button.toolTip(), "Review export settings and start exporting included photos");
    EXPECT_EQ(button.shortcut().toString(QKeySequence::PortableText), "Ctrl+Shift+E");
}

TEST(ExportToolbarButtonTest, PressTogglesTheOptionsPopoverBelowTheButton)
{
    ToolbarFixture fixture;
    // Records each change in order, so that a popover that closes and opens again at once would be
    // noticed as an extra entry.
    QSignalSpy changes(fixture.button, &ExportToolbarButton::showingOptionsChanged);
    fixture.clickThroughWindow(fixture.button);
    ASSERT_TRUE(fixture.button->isShowingOptions());
    AnchoredPopover *popover = fixture.button->optionsPopover();
    EXPECT_TRUE(popover->isVisible());
    // The popover is a window of its own, so its geometry is on the screen, and the button's lower
    // edge is mapped there to compare the two.
    EXPECT_GE(popover->geometry().top(), fixture.button->mapToGlobal(QPoint(0, fixture.button->height())).y());
    EXPECT_EQ(popover->contentWidget(), fixture.options);
    // The keyboard starts at the first control of the options.
    EXPECT_EQ(popover->focusWidget(), fixture.options->findChild<QComboBox *>());

    fixture.clickThroughWindow(fixture.button);
    EXPECT_FALSE(fixture.button->isShowingOptions());
    EXPECT_FALSE(popover->isVisible());
    // Exactly one opening and one closing; a second press that also reopened the options would
    // make a third change.
    ASSERT_EQ(changes.count(), 2);
    EXPECT_TRUE(changes.at(0).at(0).toBool());
    EXPECT_FALSE(changes.at(1).at(0).toBool());
}

TEST(ExportToolbarButtonTest, StartInTheOptionsRunsAndTheFlowClosesThePopover)
{
    ToolbarFixture fixture;
    // Opening comes first because the start button is clicked through the popover's window, which
    // has to be on screen.
    fixture.button->setShowingOptions(true);
    auto *start = fixture.options->findChild<QPushButton *>("startExportButton");
    fixture.clickThroughWindow(start);
    EXPECT_EQ(fixture.starts, 1);
    EXPECT_FALSE(fixture.button->isShowingOptions());
    EXPECT_FALSE(fixture.button->optionsPopover()->isVisible());
}

TEST(ExportToolbarButtonTest, ShortcutOpensTheOptionsOnlyWhileEnabled)
{
    ToolbarFixture fixture;
    // Disables the button although the fixture includes two photos, so the first key press must
    // have no effect.
    fixture.button->setExporting(true);
    QTest::keyClick(&fixture.window, Qt::Key_E, Qt::ShiftModifier | Qt::ControlModifier);
    // A shortcut that reaches the button presses it at once; the click ends on a timer.
    EXPECT_FALSE(fixture.button->isDown()) << "the shortcut started a click";
    QCoreApplication::processEvents();
    EXPECT_FALSE(fixture.button->isShowingOptions());

    fixture.button->setExporting(false);
    QTest::keyClick(&fixture.window, Qt::Key_E, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(fixture.button->isDown()) << "the shortcut started no click";
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.button->isShowingOptions(); }));
}

TEST(ExportToolbarButtonTest, ShortcutClosesTheOpenOptionsAsThePressDoes)
{
    ToolbarFixture fixture;
    QSignalSpy changes(fixture.button, &ExportToolbarButton::showingOptionsChanged);
    const auto pressShortcut
        = [](QWidget *target) { QTest::keyClick(target, Qt::Key_E, Qt::ShiftModifier | Qt::ControlModifier); };
    // The first press goes to the main window, which has the keyboard while the popover is closed.
    pressShortcut(&fixture.window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.button->isShowingOptions(); }));
    AnchoredPopover *popover = fixture.button->optionsPopover();
    ASSERT_TRUE(popover->isVisible());

    // The open popover holds the keyboard: the keys reach its focused control.
    QWidget *focused = popover->focusWidget();
    ASSERT_NE(focused, nullptr);
    pressShortcut(focused);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fixture.button->isShowingOptions(); }));
    EXPECT_FALSE(popover->isVisible());

    // And it opens again, as a second press of the button would.
    pressShortcut(&fixture.window);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.button->isShowingOptions(); }));
    // Opened, closed, opened: the entry at index 1 is the closing in between.
    ASSERT_EQ(changes.count(), 3);
    EXPECT_FALSE(changes.at(1).at(0).toBool());
}

TEST(ExportToolbarButtonTest, TitleFollowsTheFormatChosenInTheOptions)
{
    ToolbarFixture fixture;
    // The format shows in the title only for a single photo; with the fixture's two it would stay
    // "Export Batch" whatever was chosen.
    fixture.button->setIncludedPhotoCount(1);
    QObject::connect(fixture.options, &BatchExportOptionsView::settingsEdited, fixture.button,
                     [&](const ExportSettings &settings) { fixture.button->setExportFormat(settings.format); });
    auto *format = fixture.options->findChild<QComboBox *>();
    ASSERT_NE(format, nullptr);
    // The lookup takes the first combo box it finds, so its accessible name confirms that it is
    // the one for the format.
    ASSERT_EQ(format->accessibleName(), "Format");
    format->setCurrentIndex(1);
    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user, so the test emits it by hand.
    emit format->activated(1);
    EXPECT_EQ(fixture.button->text(), "Export PNG");
}

} // namespace
