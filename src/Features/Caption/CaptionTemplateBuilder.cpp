/*
 * Shows a caption as a row of chips and keeps segments, chips, chip frames and drag state in step.
 * Adding, removing and reordering change a copy of m_segments and pass it to edit, which runs
 * applySegments and then emits; setSegments shares that path without the signal, while a keystroke
 * writes straight into the list. Placing the chips makes the flow layout signal placed, and
 * collectFrames then stores the frames in which updateDrag looks for a drop target. m_segments and
 * m_chips run in parallel by index, and m_draggingID decides which chip is drawn as dragged and
 * whether a preview exists.
 */
#include "Features/Caption/CaptionTemplateBuilder.h"

#include "Features/Caption/CaptionDragPreview.h"
#include "Features/Caption/CaptionSegmentChip.h"
#include "Shared/UI/CaptionChipFlowLayout.h"
#include "Shared/UI/Icons.h"
#include "Shared/UI/Motion.h"
#include "Shared/UI/Palette.h"
#include "Shared/UI/TypeScale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

constexpr int stackSpacing = 12;
// The same 8 pixels as dropMargin, so the gap between two neighbouring chips lies wholly within
// their grown frames.
constexpr qreal chipSpacing = 8;
constexpr int addRowSpacing = 8;
constexpr int emptyTextMinimumHeight = 42;
// A chip counts as under the pointer up to this far outside its frame.
constexpr qreal dropMargin = 8;
// How far the drag preview's shadow reaches beyond its rectangle (blur and offset), rounded up.
constexpr int previewShadowReach = 12;

// The square root is left out because the result is only compared with other squared distances,
// which gives the same order.
qreal distanceSquared(QPointF from, QPointF to)
{
    const qreal dx = from.x() - to.x();
    const qreal dy = from.y() - to.y();
    return dx * dx + dy * dy;
}

// Left and top edges inside, right and bottom edges outside.
bool containsHalfOpen(const QRectF &rect, QPointF point)
{
    // QRectF::contains would count all four edges as inside. Here a rectangle with left 0 and
    // width 10 holds x = 0 but not x = 10.
    return point.x() >= rect.left() && point.x() < rect.left() + rect.width() && point.y() >= rect.top()
        && point.y() < rect.top() + rect.height();
}

// Finds the first match, so with repeated identities the later ones are never returned; −1 when
// the identity is not in the list.
qsizetype indexOf(const QList<CaptionSegment> &segments, const QUuid &id)
{
    for (qsizetype index = 0; index < segments.size(); ++index) {
        if (segments[index].id == id)
            return index;
    }
    return -1;
}

QLabel *makeHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(TypeScale::sectionHeading());
    return label;
}

// A menu takes a single & as the mark of a shortcut letter and does not draw it; doubled, it shows
// as one plain &.
QString escapedMnemonics(QString text)
{
    return text.replace(u'&', u"&&"_s);
}

} // namespace

CaptionTemplateBuilder::CaptionTemplateBuilder(QWidget *parent)
    : QWidget(parent)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(stackSpacing);

    auto *title = makeHeading(tr("Caption Recipe"), this);
    title->setObjectName(u"captionRecipeTitle"_s);
    stack->addWidget(title);

    m_emptyText = new QLabel(tr("Add text or metadata to build a caption."), this);
    m_emptyText->setObjectName(u"captionEmptyText"_s);
    m_emptyText->setTextFormat(Qt::PlainText);
    m_emptyText->setWordWrap(true);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setMinimumHeight(emptyTextMinimumHeight);
    Palette::followTextColor(m_emptyText, Palette::TextColor::secondary);
    stack->addWidget(m_emptyText);

    m_chipArea = new QWidget(this);
    m_chipArea->setObjectName(coordinateSpaceName());
    m_flow = new CaptionChipFlowLayout(chipSpacing, m_chipArea);
    // Connected before the first chip exists, so that no placement goes by without its frames
    // being collected.
    connect(m_flow, &CaptionChipFlowLayout::placed, this, &CaptionTemplateBuilder::collectFrames);
    // The constructor sets up the look of an empty caption by hand: m_segments starts empty, so a
    // first setSegments with an empty list returns early and never reaches applySegments.
    m_chipArea->hide();
    stack->addWidget(m_chipArea);

    auto *addTitle = makeHeading(tr("Add Field"), this);
    addTitle->setObjectName(u"addFieldTitle"_s);
    stack->addWidget(addTitle);

    auto *addRow = new QHBoxLayout();
    addRow->setSpacing(addRowSpacing);
    m_textButton = new QPushButton(Icons::icon(u"text.cursor"_s), u"Text"_s, this);
    m_textButton->setObjectName(u"addTextButton"_s);
    connect(m_textButton, &QPushButton::clicked, this, &CaptionTemplateBuilder::addText);
    addRow->addWidget(m_textButton, 0, Qt::AlignVCenter);

    m_metadataButton = new QPushButton(Icons::icon(u"tag"_s), u"Metadata"_s, this);
    m_metadataButton->setObjectName(u"metadataMenuButton"_s);
    m_metadataMenu = new QMenu(m_metadataButton);
    m_metadataMenu->setObjectName(u"metadataMenu"_s);
    for (const MetadataToken token : allMetadataTokens()) {
        QAction *item = m_metadataMenu->addAction(escapedMnemonics(displayName(token)));
        // The enum value travels as an int in the item's data and is cast back when the menu is
        // triggered.
        item->setData(int(token));
    }
    // Items are told apart by their data, never by their text.
    connect(m_metadataMenu, &QMenu::triggered, this,
            [this](QAction *item) { addToken(MetadataToken(item->data().toInt())); });
    m_metadataButton->setMenu(m_metadataMenu);
    addRow->addWidget(m_metadataButton, 0, Qt::AlignVCenter);

    m_separatorButton = new QPushButton(Icons::icon(u"divide.circle"_s), u"Separator"_s, this);
    m_separatorButton->setObjectName(u"separatorMenuButton"_s);
    m_separatorMenu = new QMenu(m_separatorButton);
    m_separatorMenu->setObjectName(u"separatorMenu"_s);
    for (const CaptionSeparator separator : allCaptionSeparators()) {
        QAction *item = m_separatorMenu->addAction(escapedMnemonics(displayName(separator)));
        item->setData(int(separator));
    }
    connect(m_separatorMenu, &QMenu::triggered, this,
            [this](QAction *item) { addSeparator(CaptionSeparator(item->data().toInt())); });
    m_separatorButton->setMenu(m_separatorMenu);
    addRow->addWidget(m_separatorButton, 0, Qt::AlignVCenter);
    addRow->addStretch();
    stack->addLayout(addRow);

    auto *hint = new QLabel(
        tr("Drag anywhere on a chip to reorder it. With a screen reader, use the Move Earlier and Move Later actions."),
        this);
    hint->setObjectName(u"captionBuilderHint"_s);
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    hint->setFont(TypeScale::secondary());
    Palette::followTextColor(hint, Palette::TextColor::secondary);
    stack->addWidget(hint);
}

CaptionTemplateBuilder::~CaptionTemplateBuilder() = default;

QString CaptionTemplateBuilder::coordinateSpaceName()
{
    return u"captionChipGrid"_s;
}

void CaptionTemplateBuilder::setSegments(const QList<CaptionSegment> &segments)
{
    // An owner that answers segmentsEdited by handing the same list back ends here, so an edit
    // does not go round in a loop.
    if (segments == m_segments)
        return;
    applySegments(segments, false);
}

void CaptionTemplateBuilder::addText()
{
    QList<CaptionSegment> edited = m_segments;
    edited.append(CaptionSegment{.content = u"Text"_s});
    edit(edited, false);
}

void CaptionTemplateBuilder::addToken(MetadataToken token)
{
    QList<CaptionSegment> edited = m_segments;
    edited.append(CaptionSegment{.content = token});
    edit(edited, false);
}

void CaptionTemplateBuilder::addSeparator(CaptionSeparator separator)
{
    QList<CaptionSegment> edited = m_segments;
    edited.append(CaptionSegment{.content = separator});
    edit(edited, false);
}

void CaptionTemplateBuilder::remove(const QUuid &id)
{
    QList<CaptionSegment> edited = m_segments;
    // removeIf returns how many segments it took out. With none, the list is unchanged and nothing
    // must be reported.
    if (edited.removeIf([&id](const CaptionSegment &segment) { return segment.id == id; }) == 0)
        return;
    edit(edited, false);
}

// Every accepted step moves the preview, but the list changes only when the pointer reaches
// another chip. Reordering happens during the drag and not at its end, so one drag may emit
// segmentsEdited several times.
void CaptionTemplateBuilder::updateDrag(const QUuid &id, QPointF location)
{
    // There is no separate start signal: the first step of a chip opens the drag, without a fade.
    if (!m_draggingID)
        setDraggingID(id, false);
    if (*m_draggingID != id)
        return; // The first drag wins.
    m_dragLocation = location;
    updateDragPreview();

    // Looked up anew at each step, since earlier steps may have moved the segment.
    const qsizetype source = indexOf(m_segments, id);
    if (source < 0)
        return;
    // The nearest other chip by its centre; on a tie the one met first stays.
    std::optional<QUuid> nearest;
    QRectF nearestFrame;
    qreal nearestDistance = std::numeric_limits<qreal>::infinity();
    for (auto entry = m_chipFrames.cbegin(); entry != m_chipFrames.cend(); ++entry) {
        // The dragged chip's own frame is usually the closest to the pointer and would otherwise
        // hide every real target.
        if (entry.key() == id)
            continue;
        const qreal distance = distanceSquared(entry.value().center(), location);
        if (!nearest || distance < nearestDistance) {
            nearest = entry.key();
            nearestFrame = entry.value();
            nearestDistance = distance;
        }
    }
    if (!nearest)
        return;
    // A nearest frame from x = 100 to 160 accepts x from 92 up to but not including 168. Only this
    // one chip is tested: if the pointer is over a wide chip but closer to the centre of a narrow
    // neighbour, and outside the neighbour's grown frame, nothing moves.
    if (!containsHalfOpen(nearestFrame.adjusted(-dropMargin, -dropMargin, dropMargin, dropMargin), location))
        return;
    // The target index is taken before the dragged segment is removed, and is used unchanged for
    // the insertion. In [A, B, C], dragging A onto C gives source 0 and target 2: taking A out
    // leaves [B, C], and inserting at 2 gives [B, C, A]. Dragging C onto A gives [C, A, B].
    const qsizetype target = indexOf(m_segments, *nearest);
    if (target < 0 || target == source)
        return;
    // Taken out and put back in at the target's place; the ones between shift towards its old place.
    QList<CaptionSegment> edited = m_segments;
    // As QList::move, without its std::rotate, which GCC 12 at -O2 flags over the variant inside.
    edited.insert(target, edited.takeAt(source));
    edit(edited, true);
}

// Emits no segmentsEdited, as each reorder was reported when it happened; this only drops the
// preview and fades the chip back in.
void CaptionTemplateBuilder::finishDrag()
{
    setDraggingID(std::nullopt, true);
}

// In [A, B, C], moving C by −1 swaps indexes 2 and 1 and gives [A, C, B]. Moving A by −1 would
// need index −1, so it returns without a signal.
void CaptionTemplateBuilder::move(const QUuid &id, int offset)
{
    const qsizetype index = indexOf(m_segments, id);
    if (index < 0)
        return;
    const qsizetype destination = index + offset;
    if (destination < 0 || destination >= m_segments.size())
        return;
    QList<CaptionSegment> edited = m_segments;
    // Assigned from the unchanged list rather than swapped through a temporary, which GCC 12 at
    // -O3 flags over the variant inside.
    edited[index] = m_segments.at(destination);
    edited[destination] = m_segments.at(index);
    edit(edited, true);
}

// Relies on m_chips[i] showing m_segments[i], which applySegments establishes each time it
// replaces the two lists.
CaptionSegmentChip *CaptionTemplateBuilder::chip(const QUuid &id) const
{
    const qsizetype index = indexOf(m_segments, id);
    return index >= 0 ? m_chips[index] : nullptr;
}

CaptionDragPreview *CaptionTemplateBuilder::dragPreview() const
{
    return m_dragPreview;
}

// Equal minimum and maximum widths are what setFixedWidth leaves behind; with 320 set, the height
// is that of the chips wrapped at 320. Without a fixed width, the layout's preferred width is
// used.
QSize CaptionTemplateBuilder::sizeHint() const
{
    // The wrapped height at the width the builder is given (a fixed width, as in a popover).
    const int width = minimumWidth() == maximumWidth() ? maximumWidth() : layout()->sizeHint().width();
    return {width, heightForWidth(width)};
}

// A drag cut short by hiding must not leave m_draggingID set, because updateDrag ignores the steps
// of other chips as long as it is.
void CaptionTemplateBuilder::hideEvent(QHideEvent *event)
{
    setDraggingID(std::nullopt, false);
    QWidget::hideEvent(event);
}

// The signal comes last, when list, chips and placement already agree, so a receiver may read the
// builder or call setSegments from its slot.
void CaptionTemplateBuilder::edit(const QList<CaptionSegment> &segments, bool animated)
{
    applySegments(segments, animated);
    emit segmentsEdited(m_segments);
}

// Works in a fixed order: match chips to segments, discard the leftovers, replace both lists,
// reorder the layout and the tab chain, settle the drag, then place. From chips A, B, C and the
// new list C, A, D it keeps the chips of C and A, makes one for D and discards that of B.
void CaptionTemplateBuilder::applySegments(const QList<CaptionSegment> &segments, bool animated)
{
    // Chips follow their segments by identity; with repeated identities, in order.
    QHash<QUuid, QList<CaptionSegmentChip *>> existing;
    for (CaptionSegmentChip *chip : std::as_const(m_chips))
        existing[chip->segment().id].append(chip);
    QList<CaptionSegmentChip *> chips;
    chips.reserve(segments.size());
    for (const CaptionSegment &segment : segments) {
        auto found = existing.find(segment.id);
        if (found != existing.end() && !found->isEmpty()) {
            // Taking the chip out of the hash keeps a repeated identity from getting the same chip
            // twice, and leaves in the hash just the chips to discard.
            CaptionSegmentChip *chip = found->takeFirst();
            chip->setSegment(segment);
            chips.append(chip);
        } else {
            chips.append(makeChip(segment));
        }
    }
    for (const QList<CaptionSegmentChip *> &unused : std::as_const(existing)) {
        for (CaptionSegmentChip *chip : unused) {
            // Out of the layout and hidden at once, since deletion waits for the event loop and
            // the chip would otherwise still take up room in the coming placement.
            m_flow->removeWidget(chip);
            chip->hide();
            // Later: the chip may be the sender of this change (its remove button).
            chip->deleteLater();
        }
    }
    // Both lists are replaced before anything below runs: setDraggingID, updateDragPreview and
    // collectFrames all read them.
    m_segments = segments;
    m_chips = chips;

    // Has to be requested before activate below, which carries out the placement it applies to.
    if (animated)
        m_flow->animateNextPlacement(Motion::chipReorder());
    // Kept chips still have their old index in the layout and new ones were added as they were
    // made, so each is moved to its index in the list.
    for (qsizetype index = 0; index < m_chips.size(); ++index)
        m_flow->moveWidget(m_chips[index], int(index));

    // Tab follows the chips' order, not the order in which they were made.
    QList<QWidget *> focusOrder;
    for (CaptionSegmentChip *chip : std::as_const(m_chips)) {
        if (QWidget *field = chip->textField())
            focusOrder.append(field);
        focusOrder.append(chip->removeButton());
    }
    // setTabOrder links one pair at a time. A text chip followed by a token chip gives the chain
    // field, remove, remove.
    for (qsizetype index = 1; index < focusOrder.size(); ++index)
        QWidget::setTabOrder(focusOrder[index - 1], focusOrder[index]);

    const bool empty = m_segments.isEmpty();
    m_emptyText->setVisible(empty);
    m_chipArea->setVisible(!empty);

    if (m_draggingID && !contains(*m_draggingID))
        setDraggingID(std::nullopt, false);
    // Also covers chips made just now, which know nothing of a running drag. With no drag the
    // empty optional equals no identity, so each chip gets false.
    for (CaptionSegmentChip *chip : std::as_const(m_chips))
        chip->setDragging(m_draggingID == chip->segment().id);
    updateDragPreview();

    // Place the chips now, so that their frames are current before the next drag step.
    m_flow->invalidate();
    // A layout that counts as up to date ignores activate, hence the invalidate before it.
    m_flow->activate();
    // The number of rows may have changed, and with it the height the parent has to give.
    updateGeometry();
}

// The handlers can hold the identity by value because applySegments only ever gives a chip
// segments of the identity it was made with.
CaptionSegmentChip *CaptionTemplateBuilder::makeChip(const CaptionSegment &segment)
{
    const QUuid id = segment.id;
    auto *chip = new CaptionSegmentChip(segment, m_chipArea, m_chipArea);
    connect(chip, &CaptionSegmentChip::dragChanged, this, [this, id](QPointF location) { updateDrag(id, location); });
    connect(chip, &CaptionSegmentChip::dragEnded, this, [this] { finishDrag(); });
    connect(chip, &CaptionSegmentChip::moveEarlierRequested, this, [this, id] { move(id, -1); });
    connect(chip, &CaptionSegmentChip::moveLaterRequested, this, [this, id] { move(id, +1); });
    connect(chip, &CaptionSegmentChip::removeRequested, this, [this, id] { remove(id); });
    // Finds its place by the chip and not by identity, so that with repeated identities the entry
    // being typed into is the one that changes.
    connect(chip, &CaptionSegmentChip::segmentEdited, this, [this, chip](const CaptionSegment &edited) {
        const qsizetype index = m_chips.indexOf(chip);
        // A discarded chip lives on until its deferred deletion but is no longer in m_chips, so a
        // late signal from it is dropped.
        if (index < 0)
            return;
        // Written in place without applySegments: the chip already shows the typed text, and
        // neither order nor number of chips has changed.
        m_segments[index] = edited;
        if (m_dragPreview && m_draggingID == edited.id)
            updateDragPreview();
        // The chip may have changed its width: place the chips now, as after any other edit.
        m_flow->activate();
        emit segmentsEdited(m_segments);
    });
    m_flow->addWidget(chip);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    chip->show();
    return chip;
}

void CaptionTemplateBuilder::collectFrames()
{
    // While the caption is empty the chip area is gone and the last frames stay.
    if (m_segments.isEmpty())
        return;
    // Built from the default value each time, so that frames of removed chips do not linger as
    // drop targets.
    CaptionChipFramePreferenceKey::Value frames = CaptionChipFramePreferenceKey::defaultValue();
    for (CaptionSegmentChip *chip : std::as_const(m_chips)) {
        const QRect placed = m_flow->placedGeometry(chip);
        // A null rectangle means the layout has not given this chip a place yet; it is left out
        // until a later placement.
        if (!placed.isNull())
            CaptionChipFramePreferenceKey::reduce(frames, {{chip->segment().id, QRectF(placed)}});
    }
    if (frames != m_chipFrames)
        m_chipFrames = frames;
}

// All chips are told in one pass, so the former dragged chip returns as the new one turns into an
// outline. The early return keeps repeated calls, such as hiding without a drag, free of effect.
void CaptionTemplateBuilder::setDraggingID(std::optional<QUuid> id, bool animated)
{
    if (id == m_draggingID)
        return;
    m_draggingID = id;
    for (CaptionSegmentChip *chip : std::as_const(m_chips))
        chip->setDragging(m_draggingID == chip->segment().id, animated);
    updateDragPreview();
}

// Brings the preview in line with m_draggingID, m_segments and m_dragLocation, whichever has
// changed: it creates, updates or deletes it, and may be called at any time.
void CaptionTemplateBuilder::updateDragPreview()
{
    // Both no drag and a dragged identity missing from the list give −1, which removes the preview
    // below.
    const qsizetype index = m_draggingID ? indexOf(m_segments, *m_draggingID) : -1;
    // The shadow reaches beyond the preview's rectangle: repaint where it was.
    if (m_dragPreview)
        update(m_dragPreview->geometry().adjusted(-previewShadowReach, -previewShadowReach, previewShadowReach,
                                                  previewShadowReach));
    if (index < 0) {
        delete m_dragPreview;
        // Cleared because the tests here and in the keystroke handler take a non-null pointer for
        // a living preview.
        m_dragPreview = nullptr;
        return;
    }
    if (!m_dragPreview) {
        // A child of the builder, not of the chip area, so that it may float beyond the chips'
        // rows; it is placed by the chip area's coordinates all the same.
        m_dragPreview = new CaptionDragPreview(m_segments[index], this);
        m_dragPreview->setObjectName(u"captionDragPreview"_s);
    }
    m_dragPreview->setSegment(m_segments[index]);
    // The location is in the chip area's coordinates, the preview's position in the builder's.
    // With the chip area at (0, 40), a location of (30, 10) becomes (30, 50).
    m_dragPreview->centerAt(m_chipArea->mapTo(this, m_dragLocation));
    // Chips and other children may have been stacked above it since the last step.
    m_dragPreview->raise();
    m_dragPreview->show();
}

bool CaptionTemplateBuilder::contains(const QUuid &id) const
{
    return indexOf(m_segments, id) >= 0;
}

} // namespace Tessary
