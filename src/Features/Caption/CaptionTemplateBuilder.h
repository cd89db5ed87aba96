#pragma once

#include "Features/Caption/CaptionChipFramePreferenceKey.h"
#include "Models/CaptionSegment.h"
#include "Models/CaptionSeparator.h"
#include "Models/MetadataToken.h"

#include <QList>
#include <QPointF>
#include <QUuid>
#include <QWidget>

#include <optional>

class QLabel;
class QMenu;
class QPushButton;

namespace Tessary {

class CaptionChipFlowLayout;
class CaptionDragPreview;
class CaptionSegmentChip;

// Edits a caption as a row of chips, one per segment: the title "Caption Recipe", the chips (or,
// for an empty caption, a line saying how to start), the title "Add Field", the add row ("Text",
// the "Metadata" menu, the "Separator" menu) and a hint. GUI thread only.
//
// The builder keeps no caption of its own beyond the list it shows: setSegments shows a list (from
// the active recipe) and never reports back; every edit of the user (add, remove, reorder by drag
// or by accessibility action, a keystroke in a text chip) changes the shown list and reports all
// of it at once through segmentsEdited, which the owner writes to the recipe. setSegments with the
// list just reported changes nothing.
//
// Chips are kept by segment identity across setSegments: an equal or changed segment updates its
// chip in place, so a dragged chip keeps the mouse and a text chip its keyboard focus; only a new
// identity makes a chip and only a vanished one removes one.
//
// Size: give the builder a fixed width; it wraps its chips into rows at that width and reports the
// wrapped height in sizeHint and heightForWidth (the height changes, with updateGeometry, as chips
// wrap).
//
// Coordinates: chip frames and drag locations are in the chip area's coordinates, the widget
// named "captionChipGrid".
class CaptionTemplateBuilder : public QWidget
{
    Q_OBJECT

public:
    explicit CaptionTemplateBuilder(QWidget *parent = nullptr);
    ~CaptionTemplateBuilder() override;

    // The name of the chip area, the space of chip frames and drag locations.
    static QString coordinateSpaceName();

    const QList<CaptionSegment> &segments() const { return m_segments; }
    // Shows `segments` in place; emits nothing. A running drag whose segment is gone ends.
    void setSegments(const QList<CaptionSegment> &segments);

    // The user's operations; each that changes the list emits segmentsEdited once.
    // Appends a text segment "Text" / the token / the separator, each with a new identity.
    void addText();
    void addToken(MetadataToken token);
    void addSeparator(CaptionSeparator separator);
    // Removes every segment with this identity.
    void remove(const QUuid &id);
    // One step of a chip's drag: the pointer at `location` (chip-area coordinates). The first
    // drag wins: steps of another chip are ignored until finishDrag. The dragged segment is put
    // in the place of the chip nearest to the pointer when the pointer lies within that chip's
    // frame grown by 8 pixels on every side (left and top edges included, right and bottom not).
    void updateDrag(const QUuid &id, QPointF location);
    // Ends the drag, whichever chip's drag ended.
    void finishDrag();
    // Swaps the segment with its neighbour `offset` places away (−1 earlier, +1 later); nothing
    // when there is no such neighbour or no such segment.
    void move(const QUuid &id, int offset);
    // QWidget's own move (placing the widget) stays available beside the reorder above.
    using QWidget::move;

    // The drag state and the last frames reported by the chips.
    std::optional<QUuid> draggingID() const { return m_draggingID; }
    QPointF dragLocation() const { return m_dragLocation; }
    const CaptionChipFramePreferenceKey::Value &chipFrames() const { return m_chipFrames; }

    // The chip of the first segment with this identity, else null.
    CaptionSegmentChip *chip(const QUuid &id) const;
    QList<CaptionSegmentChip *> chips() const { return m_chips; }
    QWidget *chipArea() const { return m_chipArea; }
    // Present while a chip is dragged, else null. A child of the builder, centred on the drag
    // location.
    CaptionDragPreview *dragPreview() const;

    QSize sizeHint() const override;

signals:
    // Every edit of the user: the whole list as it now stands.
    void segmentsEdited(const QList<Tessary::CaptionSegment> &segments);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void edit(const QList<CaptionSegment> &segments, bool animated);
    void applySegments(const QList<CaptionSegment> &segments, bool animated);
    CaptionSegmentChip *makeChip(const CaptionSegment &segment);
    void collectFrames();
    void setDraggingID(std::optional<QUuid> id, bool animated);
    void updateDragPreview();
    bool contains(const QUuid &id) const;

    QList<CaptionSegment> m_segments;
    QList<CaptionSegmentChip *> m_chips;
    std::optional<QUuid> m_draggingID;
    QPointF m_dragLocation;
    CaptionChipFramePreferenceKey::Value m_chipFrames;

    QLabel *m_emptyText = nullptr;
    QWidget *m_chipArea = nullptr;
    CaptionChipFlowLayout *m_flow = nullptr;
    CaptionDragPreview *m_dragPreview = nullptr;
    QPushButton *m_textButton = nullptr;
    QPushButton *m_metadataButton = nullptr;
    QPushButton *m_separatorButton = nullptr;
    QMenu *m_metadataMenu = nullptr;
    QMenu *m_separatorMenu = nullptr;
};

} // namespace Tessary
