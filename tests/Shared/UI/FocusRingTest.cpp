// The focus ring of controls whose own look shows no focus: its colour on the control's fill, when
// it shows and where it lies.

#include "Shared/UI/FocusRing.h"

#include "Shared/UI/Palette.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

using namespace Tessary;

namespace {

// Both columns hold palette roles, not colours, so one row works under either scheme: the test
// looks the role up in that scheme's palette.
struct ColorCase
{
    const char *name;
    ColorScheme scheme;
    QPalette::ColorRole fill;
    QPalette::ColorRole ring;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in failure
// messages; without it the struct would appear as raw bytes.
void PrintTo(const ColorCase &c, std::ostream *os)
{
    *os << c.name;
}

class FocusRingColor : public ::testing::TestWithParam<ColorCase>
{ };

TEST_P(FocusRingColor, IsTheAccentUnlessTheFillIsTheAccent)
{
    const QPalette palette = Palette::forScheme(GetParam().scheme);
    // The ring function gets the fill as a plain colour. On an accent fill a ring in Highlight
    // would vanish, so those rows expect HighlightedText.
    EXPECT_EQ(FocusRing::color(palette, palette.color(GetParam().fill)),
              palette.color(QPalette::Active, GetParam().ring));
}

INSTANTIATE_TEST_SUITE_P(
    Fills, FocusRingColor,
    ::testing::Values(ColorCase{"LightWindow", ColorScheme::light, QPalette::Window, QPalette::Highlight},
                      ColorCase{"LightButton", ColorScheme::light, QPalette::Button, QPalette::Highlight},
                      ColorCase{"LightAccent", ColorScheme::light, QPalette::Highlight, QPalette::HighlightedText},
                      ColorCase{"DarkBase", ColorScheme::dark, QPalette::Base, QPalette::Highlight},
                      ColorCase{"DarkAccent", ColorScheme::dark, QPalette::Highlight, QPalette::HighlightedText}),
    [](const ::testing::TestParamInfo<ColorCase> &param) { return std::string(param.param.name); });

class FocusRingTest : public ::testing::Test
{
protected:
    QWidget window;
    // Both buttons start without a parent; adding them to the layout hands them to the window,
    // which deletes them.
    QPushButton *first = new QPushButton(QStringLiteral("First"));
    QPushButton *flat = new QPushButton(QStringLiteral("Flat"));

    FocusRingTest()
    {
        flat->setFlat(true);
        auto *layout = new QHBoxLayout(&window);
        // The order of adding sets the tab order: Tab goes from the first button to the flat one,
        // then away from it again.
        layout->addWidget(first);
        layout->addWidget(flat);
    }

    // Waits for activation because hasFocus() is true only in the active window. ASSERT_TRUE
    // returns from its function, so this one has to return void.
    void show()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

TEST_F(FocusRingTest, ShowsWhileTheKeyboardHasGivenTheControlTheFocus)
{
    FocusRing *ring = FocusRing::attach(flat);
    EXPECT_EQ(ring->parentWidget(), flat);
    EXPECT_EQ(ring->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(ring->testAttribute(Qt::WA_TransparentForMouseEvents));
    show();
    EXPECT_FALSE(ring->isVisible());

    // The focus a program sets, before any key moved it: the style shows no frame either.
    flat->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(flat->hasFocus());
    EXPECT_FALSE(ring->isVisible());

    first->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_TRUE(flat->hasFocus());
    EXPECT_TRUE(ring->isVisible());
    EXPECT_EQ(ring->geometry(), flat->rect());

    flat->resize(flat->width() + 10, flat->height());
    // No events run between the resize and this check, so the ring has to follow within the resize
    // call itself.
    EXPECT_EQ(ring->geometry(), flat->rect());

    QTest::keyClick(&window, Qt::Key_Tab);
    EXPECT_FALSE(flat->hasFocus());
    EXPECT_FALSE(ring->isVisible());
}

TEST_F(FocusRingTest, AroundTheControlLiesJustOutsideItAndFollowsIt)
{
    FocusRing *ring = FocusRing::attach(flat, FocusRing::Placement::around);
    // A child widget is clipped to its parent, so a ring reaching outside the control has to
    // belong to the control's parent.
    EXPECT_EQ(ring->parentWidget(), &window);
    show();
    first->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_TRUE(flat->hasFocus());
    ASSERT_TRUE(ring->isVisible());
    // The margin is whole pixels: the ring's width loses any fraction before the gap is added, and
    // every side grows by the sum.
    const int margin = FocusRing::gap + int(FocusRing::width);
    EXPECT_EQ(ring->geometry(), flat->geometry().adjusted(-margin, -margin, margin, margin));

    flat->move(flat->pos() + QPoint(5, 3));
    EXPECT_EQ(ring->geometry(), flat->geometry().adjusted(-margin, -margin, margin, margin));

    // Hidden with its control, though the control is no longer where the focus is either.
    flat->hide();
    EXPECT_FALSE(ring->isVisible());
}

} // namespace
