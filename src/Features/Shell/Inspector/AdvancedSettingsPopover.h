#pragma once

#include "Features/Shell/Inspector/Binding.h"
#include "Shared/UI/ClosedRange.h"
#include "Shared/UI/PreciseSlider.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

class QLabel;
class QVBoxLayout;

namespace Tessary {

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

    // Adds a number row below the rows, showing `value`; every edit of it goes to `write` at
    // once, also during a drag.
    PreciseSlider *addSliderRow(const SliderRow &row, double value, std::function<void(double)> write);

private:
    QLabel *m_title = nullptr;
    QLabel *m_explanation = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

// The number rows of a popover that stand for fields of one bound value: each row shows its field
// and writes every edit into it through the binding at once; show() shows a value in them all
// without writing anything. The popover and the binding must outlive the rows' edits.
template<typename Value>
class BoundSliderRows
{
public:
    BoundSliderRows(AdvancedSettingsPopover &popover, const Binding<Value> &binding)
        : m_popover(popover)
        , m_binding(binding)
    { }

    // Adds the row for `field` below the popover's rows, showing the field of the value read now.
    PreciseSlider *add(const AdvancedSettingsPopover::SliderRow &row, double Value::*field)
    {
        const Value shown = m_binding.get ? m_binding.get() : Value{};
        const Binding<Value> *binding = &m_binding;
        PreciseSlider *slider = m_popover.addSliderRow(row, shown.*field, [binding, field](double edited) {
            binding->edit([field, edited](Value &value) { value.*field = edited; });
        });
        m_rows.append({slider, field});
        return slider;
    }

    void show(const Value &value) const
    {
        for (const auto &[slider, field] : m_rows)
            slider->setValue(value.*field);
    }

private:
    AdvancedSettingsPopover &m_popover;
    const Binding<Value> &m_binding;
    QList<std::pair<PreciseSlider *, double Value::*>> m_rows;
};

} // namespace Tessary
