#pragma once

#include <QColor>

// Shadow colours: black at a fixed opacity. Any thread.

namespace Tessary::Shade {

QColor previewColor(); // behind the rendered preview image: 0.18
QColor sliderThumbColor(); // behind the slider thumb: 0.25
QColor dragPreviewColor(); // behind the floating preview of a dragged caption chip: 0.25

} // namespace Tessary::Shade
