#include "Features/Shell/Inspector/SegmentedPicker.h"

#include "Shared/UI/ElidingPushButton.h"
#include "Shared/UI/FocusRing.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>

namespace Tessary {

SegmentedPicker::SegmentedPicker(const QString &label, const QList<Segment> &segments, QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(label);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Not exclusive: the owner decides what is shown, also after a click on the chosen segment.
    m_buttons = new QButtonGroup(this);
    m_buttons->setExclusive(false);
    for (const Segment &segment : segments) {
        // A narrow row shrinks the segments, their titles elided if need be.
        auto *button = new ElidingPushButton(segment.title, this);
        button->setCheckable(true);
        button->setAccessibleDescription(label);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        FocusRing::attach(button);
        m_buttons->addButton(button, segment.tag);
        layout->addWidget(button);
    }
    connect(m_buttons, &QButtonGroup::idClicked, this, [this](int tag) {
        // The click toggled the button; what is shown is the owner's to say.
        const QSignalBlocker blocker(m_buttons);
        for (QAbstractButton *button : m_buttons->buttons())
            button->setChecked(m_buttons->id(button) == m_shownTag);
        markChosenSegment();
        emit chosen(tag);
    });
    markChosenSegment();
}

void SegmentedPicker::setCurrent(std::optional<int> tag)
{
    m_shownTag = tag.value_or(noTag);
    for (QAbstractButton *button : m_buttons->buttons())
        button->setChecked(tag && m_buttons->id(button) == *tag);
    markChosenSegment();
}

std::optional<int> SegmentedPicker::current() const
{
    for (QAbstractButton *button : m_buttons->buttons()) {
        if (button->isChecked())
            return m_buttons->id(button);
    }
    return std::nullopt;
}

QAbstractButton *SegmentedPicker::segmentButton(int tag) const
{
    return m_buttons->button(tag);
}

QList<QAbstractButton *> SegmentedPicker::segmentButtons() const
{
    return m_buttons->buttons();
}

void SegmentedPicker::markChosenSegment()
{
    // Fusion draws a checked button barely darker than the others; the chosen segment takes the
    // selection colours instead, taken from this view's palette so that they follow the appearance.
    const QPalette own = palette();
    for (QAbstractButton *button : m_buttons->buttons()) {
        QPalette segment = own;
        if (button->isChecked()) {
            segment.setColor(QPalette::Button, own.color(QPalette::Highlight));
            segment.setColor(QPalette::ButtonText, own.color(QPalette::HighlightedText));
        }
        button->setPalette(segment);
    }
}

void SegmentedPicker::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        markChosenSegment();
}

} // namespace Tessary
