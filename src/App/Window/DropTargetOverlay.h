#pragma once

#include <QWidget>

namespace Tessary {

// The outline shown over the whole main window while files are dragged over it: a rounded
// rectangle (radius 18) inset 12 px from every edge, stroked inside its shape with a 4 px dashed
// line in the accent colour (the palette's highlight) over a fill of that colour at 8 % opacity.
//
// It covers its parent and follows its size, is hidden until shown, and never takes the pointer:
// clicks, wheel turns and drops all reach the widgets under it. GUI thread only.
class DropTargetOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit DropTargetOverlay(QWidget *parent);

    static constexpr qreal inset = 12;
    static constexpr qreal cornerRadius = 18;
    static constexpr qreal lineWidth = 4;
    static constexpr qreal fillOpacity = 0.08;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Tessary
