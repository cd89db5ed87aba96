#pragma once

#include "Features/Shell/Inspector/Binding.h"
#include "Shared/UI/ClosedRange.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace Tessary {

class PreciseSlider;

// The common frame of a settings popover: its title (TypeScale::popoverTitle), an explanation
// (TypeScale::secondary, secondary text colour, wrapped) and the controls below, 14 apart, with
// 18 of padding on every side; the controls stand in rows, one below the other. Exactly `width`
// wide; its height follows the content, wrapped at that width (sizeHint reports it, so a popover
// that takes its content's size hint fits it). Texts are plain text. GUI thread only.
class AdvancedSettingsPopover : public QWidget
{
    Q_OBJECT

public:
    static constexpr int fixedWidth = 440;
    static constexpr int padding = 18;
    static constexpr int spacing = 14;

    // A number row's figures, as PreciseSlider takes them.
    struct SliderRow
    {
        QString title;
        ClosedRange range;
        double step = 1;
        QString suffix;
        double multiplier = 1;
        int digits = 0;
    };

    AdvancedSettingsPopover(const QString &title, const QString &explanation, QWidget *parent = nullptr);

    QString title() const;
    QString explanation() const;
    void setExplanation(const QString &explanation);
    // The controls' widget; its layout holds the rows.
    QWidget *content() const { return m_content; }
    QVBoxLayout *rows() const { return m_rows; }

    // Gives the labels one width, so that the controls after them start in one column.
    static void alignTitles(const QList<QLabel *> &labels);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // Adds a number row below the rows, showing `value`; every edit of it goes to `write` at
    // once, also during a drag.
    PreciseSlider *addSliderRow(const SliderRow &row, double value, std::function<void(double)> write);

    // The same for one field of a bound value: shows the field of the value read now, and writes
    // every edit into that field through the binding, which must outlive the popover.
    template<typename Value>
    PreciseSlider *addSliderRow(const SliderRow &row, const Binding<Value> &binding, double Value::*field)
    {
        const Value shown = binding.get ? binding.get() : Value{};
        return addSliderRow(row, shown.*field, [&binding, field](double edited) {
            binding.edit([field, edited](Value &value) { value.*field = edited; });
        });
    }

private:
    QLabel *m_title = nullptr;
    QLabel *m_explanation = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

} // namespace Tessary
