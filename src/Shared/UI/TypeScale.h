#pragma once

#include <QFont>

// The fonts of the application's views. Each token is a text style of the application font
// (QApplication::font() at the time of the call), so a change of the desktop's font reaches every
// view that asks again. GUI thread only.
//
// Text styles, relative to the application font's size b (10 pt on most Linux desktops):
//
//   style        size      weight
//   title2       b × 1.3   normal
//   headline     b         bold
//   subheadline  b × 0.92  normal
//   body         b         normal
//   callout      b × 0.95  normal
//   caption      b × 0.9   normal
//   caption2     b × 0.85  normal
//
// The small styles stay close to b: at a 10 pt desktop font, text much below 8.5 pt stops being
// legible. No size goes below 7 pt. A token with its own weight (sheetTitle: semibold) replaces the
// style's weight.

namespace Tessary::TypeScale {

enum class TextStyle {
    title2,
    headline,
    subheadline,
    body,
    callout,
    caption,
    caption2,
};

// `style` applied to `base`: its size scaled as above (point or pixel size, whichever base uses)
// and its weight set to the style's.
QFont font(TextStyle style, const QFont &base);
QFont font(TextStyle style);

QFont sheetTitle(); // title2, semibold: sheets and empty states
QFont popoverTitle(); // headline
QFont cardTitle(); // headline
QFont panelTitle(); // headline: the wordmark and panel titles
QFont rowTitle(); // headline
QFont sectionHeading(); // subheadline, semibold
QFont chipSeparator(); // body, semibold
QFont explanatory(); // callout: explanations and messages
QFont secondary(); // caption: secondary lines and notes
QFont tertiary(); // caption2: the smallest notes
QFont tertiaryEmphasis(); // caption2, medium

// The large symbol of an empty state: 36 device-independent pixels, regular weight. Symbols are
// icons here, so most callers want the size alone.
QFont emptyStateSymbol();
constexpr int emptyStateSymbolSize = 36;

} // namespace Tessary::TypeScale
