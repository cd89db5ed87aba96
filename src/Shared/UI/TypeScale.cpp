/*
 * Derives fonts by scaling a base font and setting its weight from a table of text styles. The
 * named tokens pick a style, and some then replace its weight through weighted(); they read the
 * application font at each call and cache nothing. The empty-state symbol bypasses the table and
 * uses a fixed pixel size.
 */
#include "Shared/UI/TypeScale.h"

#include <QApplication>

#include <algorithm>

namespace Tessary::TypeScale {

namespace {

struct StyleMetrics
{
    double scale;
    QFont::Weight weight;
};

StyleMetrics metrics(TextStyle style)
{
    switch (style) {
    case TextStyle::title2:
        return {1.3, QFont::Normal};
    case TextStyle::headline:
        return {1.0, QFont::Bold};
    case TextStyle::subheadline:
        return {0.92, QFont::Normal};
    case TextStyle::body:
        return {1.0, QFont::Normal};
    case TextStyle::callout:
        return {0.95, QFont::Normal};
    case TextStyle::caption:
        return {0.9, QFont::Normal};
    case TextStyle::caption2:
        return {0.85, QFont::Normal};
    }
    // Serves values outside the enumerators, which are treated like body.
    return {1.0, QFont::Normal};
}

// Applied after scaling: an 8 pt base in caption2 gives 6.8, raised to 7.
constexpr double minimumPointSize = 7.0;

QFont weighted(TextStyle style, QFont::Weight weight)
{
    QFont result = font(style);
    result.setWeight(weight);
    return result;
}

} // namespace

QFont font(TextStyle style, const QFont &base)
{
    const StyleMetrics m = metrics(style);
    QFont result = base;
    // A QFont has its size in points or in pixels, and the unused one reads as -1. Scaling the one
    // in use keeps the base's unit.
    if (base.pointSizeF() > 0) {
        result.setPointSizeF(std::max(minimumPointSize, base.pointSizeF() * m.scale));
    } else if (base.pixelSize() > 0) {
        // 7 pt at 96 dpi is a little over 9 px.
        result.setPixelSize(std::max(9, qRound(base.pixelSize() * m.scale)));
    }
    // Replaces the base's weight, so a bold base still yields a normal body font; family and
    // italics carry over.
    result.setWeight(m.weight);
    return result;
}

QFont font(TextStyle style)
{
    return font(style, QApplication::font());
}

QFont sheetTitle()
{
    return weighted(TextStyle::title2, QFont::DemiBold);
}

QFont popoverTitle()
{
    return font(TextStyle::headline);
}

QFont cardTitle()
{
    return font(TextStyle::headline);
}

QFont panelTitle()
{
    return font(TextStyle::headline);
}

QFont rowTitle()
{
    return font(TextStyle::headline);
}

QFont sectionHeading()
{
    return weighted(TextStyle::subheadline, QFont::DemiBold);
}

QFont chipSeparator()
{
    return weighted(TextStyle::body, QFont::DemiBold);
}

QFont explanatory()
{
    return font(TextStyle::callout);
}

QFont secondary()
{
    return font(TextStyle::caption);
}

QFont tertiary()
{
    return font(TextStyle::caption2);
}

QFont tertiaryEmphasis()
{
    return weighted(TextStyle::caption2, QFont::Medium);
}

QFont emptyStateSymbol()
{
    QFont result = QApplication::font();
    // Replaces the point size, so the symbol does not grow with the desktop's font size.
    result.setPixelSize(emptyStateSymbolSize);
    result.setWeight(QFont::Normal);
    return result;
}

} // namespace Tessary::TypeScale
