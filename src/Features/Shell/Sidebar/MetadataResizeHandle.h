#pragma once

#include <QWidget>

namespace Tessary {

// The thin strip above the sidebar's metadata panel: a hairline with a small grip, 10 px high
// across the sidebar. A vertical drag on it reports the pointer's travel; the sidebar turns that
// into the panel's height. The pointer keeps its shape and the strip shows no hover effect.
//
// For assistive technologies (and the keyboard: Up and Down while it has the focus) it is an
// adjustable slider, "Resize metadata panel", over minimumHeight…maximumHeight in steps of
// accessibilityStep, whose value reads "137 points high" (the height cut to whole points). An
// adjustment is only asked for (adjustmentRequested, already clamped): the handle shows the new
// value once the owner hands it back through setHeightValue. GUI thread only.
class MetadataResizeHandle : public QWidget
{
    Q_OBJECT

public:
    static constexpr int stripHeight = 10;
    static constexpr int gripWidth = 34;
    static constexpr int gripHeight = 3;
    static constexpr qreal gripOpacity = 0.55;
    static constexpr double minimumHeight = 90;
    static constexpr double maximumHeight = 320;
    static constexpr double accessibilityStep = 20;
    // How far (in px) the pointer must move before a press becomes a drag.
    static constexpr qreal minimumDragDistance = 1;

    explicit MetadataResizeHandle(QWidget *parent = nullptr);
    ~MetadataResizeHandle() override;

    // The panel height the slider stands for, in px.
    double heightValue() const { return m_heightValue; }
    void setHeightValue(double height);

    // "137 points high" for 137.9: the fraction dropped, plain digits.
    static QString accessibleValueText(double height);
    // height + steps × accessibilityStep, held within minimumHeight…maximumHeight.
    static double steppedHeight(double height, int steps);

    bool isDragging() const { return m_dragging; }

    QSize sizeHint() const override;

signals:
    // During a drag: the pointer's vertical travel since the press, in px, positive downwards.
    void dragMoved(double translation);
    // Once when a drag ends (not after a press that never moved far enough).
    void dragFinished();
    // An adjustment through assistive technologies or the keyboard: the wanted height.
    void adjustmentRequested(double height);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void endDrag();

    double m_heightValue = 125;
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressPosition;
};

} // namespace Tessary
