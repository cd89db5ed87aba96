#include "Shared/UI/PreciseSlider.h"

#include "Platform/DecimalFormat.h"
#include "Shared/UI/AlwaysVisibleSlider.h"
#include "Shared/UI/Palette.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

// The field's font: the row's own when its digits already share one advance (the usual sans
// faces), else the fixed-pitch system font, so that the digits stay in their columns.
QFont monospacedDigitsFont(const QFont &base)
{
    const QFontMetricsF metrics(base);
    const qreal zeroWidth = metrics.horizontalAdvance(u'0');
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
        if (metrics.horizontalAdvance(QChar(digit)) != zeroWidth) {
            QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            fixed.setPointSizeF(base.pointSizeF());
            return fixed;
        }
    }
    return base;
}

bool sameNumber(double a, double b)
{
    return a == b && std::signbit(a) == std::signbit(b);
}

} // namespace

PreciseSlider::PreciseSlider(const QString &title, double value, ClosedRange range, double step, const QString &suffix,
                             double displayMultiplier, int fractionDigits, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_value(value)
    , m_range(range)
    , m_step(step)
    , m_suffix(suffix)
    , m_displayMultiplier(displayMultiplier)
    , m_fractionDigits(fractionDigits)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);

    m_titleLabel = new QLabel(title, this);
    m_titleLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(m_titleLabel, 0, Qt::AlignVCenter);

    m_slider = new AlwaysVisibleSlider(title, value, sliderRange(), QString(), thumbDiameter, this);
    // An arrow key moves by one snapping step, which the slider's write then snaps to the grid.
    m_slider->setSingleStep(step);
    layout->addWidget(m_slider, 1, Qt::AlignVCenter);

    m_field = new QLineEdit(this);
    m_field->setAccessibleName(title);
    m_field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // 62 wide where the row has room; a narrow row shrinks it down to its widest number.
    m_field->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_field->setMaximumWidth(fieldWidth);
    m_field->setFont(monospacedDigitsFont(m_field->font()));
    m_titleLabel->setBuddy(m_field);
    layout->addWidget(m_field, 0, Qt::AlignVCenter);

    m_suffixLabel = new QLabel(suffix, this);
    m_suffixLabel->setTextFormat(Qt::PlainText);
    m_suffixLabel->setFixedWidth(suffixWidth);
    m_suffixLabel->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    Palette::followTextColor(m_suffixLabel, Palette::TextColor::secondary);
    layout->addWidget(m_suffixLabel, 0, Qt::AlignVCenter);

    connect(m_slider, &AlwaysVisibleSlider::valueEdited, this, &PreciseSlider::writeSliderValue);
    connect(m_field, &QLineEdit::editingFinished, this, &PreciseSlider::commitField);

    refresh();
}

PreciseSlider::~PreciseSlider()
{
    // The field loses the focus while the children go, after this object is gone: that is no
    // commit.
    disconnect(m_field, nullptr, this, nullptr);
}

void PreciseSlider::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    m_titleLabel->setText(title);
    m_field->setAccessibleName(title);
    m_slider->setTitle(title);
}

void PreciseSlider::setValue(double value)
{
    if (sameNumber(m_value, value))
        return;
    m_value = value;
    refresh();
}

void PreciseSlider::setRange(ClosedRange range)
{
    if (m_range == range)
        return;
    m_range = range;
    refresh();
}

void PreciseSlider::setStep(double step)
{
    m_step = step;
    m_slider->setSingleStep(step);
}

void PreciseSlider::setSuffix(const QString &suffix)
{
    if (m_suffix == suffix)
        return;
    m_suffix = suffix;
    m_suffixLabel->setText(suffix);
    refresh();
}

void PreciseSlider::setDisplayMultiplier(double multiplier)
{
    if (m_displayMultiplier == multiplier)
        return;
    m_displayMultiplier = multiplier;
    refresh();
}

void PreciseSlider::setFractionDigits(int digits)
{
    if (m_fractionDigits == digits)
        return;
    m_fractionDigits = digits;
    refresh();
}

ClosedRange PreciseSlider::sliderRange() const
{
    return {m_range.lower, upperEnd()};
}

double PreciseSlider::upperEnd() const
{
    return m_value >= m_range.upper ? m_value : m_range.upper;
}

double PreciseSlider::clamped(double value) const
{
    if (value <= m_range.lower)
        return m_range.lower;
    const double upper = upperEnd();
    return upper < value ? upper : value;
}

void PreciseSlider::writeSliderValue(double proposed)
{
    // A NaN would pass both clamps (every comparison with it is false).
    if (!std::isfinite(proposed) || !(m_step > 0)) {
        refresh();
        return;
    }
    const double steps = std::round(proposed / m_step); // halves away from zero
    // k ÷ (1/step) where 1/step is whole, so that a channel lands exactly on k/255 and a
    // percentage on k/100 rather than one unit in the last place beside them.
    const double inverse = 1 / m_step;
    const double snapped = std::isfinite(inverse) && inverse == std::round(inverse) ? steps / inverse : steps * m_step;
    write(clamped(snapped));
}

void PreciseSlider::writeDisplayValue(double displayed)
{
    const double value = displayed / m_displayMultiplier;
    if (!std::isfinite(value)) {
        refresh();
        return;
    }
    write(clamped(value));
}

double PreciseSlider::displayValue() const
{
    return m_value * m_displayMultiplier;
}

QString PreciseSlider::displayText() const
{
    return formattedDecimal(displayValue(), m_fractionDigits, locale());
}

void PreciseSlider::write(double value)
{
    const bool changed = !sameNumber(m_value, value);
    m_value = value;
    // A user's change replaces whatever was half typed in the field.
    m_field->setText(displayText());
    refresh();
    if (changed)
        emit valueEdited(value);
}

void PreciseSlider::commitField()
{
    // Leaving the field, or Return, without typing must not write the rounded text back (an
    // opacity of 7.5 % shows "8").
    if (!m_field->isModified()) {
        m_field->setText(displayText());
        return;
    }
    const std::optional<double> typed = parsedDecimal(m_field->text(), locale());
    if (typed)
        writeDisplayValue(*typed);
    // What stands in the field is always the value as stored (rounded for display).
    m_field->setText(displayText());
}

void PreciseSlider::refresh()
{
    const QString text = displayText();
    m_slider->setRange(sliderRange());
    m_slider->setValue(m_value);
    m_slider->setDisplayValue(text + u' ' + m_suffix);
    // A value set from outside leaves alone what the user is typing; the commit replaces it.
    if (!(m_field->hasFocus() && m_field->isModified()))
        m_field->setText(text);
    m_field->setMinimumWidth(narrowestFieldWidth());
}

int PreciseSlider::narrowestFieldWidth() const
{
    // The field's frame and text margins, as QLineEdit counts them around one character of the
    // widest kind, with its two pixels of inner margin at each side and a pixel for the cursor.
    const QFontMetrics metrics = m_field->fontMetrics();
    const int frame = m_field->minimumSizeHint().width() - metrics.maxWidth() + 2 * 2 + 1;
    int widest = 0;
    const ClosedRange ends = sliderRange();
    for (double end : {ends.lower, ends.upper, m_value}) {
        const QString shown = formattedDecimal(end * m_displayMultiplier, m_fractionDigits, locale());
        widest = std::max(widest, metrics.horizontalAdvance(shown));
    }
    return std::min(fieldWidth, frame + widest);
}

void PreciseSlider::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        m_field->setText(displayText());
        refresh();
    }
}

} // namespace Tessary
