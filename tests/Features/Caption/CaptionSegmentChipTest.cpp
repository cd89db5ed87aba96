/*
 * Checks a caption chip, the small preview shown for a dragged chip, and the map that collects
 * chip frames by id. A parameterised test runs one chip per kind of segment and compares its
 * visible text, its accessible name and its preview. The fixture tests place a text chip in an
 * area and record its signals, since the chip reports drags, moves, removal and typing without
 * acting on them itself. Drag positions are expected in the area's coordinates, not the chip's.
 */
#include "Features/Caption/CaptionSegmentChip.h"

#include "Features/Caption/CaptionChipFramePreferenceKey.h"
#include "Features/Caption/CaptionDragPreview.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace Tessary;
using namespace Qt::StringLiterals;

namespace {

struct ChipCase
{
    const char *name;
    // Holds one of several alternatives; the table fills it with a string, a metadata token or a
    // separator.
    CaptionSegment::Content content;
    QString symbol;
    QString shown; // the label's text, or the field's text
    // The accessible name. It can differ from the visible text: a line break is shown as "↵" but
    // announced as "Line break".
    QString label;
    QString previewText;
};

class ChipKindTest : public ::testing::TestWithParam<ChipCase>
{ };

TEST_P(ChipKindTest, ShowsAndAnnouncesItsSegment)
{
    const ChipCase &c = GetParam();
    QWidget area;
    CaptionSegmentChip chip(CaptionSegment{.content = c.content}, &area, &area);
    EXPECT_EQ(CaptionSegmentChip::dragIcon(chip.segment()), c.symbol);

    QWidget *content = chip.contentWidget();
    ASSERT_NE(content, nullptr);
    // A text field exists just for text segments. The other kinds return null here and show their
    // content in a label, which the cast in the else branch relies on.
    if (auto *field = chip.textField()) {
        EXPECT_EQ(field->text(), c.shown);
    } else {
        EXPECT_EQ(static_cast<QLabel *>(content)->text(), c.shown);
    }
    if (auto *label = qobject_cast<QLabel *>(content)) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }

    // The interface is asked for on the content widget and not on the chip, so the name and the
    // actions belong to the element that shows the content.
    QAccessibleInterface *element = QAccessible::queryAccessibleInterface(content);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), c.label);
    ASSERT_NE(element->actionInterface(), nullptr);
    // A list comparison, so the order of the actions counts as well as their names.
    EXPECT_EQ(element->actionInterface()->actionNames(),
              (QStringList{u"Move Earlier"_s, u"Move Later"_s, u"Remove"_s}));
    // A field exposes what was typed as its value, because its name is the fixed "Caption field:
    // text" and doesn't contain the text.
    if (chip.textField()) {
        EXPECT_EQ(element->text(QAccessible::Value), c.shown);
    }

    QAccessibleInterface *remove = QAccessible::queryAccessibleInterface(chip.removeButton());
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->text(QAccessible::Name), u"Remove caption part"_s);
    EXPECT_EQ(chip.handle()->toolTip(), u"Drag chip to reorder"_s);
    EXPECT_TRUE(chip.removeButton()->toolTip().isEmpty());

    // The preview is built from the same segment and must show the same symbol as the chip, so the
    // two look alike during a drag.
    CaptionDragPreview preview(chip.segment());
    EXPECT_EQ(preview.systemImage(), c.symbol);
    EXPECT_EQ(CaptionDragPreview::text(chip.segment()), c.previewText);
}

// The first text contains markup, which must come through unchanged in the field, the value and
// the preview. The separators have different texts for the chip and for the preview: "·" against
// "Middle dot  ·", with two spaces.
INSTANTIATE_TEST_SUITE_P(Kinds, ChipKindTest,
                         ::testing::Values(ChipCase{"Text", u"<b>Shot</b> on"_s, u"line.3.horizontal"_s,
                                                    u"<b>Shot</b> on"_s, u"Caption field: text"_s, u"<b>Shot</b> on"_s},
                                           ChipCase{"EmptyText", QString(), u"line.3.horizontal"_s, QString(),
                                                    u"Caption field: text"_s, QString()},
                                           ChipCase{"Token", MetadataToken::captureDate, u"tag.fill"_s,
                                                    u"Capture Date"_s, u"Caption field: Capture Date"_s,
                                                    u"Capture Date"_s},
                                           ChipCase{"MiddleDot", CaptionSeparator::middleDot, u"divide.circle.fill"_s,
                                                    u"·"_s, u"Caption field: Middle dot  ·"_s, u"Middle dot  ·"_s},
                                           ChipCase{"LineBreak", CaptionSeparator::lineBreak, u"divide.circle.fill"_s,
                                                    u"↵"_s, u"Caption field: Line break"_s, u"Line break"_s}),
                         [](const ::testing::TestParamInfo<ChipCase> &row) { return std::string(row.param.name); });

class ChipFixture : public ::testing::Test
{
protected:
    ChipFixture()
    {
        area.resize(300, 100);
        // The area is the parent and deletes the chip, so the plain pointer is enough.
        chip = new CaptionSegmentChip(segment, &area, &area);
        QObject::connect(chip, &CaptionSegmentChip::dragChanged, [this](QPointF location) { drags.append(location); });
        QObject::connect(chip, &CaptionSegmentChip::dragEnded, [this] { ++dragEnds; });
        QObject::connect(chip, &CaptionSegmentChip::moveEarlierRequested, [this] { calls.append(u"earlier"_s); });
        QObject::connect(chip, &CaptionSegmentChip::moveLaterRequested, [this] { calls.append(u"later"_s); });
        QObject::connect(chip, &CaptionSegmentChip::removeRequested, [this] { calls.append(u"remove"_s); });
        // An offset that isn't zero makes positions in the area differ from positions in the chip;
        // at (0, 0) a missing conversion could go unnoticed.
        chip->move(20, 30);
        // No layout manages the area, so the chip gets its size by hand.
        chip->resize(chip->sizeHint());
        area.show();
    }

    // Builds the move event itself so that it can carry fractions of a pixel, which the drag
    // threshold test needs. A move has no button of its own, hence NoButton, while the held left
    // button is passed in the set of buttons.
    void sendMove(QWidget *target, QPointF local)
    {
        QMouseEvent event(QEvent::MouseMove, local, target->mapToGlobal(local), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(target, &event);
    }

    // Kept so that tests can compare the id the chip reports with the one it was given.
    CaptionSegment segment{.content = u"Hello"_s};
    QWidget area;
    CaptionSegmentChip *chip = nullptr;
    QList<QPointF> drags;
    int dragEnds = 0;
    QStringList calls;
};

TEST_F(ChipFixture, AccessibilityActionsAndTheRemoveButtonCallTheirActions)
{
    QAccessibleInterface *element = QAccessible::queryAccessibleInterface(chip->contentWidget());
    ASSERT_NE(element, nullptr);
    // Runs the three actions in their listed order, giving earlier, later and remove. The click on
    // the button then adds the second remove. The chip stays usable after the first one, as it
    // only reports the request.
    for (const QString &name : element->actionInterface()->actionNames())
        element->actionInterface()->doAction(name);
    static_cast<QAbstractButton *>(chip->removeButton())->click();
    EXPECT_EQ(calls, (QStringList{u"earlier"_s, u"later"_s, u"remove"_s, u"remove"_s}));
}

TEST_F(ChipFixture, ADragStartsAfterTwoPixelsAndReportsAreaCoordinates)
{
    QWidget *handle = chip->handle();
    const QPoint press(2, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, press);
    // 1.5 pixels from the press is still below the threshold, and the next move at exactly 2
    // pixels starts the drag, so the limit itself counts.
    sendMove(handle, QPointF(press) + QPointF(1.5, 0));
    EXPECT_TRUE(drags.isEmpty());
    sendMove(handle, QPointF(press) + QPointF(2, 0));
    ASSERT_EQ(drags.size(), 1);
    // The expected position is the press point converted to the area, plus the 2 pixels moved.
    EXPECT_EQ(drags[0], QPointF(handle->mapTo(&area, press)) + QPointF(2, 0));
    // Once started, every move reports.
    sendMove(handle, QPointF(press) + QPointF(2.5, 0));
    EXPECT_EQ(drags.size(), 2);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, press);
    EXPECT_EQ(dragEnds, 1);

    // A click without moving is no drag.
    QTest::mouseClick(handle, Qt::LeftButton, {}, press);
    EXPECT_EQ(drags.size(), 2);
    EXPECT_EQ(dragEnds, 1);
}

TEST_F(ChipFixture, APressDragInsideTheTextFieldSelectsText)
{
    QLineEdit *field = chip->textField();
    ASSERT_NE(field, nullptr);
    const int y = field->height() / 2;
    QTest::mousePress(field, Qt::LeftButton, {}, QPoint(1, y));
    // Moves to the far end of the field with the left button held, a distance that would start a
    // drag on the handle. Inside the field it has to select text and leave the drag signals
    // silent.
    QMouseEvent drag(QEvent::MouseMove, QPointF(field->width() - 1, y),
                     field->mapToGlobal(QPointF(field->width() - 1, y)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(field, &drag);
    QTest::mouseRelease(field, Qt::LeftButton, {}, QPoint(field->width() - 1, y));
    EXPECT_TRUE(drags.isEmpty());
    EXPECT_EQ(dragEnds, 0);
    EXPECT_TRUE(field->hasSelectedText());
}

TEST_F(ChipFixture, TypingReportsTheSegmentWithItsIdentity)
{
    QSignalSpy edited(chip, &CaptionSegmentChip::segmentEdited);
    QLineEdit *field = chip->textField();
    // Position 5 is the end of "Hello", so the typed character is appended and gives "Hello!".
    field->setCursorPosition(5);
    QTest::keyClicks(field, u"!"_s);
    ASSERT_EQ(edited.count(), 1);
    const auto reported = edited.at(0).at(0).value<CaptionSegment>();
    // The edited segment keeps its id, so a receiver can find the one to replace even though the
    // content has changed.
    EXPECT_EQ(reported.id, segment.id);
    EXPECT_EQ(reported.content, CaptionSegment::Content(u"Hello!"_s));

    // An update from outside changes the field but reports nothing.
    chip->setSegment(CaptionSegment{segment.id, u"Bye"_s});
    EXPECT_EQ(field->text(), u"Bye"_s);
    EXPECT_EQ(edited.count(), 1);
}

TEST_F(ChipFixture, WhileDraggedOnlyTheOutlineRemains)
{
    EXPECT_EQ(chip->contentOpacity(), 1);
    // Taken before dragging starts, to prove below that the picture really changes.
    const QImage shown = chip->grab().toImage();
    chip->setDragging(true);
    EXPECT_EQ(chip->contentOpacity(), 0);
    const QImage dragged = chip->grab().toImage();
    // The outline's accent colour along the top edge, between dashes or on one.
    const QColor accent = chip->palette().color(QPalette::Highlight);
    // One matching pixel is enough, because the line is dashed and a given column may fall into a
    // gap.
    bool outlineSeen = false;
    for (int x = 8; x < dragged.width() - 8; ++x) {
        const QColor pixel = dragged.pixelColor(x, 1);
        // Red and blue may each be off by up to 29 steps and the pixel must be nearly opaque,
        // which leaves room for smoothed edges. An accent red of 100 accepts 71 to 129.
        if (pixel.alpha() > 200 && qAbs(pixel.red() - accent.red()) < 30 && qAbs(pixel.blue() - accent.blue()) < 30)
            outlineSeen = true;
    }
    EXPECT_TRUE(outlineSeen);
    // The middle of the chip (its content and background) shows only what lies behind it.
    EXPECT_EQ(dragged.pixelColor(dragged.width() / 2, dragged.height() / 2), chip->palette().color(QPalette::Window));
    EXPECT_NE(shown, dragged);
    chip->setDragging(false);
    EXPECT_EQ(chip->contentOpacity(), 1);
}

TEST(CaptionChipFramePreferenceKeyTest, LaterReportsWinAndOthersStay)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid c = QUuid::createUuid();
    EXPECT_TRUE(CaptionChipFramePreferenceKey::defaultValue().isEmpty());

    CaptionChipFramePreferenceKey::Value value{{a, QRectF(0, 0, 10, 10)}};
    // Merges the second map into the first: a is in both and takes the later frame, b is new and
    // is added.
    CaptionChipFramePreferenceKey::reduce(value, {{a, QRectF(1, 1, 20, 20)}, {b, QRectF(2, 2, 30, 30)}});
    EXPECT_EQ(value, (CaptionChipFramePreferenceKey::Value{{a, QRectF(1, 1, 20, 20)}, {b, QRectF(2, 2, 30, 30)}}));

    // Here the incoming map has neither a nor c, and both must survive, so the size goes from 2 to
    // 3.
    CaptionChipFramePreferenceKey::Value other{{a, QRectF(0, 0, 1, 1)}, {c, QRectF(5, 5, 1, 1)}};
    CaptionChipFramePreferenceKey::reduce(other, {{b, QRectF(3, 3, 1, 1)}});
    EXPECT_EQ(other.size(), 3);
    EXPECT_EQ(other.value(b), QRectF(3, 3, 1, 1));
}

TEST(CaptionDragPreviewTest, AnEmptyTextShowsTheSymbolAloneAndMousePassesThrough)
{
    CaptionDragPreview empty(CaptionSegment{.content = QString()});
    CaptionDragPreview word(CaptionSegment{.content = u"Word"_s});
    EXPECT_LT(empty.sizeHint().width(), word.sizeHint().width());
    // Without text the width is the symbol, as wide as the font's ascent, plus 16. An ascent of 12
    // would give 28.
    EXPECT_EQ(empty.sizeHint().width(), empty.fontMetrics().ascent() + 16);
    EXPECT_TRUE(word.testAttribute(Qt::WA_TransparentForMouseEvents));
    word.centerAt(QPointF(100, 50));
    // Converted to QRectF first, since the centre of an integer rectangle is rounded. Half a pixel
    // is allowed because widgets sit on whole pixels: a width of 51 centred on 100 would need its
    // left edge at 74.5, and either neighbour is off by 0.5.
    const QPointF center = QRectF(word.geometry()).center();
    EXPECT_LE(qAbs(center.x() - 100), 0.5);
    EXPECT_LE(qAbs(center.y() - 50), 0.5);
}

} // namespace
