// Renders the inspector with a photo selected, and the content of its popovers, offscreen in the
// light and in the dark appearance, and keeps the pictures as test artefacts for a person to look
// at (<test binary folder>/screenshots/inspector-light.png, inspector-dark.png,
// inspector-popovers-light.png and inspector-popovers-dark.png). The checks only make sure the
// pictures show what they should.

#include "App/Window/ContentView.h"
#include "App/Window/WindowTestSupport.h"
#include "Features/Shell/Inspector/ControlPopoverButton.h"
#include "Features/Shell/Inspector/InlineColorEditor.h"
#include "Features/Shell/Inspector/InspectorCards.h"
#include "Features/Shell/Inspector/InspectorView.h"
#include "Features/Shell/Inspector/KelvraColorPicker.h"
#include "Shared/UI/Palette.h"

#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <gtest/gtest.h>

namespace Tessary {
namespace {

namespace Support = Tessary::Test;

// Creates the folder on demand; mkpath also succeeds when it already exists. Its result is not
// checked here, but a folder that can't be created shows up as a failed save in the test.
QString screenshotFolder()
{
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    return folder;
}

// The pictures side by side on the window colour, top-aligned, 16 apart.
QImage sideBySide(const QList<QImage> &images, const QColor &background)
{
    // Starts with the left margin, and each picture adds its width plus 16. Pictures of 300x100
    // and 200x180 give 16 + 316 + 216 = 548 wide and 180 + 32 = 212 high, with the second one
    // drawn at x = 332.
    int width = 16;
    int height = 0;
    for (const QImage &image : images) {
        width += image.width() + 16;
        height = std::max(height, image.height());
    }
    QImage sheet(width, height + 32, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(background);
    QPainter painter(&sheet);
    int x = 16;
    for (const QImage &image : images) {
        painter.drawImage(x, 16, image);
        x += image.width() + 16;
    }
    return sheet;
}

class InspectorScreenshotTest : public ::testing::Test
{
protected:
    Support::ProcessObjects process;
    // Read while the member is initialised, which happens before the constructor body switches the
    // style, so it holds the name to go back to.
    QString originalStyle = QApplication::style()->name();

    InspectorScreenshotTest() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }
    // Style and palette belong to the application, not to the view, so they would carry over into
    // later tests in the same process.
    ~InspectorScreenshotTest() override
    {
        Support::applyApplicationPalette(QPalette());
        QApplication::setStyle(QStyleFactory::create(originalStyle));
    }

    // Popover content that was never shown has not been given its size yet, so it is fitted to its
    // size hint first. grab() then renders it without putting it on screen.
    static QImage grabbed(QWidget *widget)
    {
        widget->adjustSize();
        return widget->grab().toImage();
    }
};

TEST_F(InspectorScreenshotTest, InspectorWithAPhotoSelectedInLightAndDark)
{
    ContentView view(process.shared(), Support::fakeOperations());
    view.resize(1280, 800);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(
        Support::importAndWait(view, {process.file(QStringLiteral("a.jpg")), process.file(QStringLiteral("b.jpg"))}));
    InspectorView *inspector = view.inspector();
    ASSERT_FALSE(inspector->showsEmptyState());

    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Support::applyApplicationPalette(Palette::forScheme(scheme));
        // A palette change reaches the widgets partly through posted events. Without handling them
        // first, the picture could still show the previous scheme.
        Support::drainPostedEvents();
        const bool dark = scheme == ColorScheme::dark;
        ASSERT_EQ(Palette::isDark(inspector->palette()), dark);

        const QImage column = inspector->grab().toImage();
        // The picture is in device pixels: an inspector of 300x700 at a ratio of 2 gives 600x1400.
        EXPECT_EQ(column.size(), inspector->size() * inspector->devicePixelRatio());
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        EXPECT_TRUE(column.save(QDir(screenshotFolder()).filePath(QStringLiteral("inspector-%1.png").arg(suffix))));
        // The export panel's window colour, below the cards.
        const QPoint panel = inspector->exportPanel()->mapTo(inspector, QPoint(2, 2));
        EXPECT_EQ(column.pixelColor(panel * inspector->devicePixelRatio()).rgb(),
                  inspector->palette().color(QPalette::Window).rgb());

        QList<QImage> popovers;
        InspectorCards *cards = inspector->cards();
        for (ControlPopoverButton *button : {cards->editCaptionButton(), cards->advancedCaptionButton()}) {
            // A button without content is skipped. As the colour editor is added in any case, the
            // minimum of two below means at least one caption popover must be there.
            if (QWidget *content = button->popoverContent())
                popovers.append(grabbed(content));
        }
        popovers.append(grabbed(cards->frameColorPicker()->editor()));
        EXPECT_GE(popovers.size(), 2);
        // Uses the current scheme's window colour, so the popovers stand on the background that
        // belongs to them.
        const QImage sheet = sideBySide(popovers, inspector->palette().color(QPalette::Window));
        EXPECT_TRUE(
            sheet.save(QDir(screenshotFolder()).filePath(QStringLiteral("inspector-popovers-%1.png").arg(suffix))));
    }
}

} // namespace
} // namespace Tessary
