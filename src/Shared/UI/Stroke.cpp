/*
 * Supplies dash lengths in pixels and converts them to multiples of a pen's width.
 */
#include "Shared/UI/Stroke.h"

namespace Tessary::Stroke {

QList<qreal> dropTargetDash()
{
    return {10, 6};
}

QList<qreal> dragOutlineDash()
{
    return {5, 3};
}

QList<qreal> penDashPattern(const QList<qreal> &lengths, qreal penWidth)
{
    const qreal unit = penWidth > 0 ? penWidth : 1;
    QList<qreal> pattern;
    pattern.reserve(lengths.size());
    // With a pen 2 wide, lengths 10 and 6 become 5 and 3.
    for (qreal length : lengths)
        pattern.append(length / unit);
    return pattern;
}

} // namespace Tessary::Stroke
