#pragma once

#include "Features/Caption/CaptionChipActions.h"
#include "Models/CaptionSegment.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QHBoxLayout;
class QLineEdit;
class QPropertyAnimation;

namespace Tessary {

class CaptionChipHandle;

// One caption segment as a small rounded chip: the handle part (the symbol of the segment's kind
// and its content: a text field for free text, the token's name, or the separator's glyph) and a
// remove button. GUI thread only.
//
// The chip shows the segment it was given; setSegment updates it in place (the text field keeps
// its focus, cursor and selection when its text is unchanged) and never reports back. Typing into
// a text chip reports the edited segment, same identity, through segmentEdited at every keystroke.
//
// Dragging: a press on the handle part outside the text field (the symbol, the padding, a token's
// name or a separator's glyph) followed by a move of at least 2 pixels starts a drag; every
// further move emits dragChanged with the pointer's position in coordinateSpace's coordinates, and
// the release emits dragEnded. A press-drag inside a text field selects text as in any text field.
// The remove button never drags.
//
// While dragging (setDragging) the chip draws only a dashed accent outline of its size; its
// widgets stay in place, invisible, so the mouse grab and the keyboard focus survive.
//
// Accessibility: the content element carries the label ("Caption field: text", or
// "Caption field: " and the token's or separator's display name), the text field's text as its
// value, and the actions "Move Earlier", "Move Later" and "Remove"; the symbol is not announced;
// the remove button is "Remove caption part".
class CaptionSegmentChip : public QWidget
{
    Q_OBJECT

public:
    // coordinateSpace: an ancestor of the chip, the space in which drag locations are measured.
    CaptionSegmentChip(const CaptionSegment &segment, QWidget *coordinateSpace, QWidget *parent = nullptr);
    ~CaptionSegmentChip() override;

    const CaptionSegment &segment() const { return m_segment; }
    // Shows `segment` in place; emits nothing.
    void setSegment(const CaptionSegment &segment);

    bool isDragging() const { return m_dragging; }
    // With `animated` the chip fades back in (or out) with the reorder animation.
    void setDragging(bool dragging, bool animated = false);

    // The symbol of a segment's kind: "line.3.horizontal" for text, "tag.fill" for a token,
    // "divide.circle.fill" for a separator.
    static QString dragIcon(const CaptionSegment &segment);
    // The spoken name of the content: "Caption field: text" for text, else "Caption field: " and
    // the token's or separator's display name as it stands.
    static QString accessibleLabel(const CaptionSegment &segment);
    // The text binding's value: the text of a text segment, empty for the others.
    static QString text(const CaptionSegment &segment);

    // The text field of a text chip, else null.
    QLineEdit *textField() const;
    // The element that carries the label and the actions (the text field, or the label).
    QWidget *contentWidget() const { return m_content; }
    QWidget *handle() const;
    QWidget *removeButton() const { return m_removeButton; }
    // The opacity the chip's widgets are drawn at now (0 while dragging, 1 otherwise, between
    // while fading).
    qreal contentOpacity() const;

signals:
    // A keystroke in the text field: the segment with its new text content, same identity.
    void segmentEdited(const Tessary::CaptionSegment &segment);
    // The pointer's position in the coordinate space, on every move of a running drag.
    void dragChanged(QPointF location);
    void dragEnded();
    // The accessibility actions "Move Earlier" and "Move Later", and "Remove" (also the button).
    void moveEarlierRequested();
    void moveLaterRequested();
    void removeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildContent();
    CaptionChipActions reorderActions();

    CaptionSegment m_segment;
    QPointer<QWidget> m_coordinateSpace;
    bool m_dragging = false;

    QWidget *m_body = nullptr;
    CaptionChipHandle *m_handle = nullptr;
    QHBoxLayout *m_handleLayout = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_removeButton = nullptr;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QPointer<QPropertyAnimation> m_fade;
};

} // namespace Tessary
