/*
 * Builds black shadow colours in which the alpha alone sets the strength.
 */
#include "Shared/UI/Shade.h"

namespace Tessary::Shade {

QColor previewColor()
{
    return QColor::fromRgbF(0, 0, 0, 0.18f);
}

QColor sliderThumbColor()
{
    return QColor::fromRgbF(0, 0, 0, 0.25f);
}

QColor dragPreviewColor()
{
    return QColor::fromRgbF(0, 0, 0, 0.25f);
}

} // namespace Tessary::Shade
