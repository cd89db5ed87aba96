#pragma once

#include "Features/Shell/Inspector/Binding.h"
#include "Models/CaptionSegment.h"

#include <QList>
#include <QWidget>

class QLabel;

namespace Tessary {

class CaptionTemplateBuilder;

// The caption card's "Edit Caption" popover: the title "Caption Content" above the chip builder,
// 14 apart, with 18 of padding on every side. Exactly 500 wide; its height follows the builder,
// whose chips wrap at that width (sizeHint reports the wrapped height, so the popover grows as
// chips are added). The builder's edits go through the binding at once; setSegments shows the
// recipe's segments in place, so chips keep their identity, drag and focus. GUI thread only.
class CaptionEditorPopover : public QWidget
{
    Q_OBJECT

public:
    using SegmentsBinding = Binding<QList<CaptionSegment>>;

    static constexpr int fixedWidth = 500;
    static constexpr int padding = 18;
    static constexpr int spacing = 14;

    explicit CaptionEditorPopover(SegmentsBinding segments, QWidget *parent = nullptr);

    void setSegments(const QList<CaptionSegment> &segments);

    CaptionTemplateBuilder *builder() const { return m_builder; }
    QString title() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    SegmentsBinding m_segments;
    QLabel *m_title = nullptr;
    CaptionTemplateBuilder *m_builder = nullptr;
};

} // namespace Tessary
