/*
 * Frames a caption builder and links it to bound segments. Edits in the builder are written to the
 * binding as a whole list, while setSegments passes a list to the builder for display.
 */
#include "Features/Shell/Inspector/CaptionEditorPopover.h"

#include "Features/Caption/CaptionTemplateBuilder.h"
#include "Shared/UI/TypeScale.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Tessary {

CaptionEditorPopover::CaptionEditorPopover(SegmentsBinding segments, QWidget *parent)
    : QWidget(parent)
    , m_segments(std::move(segments))
{
    setFixedWidth(fixedWidth);
    setAccessibleName(tr("Caption Content"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);

    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setText(tr("Caption Content"));
    m_title->setFont(TypeScale::popoverTitle());
    layout->addWidget(m_title);

    m_builder = new CaptionTemplateBuilder(this);
    // The width left between the left and right padding, so the builder wraps exactly where the
    // popover ends.
    m_builder->setFixedWidth(fixedWidth - 2 * padding);
    layout->addWidget(m_builder);
    connect(m_builder, &CaptionTemplateBuilder::segmentsEdited, this,
            [this](const QList<CaptionSegment> &edited) { m_segments.set(edited); });
    // Without a getter the builder keeps its initial content.
    if (m_segments.get)
        m_builder->setSegments(m_segments.get());
}

QString CaptionEditorPopover::title() const
{
    return m_title->text();
}

void CaptionEditorPopover::setSegments(const QList<CaptionSegment> &segments)
{
    m_builder->setSegments(segments);
}

QSize CaptionEditorPopover::sizeHint() const
{
    // The builder's wrapped height at its fixed width, not the layout's one-row guess.
    const int wrapped = layout()->heightForWidth(fixedWidth);
    // A negative result means that the layout has no height for a width, so its ordinary hint is
    // used.
    return {fixedWidth, wrapped >= 0 ? wrapped : layout()->sizeHint().height()};
}

QSize CaptionEditorPopover::minimumSizeHint() const
{
    return sizeHint();
}

} // namespace Tessary
