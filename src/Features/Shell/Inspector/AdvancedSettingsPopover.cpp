/*
 * Stacks a title, an explanation and a content widget whose layout receives the rows. Subclasses
 * and helpers add rows through addSliderRow or rows(), then line up the titles with alignTitles.
 * The width is fixed, so a longer explanation or another row changes only the height that sizeHint
 * reports.
 */
#include "Features/Shell/Inspector/AdvancedSettingsPopover.h"

#include "Shared/UI/Palette.h"
#include "Shared/UI/PreciseSlider.h"
#include "Shared/UI/TypeScale.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace Tessary {

AdvancedSettingsPopover::AdvancedSettingsPopover(const QString &title, const QString &explanation, QWidget *parent)
    : QWidget(parent)
{
    setFixedWidth(fixedWidth);
    setAccessibleName(title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);

    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setText(title);
    m_title->setFont(TypeScale::popoverTitle());
    layout->addWidget(m_title);

    m_explanation = new QLabel(this);
    m_explanation->setTextFormat(Qt::PlainText);
    m_explanation->setText(explanation);
    m_explanation->setWordWrap(true);
    m_explanation->setFont(TypeScale::secondary());
    Palette::followTextColor(m_explanation, Palette::TextColor::secondary);
    layout->addWidget(m_explanation);

    m_content = new QWidget(this);
    m_rows = new QVBoxLayout(m_content);
    m_rows->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_content);
}

// The content widget owns the new slider; the caller gets a pointer for reading or updating it.
// The connection ends when either the slider or this popover is destroyed.
PreciseSlider *AdvancedSettingsPopover::addSliderRow(const SliderRow &row, double value,
                                                     std::function<void(double)> write)
{
    auto *slider
        = new PreciseSlider(row.title, value, row.range, row.step, row.suffix, row.multiplier, row.digits, m_content);
    m_rows->addWidget(slider);
    connect(slider, &PreciseSlider::valueEdited, this, std::move(write));
    return slider;
}

QString AdvancedSettingsPopover::title() const
{
    return m_title->text();
}

QString AdvancedSettingsPopover::explanation() const
{
    return m_explanation->text();
}

void AdvancedSettingsPopover::setExplanation(const QString &explanation)
{
    if (m_explanation->text() == explanation)
        return;
    m_explanation->setText(explanation);
    // A new text may wrap onto a different number of lines, so the parent's layout has to ask for
    // the size again.
    updateGeometry();
}

void AdvancedSettingsPopover::alignTitles(const QList<QLabel *> &labels)
{
    // Titles 80, 120 and 95 wide all get a minimum of 120. An empty list does nothing.
    int widest = 0;
    for (const QLabel *label : labels)
        widest = std::max(widest, label->sizeHint().width());
    for (QLabel *label : labels)
        label->setMinimumWidth(widest);
}

QSize AdvancedSettingsPopover::sizeHint() const
{
    // The wrapped height at the fixed width, not the layout's unwrapped guess.
    const int wrapped = layout()->heightForWidth(fixedWidth);
    // heightForWidth returns -1 when nothing in the layout depends on width; the plain hint then
    // supplies the height.
    return {fixedWidth, wrapped >= 0 ? wrapped : layout()->sizeHint().height()};
}

QSize AdvancedSettingsPopover::minimumSizeHint() const
{
    // Equal to the size hint, so that a layout does not squeeze the wrapped text below the height
    // it needs.
    return sizeHint();
}

} // namespace Tessary
