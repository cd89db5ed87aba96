#pragma once

#include "Models/RGBAColor.h"

#include <QList>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QPushButton;

namespace Tessary {

class PreciseSlider;

// The content of a colour popover: the title with "Done", a large preview of the colour, the
// sixteen swatches of Palette::swatches() (eight to a row) and one row per red, green and blue
// channel, shown 0…255. GUI thread only.
//
// Like the number rows it has no model of its own: setColor never emits anything; colorEdited
// carries every change the user makes, at once (also during a drag):
//   - a swatch writes its four components as they are (every swatch is opaque, so the colour
//     becomes opaque);
//   - a channel row writes only its own component; the other two channels and the alpha stay.
// A swatch is marked (an accent ring, and checked for a screen reader) when the colour equals it
// exactly in all four components.
//
// "Done", and Return anywhere in the editor, emit dismissRequested: the popover that holds the
// editor closes on it (no window shortcut is involved).
class InlineColorEditor : public QWidget
{
    Q_OBJECT

public:
    static constexpr int editorWidth = 440;
    static constexpr int padding = 18;
    static constexpr int spacing = 14;
    static constexpr int previewHeight = 42;
    static constexpr int columnCount = 8;
    static constexpr int swatchDiameter = 28;
    static constexpr int swatchSpacing = 9;

    InlineColorEditor(const QString &title, const RGBAColor &color, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    RGBAColor color() const { return m_color; }
    void setColor(const RGBAColor &color);

    // In the order of Palette::swatches().
    const QList<QAbstractButton *> &swatchButtons() const { return m_swatches; }
    QPushButton *doneButton() const { return m_done; }
    PreciseSlider *redRow() const { return m_red; }
    PreciseSlider *greenRow() const { return m_green; }
    PreciseSlider *blueRow() const { return m_blue; }

signals:
    void colorEdited(const RGBAColor &color);
    void dismissRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void write(const RGBAColor &color);
    void refresh();

    QString m_title;
    RGBAColor m_color;
    QWidget *m_preview = nullptr;
    QList<QAbstractButton *> m_swatches;
    QPushButton *m_done = nullptr;
    PreciseSlider *m_red = nullptr;
    PreciseSlider *m_green = nullptr;
    PreciseSlider *m_blue = nullptr;
};

} // namespace Tessary
