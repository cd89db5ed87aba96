/*
 * Exercises the placeholder view that shows a symbol, a title and a message. The tests read its
 * colours through getters and look up its labels by object name, so renaming those objects breaks
 * them. The tests of default colours switch the application palette while one view stays alive,
 * because the view has to resolve its colours again rather than keep those from its construction.
 */
#include "Shared/UI/EmptyStateView.h"

#include "Shared/UI/Palette.h"
#include "Support/AppearanceTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

class EmptyStateViewTest : public ::testing::Test
{
protected:
    // Searches all descendants of the view by object name and returns null when none matches, so a
    // caller checks the result before using it.
    static QLabel *label(const EmptyStateView &view, const char *name)
    {
        return view.findChild<QLabel *>(QString::fromLatin1(name));
    }

    // As a fixture member it is built before each test body and destroyed after it, so it spans
    // the palette changes made in between.
    ApplicationPaletteGuard m_guard;
};

TEST_F(EmptyStateViewTest, ShowsOutsideTextsAsTheyAre)
{
    const QString title = "<b>No Photos</b> & more";
    const QString message = "Drop <i>images</i> here &amp; see";
    EmptyStateView view(title, "photo", message);
    for (const char *name : {"emptyStateTitle", "emptyStateMessage"}) {
        const QLabel *shown = label(view, name);
        ASSERT_NE(shown, nullptr) << name;
        // A QLabel left on its automatic format would take the tags in these strings for rich text
        // and hide them.
        EXPECT_EQ(shown->textFormat(), Qt::PlainText) << name;
    }
    EXPECT_EQ(label(view, "emptyStateTitle")->text(), title);
    EXPECT_EQ(label(view, "emptyStateMessage")->text(), message);

    view.setTitle("Adding Photos");
    view.setMessage("Reading thumbnails and metadata…");
    EXPECT_EQ(view.title(), "Adding Photos");
    EXPECT_EQ(view.message(), "Reading thumbnails and metadata…");
}

TEST_F(EmptyStateViewTest, DefaultColoursFollowTheAppearanceWithoutRecreatingTheView)
{
    setApplicationPalette(Palette::forScheme(ColorScheme::light));
    EmptyStateView view("No Selection", "sidebar.right", "Select a photo.");
    const QPalette light = Palette::forScheme(ColorScheme::light);
    EXPECT_EQ(view.titleColor(), light.color(QPalette::WindowText));
    // The message and the symbol do not use a palette role directly: they are black or white at 68
    // percent opacity, depending on the scheme.
    EXPECT_EQ(view.messageColor(), QColor::fromRgbF(0, 0, 0, 0.68f));
    EXPECT_EQ(view.symbolColor(), QColor::fromRgbF(0, 0, 0, 0.68f));

    setApplicationPalette(Palette::forScheme(ColorScheme::dark));
    const QPalette dark = Palette::forScheme(ColorScheme::dark);
    EXPECT_EQ(view.titleColor(), dark.color(QPalette::WindowText));
    EXPECT_EQ(view.messageColor(), QColor::fromRgbF(1, 1, 1, 0.68f));
    EXPECT_EQ(view.symbolColor(), QColor::fromRgbF(1, 1, 1, 0.68f));
}

TEST_F(EmptyStateViewTest, GivenColoursStayAcrossAppearancesAndCanBeTakenBack)
{
    setApplicationPalette(Palette::forScheme(ColorScheme::light));
    EmptyStateView view("Ready for a Photo", "photo", "Add supported images.");
    const QColor primary = QColor::fromRgbF(1, 1, 1, 0.94f);
    const QColor secondary = QColor::fromRgbF(1, 1, 1, 0.78f);
    view.setPrimaryForegroundColor(primary);
    view.setSecondaryForegroundColor(secondary);
    // Going to dark and back makes the view refresh twice, and either refresh could overwrite the
    // given colours with defaults.
    setApplicationPalette(Palette::forScheme(ColorScheme::dark));
    setApplicationPalette(Palette::forScheme(ColorScheme::light));
    EXPECT_EQ(view.titleColor(), primary);
    EXPECT_EQ(view.messageColor(), secondary);
    // The symbol shares the secondary colour with the message.
    EXPECT_EQ(view.symbolColor(), secondary);

    // An empty optional removes the override, so the colours come from the palette in force now,
    // which is light again.
    view.setPrimaryForegroundColor(std::nullopt);
    view.setSecondaryForegroundColor(std::nullopt);
    EXPECT_EQ(view.titleColor(), Palette::forScheme(ColorScheme::light).color(QPalette::WindowText));
    EXPECT_EQ(view.messageColor(), QColor::fromRgbF(0, 0, 0, 0.68f));
}

TEST_F(EmptyStateViewTest, ALongMessageWrapsInsteadOfWidening)
{
    const QString message = "Add photos, choose a folder, or drop image files and folders anywhere on this "
                            "window to start framing them.";
    EmptyStateView view("No Photos", "photo.on.rectangle.angled", message);
    // At 2000 pixels the message needs fewer lines than at 200, so a greater height at the narrow
    // width shows that wrapping enters the height calculation.
    const int wide = view.heightForWidth(2000);
    const int narrow = view.heightForWidth(200);
    EXPECT_GT(narrow, wide);
    view.resize(200, narrow);
    view.show();
    const QLabel *shown = label(view, "emptyStateMessage");
    EXPECT_TRUE(shown->wordWrap());
    EXPECT_LE(shown->width(), 200);
    // The label must be at least as tall as its wrapped text needs at its real width, or the last
    // lines would be cut off.
    EXPECT_GE(shown->height(), shown->heightForWidth(shown->width()));
}

TEST_F(EmptyStateViewTest, DrawsItsSymbolButListsOnlyTheTextsForAssistiveTechnologies)
{
    setApplicationPalette(Palette::forScheme(ColorScheme::light));
    EmptyStateView view("No Photos", "photo", "Nothing here yet.");
    // The height is asked for at the chosen width, because the message may wrap there and need
    // more than the hint suggests.
    view.resize(view.sizeHint().width(), view.heightForWidth(view.sizeHint().width()));
    view.show();
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    view.render(&image);
    // Symbol pixels are drawn in the secondary colour, darker than the white ground, in the top
    // part above the title.
    int darkPixels = 0;
    // Only rows 24 to 59 are scanned, so that dark title text further down is not counted as
    // symbol. Black at 68 percent over white gives a grey of about 82, well under the limit of
    // 160, while the ground stays at 255.
    for (int y = 24; y < 24 + 36; ++y) {
        for (int x = 0; x < image.width(); ++x)
            darkPixels += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
    }
    EXPECT_GT(darkPixels, 20);

    // Qt owns the returned interface, so it is not deleted here.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(accessible, nullptr);
    QStringList names;
    for (int i = 0; i < accessible->childCount(); ++i)
        names.append(accessible->child(i)->text(QAccessible::Name));
    // Comparing the whole list also fixes the reading order and fails if the symbol turns up as a
    // further child.
    EXPECT_EQ(names, (QStringList{"No Photos", "Nothing here yet."}));
}

} // namespace
