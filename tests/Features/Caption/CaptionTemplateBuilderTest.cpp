/*
 * Exercises the widget that edits a caption as a wrapping row of chips: reordering by drag or
 * accessibility action, adding, removing and typing. One fixture holds the builder and plays its
 * owner, recording each emitted segment list and setting it back at once, so a test can look at
 * the builder's state right after the call that caused an edit. Tests lay the chips out first,
 * since drag targets are taken from the real frames, then call updateDrag and finishDrag directly
 * or send mouse and key events. Segment ids tie a chip, its frame and its drag together across
 * those updates.
 */
#include "Features/Caption/CaptionTemplateBuilder.h"

#include "Features/Caption/CaptionDragPreview.h"
#include "Features/Caption/CaptionSegmentChip.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace Tessary;
using namespace Qt::StringLiterals;

namespace {

// Caption A, B, C, D as four text segments with fixed identities.
QList<CaptionSegment> abcd()
{
    // Only the content is set here, so the ids come from the type itself. Tests that need them
    // later keep the returned list, because a second call gives new ids;
    // TheDragEndsWhenItsSegmentGoes relies on that.
    QList<CaptionSegment> segments;
    for (const char *name : {"A", "B", "C", "D"})
        segments.append(CaptionSegment{.content = QString::fromLatin1(name)});
    return segments;
}

// Flattens a list into one string for comparing order. Text segments give their raw text and other
// kinds their template value; ids are left out, so tests that care about identity check it
// separately.
QString names(const QList<CaptionSegment> &segments)
{
    QStringList texts;
    for (const CaptionSegment &segment : segments) {
        if (const auto *text = std::get_if<QString>(&segment.content))
            texts.append(*text);
        else
            texts.append(segment.templateValue());
    }
    return texts.join(u", "_s);
}

// The builder as the caption popover holds it: a fixed width, its edits written back as the
// recipe would hand them back.
class BuilderFixture : public ::testing::Test
{
protected:
    // The handler runs inside the signal, so setSegments is entered while the builder is still
    // emitting. When a drag, click or key call returns, its edit has been recorded and written
    // back, without a turn of the event loop.
    BuilderFixture()
    {
        builder.setFixedWidth(464);
        QObject::connect(&builder, &CaptionTemplateBuilder::segmentsEdited, &builder,
                         [this](const QList<CaptionSegment> &segments) {
                             edits.push_back(segments);
                             builder.setSegments(segments);
                         });
    }

    // The size hint is asked for after the segments are set, since the wrapped height depends on
    // them. Processing events lets the layout settle, so that frame() then reads the chips' real
    // places.
    void show(const QList<CaptionSegment> &segments)
    {
        builder.setSegments(segments);
        builder.resize(builder.sizeHint());
        builder.show();
        QApplication::processEvents();
    }

    // The index is a position in the current list, not a fixed segment: once A has been dragged
    // onto C, frame(0) is B's. The rectangle is in chipArea coordinates, the same that updateDrag
    // takes, and an id without a chip gives an empty one.
    QRectF frame(qsizetype index) const { return builder.chipFrames().value(builder.segments()[index].id); }
    QUuid id(qsizetype index) const { return builder.segments()[index].id; }

    CaptionTemplateBuilder builder;
    std::vector<QList<CaptionSegment>> edits;
};

struct DragCase
{
    const char *name;
    int dragged;
    int onto;
    const char *result;
};

class BuilderDragTest
    : public BuilderFixture
    , public ::testing::WithParamInterface<DragCase>
{ };

// One update at the target's centre is enough: the dragged segment takes the index the target had.
// For AOntoC, A goes from index 0 to index 2 and ends after C, giving B, C, A, D. For DOntoB, D
// goes to index 1 and ends before B.
TEST_P(BuilderDragTest, DraggingOntoAChipPutsTheSegmentInItsPlace)
{
    const DragCase &c = GetParam();
    show(abcd());
    const QList<CaptionSegment> before = builder.segments();
    // Both id() and frame() are read before the call, while the old order holds. The edit comes
    // from updateDrag and not from the drop, so the new order is checked before finishDrag.
    builder.updateDrag(id(c.dragged), frame(c.onto).center());
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(names(edits.back()), QString::fromLatin1(c.result));
    EXPECT_EQ(names(builder.segments()), QString::fromLatin1(c.result));
    // The same segments, identities included, only in another order.
    for (const CaptionSegment &segment : before)
        EXPECT_EQ(builder.segments().count(segment), 1);
    builder.finishDrag();
    EXPECT_FALSE(builder.draggingID());
}

INSTANTIATE_TEST_SUITE_P(Cases, BuilderDragTest,
                         ::testing::Values(DragCase{"AOntoC", 0, 2, "B, C, A, D"},
                                           DragCase{"DOntoB", 3, 1, "A, D, B, C"},
                                           DragCase{"BOntoC", 1, 2, "A, C, B, D"},
                                           DragCase{"COntoB", 2, 1, "A, C, B, D"}),
                         [](const ::testing::TestParamInfo<DragCase> &row) { return std::string(row.param.name); });

// A pointer position relative to C's frame, and whether D should then take C's place. One
// coordinate lies at or near a limit while the other stays 2 pixels inside the frame, so each row
// tests one edge.
struct MarginCase
{
    const char *name;
    // Offsets from C's frame: x from its left edge (negative) or right edge (positive), likewise y.
    qreal dx;
    bool fromRight;
    qreal dy;
    bool fromBottom;
    bool moves;
};

class BuilderGrownFrameTest
    : public BuilderFixture
    , public ::testing::WithParamInterface<MarginCase>
{ };

// Drags D with C as its only candidate: the pointer lies just beside C's frame.
TEST_P(BuilderGrownFrameTest, ThePointerCountsUpToEightPixelsBeyondTheLeftAndTopEdges)
{
    const MarginCase &c = GetParam();
    // Two chips only: D is dragged, C is the one candidate, so the nearest one is always C.
    QList<CaptionSegment> segments = abcd().mid(2);
    show(segments);
    const QRectF target = frame(0);
    const QPointF location((c.fromRight ? target.right() : target.left()) + c.dx,
                           (c.fromBottom ? target.bottom() : target.top()) + c.dy);
    builder.updateDrag(id(1), location);
    EXPECT_EQ(!edits.empty(), c.moves);
    EXPECT_EQ(names(builder.segments()), QString::fromLatin1(c.moves ? "D, C" : "C, D"));
    // The drag is on whether or not a chip moved, and its location is the pointer's own, not
    // clamped to a frame.
    EXPECT_EQ(builder.draggingID(), segments[1].id);
    EXPECT_EQ(builder.dragLocation(), location);
}

// The grown frame is half open: the limit 8 pixels before the left and top edges is included, the
// one 8 pixels past the right and bottom edges is not. With C's left edge at 100, x = 92 moves D
// and 91.99 does not; with its right edge at 150, 157.99 moves D and 158 does not. The rows named
// Nine use 8.01, just over the limit.
INSTANTIATE_TEST_SUITE_P(Cases, BuilderGrownFrameTest,
                         ::testing::Values(MarginCase{"EightLeftOfLeftEdge", -8, false, 2, false, true},
                                           MarginCase{"NineLeftOfLeftEdge", -8.01, false, 2, false, false},
                                           MarginCase{"EightAboveTopEdge", 2, false, -8, false, true},
                                           MarginCase{"NineAboveTopEdge", 2, false, -8.01, false, false},
                                           MarginCase{"JustInsideRightMargin", 7.99, true, 2, false, true},
                                           MarginCase{"EightRightOfRightEdge", 8, true, 2, false, false},
                                           MarginCase{"JustInsideBottomMargin", 2, false, 7.99, true, true},
                                           MarginCase{"EightBelowBottomEdge", 2, false, 8, true, false}),
                         [](const ::testing::TestParamInfo<MarginCase> &row) { return std::string(row.param.name); });

TEST_F(BuilderFixture, OnlyTheNearestChipIsTested)
{
    // C is short, W long: just inside W's left edge the pointer is nearer to C's centre, but
    // beyond C's grown frame, so nothing moves although W's frame holds it.
    QList<CaptionSegment> segments{CaptionSegment{.content = u"C"_s},
                                   CaptionSegment{.content = u"WWWWWWWWWWWWWWWWWWWW"_s},
                                   CaptionSegment{.content = u"D"_s}};
    show(segments);
    const QRectF c = frame(0);
    const QRectF w = frame(1);
    // These asserts check the geometry the case rests on, which varies with font and style: one
    // common row, a pointer nearer to C's centre, and yet at least 8 pixels past C's right edge. A
    // failure here means the setup no longer fits, not that the drag rule broke.
    ASSERT_EQ(c.top(), w.top());
    const QPointF inW(w.left() + 5, w.center().y());
    ASSERT_LT(QLineF(inW, c.center()).length(), QLineF(inW, w.center()).length());
    ASSERT_GE(inW.x(), c.right() + 8);
    builder.updateDrag(id(2), inW);
    EXPECT_TRUE(edits.empty());
    EXPECT_EQ(names(builder.segments()), names(segments));

    // In the gap between two chips, inside both grown frames, the nearer centre decides.
    const QPointF gap(c.right() + 2, c.center().y());
    // The first update moved nothing, so the stored frames still hold and D's drag is still
    // running. C's centre is the nearer one, so D takes index 0 and the other two move back by
    // one.
    builder.updateDrag(id(2), gap);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(names(builder.segments()), u"D, C, WWWWWWWWWWWWWWWWWWWW"_s);
}

TEST_F(BuilderFixture, APointerOutsideTheNearestGrownFrameMovesNothing)
{
    // A pointer far below every chip: the nearest one is too far away.
    QList<CaptionSegment> segments = abcd();
    show(segments);
    const QRectF d = frame(3);
    builder.updateDrag(id(0), QPointF(d.center().x(), d.bottom() + 40));
    EXPECT_TRUE(edits.empty());
    EXPECT_EQ(builder.draggingID(), segments[0].id);
    ASSERT_NE(builder.dragPreview(), nullptr);
    // The preview's geometry is in the builder's coordinates and the chip frames are in
    // chipArea's, so it is mapped before comparing. Widgets sit on whole pixels, hence the
    // tolerance of half a pixel.
    const QPointF center = builder.chipArea()->mapFrom(&builder, QRectF(builder.dragPreview()->geometry()).center());
    EXPECT_LE(qAbs(center.x() - d.center().x()), 0.5);
    EXPECT_LE(qAbs(center.y() - (d.bottom() + 40)), 0.5);
}

// The dragged chip is no candidate for itself, so the order stays. The drag id, the chip's
// dragging flag and the preview are set all the same, and finishDrag clears all three.
TEST_F(BuilderFixture, DraggingTheOnlyChipMovesNothingButShowsTheDrag)
{
    QList<CaptionSegment> segments = abcd().mid(0, 1);
    show(segments);
    builder.updateDrag(id(0), frame(0).center() + QPointF(30, 0));
    EXPECT_TRUE(edits.empty());
    EXPECT_EQ(builder.draggingID(), segments[0].id);
    EXPECT_TRUE(builder.chip(segments[0].id)->isDragging());
    ASSERT_NE(builder.dragPreview(), nullptr);
    EXPECT_EQ(builder.dragPreview()->segment(), segments[0]);
    builder.finishDrag();
    EXPECT_FALSE(builder.draggingID());
    EXPECT_FALSE(builder.chip(segments[0].id)->isDragging());
    EXPECT_EQ(builder.dragPreview(), nullptr);
}

TEST_F(BuilderFixture, TheFirstDragWinsAndAnyEndEndsIt)
{
    QList<CaptionSegment> segments = abcd();
    show(segments);
    // The pointer, 40 pixels below A's centre, hits no chip, so A's drag makes no edit of its own
    // and the empty edits list below speaks for B's update alone.
    builder.updateDrag(id(0), frame(0).center() + QPointF(0, 40));
    ASSERT_EQ(builder.draggingID(), segments[0].id);
    const QPointF location = builder.dragLocation();
    // B's drag onto C is ignored while A's runs.
    builder.updateDrag(segments[1].id, frame(2).center());
    EXPECT_TRUE(edits.empty());
    EXPECT_EQ(builder.draggingID(), segments[0].id);
    EXPECT_EQ(builder.dragLocation(), location);
    // The end of B's drag (finishDrag does not ask whose) ends A's.
    builder.finishDrag();
    EXPECT_FALSE(builder.draggingID());
    // The location stays as it was.
    EXPECT_EQ(builder.dragLocation(), location);
}

// The drag hangs on its segment's id. It survives an update that drops D, and it ends when B is
// removed through its chip or when the whole list is replaced. The replacement has the same
// letters but new ids, so matching by text would keep the drag alive.
TEST_F(BuilderFixture, TheDragEndsWhenItsSegmentGoes)
{
    QList<CaptionSegment> segments = abcd();
    show(segments);
    builder.updateDrag(id(1), frame(1).center() + QPointF(0, 40));
    ASSERT_TRUE(builder.draggingID());

    // Another segment goes: the drag goes on.
    builder.setSegments(QList<CaptionSegment>{segments[0], segments[1], segments[2]});
    EXPECT_EQ(builder.draggingID(), segments[1].id);
    EXPECT_NE(builder.dragPreview(), nullptr);

    // The dragged one is removed by its chip.
    builder.chip(segments[1].id)->findChild<QWidget *>(u"captionChipRemoveButton"_s)->setFocus();
    static_cast<QAbstractButton *>(builder.chip(segments[1].id)->removeButton())->click();
    EXPECT_FALSE(builder.draggingID());
    EXPECT_EQ(builder.dragPreview(), nullptr);
    EXPECT_EQ(names(builder.segments()), u"A, C"_s);

    // All segments replaced by new ones while dragging.
    builder.updateDrag(id(0), frame(0).center() + QPointF(0, 40));
    ASSERT_TRUE(builder.draggingID());
    builder.setSegments(abcd());
    EXPECT_FALSE(builder.draggingID());
    EXPECT_EQ(builder.dragPreview(), nullptr);
}

TEST_F(BuilderFixture, HidingTheBuilderEndsTheDrag)
{
    show(abcd());
    builder.updateDrag(id(2), frame(2).center() + QPointF(0, 40));
    ASSERT_TRUE(builder.draggingID());
    builder.hide();
    EXPECT_FALSE(builder.draggingID());
    EXPECT_EQ(builder.dragPreview(), nullptr);
}

struct MoveCase
{
    const char *name;
    int index;
    int offset;
    const char *result;
};

class BuilderMoveTest
    : public BuilderFixture
    , public ::testing::WithParamInterface<MoveCase>
{ };

// Goes through the accessible interface of the chip's content widget and picks the action by its
// literal name, so renaming an action breaks this test. At either end there is no neighbour to
// swap with: A earlier and D later leave the list as it is and must not emit an edit.
TEST_P(BuilderMoveTest, AccessibilityMovesSwapWithTheNeighbour)
{
    const MoveCase &c = GetParam();
    show(abcd());
    CaptionSegmentChip *chip = builder.chip(id(c.index));
    QAccessibleInterface *element = QAccessible::queryAccessibleInterface(chip->contentWidget());
    ASSERT_NE(element, nullptr);
    ASSERT_NE(element->actionInterface(), nullptr);
    element->actionInterface()->doAction(c.offset < 0 ? u"Move Earlier"_s : u"Move Later"_s);
    const QString result = QString::fromLatin1(c.result);
    EXPECT_EQ(names(builder.segments()), result);
    EXPECT_EQ(edits.size(), result == u"A, B, C, D"_s ? 0u : 1u);
    // The chip is the same widget, now in its new place.
    EXPECT_EQ(builder.chip(chip->segment().id), chip);
}

INSTANTIATE_TEST_SUITE_P(Cases, BuilderMoveTest,
                         ::testing::Values(MoveCase{"FirstEarlierStays", 0, -1, "A, B, C, D"},
                                           MoveCase{"LastLaterStays", 3, +1, "A, B, C, D"},
                                           MoveCase{"SecondEarlier", 1, -1, "B, A, C, D"},
                                           MoveCase{"SecondLater", 1, +1, "A, C, B, D"},
                                           MoveCase{"LastEarlier", 3, -1, "A, B, D, C"}),
                         [](const ::testing::TestParamInfo<MoveCase> &row) { return std::string(row.param.name); });

// Fresh random ids match no segment. The last call points at B's centre, where dragging A, C or D
// would cause a move, so it is the id alone that stops it.
TEST_F(BuilderFixture, MovesOfAnUnknownSegmentDoNothing)
{
    show(abcd());
    builder.move(QUuid::createUuid(), 1);
    builder.remove(QUuid::createUuid());
    builder.updateDrag(QUuid::createUuid(), frame(1).center());
    EXPECT_TRUE(edits.empty());
}

TEST_F(BuilderFixture, AnEmptyCaptionShowsItsTextUntilASegmentIsAdded)
{
    show({});
    auto *empty = builder.findChild<QLabel *>(u"captionEmptyText"_s);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), u"Add text or metadata to build a caption."_s);
    EXPECT_FALSE(builder.chipArea()->isVisible());
    EXPECT_TRUE(builder.chips().isEmpty());
    EXPECT_EQ(builder.dragPreview(), nullptr);

    builder.findChild<QPushButton *>(u"addTextButton"_s)->click();
    ASSERT_EQ(edits.size(), 1u);
    ASSERT_EQ(edits.back().size(), 1);
    EXPECT_EQ(edits.back()[0].content, CaptionSegment::Content(u"Text"_s));
    EXPECT_FALSE(edits.back()[0].id.isNull());
    EXPECT_FALSE(empty->isVisible());
    EXPECT_TRUE(builder.chipArea()->isVisible());
    EXPECT_TRUE(builder.chips().first()->isVisible());
}

TEST_F(BuilderFixture, MenuItemsAppendTheirTokenOrSeparator)
{
    show(abcd());
    auto *metadata = builder.findChild<QMenu *>(u"metadataMenu"_s);
    auto *separators = builder.findChild<QMenu *>(u"separatorMenu"_s);
    ASSERT_NE(metadata, nullptr);
    ASSERT_NE(separators, nullptr);
    ASSERT_EQ(metadata->actions().size(), 16);
    ASSERT_EQ(separators->actions().size(), 4);
    // The order of the menus matters as well as their size, since the triggers below pick their
    // actions by position.
    for (qsizetype index = 0; index < 16; ++index) {
        EXPECT_EQ(metadata->actions()[index]->text(), displayName(allMetadataTokens()[size_t(index)]));
        EXPECT_EQ(metadata->actions()[index]->data().toInt(), int(allMetadataTokens()[size_t(index)]));
    }
    for (qsizetype index = 0; index < 4; ++index)
        EXPECT_EQ(separators->actions()[index]->text(), displayName(allCaptionSeparators()[size_t(index)]));

    metadata->actions()[13]->trigger(); // title
    separators->actions()[3]->trigger(); // line break
    metadata->actions()[0]->trigger(); // filename
    // Each trigger appends to the list written back after the one before, so the three edits hold
    // five, six and seven segments.
    ASSERT_EQ(edits.size(), 3u);
    const QList<CaptionSegment> &result = builder.segments();
    ASSERT_EQ(result.size(), 7);
    EXPECT_EQ(result.mid(0, 4), edits.front().mid(0, 4));
    EXPECT_EQ(result[4].content, CaptionSegment::Content(MetadataToken::title));
    EXPECT_EQ(result[5].content, CaptionSegment::Content(CaptionSeparator::lineBreak));
    EXPECT_EQ(result[6].content, CaptionSegment::Content(MetadataToken::filename));
    EXPECT_NE(result[4].id, result[6].id);
}

TEST_F(BuilderFixture, UpdatesFromOutsideKeepTheChipsAndNeverWriteBack)
{
    QList<CaptionSegment> segments = abcd();
    show(segments);
    // The pointers are kept to show that chips are reused by segment id: after C goes, the list
    // holds the very widgets of A, B and D. chips[2] must not be used from then on, as its segment
    // has no chip any more.
    const QList<CaptionSegmentChip *> chips = builder.chips();
    QSignalSpy edited(&builder, &CaptionTemplateBuilder::segmentsEdited);

    // The same list again, and one with B's text changed and C gone.
    builder.setSegments(segments);
    QList<CaptionSegment> changed = segments;
    changed[1].content = u"Bee"_s;
    changed.removeAt(2);
    builder.setSegments(changed);
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(builder.chips(), (QList<CaptionSegmentChip *>{chips[0], chips[1], chips[3]}));
    EXPECT_EQ(chips[1]->textField()->text(), u"Bee"_s);

    // A chip whose segment changes kind stays the same chip.
    changed[1].content = MetadataToken::iso;
    builder.setSegments(changed);
    EXPECT_EQ(builder.chip(changed[1].id), chips[1]);
    EXPECT_EQ(chips[1]->textField(), nullptr);
    EXPECT_EQ(edited.count(), 0);
}

TEST_F(BuilderFixture, TypingInAChipKeepsItsIdentityFocusAndTheDrag)
{
    QList<CaptionSegment> segments = abcd();
    show(segments);
    // hasFocus is only true in the active window, so the window has to be active before the focus
    // checks mean anything.
    QApplication::setActiveWindow(&builder);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&builder));
    CaptionSegmentChip *chip = builder.chip(segments[2].id);
    QLineEdit *field = chip->textField();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    field->setCursorPosition(1);
    // Starts a drag that runs during the typing. At 60 pixels below A's centre no chip is hit, so
    // the drag makes no edit, and the two edits counted below are the two keystrokes.
    builder.updateDrag(segments[0].id, frame(0).center() + QPointF(0, 60));
    ASSERT_EQ(builder.draggingID(), segments[0].id);

    QTest::keyClicks(field, u"at"_s);
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(names(edits.back()), u"A, B, Cat, D"_s);
    EXPECT_EQ(edits.back()[2].id, segments[2].id);
    // The write-back of the recipe came back in through setSegments and changed nothing.
    EXPECT_EQ(builder.chip(segments[2].id), chip);
    EXPECT_EQ(chip->textField(), field);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->cursorPosition(), 3);
    EXPECT_EQ(builder.draggingID(), segments[0].id);

    // Emptying the field keeps an empty text segment.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(builder.segments()[2].content, CaptionSegment::Content(QString()));
    EXPECT_EQ(builder.segments()[2].id, segments[2].id);
    EXPECT_EQ(field->placeholderText(), u"Text"_s);
}

TEST_F(BuilderFixture, FramesFollowAChipThatGrowsWithItsText)
{
    QList<CaptionSegment> segments = abcd();
    show(segments);
    const QRectF before = frame(1);
    const QRectF next = frame(2);
    // At once, before the event loop turns again.
    QTest::keyClicks(builder.chip(segments[1].id)->textField(), u"eeeeeeee"_s);
    EXPECT_GT(frame(1).width(), before.width());
    EXPECT_GT(frame(2).left(), next.left());
    // The frames are where the chips are.
    for (CaptionSegmentChip *chip : builder.chips())
        EXPECT_EQ(builder.chipFrames().value(chip->segment().id), QRectF(chip->geometry()));
}

TEST_F(BuilderFixture, TabFollowsTheChipsOrder)
{
    QList<CaptionSegment> segments = abcd();
    show(segments);
    // Qt chains widgets in the order they were created unless told otherwise, so the tab order has
    // to be set anew when chips are moved.
    builder.move(segments[0].id, +1);
    builder.move(segments[3].id, -1);
    // B, A, D, C: each text field, then its remove button.
    QList<QWidget *> expected;
    for (const CaptionSegment &segment : builder.segments()) {
        expected.append(builder.chip(segment.id)->textField());
        expected.append(builder.chip(segment.id)->removeButton());
    }
    // The next widget that Tab would reach.
    const auto nextTabStop = [](QWidget *from) {
        // The focus chain is a ring, so the walk stops at the starting widget if nothing else
        // takes Tab.
        QWidget *next = from->nextInFocusChain();
        while (next != from && !((next->focusPolicy() & Qt::TabFocus) && next->isVisible()))
            next = next->nextInFocusChain();
        return next;
    };
    for (qsizetype index = 1; index < expected.size(); ++index)
        EXPECT_EQ(nextTabStop(expected[index - 1]), expected[index]) << index;
}

TEST_F(BuilderFixture, MouseDragFromTheHandleReordersAndEnds)
{
    QList<CaptionSegment> segments = abcd();
    show(segments);
    CaptionSegmentChip *chip = builder.chip(segments[0].id);
    QWidget *handle = chip->handle();
    // The symbol's place: left of the text field.
    const QPoint press(3, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, press);
    // Less than 2 pixels: no drag yet.
    QMouseEvent small(QEvent::MouseMove, QPointF(press) + QPointF(1, 1), handle->mapToGlobal(QPointF(press)),
                      Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(handle, &small);
    EXPECT_FALSE(builder.draggingID());

    const QPointF onto = frame(2).center();
    // The target is known in chipArea coordinates but a mouse event carries the receiver's own, so
    // the point is mapped to the handle. For dragLocation to equal onto, the drag has to be
    // reported in chipArea coordinates again.
    const QPointF local = handle->mapFrom(builder.chipArea(), onto);
    QMouseEvent far(QEvent::MouseMove, local, handle->mapToGlobal(local), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(handle, &far);
    EXPECT_EQ(builder.draggingID(), segments[0].id);
    EXPECT_EQ(builder.dragLocation(), onto);
    EXPECT_EQ(names(builder.segments()), u"B, C, A, D"_s);
    EXPECT_TRUE(chip->isDragging());
    EXPECT_EQ(chip->contentOpacity(), 0);

    // This point was worked out before A changed places, so the release may land elsewhere. Only
    // the end of the drag and the chip's identity are checked after it.
    QTest::mouseRelease(handle, Qt::LeftButton, {}, local.toPoint());
    EXPECT_FALSE(builder.draggingID());
    EXPECT_EQ(builder.chip(segments[0].id), chip);
}

// The height has to grow with the number of rows while the width stays fixed. Twelve more chips
// make sixteen, too many for the row of four. As chipFrames is keyed by id, its count also shows
// that all sixteen ids differ.
TEST_F(BuilderFixture, ReportsItsWrappedHeightAtItsWidth)
{
    show(abcd());
    const int oneRow = builder.sizeHint().height();
    EXPECT_EQ(builder.sizeHint().width(), 464);
    EXPECT_EQ(builder.sizeHint().height(), builder.heightForWidth(464));
    QList<CaptionSegment> many = builder.segments();
    for (int index = 0; index < 12; ++index)
        many.append(CaptionSegment{.content = MetadataToken::exposureCompensation});
    builder.setSegments(many);
    QApplication::processEvents();
    EXPECT_GT(builder.sizeHint().height(), oneRow);
    EXPECT_EQ(builder.sizeHint().width(), 464);
    // Every chip lies within the builder's width.
    for (const QRectF &chipFrame : builder.chipFrames())
        EXPECT_LE(chipFrame.right(), 464);
    EXPECT_EQ(builder.chipFrames().size(), many.size());
}

} // namespace
