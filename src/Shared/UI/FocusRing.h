#pragma once

#include <QColor>
#include <QWidget>

class QPainter;
class QPalette;

namespace Tessary {

// The keyboard focus as the application draws it: a ring 2 pixels wide in the accent (highlight)
// colour, the slider's on its thumb and this one on a control whose own look shows no focus (a
// flat button, a button filled with the accent colour, a scroll area, a list). On a control
// filled with the accent colour the ring takes the colour of the text on that fill instead, so
// that it reads there too. GUI thread only.
//
// An attached ring takes neither the pointer nor the focus and is shown only while its control
// shows the keyboard focus (see showsKeyboardFocus). It lies inside the control's edge, as a
// child covering it, or around the control, as a sibling just outside it, for a control whose
// content reaches its edges (a scroll area of text).
class FocusRing : public QWidget
{
    Q_OBJECT

public:
    enum class Placement {
        inside,
        around,
    };

    static constexpr qreal width = 2;
    // The ring keeps this distance from the control's edge (inside: clear of the frame the style
    // draws there; around: clear of the content).
    static constexpr int gap = 1;
    static constexpr qreal cornerRadius = 4;

    // The ring's colour on `fill`: the palette's active highlight colour, or its highlighted text
    // colour where `fill` is the highlight colour.
    static QColor color(const QPalette &palette, const QColor &fill);

    // Strokes a ring of `width` inside `bounds` (the pen's outer edge on the bounds).
    static void paint(QPainter &painter, const QRectF &bounds, qreal radius, const QColor &color);

    // The style's rule for its own focus frames: `control` is shown, has the focus and its
    // window's focus last moved by the keyboard (Tab, Shift+Tab or a shortcut).
    static bool showsKeyboardFocus(const QWidget *control);

    // Gives `control` a ring, owned by the control (inside) or by its parent (around; the control
    // must have a parent). The ring's fill is the colour of the control's background role.
    static FocusRing *attach(QWidget *control, Placement placement = Placement::inside);

    QWidget *control() const { return m_control; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    FocusRing(QWidget *control, Placement placement);
    void follow();

    QWidget *m_control = nullptr;
    Placement m_placement = Placement::inside;
};

} // namespace Tessary
