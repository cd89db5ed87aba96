#pragma once

#include "Models/CaptionSegment.h"

#include <QWidget>

namespace Tessary {

// The floating copy of a caption chip while it is dragged: the symbol of the segment's kind and
// its text (a text segment's text as stored, even when empty; a token's or a separator's display
// name) on one line, 8 pixels of padding left and right and 6 above and below, on the window
// colour in a rounded rectangle with a 2-pixel accent outline and a soft shadow below. It takes
// its size from its content, inherits its font and lets every mouse event pass through to the
// chips beneath. GUI thread only.
class CaptionDragPreview : public QWidget
{
    Q_OBJECT

public:
    explicit CaptionDragPreview(const CaptionSegment &segment, QWidget *parent = nullptr);

    const CaptionSegment &segment() const { return m_segment; }
    void setSegment(const CaptionSegment &segment);

    // The symbol shown: the chip's symbol for the segment's kind.
    QString systemImage() const;
    // The text shown after the symbol.
    static QString text(const CaptionSegment &segment);

    // Puts the preview's centre at `center` (in the parent's coordinates) at its own size.
    void centerAt(QPointF center);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    CaptionSegment m_segment;
};

} // namespace Tessary
