#pragma once

#include "Shared/UI/ClosedRange.h"

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace Tessary {

class AlwaysVisibleSlider;

// One labelled row for a continuous number: the title, a slider that snaps to `step`, a number
// field for exact entry and a unit suffix. The value is in the model's unit; the field and the
// screen reader's value show it times `displayMultiplier` (100 for a percentage, 255 for a colour
// channel) with exactly `fractionDigits` digits, in the widget's locale (the default locale unless
// set), rounded ties to even. GUI thread only.
//
// The row has no model of its own: the owner sets the value with setValue, which never emits
// anything (so updating a row from the model never writes the model back), and writes the model
// on valueEdited, which carries the value the user's change leads to:
//   - the slider (dragged, or moved with the keys by one `step` per arrow key) writes the proposed
//     value snapped to the nearest multiple of `step` counted from zero (halves away from zero:
//     10.5 → 11), then clamped to sliderRange();
//   - the field writes the typed number divided by `displayMultiplier`, clamped the same way but
//     not snapped. It commits on Return or when it loses the focus. Text that does not parse as
//     a finite number in the locale ("nan", "inf" included) writes nothing and the field shows the
//     current value again.
// valueEdited is emitted only when the result differs from the current value; the row shows the
// result at once.
//
// The field is 62 wide and the suffix's column 24; where the row is too narrow for them, the
// field gives way down to the room its widest number needs (the ends of the slider's range and
// the value).
//
// The slider's range is `range` widened to the current value when that lies above it, so a value
// above the nominal range (a converted border width) keeps its place at the trailing end.
class PreciseSlider : public QWidget
{
    Q_OBJECT

public:
    static constexpr int spacing = 8;
    static constexpr int fieldWidth = 62;
    static constexpr int suffixWidth = 24;
    static constexpr qreal thumbDiameter = 16;

    PreciseSlider(const QString &title, double value, ClosedRange range, double step, const QString &suffix,
                  double displayMultiplier, int fractionDigits, QWidget *parent = nullptr);
    ~PreciseSlider() override;

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    double value() const { return m_value; }
    void setValue(double value);
    ClosedRange range() const { return m_range; }
    void setRange(ClosedRange range);
    double step() const { return m_step; }
    void setStep(double step);
    QString suffix() const { return m_suffix; }
    void setSuffix(const QString &suffix);
    double displayMultiplier() const { return m_displayMultiplier; }
    void setDisplayMultiplier(double multiplier);
    int fractionDigits() const { return m_fractionDigits; }
    void setFractionDigits(int digits);

    // From the lower bound of `range` to the larger of its upper bound and the value.
    ClosedRange sliderRange() const;
    // The slider's write: `proposed` snapped and clamped, then written (valueEdited on a change).
    void writeSliderValue(double proposed);
    // The field's write: a displayed number (already parsed) divided and clamped, then written.
    // A non-finite result writes nothing.
    void writeDisplayValue(double displayed);
    // The field's read: value × displayMultiplier, and that number as the field writes it.
    double displayValue() const;
    QString displayText() const;

    QLabel *titleLabel() const { return m_titleLabel; }
    AlwaysVisibleSlider *slider() const { return m_slider; }
    QLineEdit *field() const { return m_field; }
    QLabel *suffixLabel() const { return m_suffixLabel; }

signals:
    void valueEdited(double value);

protected:
    void changeEvent(QEvent *event) override;

private:
    double upperEnd() const;
    double clamped(double value) const;
    void write(double value);
    void commitField();
    void refresh();
    int narrowestFieldWidth() const;

    QString m_title;
    double m_value = 0;
    ClosedRange m_range;
    double m_step = 1;
    QString m_suffix;
    double m_displayMultiplier = 1;
    int m_fractionDigits = 0;

    QLabel *m_titleLabel = nullptr;
    AlwaysVisibleSlider *m_slider = nullptr;
    QLineEdit *m_field = nullptr;
    QLabel *m_suffixLabel = nullptr;
};

} // namespace Tessary
