/*
 * Renders symbol icons to images and judges them by their pixels, since a QIcon does not reveal
 * which colour it will draw in. One helper reduces a rendered icon to its number of opaque pixels
 * and its darkest and lightest opaque colour. The tests compare these with palette colours, before
 * and after switching the application palette under an existing icon.
 */
#include "Shared/UI/Icons.h"

#include "Shared/UI/Palette.h"
#include "Support/AppearanceTestSupport.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

// Both colours stay invalid when the image has no opaque pixel.
struct Coverage
{
    int opaquePixels = 0;
    QColor darkest;
    QColor lightest;
};

Coverage coverage(const QIcon &icon, int side, QIcon::Mode mode = QIcon::Normal)
{
    // The device pixel ratio of 1.0 makes side a count of real pixels, whatever the screen's
    // scale.
    const QImage image = icon.pixmap(QSize(side, side), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
    Coverage result;
    // These start just outside the grey range of 0 to 255, so the first opaque pixel sets both
    // extremes.
    int darkest = 256;
    int lightest = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Pixels on smoothed edges are partly transparent and do not count as drawn.
            if (qAlpha(pixel) < 250)
                continue;
            ++result.opaquePixels;
            const int grey = qGray(pixel);
            if (grey < darkest) {
                darkest = grey;
                result.darkest = QColor::fromRgba(pixel);
            }
            if (grey > lightest) {
                lightest = grey;
                result.lightest = QColor::fromRgba(pixel);
            }
        }
    }
    return result;
}

// Every symbol name the views ask for.
const QStringList usedNames = {
    "camera.aperture",
    "checkmark.circle.fill",
    "circle",
    "circle.lefthalf.filled",
    "divide.circle",
    "divide.circle.fill",
    "exclamationmark.triangle",
    "exclamationmark.triangle.fill",
    "info.circle",
    "line.3.horizontal",
    "list.bullet.rectangle",
    "lock.shield",
    "photo",
    "photo.badge.checkmark",
    "photo.on.rectangle",
    "photo.on.rectangle.angled",
    "play.fill",
    "plus",
    "sidebar.right",
    "slider.horizontal.3",
    "square.and.arrow.up",
    "square.inset.filled",
    "square.stack.3d.up",
    "square.stack.3d.up.slash",
    "tag",
    "tag.fill",
    "text.cursor",
    "text.quote",
    "xmark.circle.fill",
};

// The guard is a fixture member, so it exists before a test sets a palette and outlives every icon
// created in the test body.
class IconsTest : public ::testing::Test
{
protected:
    ApplicationPaletteGuard m_guard;
};

TEST_F(IconsTest, EverySymbolTheViewsUseHasADrawing)
{
    const QStringList available = Icons::names();
    for (const QString &name : usedNames) {
        EXPECT_TRUE(available.contains(name)) << name.toStdString();
        const QIcon icon = Icons::icon(name);
        // Fatal, unlike the other checks: the first null icon ends the test, and the names after
        // it go unchecked.
        ASSERT_FALSE(icon.isNull()) << name.toStdString();
        // Something is drawn, and it does not fill the square.
        const Coverage drawn = coverage(icon, 32);
        EXPECT_GT(drawn.opaquePixels, 20) << name.toStdString();
        // At most 767 of the 1024 pixels may be opaque, which catches a symbol that renders as a
        // filled block.
        EXPECT_LT(drawn.opaquePixels, 32 * 32 * 3 / 4) << name.toStdString();
    }
}

TEST_F(IconsTest, UnknownNamesGiveANullIcon)
{
    EXPECT_TRUE(Icons::icon("no.such.symbol").isNull());
    EXPECT_TRUE(Icons::icon("").isNull());
    // Ends in a valid symbol name but reads like a relative path; it must not be resolved to that
    // symbol.
    EXPECT_TRUE(Icons::icon("../Icons/photo").isNull());
}

TEST_F(IconsTest, SymbolsTakeTheTextColourOfTheCurrentAppearance)
{
    // Created before any palette is set here, so the colour can only be right if it is looked up
    // when drawing.
    const QIcon icon = Icons::icon("photo");
    setApplicationPalette(Palette::forScheme(ColorScheme::light));
    const QColor lightText = Palette::forScheme(ColorScheme::light).color(QPalette::WindowText);
    // Text is dark in the light scheme, so the darkest pixel is compared; in the dark scheme it is
    // the lightest. rgb() leaves out alpha, so a pixel with alpha 250 to 254 still matches.
    EXPECT_EQ(coverage(icon, 48).darkest.rgb(), lightText.rgb());

    // The same icon object, drawn again after the switch.
    setApplicationPalette(Palette::forScheme(ColorScheme::dark));
    const QColor darkText = Palette::forScheme(ColorScheme::dark).color(QPalette::WindowText);
    // Asks for the same size as before, so a pixmap cached for the light appearance would fail
    // here.
    EXPECT_EQ(coverage(icon, 48).lightest.rgb(), darkText.rgb());

    const QColor disabled = Palette::forScheme(ColorScheme::dark).color(QPalette::Disabled, QPalette::WindowText);
    EXPECT_EQ(coverage(icon, 48, QIcon::Disabled).lightest.rgb(), disabled.rgb());
}

TEST_F(IconsTest, AFixedColourIsKeptInEveryAppearance)
{
    const QColor orange(0xe0, 0x60, 0x10);
    const QIcon icon = Icons::icon("checkmark.circle.fill", orange);
    setApplicationPalette(Palette::forScheme(ColorScheme::dark));
    EXPECT_EQ(coverage(icon, 32).darkest.rgb(), orange.rgb());
    // The disabled mode is not greyed either when a colour was given.
    EXPECT_EQ(coverage(icon, 32, QIcon::Disabled).darkest.rgb(), orange.rgb());
}

TEST_F(IconsTest, HighDensityPixmapsAreDrawnAtTheirFullSize)
{
    const QPixmap pixmap = Icons::icon("tag.fill").pixmap(QSize(16, 16), 2.0);
    // 16 logical pixels at a ratio of 2 make 32 real ones; a drawing at 16 that was merely scaled
    // or tagged would have the wrong size or ratio.
    EXPECT_EQ(pixmap.size(), QSize(32, 32));
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
}

} // namespace
