#pragma once

#include "Shared/UI/ClosedRange.h"

#include <QString>
#include <QWidget>

namespace Tessary {

// A horizontal slider drawn by the application: a 4-pixel track, the filled part up to the thumb
// in the accent (highlight) colour and a round thumb. It follows the pointer from the first press:
// a press sets the value under the pointer at once, and every move while the button is held sets
// it again. A screen reader sees a standard slider (label `title`, value text `displayValue`).
// GUI thread only.
//
// The keyboard: the slider is a Tab stop and shows the focus with a ring in the accent colour on
// the thumb's edge. The arrow keys move the value by singleStep (Right and Up raise it; in a
// right-to-left layout Left raises it), Page Up and Page Down by pageStep, Home and End go to the
// range's ends; each key proposes its value as a user's edit, held within the range, and proposes
// nothing when that is the value already shown.
//
// Programmatic setters never emit anything. valueEdited is the control's only write: it carries
// the value the pointer, a key (or a screen reader) proposes, unsnapped; the control shows that
// value until the owner sets another one (PreciseSlider sets the snapped value at once).
//
// The widget is at least 70 pixels wide and exactly 22 high; the thumb row is the top
// `thumbDiameter` pixels. Positions are measured from the leading edge (the right edge in a
// right-to-left layout).
class AlwaysVisibleSlider : public QWidget
{
    Q_OBJECT

public:
    static constexpr int minimumAreaWidth = 70;
    static constexpr int areaHeight = 22;
    static constexpr qreal trackHeight = 4;

    AlwaysVisibleSlider(const QString &title, double value, ClosedRange range, const QString &displayValue,
                        qreal thumbDiameter = 16, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    double value() const { return m_value; }
    void setValue(double value);
    ClosedRange range() const { return m_range; }
    void setRange(ClosedRange range);
    QString displayValue() const { return m_displayValue; }
    void setDisplayValue(const QString &displayValue);
    qreal thumbDiameter() const { return m_thumbDiameter; }
    void setThumbDiameter(qreal diameter);
    // The arrow keys' step, in the range's unit; 0 (the default) stands for a hundredth of
    // representationRange's span.
    double singleStep() const;
    void setSingleStep(double step);
    // Page Up and Page Down's step: representationStep (a twentieth of the span, as a screen
    // reader's increment), or singleStep where that is larger.
    double pageStep() const;

    // The thumb's position, 0…1: (value − lower) ÷ (upper − lower), clamped; 0 when the span is
    // not above 0 (or not a number).
    double normalizedValue() const;
    // The thumb's travel at the current width: the larger of width − thumbDiameter and 1.
    qreal travel() const;
    // What a screen reader's slider spans: `range`, or lower…lower + 1 when the range is empty or
    // inverted; its step is a twentieth of that span.
    ClosedRange representationRange() const;
    double representationStep() const;

    // Maps a pointer at `position` pixels from the leading edge onto the range, for a thumb that
    // travels `travel` pixels (at least 1), and writes the result: the thumb's centre follows the
    // pointer, so at or before thumbDiameter/2 gives the lower bound and at or past
    // travel + thumbDiameter/2 the upper bound.
    void setValue(qreal position, qreal travel);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A value proposed by the user, by pointer, key or through a screen reader.
    void valueEdited(double value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    friend class AlwaysVisibleSliderAccessible;

    void propose(double value);
    // The current value moved by `delta`, held within the range (its lower bound when empty).
    double steppedValue(double delta) const;
    qreal leadingPosition(qreal x) const;
    void notifyAccessibleValue();

    QString m_title;
    double m_value = 0;
    ClosedRange m_range;
    QString m_displayValue;
    qreal m_thumbDiameter = 16;
    double m_singleStep = 0;
    bool m_dragging = false;
};

} // namespace Tessary
