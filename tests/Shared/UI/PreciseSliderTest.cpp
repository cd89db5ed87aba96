/*
 * Drives a row made of a title, a slider, a number field and a suffix, and checks which values it
 * reports through valueEdited. Pointer, key and accessibility edits of the slider are snapped to
 * the step and then clamped, while typed text is divided by the multiplier and clamped but keeps
 * its fraction. Values set by the program emit nothing, and one above the range widens the
 * slider's upper end until a smaller value replaces it. Other cases build the slider alone to
 * check its mapping, steps and focus ring without the row's snapping. Tests on the row's fixture
 * run in US English, since the expected texts depend on the decimal and grouping signs.
 */
#include "Shared/UI/PreciseSlider.h"

#include "Shared/UI/AlwaysVisibleSlider.h"
#include "Shared/UI/Palette.h"
#include "Support/AppearanceTestSupport.h"
#include "Support/LocaleGuard.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>

using namespace Tessary;

namespace {

// The rows of the inspector and the colour editor that the cases use.
struct Row
{
    ClosedRange range;
    // Step and range are in the stored value's unit, not the displayed one: opacity's 0.01 is one
    // percent on screen.
    double step;
    const char *suffix;
    // The field shows the value times this and divides what is typed by it: 0.25 with 100 shows
    // "25", and typing "50" stores 0.5.
    double multiplier;
    // Fraction digits shown. They round the text only; the stored value keeps its full precision.
    int digits;
};

constexpr Row pixels{{0, 600}, 1, "px", 1, 0};
constexpr Row fontSize{{2, 60}, 0.5, "px", 1, 0};
constexpr Row opacity{{0, 1}, 0.01, "%", 100, 0};
// Step and multiplier are reciprocal here, so one slider step moves the displayed number by
// exactly 1.
constexpr Row channel{{0, 1}, 1.0 / 255, "", 255, 0};
constexpr Row percent{{0, 25}, 0.1, "%", 1, 1};
constexpr Row symmetric{{-10, 10}, 1, "", 1, 0};

// Without a parent the caller owns the row, which is why the tests wrap the result in a
// unique_ptr. The "Width" title is a fixed filler that a test replaces when the name matters.
PreciseSlider *makeRow(const Row &row, double value, QWidget *parent = nullptr)
{
    return new PreciseSlider("Width", value, row.range, row.step, QString::fromUtf8(row.suffix), row.multiplier,
                             row.digits, parent);
}

// Reads what the row reports: no report means nothing was written.
std::optional<double> written(const QSignalSpy &spy)
{
    if (spy.isEmpty())
        return std::nullopt;
    // More than one report for a single edit is a failure. The check is EXPECT, not ASSERT,
    // because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(spy.count(), 1);
    return spy.last().at(0).toDouble();
}

class PreciseSliderTest : public testing::Test
{
protected:
    // Being a fixture member, the guard is in place before the test body builds its row, so the
    // first text is already formatted with "." for decimals and "," for groups.
    Tessary::Test::LocaleGuard m_locale{QLocale(QLocale::English, QLocale::UnitedStates)};
};

// ---- Slider writes: snap to the step from zero, halves away from zero, then clamp ----------------

struct SliderCase
{
    const char *name;
    Row row;
    double value;
    // What the slider asks for, before the row snaps and clamps it.
    double proposed;
    std::optional<double> expected; // nullopt: nothing written
};

void PrintTo(const SliderCase &c, std::ostream *os)
{
    *os << c.name;
}

class SliderWrite
    : public PreciseSliderTest
    , public testing::WithParamInterface<SliderCase>
{ };

// Snapping counts steps from zero, not from the lower bound, and comes before the clamp. With the
// font size row 0.6 is 1.2 steps, which rounds to 1 step or 0.5, and the clamp then lifts it to 2.
TEST_P(SliderWrite, SnapsAndClamps)
{
    const SliderCase &c = GetParam();
    std::unique_ptr<PreciseSlider> row(makeRow(c.row, c.value));
    QSignalSpy spy(row.get(), &PreciseSlider::valueEdited);
    row->writeSliderValue(c.proposed);
    EXPECT_EQ(written(spy), c.expected);
    // Where nothing is written the row has to keep its starting value, so value_or falls back to
    // that.
    EXPECT_EQ(row->value(), c.expected.value_or(c.value));
    EXPECT_EQ(row->slider()->value(), row->value()) << "the slider shows the written value, not the proposal";
}

// Not a number fails every comparison, so a plain clamp cannot be relied on to catch it. The thumb
// cases below use it too, as a bound and as a value.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// Clamping alone would turn this into the upper bound, 600, so the row has to refuse it before it
// clamps.
constexpr double infinity = std::numeric_limits<double>::infinity();

// The half cases tell rounding rules apart: ties to even would turn 10.5 into 10 and -2.5 into -2,
// where 11 and -3 are expected. A channel proposal of 0.5 is 127.5 steps and becomes 128. At 700
// the range reaches up to 700, so a proposal of 800 clamps to the current value and nothing is
// reported; 100.2 snaps back to 100 with the same result.
INSTANTIATE_TEST_SUITE_P(PreciseSlider, SliderWrite,
                         testing::Values(SliderCase{"HalfRoundsUpAwayFromZero", pixels, 100, 10.5, 11},
                                         SliderCase{"HalfBelowRoundsUpToo", pixels, 100, 9.5, 10},
                                         SliderCase{"NegativeHalfRoundsAwayFromZero", symmetric, 0, -2.5, -3},
                                         SliderCase{"SnapsDownToWhole", fontSize, 20, 2.2, 2.0},
                                         SliderCase{"SnapsUpToHalf", fontSize, 20, 2.3, 2.5},
                                         SliderCase{"ClampsBelowTheLowerBound", fontSize, 20, 0.6, 2},
                                         SliderCase{"ClampsAboveTheUpperBound", pixels, 100, 612, 600},
                                         SliderCase{"ValueAboveRangeIsTheUpperEnd", pixels, 700, 800, std::nullopt},
                                         SliderCase{"BelowAWideValueIsWritten", pixels, 700, 350, 350},
                                         SliderCase{"ChannelLandsOnWholeSteps", channel, 0, 0.5, 128.0 / 255},
                                         SliderCase{"ChannelTopIsExactlyOne", channel, 0, 1, 1},
                                         SliderCase{"PercentLandsOnTenths", percent, 0, 3.04, 3.0},
                                         SliderCase{"EqualValueWritesNothing", pixels, 100, 100.2, std::nullopt},
                                         SliderCase{"NotANumberWritesNothing", pixels, 100, nan, std::nullopt},
                                         SliderCase{"InfinityWritesNothing", pixels, 100, infinity, std::nullopt}),
                         [](const testing::TestParamInfo<SliderCase> &param) { return std::string(param.param.name); });

TEST_F(PreciseSliderTest, DraggedChannelValuesAreWholeMultiplesOf255ths)
{
    std::unique_ptr<PreciseSlider> row(makeRow(channel, 0));
    for (int k = 0; k <= 255; ++k) {
        // An offset of 0.3 of a step is below half, so each proposal has to fall back to step k.
        // At k = 255 the proposal lies above 1 and still ends at 1.
        row->writeSliderValue((k + 0.3) / 255);
        // The comparison is exact, so the stored value has to equal k / 255.0 to the last bit;
        // multiplying k by an already rounded 1 / 255 may miss that.
        EXPECT_EQ(row->value(), k / 255.0) << k;
    }
}

// ---- Field writes: divide by the multiplier and clamp, never snap --------------------------------

struct FieldCase
{
    const char *name;
    Row row;
    double value;
    // Sent as key presses, not set as text, so the field treats it as the user's own edit.
    const char *typed;
    std::optional<double> expected; // nullopt: nothing written
    const char *shown; // the field's text afterwards
};

void PrintTo(const FieldCase &c, std::ostream *os)
{
    *os << c.name;
}

class FieldWrite
    : public PreciseSliderTest
    , public testing::WithParamInterface<FieldCase>
{ };

TEST_P(FieldWrite, DividesAndClampsWithoutSnapping)
{
    const FieldCase &c = GetParam();
    std::unique_ptr<PreciseSlider> row(makeRow(c.row, c.value));
    row->show();
    row->field()->setFocus();
    QSignalSpy spy(row.get(), &PreciseSlider::valueEdited);
    // With the old text selected the first key replaces it; otherwise the digits would be added to
    // the number already there.
    row->field()->selectAll();
    QTest::keyClicks(row->field(), QString::fromUtf8(c.typed));
    // An empty string sends no keys at all, so the selection is deleted by hand. Without this the
    // Empty case would only commit the untouched text.
    if (QString::fromUtf8(c.typed).isEmpty())
        QTest::keyClick(row->field(), Qt::Key_Backspace);
    // Return commits the edit; until then the typed text is only pending in the field.
    QTest::keyClick(row->field(), Qt::Key_Return);
    EXPECT_EQ(written(spy), c.expected);
    EXPECT_EQ(row->value(), c.expected.value_or(c.value));
    // The field is rewritten after the commit from the stored value. Typing "7.5" stores 0.075 but
    // shows "8", and "abc" gives way to the old "100".
    EXPECT_EQ(row->field()->text(), QString::fromUtf8(c.shown));
}

// "1,000" is read as a grouped thousand and clamped to 600. With the value at 700 the upper limit
// is 700 too: "650" is stored although it exceeds 600, while "800" clamps to the current 700 and
// so reports nothing. The infinite inputs are rejected, not clamped to an end of the range.
INSTANTIATE_TEST_SUITE_P(PreciseSlider, FieldWrite,
                         testing::Values(FieldCase{"OpacityPercent", opacity, 0.25, "50", 0.5, "50"},
                                         FieldCase{"OpacityKeepsEveryDigit", opacity, 0.25, "7.5", 0.075, "8"},
                                         FieldCase{"OpacityAboveRange", opacity, 0.25, "150", 1, "100"},
                                         FieldCase{"OpacityBelowRange", opacity, 0.25, "-5", 0, "0"},
                                         FieldCase{"ChannelNotSnapped", channel, 0, "128", 128.0 / 255, "128"},
                                         FieldCase{"ChannelAboveRange", channel, 0, "300", 1, "255"},
                                         FieldCase{"ChannelBelowRange", channel, 0.5, "-20", 0, "0"},
                                         FieldCase{"BelowAWideValue", pixels, 700, "650", 650, "650"},
                                         FieldCase{"AboveAWideValue", pixels, 700, "800", std::nullopt, "700"},
                                         FieldCase{"FractionNotSnapped", pixels, 100, "37.4", 37.4, "37"},
                                         FieldCase{"GroupedNumber", pixels, 100, "1,000", 600, "600"},
                                         FieldCase{"Unparseable", pixels, 100, "abc", std::nullopt, "100"},
                                         FieldCase{"Empty", pixels, 100, "", std::nullopt, "100"},
                                         FieldCase{"NotANumber", pixels, 100, "nan", std::nullopt, "100"},
                                         FieldCase{"Infinity", pixels, 100, "inf", std::nullopt, "100"},
                                         FieldCase{"NegativeInfinity", pixels, 100, "-inf", std::nullopt, "100"}),
                         [](const testing::TestParamInfo<FieldCase> &param) { return std::string(param.param.name); });

TEST_F(PreciseSliderTest, FieldReadsAndWritesInTheLocale)
{
    // Overrides the fixture's US locale and has to come before the row, whose first text is
    // checked. It is declared first, so it also outlives the row.
    Tessary::Test::LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    std::unique_ptr<PreciseSlider> row(makeRow(percent, 2.5));
    row->show();
    EXPECT_EQ(row->field()->text(), "2,5");
    EXPECT_EQ(row->slider()->displayValue(), "2,5 %");
    QSignalSpy spy(row.get(), &PreciseSlider::valueEdited);
    row->field()->setFocus();
    row->field()->selectAll();
    QTest::keyClicks(row->field(), "3,25");
    QTest::keyClick(row->field(), Qt::Key_Return);
    EXPECT_EQ(written(spy), 3.25);
    // 3.25 is exact in binary and therefore a true tie between 3.2 and 3.3. Only the text is
    // rounded; the report above carries the full 3.25.
    EXPECT_EQ(row->field()->text(), "3,2") << "ties to even";
}

TEST_F(PreciseSliderTest, CommittingUntouchedTextWritesNothing)
{
    // 0.075 shows "8": reading that back would store 0.08.
    std::unique_ptr<PreciseSlider> row(makeRow(opacity, 0.075));
    row->show();
    QSignalSpy spy(row.get(), &PreciseSlider::valueEdited);
    row->field()->setFocus();
    // Return and the loss of focus are two separate ways for a line edit to finish editing, so
    // both are tried. Neither may read the rounded text back into the value.
    QTest::keyClick(row->field(), Qt::Key_Return);
    row->field()->clearFocus();
    EXPECT_TRUE(spy.isEmpty());
    EXPECT_EQ(row->value(), 0.075);
}

// ---- Display ----------------------------------------------------------------------------------

struct DisplayCase
{
    const char *name;
    Row row;
    double value;
    const char *field;
    // Built from the field's text, a space and the suffix. The space stays when the suffix is
    // empty, hence expectations such as "46 ".
    const char *spoken; // the slider's accessibility value
};

void PrintTo(const DisplayCase &c, std::ostream *os)
{
    *os << c.name;
}

class Display
    : public PreciseSliderTest
    , public testing::WithParamInterface<DisplayCase>
{ };

// Display rounding differs from slider snapping: 2.5 shows "2" and 3.5 shows "4", whereas a slider
// proposal rounds halves away from zero. A channel of 0.18 is 45.9 on the byte scale and shows
// "46". Negative zero has to lose its sign, and 1200 is shown in full although the range ends at
// 600.
TEST_P(Display, ShowsTheScaledValueRoundedTiesToEven)
{
    const DisplayCase &c = GetParam();
    std::unique_ptr<PreciseSlider> row(makeRow(c.row, c.value));
    EXPECT_EQ(row->field()->text(), QString::fromUtf8(c.field));
    EXPECT_EQ(row->slider()->displayValue(), QString::fromUtf8(c.spoken));
}

INSTANTIATE_TEST_SUITE_P(PreciseSlider, Display,
                         testing::Values(DisplayCase{"OpacityAsPercent", opacity, 0.25, "25", "25 %"},
                                         DisplayCase{"ChannelOnTheByteScale", channel, 0.18, "46", "46 "},
                                         DisplayCase{"TieToEven", pixels, 2.5, "2", "2 px"},
                                         DisplayCase{"TieToEvenUp", pixels, 3.5, "4", "4 px"},
                                         DisplayCase{"OneDigit", percent, 3, "3.0", "3.0 %"},
                                         DisplayCase{"NegativeZero", symmetric, -0.0, "0", "0 "},
                                         DisplayCase{"Grouped", pixels, 1200, "1,200", "1,200 px"}),
                         [](const testing::TestParamInfo<DisplayCase> &param) {
                             // GoogleTest needs these names to be unique within the suite and made
                             // of ASCII letters, digits and underscores, so a new row's name has
                             // to keep to that.
                             return std::string(param.param.name);
                         });

TEST_F(PreciseSliderTest, RowShowsTitleAndSuffixAsPlainText)
{
    PreciseSlider row("<b>Width</b>", 1, {0, 10}, 1, "<i>px</i>", 1, 0);
    EXPECT_EQ(row.titleLabel()->text(), "<b>Width</b>");
    // A QLabel guesses the format by default and would render these tags as bold text; the plain
    // format keeps them as typed.
    EXPECT_EQ(row.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(row.suffixLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(row.field()->accessibleName(), "<b>Width</b>");
    // The row is neither shown nor resized here, so both widths have to be in place from
    // construction.
    EXPECT_EQ(row.field()->width(), PreciseSlider::fieldWidth);
    EXPECT_EQ(row.suffixLabel()->width(), PreciseSlider::suffixWidth);
    // The mask drops the vertical flags, so only the horizontal alignment is compared.
    EXPECT_EQ(row.field()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST_F(PreciseSliderTest, EmptySuffixKeepsItsColumn)
{
    std::unique_ptr<PreciseSlider> row(makeRow(channel, 0));
    row->resize(400, row->sizeHint().height());
    row->show();
    EXPECT_EQ(row->suffixLabel()->width(), PreciseSlider::suffixWidth);
    // QRect::right() is one less than the true edge, hence the + 1. Field edge, spacing and suffix
    // column have to add up to the full 400, so nothing lies to the right of the empty column.
    EXPECT_EQ(row->field()->geometry().right() + 1 + PreciseSlider::spacing + PreciseSlider::suffixWidth, 400);
}

// A row narrower than its ideal width (the inspector's narrowest column): the field gives way,
// never below the room of the widest number it can show, while the slider keeps its 70 and the
// suffix its column; a value above the range widens that room.
TEST_F(PreciseSliderTest, ANarrowRowShrinksTheFieldDownToItsWidestNumber)
{
    std::unique_ptr<PreciseSlider> row(makeRow(pixels, 120));
    // A lower bound for the field: the number's width in the field's own font plus the style's
    // frame on both sides.
    const auto roomFor = [&row](const QString &number) {
        const int frame = 2 * row->field()->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        return QFontMetrics(row->field()->font()).horizontalAdvance(number) + frame;
    };
    const auto showAtNarrowest = [&row] {
        // The minimum is asked for on every call because it depends on the value: the second call,
        // after 1200 is set, has to allow for a wider number.
        row->resize(row->minimumSizeHint().width(), row->sizeHint().height());
        row->show();
        // Lets the pending layout run; the widths read afterwards could otherwise still be the old
        // ones.
        QCoreApplication::processEvents();
    };
    showAtNarrowest();
    EXPECT_LT(row->field()->width(), PreciseSlider::fieldWidth);
    // The value is 120, yet the room is measured for "600", the widest number within the range, so
    // the field need not change its width while the slider moves.
    EXPECT_GE(row->field()->width(), roomFor("600"));
    EXPECT_GE(row->slider()->width(), 70);
    EXPECT_EQ(row->suffixLabel()->width(), PreciseSlider::suffixWidth);
    EXPECT_LE(row->suffixLabel()->geometry().right(), row->rect().right());

    row->setValue(1200);
    showAtNarrowest();
    EXPECT_GE(row->field()->width(), roomFor("1,200"));

    row->resize(400, row->sizeHint().height());
    QCoreApplication::processEvents();
    // Shrinking is not permanent: given enough width, the field returns to its full size.
    EXPECT_EQ(row->field()->width(), PreciseSlider::fieldWidth);
}

// ---- Programmatic updates -----------------------------------------------------------------------

TEST_F(PreciseSliderTest, SettingTheValueNeverWritesBack)
{
    std::unique_ptr<PreciseSlider> row(makeRow(pixels, 100));
    QSignalSpy rowSpy(row.get(), &PreciseSlider::valueEdited);
    // The slider is watched as well, because a signal from it counts as a user's edit and would
    // make the row snap and clamp a value that the program had set.
    QSignalSpy sliderSpy(row->slider(), &AlwaysVisibleSlider::valueEdited);
    // Off the step grid and above the range: shown as it is, not snapped or clamped.
    row->setValue(37.4);
    row->setValue(700);
    row->setRange({0, 25});
    row->setFractionDigits(1);
    EXPECT_TRUE(rowSpy.isEmpty());
    EXPECT_TRUE(sliderSpy.isEmpty());
    EXPECT_EQ(row->value(), 700);
    EXPECT_EQ(row->field()->text(), "700.0");
    // The new range ends at 25 but the value is still 700, so the slider's upper end follows the
    // value.
    EXPECT_EQ(row->slider()->range(), (ClosedRange{0, 700}));
}

TEST_F(PreciseSliderTest, SettingTheValueKeepsWhatTheUserIsTyping)
{
    std::unique_ptr<PreciseSlider> row(makeRow(pixels, 100));
    row->show();
    row->activateWindow();
    // The field can only hold the focus in an active window, and the focus is what marks the text
    // as being edited.
    ASSERT_TRUE(QTest::qWaitForWindowActive(row.get()));
    row->field()->setFocus();
    row->field()->selectAll();
    // No Return follows, so "25" stays uncommitted while the program changes the value beneath it.
    // The slider moves to 120 and the text is left alone.
    QTest::keyClicks(row->field(), "25");
    ASSERT_TRUE(row->field()->hasFocus());
    row->setValue(120);
    EXPECT_EQ(row->field()->text(), "25");
    EXPECT_EQ(row->slider()->value(), 120);
}

TEST_F(PreciseSliderTest, SliderRangeWidensToAValueAboveIt)
{
    std::unique_ptr<PreciseSlider> row(makeRow(pixels, 700));
    EXPECT_EQ(row->sliderRange(), (ClosedRange{0, 700}));
    EXPECT_EQ(row->slider()->normalizedValue(), 1);
    row->writeSliderValue(350);
    // Once the value is back inside the range, the widening is gone and the slider ends at 600
    // again. A value equal to the bound, as set next, does not widen it.
    EXPECT_EQ(row->sliderRange(), (ClosedRange{0, 600}));
    row->setValue(600);
    EXPECT_EQ(row->sliderRange(), (ClosedRange{0, 600}));
}

// ---- Pointer ----------------------------------------------------------------------------------

class PointerTest : public PreciseSliderTest
{
protected:
    // A row whose slider is `trackWidth` wide.
    void SetUp() override
    {
        m_row.reset(makeRow(pixels, 100));
        m_row->show();
        // Everything in the row except the slider. Adding it to the wanted track width gives the
        // slider exactly that width, provided the other parts keep theirs; the row is shown first
        // so that the widths measured are real.
        const int others = m_row->width() - m_row->slider()->width();
        m_row->resize(trackWidth + others, m_row->height());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_row.get()));
        // The pointer positions below are computed for this width, so a different one stops the
        // test here instead of producing wrong values later.
        ASSERT_EQ(m_row->slider()->width(), trackWidth);
    }

    // The thumb takes 16 of the 216, leaving 200 for its centre to move over. With a range of 600
    // each pixel is worth 3.
    static constexpr int trackWidth = 216; // travel 200

    // The height of 8 is the middle of the 16 high thumb row, where the slider accepts the
    // pointer.
    QPoint at(qreal x) const { return QPoint(int(x), 8); }

    std::unique_ptr<PreciseSlider> m_row;
};

TEST_F(PointerTest, PressSetsTheValueUnderThePointerAtOnce)
{
    QSignalSpy spy(m_row.get(), &PreciseSlider::valueEdited);
    // The 8 is half the thumb, where the travel begins: 100 of 200 pixels is half the range, so
    // 300.
    QTest::mousePress(m_row->slider(), Qt::LeftButton, {}, at(8 + 100)); // the track's middle
    EXPECT_EQ(written(spy), 300);
    QTest::mouseRelease(m_row->slider(), Qt::LeftButton, {}, at(8 + 100));
    EXPECT_EQ(spy.count(), 1) << "releasing writes nothing";
}

TEST_F(PointerTest, ThumbCentreFollowsThePointer)
{
    AlwaysVisibleSlider *slider = m_row->slider();
    QSignalSpy spy(m_row.get(), &PreciseSlider::valueEdited);
    QTest::mousePress(slider, Qt::LeftButton, {}, at(8 + 50));
    EXPECT_EQ(m_row->value(), 150);
    QTest::mouseMove(slider, at(8 + 150));
    EXPECT_EQ(m_row->value(), 450);
    QTest::mouseMove(slider, at(3));
    EXPECT_EQ(m_row->value(), 0) << "at or before half the thumb: the lower bound";
    // 214 less the 8 of half the thumb is 206, which is past the travel of 200 and held at the
    // upper bound.
    QTest::mouseMove(slider, at(trackWidth - 2));
    EXPECT_EQ(m_row->value(), 600) << "at or past the track's end: the upper bound";
    QTest::mouseRelease(slider, Qt::LeftButton, {}, at(trackWidth - 2));
    // One report for the press and one for each of the three moves; the release adds none.
    EXPECT_EQ(spy.count(), 4);
}

TEST_F(PointerTest, DragOnAWideValueMapsOntoTheWidenedRange)
{
    m_row->setValue(700);
    QTest::mousePress(m_row->slider(), Qt::LeftButton, {}, at(8 + 100));
    // The middle of the track is half of 700, not half of 600, because the widened range is the
    // one in force when the button goes down.
    EXPECT_EQ(m_row->value(), 350);
}

TEST_F(PointerTest, BelowTheThumbRowThePointerIsIgnored)
{
    QSignalSpy spy(m_row.get(), &PreciseSlider::valueEdited);
    // 19 lies below the 16 high thumb row but still inside the slider's 22, so the slider does
    // receive the press and has to turn it down itself. At this x a press higher up would give
    // 300.
    QTest::mousePress(m_row->slider(), Qt::LeftButton, {}, QPoint(108, 19));
    EXPECT_TRUE(spy.isEmpty());
}

struct PositionCase
{
    const char *name;
    ClosedRange range;
    // Measured from the slider's left edge, so half the thumb's width, 8 here, comes off before it
    // is divided by the travel.
    qreal position;
    qreal travel;
    double expected;
};

void PrintTo(const PositionCase &c, std::ostream *os)
{
    *os << c.name;
}

class PointerMapping : public testing::TestWithParam<PositionCase>
{ };

TEST_P(PointerMapping, MapsThePositionOntoTheRange)
{
    const PositionCase &c = GetParam();
    AlwaysVisibleSlider slider("Width", 0, c.range, QString(), 16);
    QSignalSpy spy(&slider, &AlwaysVisibleSlider::valueEdited);
    // This overload takes a pointer position and travel and reports the result as an edit, unlike
    // the one with a single value, which sets it silently.
    slider.setValue(c.position, c.travel);
    // A report is expected even where the value stays at its starting 0, as in BeforeHalfTheThumb.
    // The slider alone does not filter equal values from the pointer; the row does.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_DOUBLE_EQ(spy.last().at(0).toDouble(), c.expected);
    EXPECT_DOUBLE_EQ(slider.value(), c.expected);
}

// Quarter works out as 2 + (58 - 8) / 200 * 58 = 16.5. With no travel the divisor is taken as 1,
// so 8.5 gives (8.5 - 8) / 1 * 10 = 5 instead of a division by zero.
INSTANTIATE_TEST_SUITE_P(AlwaysVisibleSlider, PointerMapping,
                         testing::Values(PositionCase{"Middle", {0, 600}, 108, 200, 300},
                                         PositionCase{"Quarter", {2, 60}, 58, 200, 16.5},
                                         PositionCase{"BeforeHalfTheThumb", {0, 600}, 2, 200, 0},
                                         PositionCase{"PastTheEnd", {0, 600}, 400, 200, 600},
                                         PositionCase{"TravelBelowOneCountsAsOne", {0, 10}, 8.5, 0, 5},
                                         PositionCase{"EqualBounds", {5, 5}, 100, 200, 5}),
                         [](const testing::TestParamInfo<PositionCase> &param) {
                             return std::string(param.param.name);
                         });

struct ThumbCase
{
    const char *name;
    ClosedRange range;
    double value;
    double expected;
};

void PrintTo(const ThumbCase &c, std::ostream *os)
{
    *os << c.name;
}

class ThumbPosition : public testing::TestWithParam<ThumbCase>
{ };

TEST_P(ThumbPosition, IsTheClampedFraction)
{
    const ThumbCase &c = GetParam();
    // The slider keeps a value outside its range as given; only the fraction used to place the
    // thumb is held between 0 and 1.
    const AlwaysVisibleSlider slider("Width", c.value, c.range, QString(), 16);
    EXPECT_DOUBLE_EQ(slider.normalizedValue(), c.expected);
}

// Bounds that are equal, inverted or not a number leave no width to divide by, so the thumb rests
// at 0, and a value that is not a number does the same.
INSTANTIATE_TEST_SUITE_P(AlwaysVisibleSlider, ThumbPosition,
                         testing::Values(ThumbCase{"Inside", {0, 600}, 150, 0.25}, ThumbCase{"Below", {2, 60}, 1, 0},
                                         ThumbCase{"Above", {0, 600}, 700, 1}, ThumbCase{"EqualBounds", {5, 5}, 9, 0},
                                         ThumbCase{"InvertedBounds", {5, 1}, 3, 0},
                                         ThumbCase{"NotANumberBound", {0, nan}, 3, 0},
                                         ThumbCase{"NotANumberValue", {0, 1}, nan, 0}),
                         [](const testing::TestParamInfo<ThumbCase> &param) { return std::string(param.param.name); });

// ---- Keyboard -------------------------------------------------------------------------------

struct KeyCase
{
    const char *name;
    Row row;
    double value;
    Qt::Key key;
    std::optional<double> expected; // nullopt: nothing written
    // The defaults spare most rows these two fields; a row that sets modifiers has to spell out
    // the direction as well, since aggregate fields are filled in order.
    Qt::LayoutDirection direction = Qt::LeftToRight;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

void PrintTo(const KeyCase &c, std::ostream *os)
{
    *os << c.name;
}

class SliderKeys
    : public PreciseSliderTest
    , public testing::WithParamInterface<KeyCase>
{ };

// Each key is a user's edit of the slider, so the row snaps and clamps it as it does a drag.
TEST_P(SliderKeys, MoveTheValueAsTheUsersEdit)
{
    const KeyCase &c = GetParam();
    std::unique_ptr<PreciseSlider> row(makeRow(c.row, c.value));
    // Set on the row, not on the slider, so the case also covers the direction being passed down
    // to the child.
    row->setLayoutDirection(c.direction);
    EXPECT_TRUE(row->slider()->focusPolicy() & Qt::TabFocus);
    QSignalSpy rowSpy(row.get(), &PreciseSlider::valueEdited);
    QSignalSpy sliderSpy(row->slider(), &AlwaysVisibleSlider::valueEdited);
    QTest::keyClick(row->slider(), c.key, c.modifiers);
    const std::optional<double> result = written(rowSpy);
    // Has to be fatal: the lines below dereference both optionals, and a mismatch would read an
    // empty one.
    ASSERT_EQ(result.has_value(), c.expected.has_value());
    if (!c.expected) {
        EXPECT_EQ(row->value(), c.value);
        return;
    }
    EXPECT_DOUBLE_EQ(*result, *c.expected);
    EXPECT_DOUBLE_EQ(row->value(), *c.expected);
    EXPECT_DOUBLE_EQ(row->slider()->value(), *c.expected);
    // The slider reports the key once. When the row then puts the snapped value back into the
    // slider, that must not count as a second edit.
    EXPECT_EQ(sliderSpy.count(), 1);
}

// A page is a twentieth of the range, 30 for 0 to 600. Results are snapped afterwards: a channel
// of 0.18 is level 45.9, so a step up gives 46.9 and lands on 47, and a page of 12.75 levels gives
// 58.65 and lands on 59. For the font size a page is 2.9, so 10 drops to 7.1 and snaps to 7. At
// 700 the End key aims at the widened end, where the value already is.
INSTANTIATE_TEST_SUITE_P(
    PreciseSlider, SliderKeys,
    testing::Values(KeyCase{"RightRaisesByOneStep", pixels, 100, Qt::Key_Right, 101},
                    KeyCase{"LeftLowersByOneStep", pixels, 100, Qt::Key_Left, 99},
                    KeyCase{"UpRaises", pixels, 100, Qt::Key_Up, 101},
                    KeyCase{"DownLowers", pixels, 100, Qt::Key_Down, 99},
                    KeyCase{"PageUpRaisesByATwentiethOfTheRange", pixels, 100, Qt::Key_PageUp, 130},
                    KeyCase{"PageDownLowersByATwentiethOfTheRange", pixels, 100, Qt::Key_PageDown, 70},
                    KeyCase{"HomeGoesToTheLowerEnd", pixels, 100, Qt::Key_Home, 0},
                    KeyCase{"EndGoesToTheUpperEnd", pixels, 100, Qt::Key_End, 600},
                    KeyCase{"RightToLeftLeftRaises", pixels, 100, Qt::Key_Left, 101, Qt::RightToLeft},
                    KeyCase{"RightToLeftRightLowers", pixels, 100, Qt::Key_Right, 99, Qt::RightToLeft},
                    KeyCase{"RightToLeftUpStillRaises", pixels, 100, Qt::Key_Up, 101, Qt::RightToLeft},
                    // 0.18 lies between two channel levels: one step lands on the grid.
                    KeyCase{"ChannelStepSnapsToTheNextLevel", channel, 0.18, Qt::Key_Right, 47.0 / 255},
                    KeyCase{"ChannelStepDownSnapsToTheLevelBelow", channel, 0.18, Qt::Key_Left, 45.0 / 255},
                    KeyCase{"ChannelPageSnaps", channel, 0.18, Qt::Key_PageUp, 59.0 / 255},
                    KeyCase{"HalfSteps", fontSize, 10, Qt::Key_Right, 10.5},
                    KeyCase{"HalfStepPageSnaps", fontSize, 10, Qt::Key_PageDown, 7},
                    KeyCase{"AtTheLowerEndDownWritesNothing", pixels, 0, Qt::Key_Down, std::nullopt},
                    KeyCase{"AtTheLowerEndHomeWritesNothing", pixels, 0, Qt::Key_Home, std::nullopt},
                    KeyCase{"AtTheUpperEndRightWritesNothing", pixels, 600, Qt::Key_Right, std::nullopt},
                    KeyCase{"WideValueKeepsItsPlaceAtTheEnd", pixels, 700, Qt::Key_End, std::nullopt},
                    KeyCase{"WideValueStepsDown", pixels, 700, Qt::Key_Left, 699},
                    KeyCase{"ModifiedArrowIsNotTheSliders", pixels, 100, Qt::Key_Right, std::nullopt, Qt::LeftToRight,
                            Qt::ControlModifier},
                    KeyCase{"OtherKeysAreNotTheSliders", pixels, 100, Qt::Key_A, std::nullopt}),
    [](const testing::TestParamInfo<KeyCase> &param) { return std::string(param.param.name); });

// Without a row nothing snaps, so the keys move by the raw steps: 10 / 100 = 0.1 and 10 / 20 =
// 0.5, taking 5 to 5.1 and then to 4.6.
TEST(AlwaysVisibleSlider, KeysWithoutAStepMoveByAHundredthAndATwentieth)
{
    AlwaysVisibleSlider slider("Width", 5, {0, 10}, QString(), 16);
    EXPECT_DOUBLE_EQ(slider.singleStep(), 0.1);
    EXPECT_DOUBLE_EQ(slider.pageStep(), 0.5);
    QSignalSpy spy(&slider, &AlwaysVisibleSlider::valueEdited);
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(slider.value(), 5.1);
    QTest::keyClick(&slider, Qt::Key_PageDown);
    EXPECT_DOUBLE_EQ(slider.value(), 4.6);
    QTest::keyClick(&slider, Qt::Key_End);
    EXPECT_EQ(slider.value(), 10);
    QTest::keyClick(&slider, Qt::Key_PageUp);
    EXPECT_EQ(slider.value(), 10) << "held within the range";
    // Right, Page Down and End each report once; Page Up at the upper end changes nothing and
    // stays silent.
    EXPECT_EQ(spy.count(), 3);

    // A step larger than a twentieth is the page step too; an empty range has nowhere to go.
    slider.setSingleStep(2);
    EXPECT_EQ(slider.pageStep(), 2);
    slider.setRange({5, 5});
    slider.setValue(5);
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_EQ(spy.count(), 3);
}

// The pixel one below the top of the thumb's row, on the thumb: its fill when unfocused, the
// ring when focused.
QColor thumbEdgePixel(AlwaysVisibleSlider &slider)
{
    const QImage image = slider.grab().toImage();
    // The x is the thumb's centre only while the value sits at the lower bound, so callers have to
    // leave the slider there.
    return image.pixelColor(int(slider.thumbDiameter() / 2), 1);
}

// Allows a difference of up to 24 in each colour channel, so a pixel blended at the thumb's curved
// edge still matches. Alpha is not compared.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 24 && std::abs(a.green() - b.green()) <= 24
        && std::abs(a.blue() - b.blue()) <= 24;
}

class SliderFocusRing : public testing::TestWithParam<ColorScheme>
{
protected:
    // The test body changes the palette of the whole application, so the guard lives for as long
    // as the test does.
    ApplicationPaletteGuard m_palette;
};

TEST_P(SliderFocusRing, ShowsWhileTheSliderHasTheFocus)
{
    const QPalette palette = Palette::forScheme(GetParam());
    setApplicationPalette(palette);
    QWidget window;
    // The value 0 keeps the thumb at the left end, where thumbEdgePixel reads.
    auto *slider = new AlwaysVisibleSlider("Width", 0, {0, 600}, QString(), 16, &window);
    // A second control that can hold the focus, so the slider can be seen without it both before
    // and after. It is created after the slider, which makes Backtab lead from it to the slider.
    auto *other = new QLineEdit(&window);
    slider->setGeometry(0, 0, 200, AlwaysVisibleSlider::areaHeight);
    other->setGeometry(0, 30, 100, 24);
    window.resize(220, 60);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor unfocused = thumbEdgePixel(*slider);
    EXPECT_TRUE(near(unfocused, palette.color(QPalette::Window))) << unfocused.name().toStdString();

    // Tab reaches the slider, which then draws the ring.
    QTest::keyClick(&window, Qt::Key_Backtab);
    ASSERT_TRUE(slider->hasFocus());
    const QColor focused = thumbEdgePixel(*slider);
    EXPECT_TRUE(near(focused, highlight))
        << focused.name().toStdString() << " against " << highlight.name().toStdString();
    // Both colours were matched with a tolerance, so this makes sure they are far enough apart for
    // the ring to have made a visible difference.
    EXPECT_FALSE(near(focused, unfocused));

    other->setFocus();
    EXPECT_TRUE(near(thumbEdgePixel(*slider), unfocused));
}

INSTANTIATE_TEST_SUITE_P(AlwaysVisibleSlider, SliderFocusRing, testing::Values(ColorScheme::light, ColorScheme::dark),
                         [](const testing::TestParamInfo<ColorScheme> &param) {
                             return std::string(param.param == ColorScheme::light ? "Light" : "Dark");
                         });

// ---- Accessibility --------------------------------------------------------------------------

TEST_F(PreciseSliderTest, ScreenReaderSeesAStandardSlider)
{
    std::unique_ptr<PreciseSlider> row(makeRow(opacity, 0.25));
    // The row was built with the title "Width", so the name read below shows that a later change
    // of title reaches the slider too.
    row->setTitle("Opacity");
    // Qt's accessibility cache owns the interface, so the test does not delete it.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(row->slider());
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Slider);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Opacity");
    EXPECT_EQ(accessible->text(QAccessible::Value), "25 %");
    QAccessibleValueInterface *value = accessible->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toDouble(), 0);
    EXPECT_EQ(value->maximumValue().toDouble(), 1);
    // The step offered to assistive tools is a twentieth of the range, not the row's own step of
    // 0.01.
    EXPECT_DOUBLE_EQ(value->minimumStepSize().toDouble(), 0.05);

    // Its changes snap and clamp like a drag.
    QSignalSpy spy(row.get(), &PreciseSlider::valueEdited);
    value->setCurrentValue(0.333);
    // 0.333 is 33.3 steps of 0.01 and snaps to 33, so the value passes through the row and is not
    // stored as it came.
    EXPECT_EQ(written(spy), 0.33);
    spy.clear();
    QAccessibleActionInterface *actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::increaseAction());
    // One action adds the accessible step: 0.33 + 0.05.
    EXPECT_DOUBLE_EQ(row->value(), 0.38);
    EXPECT_EQ(accessible->text(QAccessible::Value), "38 %");
    row->setValue(0.99);
    actions->doAction(QAccessibleActionInterface::increaseAction());
    // 0.99 + 0.05 would be 1.04.
    EXPECT_EQ(row->value(), 1) << "clamped at the top";
}

// Only the range that is spoken is widened, from 5 to 5 into 5 to 6, which gives a step of 1 / 20
// = 0.05. The thumb still goes by the real, empty range and stays at 0.
TEST(AlwaysVisibleSlider, EmptyRangeIsSpokenAsOneUnitWide)
{
    const AlwaysVisibleSlider slider("Width", 5, {5, 5}, "5 px", 16);
    EXPECT_EQ(slider.representationRange(), (ClosedRange{5, 6}));
    EXPECT_DOUBLE_EQ(slider.representationStep(), 0.05);
    EXPECT_EQ(slider.normalizedValue(), 0);
}

TEST(AlwaysVisibleSlider, HasItsFixedHeightAndMinimumWidth)
{
    AlwaysVisibleSlider slider("Width", 0, {0, 1}, QString(), 16);
    EXPECT_EQ(slider.minimumSizeHint(), QSize(70, 22));
    EXPECT_EQ(slider.minimumWidth(), 70);
    EXPECT_EQ(slider.maximumHeight(), 22);
    slider.resize(40, 22);
    // The minimum width holds the slider at 70 despite the resize to 40, and the thumb's 16 comes
    // off that: 70 - 16 = 54.
    EXPECT_EQ(slider.travel(), 54);
}

} // namespace
