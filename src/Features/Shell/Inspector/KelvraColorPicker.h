#pragma once

#include "Models/RGBAColor.h"

#include <QString>
#include <QWidget>

class QAbstractButton;
class QLabel;

namespace Tessary {

class AnchoredPopover;
class InlineColorEditor;

// A labelled row whose content is a colour swatch button (72 × 26, rounded, alpha as opacity).
// Pressing the swatch opens a popover beside it, towards the trailing side, holding an
// InlineColorEditor on the same colour; pressing it again, "Done", Return, Escape or a click
// outside close it. Every edit is kept as it happens: there is no cancel. GUI thread only.
//
// The colour is the owner's: setColor updates the swatch and an open editor and never emits
// anything; colorEdited carries each change the user makes in the editor, at once. The popover
// belongs to this picker and goes with it, so a host that replaces the picker (for another
// scope or photo) closes any editor it had open.
//
// A screen reader sees the swatch as a button named "Choose " + the title in lower case
// ("Choose frame color"), with the colour as its value ("red 255, green 255, blue 255").
class KelvraColorPicker : public QWidget
{
    Q_OBJECT

public:
    static constexpr int swatchWidth = 72;
    static constexpr int swatchHeight = 26;

    KelvraColorPicker(const QString &title, const RGBAColor &color, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    RGBAColor color() const { return m_color; }
    void setColor(const RGBAColor &color);

    // Whether the editor popover is open; false when the picker is made.
    bool isPresented() const;
    void setPresented(bool presented);

    QLabel *titleLabel() const { return m_titleLabel; }
    QAbstractButton *swatchButton() const { return m_swatch; }
    InlineColorEditor *editor() const { return m_editor; }
    AnchoredPopover *popover() const { return m_popover; }

signals:
    void colorEdited(const RGBAColor &color);
    void presentedChanged(bool presented);

private:
    void showColor(const RGBAColor &color);

    QString m_title;
    RGBAColor m_color;
    QLabel *m_titleLabel = nullptr;
    QAbstractButton *m_swatch = nullptr;
    AnchoredPopover *m_popover = nullptr;
    InlineColorEditor *m_editor = nullptr;
};

} // namespace Tessary
