/*
 * Checks an inline colour editor on its own, then the picker that shows the same editor in a
 * popover. Tests drive it the way a user would, through swatch clicks, slider writes and typed
 * numbers, and read the result from signal spies and from the editor's own state. Colours set by
 * code take a second path, which has to update the display without emitting an edit. Components
 * are stored as fractions from 0 to 1 and shown on a 0 to 255 scale, so many checks compare stored
 * doubles exactly to catch a value that was rounded for display and written back.
 */
#include "Features/Shell/Inspector/KelvraColorPicker.h"

#include "Features/Shell/Inspector/InlineColorEditor.h"
#include "Shared/UI/AlwaysVisibleSlider.h"
#include "Shared/UI/AnchoredPopover.h"
#include "Shared/UI/Palette.h"
#include "Shared/UI/PreciseSlider.h"
#include "Support/LocaleGuard.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using namespace Tessary;

namespace {

RGBAColor withAlpha(RGBAColor color, double alpha)
{
    color.alpha = alpha;
    return color;
}

// Returns the index of every checked button, not just the first, so comparing with a one-element
// list also proves that no other swatch is marked.
QList<int> markedSwatches(const InlineColorEditor &editor)
{
    QList<int> marked;
    for (qsizetype i = 0; i < editor.swatchButtons().size(); ++i) {
        if (editor.swatchButtons().at(i)->isChecked())
            marked.append(int(i));
    }
    return marked;
}

// Needs at least one recorded signal, because last() on an empty spy is invalid. Callers assert
// the count first.
RGBAColor lastEdit(const QSignalSpy &spy)
{
    return spy.last().at(0).value<RGBAColor>();
}

// Selecting everything first makes the first key replace the old number instead of adding to it.
// The text is not committed here; the caller sends Return for that.
void typeInto(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

class EditorTest : public testing::Test
{
protected:
    // As a fixture member it is in force before a test body builds its editor and until the test
    // ends. Typed text such as "25.5" relies on the period being the decimal separator.
    Tessary::Test::LocaleGuard m_locale{QLocale(QLocale::English, QLocale::UnitedStates)};
};

// ---- Swatches ---------------------------------------------------------------------------------

struct MarkCase
{
    // Doubles as the suffix of the generated test name, so it must be unique within the suite and
    // made of letters and digits.
    const char *name;
    RGBAColor color;
    QList<int> marked;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MarkCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const MarkCase &c, std::ostream *os)
{
    *os << c.name;
}

class SwatchMarking
    : public EditorTest
    , public testing::WithParamInterface<MarkCase>
{ };

TEST_P(SwatchMarking, MarksOnlyAnExactMatchOfAllFourComponents)
{
    const MarkCase &c = GetParam();
    // The colour arrives through the constructor, so this covers the initial marking without any
    // setColor() call.
    InlineColorEditor editor("Frame color", c.color);
    EXPECT_EQ(markedSwatches(editor), c.marked);
}

// The negative zero case passes because -0.0 == 0.0 as doubles; comparing bit patterns or printed
// text would leave black unmarked. The half alpha case repeats the orange row with a single
// component changed.
INSTANTIATE_TEST_SUITE_P(
    InlineColorEditor, SwatchMarking,
    testing::Values(MarkCase{"White", RGBAColor::white(), {4}}, MarkCase{"Black", RGBAColor::black(), {0}},
                    MarkCase{"DarkGray", {0.18, 0.18, 0.2, 1}, {1}}, MarkCase{"Orange", {0.88, 0.34, 0.13, 1}, {6}},
                    MarkCase{"HalfAlphaMarksNone", {0.88, 0.34, 0.13, 0.5}, {}},
                    // 46/255 is what the dark gray's 0.18 shows as, but not what it is.
                    MarkCase{"ByteScaleNeighbourMarksNone", {46.0 / 255, 46.0 / 255, 51.0 / 255, 1}, {}},
                    MarkCase{"NegativeZeroIsZero", {-0.0, -0.0, -0.0, 1}, {0}}),
    [](const testing::TestParamInfo<MarkCase> &param) { return std::string(param.param.name); });

TEST_F(EditorTest, SwatchesAreThePaletteInOrderWithTheirLabels)
{
    InlineColorEditor editor("Frame color", RGBAColor::white());
    const QList<RGBAColor> &palette = Palette::swatches();
    ASSERT_EQ(editor.swatchButtons().size(), palette.size());
    EXPECT_EQ(editor.swatchButtons().at(4)->accessibleName(), "Use red 255, green 255, blue 255");
    EXPECT_EQ(editor.swatchButtons().at(0)->accessibleName(), "Use red 0, green 0, blue 0");
    // Two rows of eight, 28 across, 9 apart.
    editor.show();
    // Positions are read after show(), since a Qt layout places its children when the widget is
    // shown.
    const QRect first = editor.swatchButtons().at(0)->geometry();
    const QRect second = editor.swatchButtons().at(1)->geometry();
    // Index 8 opens the second row, so it shares the left edge of index 0 and lies one pitch, 28 +
    // 9 = 37, below it.
    const QRect ninth = editor.swatchButtons().at(8)->geometry();
    EXPECT_EQ(first.size(), QSize(28, 28));
    EXPECT_EQ(second.left() - first.left(), 28 + 9);
    EXPECT_EQ(ninth.top() - first.top(), 28 + 9);
    EXPECT_EQ(ninth.left(), first.left());
    EXPECT_EQ(editor.width(), InlineColorEditor::editorWidth);
    EXPECT_EQ(first.left(), InlineColorEditor::padding);
}

TEST_F(EditorTest, SwatchPressWritesTheSwatchAndMakesTheColourOpaque)
{
    // Starts at alpha 0.4 so that the alpha of 1 checked below can only come from the swatch.
    InlineColorEditor editor("Frame color", {0.5, 0.5, 0.5, 0.4});
    QSignalSpy spy(&editor, &InlineColorEditor::colorEdited);
    editor.swatchButtons().at(10)->click();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(lastEdit(spy), Palette::swatches().at(10));
    EXPECT_EQ(lastEdit(spy).alpha, 1);
    EXPECT_EQ(markedSwatches(editor), QList<int>{10});
    EXPECT_TRUE(editor.swatchButtons().at(10)->isChecked()) << "a press never unmarks its own swatch";
    EXPECT_EQ(editor.redRow()->field()->text(), "31"); // 0.12 × 255 = 30.6
}

// ---- Channels ---------------------------------------------------------------------------------

TEST_F(EditorTest, DraggingRedKeepsTheOtherComponents)
{
    // Green and blue are off the byte scale: 0.56 × 255 = 142.8 and 0.55 × 255 = 140.25. If a red
    // edit rebuilt them from the shown numbers, the exact comparisons below would fail.
    const RGBAColor teal = Palette::swatches().at(9); // 0.1, 0.56, 0.55
    InlineColorEditor editor("Frame color", withAlpha(teal, 1));
    QSignalSpy spy(&editor, &InlineColorEditor::colorEdited);
    editor.redRow()->slider()->setValue(104, 200); // 48 % of the track
    ASSERT_EQ(spy.count(), 1);
    const RGBAColor edited = lastEdit(spy);
    // 0.48 × 255 = 122.4, which rounds to step 122.
    EXPECT_EQ(edited.red, 122.0 / 255) << "a drag lands on a whole step of 1/255";
    EXPECT_EQ(edited.green, teal.green);
    EXPECT_EQ(edited.blue, teal.blue);
    EXPECT_EQ(edited.alpha, teal.alpha);
    EXPECT_TRUE(markedSwatches(editor).isEmpty());

    // Back to exactly the swatch's red: marked again. 0.1 is no multiple of 1/255, so only the
    // field can get there.
    typeInto(editor.redRow()->field(), "25.5");
    QTest::keyClick(editor.redRow()->field(), Qt::Key_Return);
    // 25.5 / 255 gives 0.1 again. The comparison is exact, so snapping the typed value to a whole
    // step would break both this and the marking.
    EXPECT_EQ(editor.color().red, teal.red);
    EXPECT_EQ(markedSwatches(editor), QList<int>{9});
}

TEST_F(EditorTest, ChannelRowsKeepAlpha)
{
    InlineColorEditor editor("Text color", {0.2, 0.4, 0.6, 0.5});
    QSignalSpy spy(&editor, &InlineColorEditor::colorEdited);
    editor.greenRow()->writeSliderValue(1);
    editor.blueRow()->writeSliderValue(0);
    ASSERT_EQ(spy.count(), 2);
    // The blue edit still carries green 1 from the edit before it, so successive edits build on
    // the current colour and not on the one passed to the constructor.
    EXPECT_EQ(lastEdit(spy), (RGBAColor{0.2, 1, 0, 0.5}));
}

struct TypedCase
{
    const char *name;
    const char *typed;
    // The red component expected after the commit, from 0 to 1 and not rounded to a byte step.
    double stored;
    // The field text after the commit, which is rounded: 100.4 is stored as 100.4 / 255 but reads
    // "100".
    const char *shown;
};

void PrintTo(const TypedCase &c, std::ostream *os)
{
    *os << c.name;
}

class TypedChannel
    : public EditorTest
    , public testing::WithParamInterface<TypedCase>
{ };

TEST_P(TypedChannel, DividesBy255AndClampsWithoutSnapping)
{
    const TypedCase &c = GetParam();
    // Red starts at 0.5, so input that is rejected can be told from input clamped to 0 or 1.
    InlineColorEditor editor("Frame color", {0.5, 0.25, 0.75, 1});
    editor.show();
    typeInto(editor.redRow()->field(), QString::fromUtf8(c.typed));
    QTest::keyClick(editor.redRow()->field(), Qt::Key_Return);
    EXPECT_EQ(editor.color(), (RGBAColor{c.stored, 0.25, 0.75, 1}));
    // Committing rewrites the field from the stored value, so "300" turns into "255" and rejected
    // text gives way to the previous number.
    EXPECT_EQ(editor.redRow()->field()->text(), QString::fromUtf8(c.shown));
}

// 300 / 255 is about 1.18 and clamps to 1. "nan" has its own case because number parsers may
// accept it; here it must act like unreadable text and keep 0.5, shown as 127.5 rounded up to 128.
INSTANTIATE_TEST_SUITE_P(InlineColorEditor, TypedChannel,
                         testing::Values(TypedCase{"Within", "128", 128.0 / 255, "128"},
                                         TypedCase{"Fraction", "100.4", 100.4 / 255, "100"},
                                         TypedCase{"Above", "300", 1, "255"}, TypedCase{"Below", "-20", 0, "0"},
                                         TypedCase{"NotANumber", "nan", 0.5, "128"},
                                         TypedCase{"Unparseable", "red", 0.5, "128"}),
                         [](const testing::TestParamInfo<TypedCase> &param) { return std::string(param.param.name); });

TEST_F(EditorTest, FieldShowsStoredChannelsOnTheByteScale)
{
    InlineColorEditor editor("Frame color", {0.18, 1, 0, 1});
    EXPECT_EQ(editor.redRow()->field()->text(), "46");
    EXPECT_EQ(editor.greenRow()->field()->text(), "255");
    EXPECT_EQ(editor.blueRow()->field()->text(), "0");
    EXPECT_EQ(editor.redRow()->title(), "Red");
    EXPECT_EQ(editor.greenRow()->title(), "Green");
    EXPECT_EQ(editor.blueRow()->title(), "Blue");
    EXPECT_TRUE(editor.redRow()->suffix().isEmpty());
}

TEST_F(EditorTest, SettingTheColourWritesNothing)
{
    InlineColorEditor editor("Frame color", RGBAColor::white());
    QSignalSpy spy(&editor, &InlineColorEditor::colorEdited);
    editor.setColor({0.3, 0.3, 0.3, 0.5});
    editor.setColor(Palette::swatches().at(3));
    // Silence here lets an owner answer an edit by setting the colour again without starting a
    // loop.
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_EQ(markedSwatches(editor), QList<int>{3});
    // value() is the stored fraction; taken from the byte scale it would be 184 / 255, since 0.72
    // × 255 = 183.6.
    EXPECT_EQ(editor.redRow()->value(), 0.72);
}

TEST_F(EditorTest, DoneAndReturnAskToDismiss)
{
    InlineColorEditor editor("Frame color", RGBAColor::white());
    editor.show();
    QSignalSpy spy(&editor, &InlineColorEditor::dismissRequested);
    EXPECT_TRUE(editor.doneButton()->isDefault());
    editor.doneButton()->click();
    EXPECT_EQ(spy.count(), 1);

    // Return in a channel field commits the number, then dismisses.
    QSignalSpy edits(&editor, &InlineColorEditor::colorEdited);
    typeInto(editor.blueRow()->field(), "51");
    QTest::keyClick(editor.blueRow()->field(), Qt::Key_Return);
    EXPECT_EQ(spy.count(), 2);
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(lastEdit(edits).blue, 51.0 / 255);

    // Key_Enter is the keypad key, distinct from Key_Return. It has to dismiss even while a
    // swatch, not a field, receives it.
    QTest::keyClick(editor.swatchButtons().at(0), Qt::Key_Enter);
    EXPECT_EQ(spy.count(), 3);
}

// ---- The picker -------------------------------------------------------------------------------

class PickerTest : public EditorTest
{
protected:
    void SetUp() override
    {
        m_window.resize(420, 300);
        auto *layout = new QVBoxLayout(&m_window);
        // The window owns the picker through the parent link, so the fixture needs no teardown for
        // this raw pointer.
        m_picker = new KelvraColorPicker("Frame color", RGBAColor::white(), &m_window);
        layout->addWidget(m_picker);
        layout->addStretch();
        m_window.move(100, 100);
        m_window.show();
        // A failed assertion in SetUp() keeps the test body from running, so no test works on a
        // window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }

    QWidget m_window;
    KelvraColorPicker *m_picker = nullptr;
};

TEST_F(PickerTest, SwatchIsNamedAfterTheTitleWithTheColourAsValue)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(m_picker->swatchButton());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Choose frame color");
    EXPECT_EQ(accessible->text(QAccessible::Value), "red 255, green 255, blue 255");
    // The interface fetched earlier is used again, so its value must be read live. 0.5 × 255 =
    // 127.5 is spoken as 128, and alpha is left out.
    m_picker->setColor({0.5, 0, 1, 0.3});
    EXPECT_EQ(accessible->text(QAccessible::Value), "red 128, green 0, blue 255");

    KelvraColorPicker caption("Text color", RGBAColor::black());
    EXPECT_EQ(caption.swatchButton()->accessibleName(), "Choose text color");
    EXPECT_EQ(caption.titleLabel()->text(), "Text color");
    // Plain text keeps QLabel from guessing the format and rendering a title that contains markup.
    EXPECT_EQ(caption.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(caption.swatchButton()->size(), QSize(72, 26));
}

TEST_F(PickerTest, PressingTheSwatchTogglesTheEditor)
{
    QSignalSpy spy(m_picker, &KelvraColorPicker::presentedChanged);
    EXPECT_FALSE(m_picker->isPresented());
    QTest::mouseClick(m_picker->swatchButton(), Qt::LeftButton);
    EXPECT_TRUE(m_picker->isPresented());
    EXPECT_TRUE(m_picker->popover()->isVisible());
    EXPECT_EQ(m_picker->popover()->contentWidget(), m_picker->editor());
    m_picker->editor()->doneButton()->click();
    EXPECT_FALSE(m_picker->isPresented());
    EXPECT_FALSE(m_picker->popover()->isVisible());
    // One signal for opening and one for closing.
    EXPECT_EQ(spy.count(), 2);

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(m_picker->swatchButton());
    // Assistive technology presses the button through this action, so it must open the editor just
    // as a mouse click does.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(m_picker->isPresented());
    QTest::keyClick(m_picker->editor()->redRow()->field(), Qt::Key_Escape);
    EXPECT_FALSE(m_picker->isPresented()) << "Escape closes the popover, not the window's shortcut";

    m_picker->setPresented(true);
    QTest::keyClick(m_picker->editor()->greenRow()->field(), Qt::Key_Return);
    EXPECT_FALSE(m_picker->isPresented()) << "Return is the popover's default action";
}

TEST_F(PickerTest, EditsReachTheOwnerAsTheyHappenAndSettingNeverWritesBack)
{
    QSignalSpy spy(m_picker, &KelvraColorPicker::colorEdited);
    m_picker->setPresented(true);
    m_picker->editor()->swatchButtons().at(6)->click();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(lastEdit(spy), Palette::swatches().at(6));
    EXPECT_EQ(m_picker->color(), Palette::swatches().at(6));
    m_picker->editor()->greenRow()->writeSliderValue(0);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(lastEdit(spy).green, 0);
    EXPECT_TRUE(m_picker->isPresented()) << "editing keeps the popover open";

    m_picker->setColor(RGBAColor::black());
    // The count stays at 2 although the colour changed: setColor() travels down to the editor and
    // its marks but never back up as an edit.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(m_picker->editor()->color(), RGBAColor::black());
    EXPECT_EQ(markedSwatches(*m_picker->editor()), QList<int>{0});
}

TEST_F(PickerTest, EditorOpensTowardsTheTrailingSideOnScreen)
{
    m_window.resize(200, 120);
    m_window.move(0, 0);
    // Lets pending resize and move events run before the swatch position is measured.
    QTest::qWait(0);
    m_picker->setPresented(true);
    // Mapped to global coordinates because the popover's geometry is compared on the screen, not
    // inside the window.
    const QRect anchor(m_picker->swatchButton()->mapToGlobal(QPoint(0, 0)), m_picker->swatchButton()->size());
    const QRect placed = m_picker->popover()->geometry();
    const QRect available = m_picker->screen()->availableGeometry();
    // QRect::right() is left + width - 1, hence the + 1 for the first pixel past the swatch.
    // Without enough room the placement check below would mean nothing, so the test stops here.
    ASSERT_LE(anchor.right() + 1 + placed.width(), available.right()) << "the screen leaves room on the trailing side";
    EXPECT_GT(placed.left(), anchor.right());
    EXPECT_TRUE(available.contains(placed));
}

TEST_F(PickerTest, AddsNoEscapeShortcut)
{
    m_picker->setPresented(true);
    // Searched while the popover is open, so a shortcut installed on opening would be found too.
    for (const QShortcut *shortcut : m_window.findChildren<QShortcut *>()) {
        EXPECT_FALSE(shortcut->key().matches(QKeySequence(Qt::Key_Escape)) == QKeySequence::ExactMatch);
    }
}

TEST_F(PickerTest, ReplacingThePickerClosesItsEditor)
{
    m_picker->setPresented(true);
    QPointer<AnchoredPopover> popover = m_picker->popover();
    // Deleting a child also removes it from its parent, so the window will not delete it a second
    // time.
    delete m_picker;
    // The QPointer is null straight after the delete, so the popover goes with the picker and not
    // later from the event loop.
    EXPECT_TRUE(popover.isNull());
}

} // namespace
