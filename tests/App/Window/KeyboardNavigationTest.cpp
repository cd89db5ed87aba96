// The main window by keyboard alone: Tab reaches every control once, in reading order, whatever
// order the controls were made in, and every control it reaches shows that it has the focus, in
// the light and the dark appearance; sliders move with the keys, in the cards and in the popovers.

#include "App/Window/ContentView.h"
#include "App/Window/MainToolbar.h"
#include "App/Window/MainWindow.h"
#include "App/Window/WindowTestSupport.h"
#include "Features/Shell/Inspector/ControlPopoverButton.h"
#include "Features/Shell/Inspector/InlineColorEditor.h"
#include "Features/Shell/Inspector/InspectorCards.h"
#include "Features/Shell/Inspector/InspectorView.h"
#include "Features/Shell/Inspector/KelvraColorPicker.h"
#include "Features/Shell/Inspector/LogoCard.h"
#include "Features/Shell/Preview/PreviewPane.h"
#include "Features/Shell/Sidebar/PhotoSidebar.h"
#include "Shared/UI/AlwaysVisibleSlider.h"
#include "Shared/UI/AnchoredPopover.h"
#include "Shared/UI/AppearanceController.h"
#include "Shared/UI/AppearancePreference.h"
#include "Shared/UI/PreciseSlider.h"
#include "Support/ColorContrast.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

namespace Tessary {
namespace {

namespace Support = Tessary::Test;

// The parts of the window, in the order Tab visits them after the toolbar.
enum class Region {
    sidebar,
    preview,
    cards,
    exportPanel,
    toolbar,
    elsewhere,
};

const char *regionName(Region region)
{
    switch (region) {
    case Region::sidebar:
        return "sidebar";
    case Region::preview:
        return "preview";
    case Region::cards:
        return "inspector cards";
    case Region::exportPanel:
        return "export panel";
    case Region::toolbar:
        return "toolbar";
    case Region::elsewhere:
        break;
    }
    return "elsewhere";
}

// A widget Tab should stop at: it takes the focus by Tab and can have it now.
bool takesTabFocus(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isVisible() && widget->isEnabled()
        && !widget->focusProxy();
}

std::string describe(const QWidget *widget)
{
    if (!widget)
        return "no widget";
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->accessibleName().isEmpty())
        text += u" \"" + widget->accessibleName() + u'"';
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        text += u" \"" + button->text() + u'"';
    return text.toStdString();
}

// One state of the window's content.
struct WindowCase
{
    const char *name;
    int photos;
    bool caption;
    bool logo;
};

void PrintTo(const WindowCase &c, std::ostream *os)
{
    *os << c.name;
}

class KeyboardNavigationTest : public ::testing::Test
{
protected:
    Support::ProcessObjects process;
    std::unique_ptr<MainWindow> window;

    ContentView &view() const { return *window->contentView(); }
    InspectorCards &cards() const { return *view().inspector()->cards(); }

    void open(const WindowCase &c)
    {
        window = std::make_unique<MainWindow>(process.shared(), Support::fakeOperations());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QList<QUrl> photos;
        for (int index = 0; index < c.photos; ++index)
            photos.append(process.file(QStringLiteral("photo %1.jpg").arg(index + 1)));
        ASSERT_TRUE(Support::importAndWait(view(), photos));
        RenderRecipe recipe = view().session().activeRecipe();
        recipe.captionEnabled = c.caption;
        if (c.logo)
            recipe.logo = LogoConfiguration{};
        view().session().applyRecipe(recipe);
        Support::drainPostedEvents();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // A key as a user's arrives: at the window that has the keyboard.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWindow *focused = QGuiApplication::focusWindow();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key, modifiers);
    }

    // The focus widgets one lap of Tab (or Shift+Tab) visits, from the one after `start` back to
    // `start`; empty when the lap does not close within `limit` steps.
    static QList<QWidget *> lap(QWidget *start, Qt::Key key, int limit = 200)
    {
        QList<QWidget *> visited;
        for (int step = 0; step < limit; ++step) {
            press(key);
            QWidget *focused = QApplication::focusWidget();
            visited.append(focused);
            if (focused == start)
                return visited;
        }
        return {};
    }

    Region regionOf(const QWidget *widget) const
    {
        const InspectorView *inspector = view().inspector();
        if (view().toolbar()->isAncestorOf(widget))
            return Region::toolbar;
        if (view().sidebar()->isAncestorOf(widget))
            return Region::sidebar;
        if (view().previewPane()->isAncestorOf(widget))
            return Region::preview;
        if (inspector->exportPanel()->isAncestorOf(widget))
            return Region::exportPanel;
        if (inspector->isAncestorOf(widget))
            return Region::cards;
        return Region::elsewhere;
    }

    // Every widget of the window Tab should stop at now.
    QList<QWidget *> tabStops() const
    {
        QList<QWidget *> stops;
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            if (widget->window() == window.get() && takesTabFocus(widget))
                stops.append(widget);
        }
        return stops;
    }
};

class WindowTabOrder
    : public KeyboardNavigationTest
    , public ::testing::WithParamInterface<WindowCase>
{ };

TEST_P(WindowTabOrder, ReachesEveryControlOnceInReadingOrder)
{
    open(GetParam());
    // From no focus, Tab starts at the window's first control.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    press(Qt::Key_Tab);
    QWidget *start = QApplication::focusWidget();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(regionOf(start), Region::toolbar) << describe(start);

    // A first lap lets the segmented pickers settle on their one stop each, as Qt's button groups do.
    ASSERT_FALSE(lap(start, Qt::Key_Tab).isEmpty()) << "Tab never comes back";
    const QList<QWidget *> visited = lap(start, Qt::Key_Tab);
    ASSERT_FALSE(visited.isEmpty()) << "Tab never comes back";

    // Every control once.
    const QList<QWidget *> stops = tabStops();
    for (QWidget *stop : stops)
        EXPECT_EQ(visited.count(stop), 1) << describe(stop);
    EXPECT_EQ(visited.size(), stops.size());
    // The sliders among them.
    int sliders = 0;
    for (AlwaysVisibleSlider *slider : window->findChildren<AlwaysVisibleSlider *>()) {
        if (slider->window() != window.get() || !slider->isVisible() || !slider->isEnabled())
            continue;
        ++sliders;
        EXPECT_TRUE(visited.contains(slider)) << "the slider of " << slider->title().toStdString();
    }
    EXPECT_GE(sliders, GetParam().caption ? 2 : 1);

    // From the sidebar on: the sidebar, the preview's controls, the cards, the export panel, then
    // the toolbar (first from the window's start, last in the lap).
    const auto firstInSidebar = std::find_if(visited.begin(), visited.end(),
                                             [this](QWidget *widget) { return regionOf(widget) == Region::sidebar; });
    ASSERT_NE(firstInSidebar, visited.end());
    QList<QWidget *> cycle(firstInSidebar, visited.end());
    cycle.append(QList<QWidget *>(visited.begin(), firstInSidebar));
    for (qsizetype index = 1; index < cycle.size(); ++index) {
        const Region before = regionOf(cycle[index - 1]);
        const Region after = regionOf(cycle[index]);
        EXPECT_NE(after, Region::elsewhere) << describe(cycle[index]);
        EXPECT_LE(before, after) << describe(cycle[index - 1]) << " (" << regionName(before) << ") before "
                                 << describe(cycle[index]) << " (" << regionName(after) << ")";
    }

    // The cards top to bottom, a row's controls from left to right.
    QWidget *stack = &cards();
    const QWidget *previous = nullptr;
    for (QWidget *widget : std::as_const(cycle)) {
        if (!stack->isAncestorOf(widget))
            continue;
        if (previous) {
            const QRect a(previous->mapTo(stack, QPoint()), previous->size());
            const QRect b(widget->mapTo(stack, QPoint()), widget->size());
            const bool sameRow = a.top() <= b.bottom() && b.top() <= a.bottom();
            EXPECT_TRUE(sameRow ? b.left() > a.left() : b.top() > a.top())
                << describe(previous) << " before " << describe(widget);
        }
        previous = widget;
    }

    // Shift+Tab walks the same lap backwards.
    QList<QWidget *> backwards = lap(start, Qt::Key_Backtab);
    ASSERT_EQ(backwards.size(), visited.size());
    // Both laps end at the start.
    std::reverse(backwards.begin(), backwards.end() - 1);
    EXPECT_TRUE(backwards == visited) << "Shift+Tab is not Tab reversed";
}

INSTANTIATE_TEST_SUITE_P(States, WindowTabOrder,
                         ::testing::Values(WindowCase{"TwoPhotosCaptionAndLogo", 2, true, true},
                                           WindowCase{"OnePhotoWithoutCaptionOrLogo", 1, false, false}),
                         [](const ::testing::TestParamInfo<WindowCase> &param) {
                             return std::string(param.param.name);
                         });

TEST_P(WindowTabOrder, AScrollAreaIsAStopOnlyWhenNoControlInsideItIs)
{
    open(GetParam());
    const QList<QWidget *> stops = tabStops();
    for (QAbstractScrollArea *area : window->findChildren<QAbstractScrollArea *>()) {
        if (!stops.contains(area))
            continue;
        for (const QWidget *stop : stops)
            EXPECT_FALSE(stop != area && area->isAncestorOf(stop)) << describe(area) << " around " << describe(stop);
    }
    // Tab reaches the cards control by control, scrolling each into view.
    EXPECT_FALSE(stops.contains(view().inspector()->scrollArea()));
}

// A focus indication a person sees: pixels the focus paints in a colour that the unfocused
// control shows nowhere near them (a colour difference, CIE 1976 ΔE, of at least newColorDifference
// from each pixel around them). A frame that only takes the colour of the fill beside it, or a fill
// a shade lighter, changes pixels without showing anything new.
constexpr double newColorDifference = 25;
// A 2-pixel ring round the slider's 16-pixel thumb shows some 90 such pixels.
constexpr int visiblePixels = 40;
// Around the control: a ring may lie just outside it.
constexpr int ringMargin = 4;

int pixelsInANewColor(const QImage &focusedImage, const QImage &unfocusedImage)
{
    const QImage focused = focusedImage.convertToFormat(QImage::Format_RGB32);
    const QImage unfocused = unfocusedImage.convertToFormat(QImage::Format_RGB32);
    if (focused.size() != unfocused.size())
        return 0;
    int count = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            const QColor color = focused.pixelColor(x, y);
            bool seen = false;
            for (int dy = -1; dy <= 1 && !seen; ++dy) {
                for (int dx = -1; dx <= 1 && !seen; ++dx) {
                    const QPoint around(x + dx, y + dy);
                    seen = unfocused.rect().contains(around)
                        && Support::colorDifference(color, unfocused.pixelColor(around)) < newColorDifference;
                }
            }
            count += seen ? 0 : 1;
        }
    }
    return count;
}

// One state of the window in one appearance.
struct FocusCase
{
    const char *name;
    WindowCase window;
    AppearancePreference appearance;
};

void PrintTo(const FocusCase &c, std::ostream *os)
{
    *os << c.name;
}

class FocusVisibility
    : public KeyboardNavigationTest
    , public ::testing::WithParamInterface<FocusCase>
{
protected:
    QString originalStyle = QApplication::style()->name();
    std::unique_ptr<AppearanceController> appearance;

    // The style and palette the application gives itself.
    FocusVisibility()
    {
        AppearanceEnvironment environment;
        environment.readDesktopColorScheme = [] { return std::optional<DesktopColorScheme>(); };
        environment.followDesktopChanges = false;
        process.preferences.setAppearancePreference(GetParam().appearance);
        appearance = std::make_unique<AppearanceController>(process.preferences, environment);
        QCoreApplication::sendPostedEvents();
    }

    ~FocusVisibility() override
    {
        window.reset();
        appearance.reset();
        Support::applyApplicationPalette(QPalette());
        QApplication::setStyle(QStyleFactory::create(originalStyle));
    }
};

TEST_P(FocusVisibility, EveryTabStopLooksDifferentWithTheFocus)
{
    open(GetParam().window);
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    press(Qt::Key_Tab);
    QWidget *start = QApplication::focusWidget();
    ASSERT_NE(start, nullptr);
    // A first lap lets the segmented pickers settle on their one stop each.
    ASSERT_FALSE(lap(start, Qt::Key_Tab).isEmpty()) << "Tab never comes back";

    qsizetype visited = 0;
    for (int step = 0; step < 200; ++step) {
        QWidget *stop = QApplication::focusWidget();
        ASSERT_NE(stop, nullptr);
        QWidget *parent = stop->parentWidget();
        const QRect area = stop->geometry().adjusted(-ringMargin, -ringMargin, ringMargin, ringMargin) & parent->rect();
        const QImage focused = parent->grab(area).toImage();
        stop->clearFocus();
        const QImage unfocused = parent->grab(area).toImage();
        stop->setFocus(Qt::TabFocusReason);
        EXPECT_GE(pixelsInANewColor(focused, unfocused), visiblePixels) << describe(stop);
        ++visited;
        press(Qt::Key_Tab);
        if (QApplication::focusWidget() == start)
            break;
    }
    EXPECT_EQ(QApplication::focusWidget(), start) << "Tab never comes back";
    EXPECT_EQ(visited, tabStops().size());
}

INSTANTIATE_TEST_SUITE_P(
    States, FocusVisibility,
    ::testing::Values(FocusCase{"LightTwoPhotosCaptionAndLogo", {"", 2, true, true}, AppearancePreference::light},
                      FocusCase{"DarkTwoPhotosCaptionAndLogo", {"", 2, true, true}, AppearancePreference::dark},
                      FocusCase{
                          "LightOnePhotoWithoutCaptionOrLogo", {"", 1, false, false}, AppearancePreference::light},
                      FocusCase{"DarkOnePhotoWithoutCaptionOrLogo", {"", 1, false, false}, AppearancePreference::dark}),
    [](const ::testing::TestParamInfo<FocusCase> &param) { return std::string(param.param.name); });

// Tab from the window's first control until `target` has the focus.
bool tabTo(const QWidget *target)
{
    for (int step = 0; step < 200; ++step) {
        if (QApplication::focusWidget() == target)
            return true;
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Tab);
    }
    return false;
}

TEST_F(KeyboardNavigationTest, ArrowKeysMoveTheWidthSliderAndEachStepReachesTheRecipe)
{
    open({"OnePhoto", 1, true, false});
    ASSERT_TRUE(tabTo(cards().widthSlider()->slider()));
    const double width = view().session().activeRecipe().borderWidth;
    press(Qt::Key_Right);
    EXPECT_EQ(view().session().activeRecipe().borderWidth, width + 1);
    press(Qt::Key_PageUp);
    EXPECT_EQ(view().session().activeRecipe().borderWidth, width + 31);
    press(Qt::Key_Home);
    EXPECT_EQ(view().session().activeRecipe().borderWidth, 0);
    EXPECT_EQ(cards().widthSlider()->field()->text(), QStringLiteral("0"));
}

// A popover of the inspector and the button that opens it.
struct PopoverCase
{
    const char *name;
    std::function<QAbstractButton *(InspectorCards &)> button;
    std::function<AnchoredPopover *(InspectorCards &)> popover;
};

void PrintTo(const PopoverCase &c, std::ostream *os)
{
    *os << c.name;
}

class PopoverTabOrder
    : public KeyboardNavigationTest
    , public ::testing::WithParamInterface<PopoverCase>
{ };

TEST_P(PopoverTabOrder, TabReachesEachSliderBeforeItsFieldAndTheArrowsMoveIt)
{
    open({"OnePhotoWithLogo", 1, true, true});
    QAbstractButton *button = GetParam().button(cards());
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(tabTo(button));
    press(Qt::Key_Space);
    AnchoredPopover *popover = GetParam().popover(cards());
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover->isVisible(); }));
    ASSERT_EQ(QApplication::activePopupWidget(), popover);
    ASSERT_TRUE(popover->isAncestorOf(QApplication::focusWidget()));

    const QList<PreciseSlider *> rows = popover->findChildren<PreciseSlider *>();
    ASSERT_FALSE(rows.isEmpty());
    QList<QWidget *> visited;
    QWidget *start = QApplication::focusWidget();
    for (int step = 0; step < 100; ++step) {
        press(Qt::Key_Tab);
        visited.append(QApplication::focusWidget());
        if (visited.last() == start)
            break;
    }
    ASSERT_EQ(visited.last(), start) << "Tab leaves the popover or never comes back";
    for (PreciseSlider *row : rows) {
        const qsizetype slider = visited.indexOf(row->slider());
        EXPECT_GE(slider, 0) << row->title().toStdString();
        // The lap ends where it started: the entry after its last is its first.
        EXPECT_EQ(visited.indexOf(row->field()), (slider + 1) % visited.size()) << row->title().toStdString();
    }

    // The last row's slider moves with the arrow keys, through the row's write.
    PreciseSlider *last = rows.last();
    ASSERT_TRUE(tabTo(last->slider()));
    const double before = last->value();
    press(before > last->range().lower ? Qt::Key_Left : Qt::Key_Right);
    EXPECT_NEAR(std::abs(last->value() - before), last->step(), 1e-9);
    EXPECT_TRUE(popover->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Popovers, PopoverTabOrder,
    ::testing::Values(PopoverCase{"AdvancedCaption",
                                  [](InspectorCards &c) -> QAbstractButton * { return c.advancedCaptionButton(); },
                                  [](InspectorCards &c) { return c.advancedCaptionButton()->popover(); }},
                      PopoverCase{"FrameColor", [](InspectorCards &c) { return c.frameColorPicker()->swatchButton(); },
                                  [](InspectorCards &c) { return c.frameColorPicker()->popover(); }},
                      PopoverCase{"AdvancedLogo",
                                  [](InspectorCards &c) -> QAbstractButton * {
                                      auto *card = qobject_cast<LogoCard *>(c.logoCard());
                                      return card ? card->advancedButton() : nullptr;
                                  },
                                  [](InspectorCards &c) {
                                      return qobject_cast<LogoCard *>(c.logoCard())->advancedButton()->popover();
                                  }}),
    [](const ::testing::TestParamInfo<PopoverCase> &param) { return std::string(param.param.name); });

} // namespace
} // namespace Tessary
