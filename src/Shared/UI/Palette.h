#pragma once

#include "Models/RGBAColor.h"
#include "Shared/UI/ColorScheme.h"

#include <QColor>
#include <QList>
#include <QPalette>

class QWidget;

// Colours of the application's views. GUI thread only, except the fixed colours, which any
// thread may read.
//
// The text colours are dynamic: each is resolved against a palette, the one in effect for the
// view that draws it, so a view under a palette of the other scheme (the preview's backdrop menu)
// sees that scheme's colours. followTextColor keeps a widget's text at a dynamic colour across
// every later palette change (an appearance switch, a parent given a scheme of its own).

namespace Tessary::Palette {

// True when the palette is a dark one: its window colour has an HSL lightness below one half. A
// palette that is neither clearly light nor dark (a window colour of exactly one half) counts as
// light.
bool isDark(const QPalette &palette);

// The palette the application uses for a scheme (with the Fusion style, which honours it).
QPalette forScheme(ColorScheme scheme);

// `palette` for a prominent push button: its button filled with the accent (highlight) colour and
// its text in the highlighted text colour, in the active and inactive groups (a disabled button
// keeps the ordinary look).
QPalette prominentButton(const QPalette &palette);

namespace Text {

// The palette's own window text colour (the desktop's label colour).
QColor primary(const QPalette &palette);
// White in a dark palette, black in a light one, at alpha 0.68.
QColor secondary(const QPalette &palette);
// White in a dark palette, black in a light one, at alpha 0.58.
QColor tertiary(const QPalette &palette);

// Resolved against the application palette.
QColor primary();
QColor secondary();
QColor tertiary();

} // namespace Text

enum class TextColor {
    primary,
    secondary,
    tertiary,
};

QColor resolve(TextColor color, const QPalette &palette);

// Sets the window text and text roles of `widget` to `color` as resolved for the palette the
// widget inherits (its parent's, or the application's for a window), now and on every later
// palette change, until stopFollowingTextColor. Calling it again replaces the colour.
void followTextColor(QWidget *widget, TextColor color);
// Stops following; the roles keep their last colour.
void stopFollowingTextColor(QWidget *widget);

namespace Backdrop {

// The fixed, opaque sRGB workspace colours behind the preview: greys with a touch of blue.
QColor black();
QColor charcoal();
QColor gray();
QColor lightGray();
QColor white();

} // namespace Backdrop

// The sixteen ready-made colours of the colour editor, in display order: five neutrals from
// black (RGBAColor::black()) to white (RGBAColor::white()), then eleven colours; all opaque.
const QList<RGBAColor> &swatches();

} // namespace Tessary::Palette
