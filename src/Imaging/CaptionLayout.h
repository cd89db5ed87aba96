#pragma once

#include "Imaging/CaptionParagraphStyle.h"
#include "Imaging/LayoutRect.h"
#include "Imaging/RenderLayout.h"
#include "Models/CaptionAlignment.h"
#include "Models/RenderRecipe.h"

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPainter>
#include <QRect>
#include <QSizeF>
#include <QString>

namespace Tessary {

// The caption of one render, laid out: its area, font size, box and the lines that fit, ready to
// draw. A plain value made per render; nothing in it is shared with other threads.
//
// Text is laid out at a fixed reference size and every length then multiplied down to the font
// size, so a caption at a preview scale is the exact reduction of the export's (glyph advances of
// a font at small pixel sizes are not proportional); the glyphs are drawn at the real size.
class CaptionLayout
{
public:
    // Lays out the non-empty `text` with the recipe's caption settings in the scaled `layout`, at
    // the render's `scale`:
    // - font size z = max(1, scale × captionFontSize); line spacing max(0, scale × spacing);
    //   area A = captionArea with the paddings times scale (at least 0);
    // - constraint width c: A's width in the border; over the photo the larger of 0.62 × A's
    //   width and the smaller of 8 × z and A's width;
    // - suggested size: the text wrapped at word boundaries (and at line breaks) at width c, lines
    //   from the top, those that fit in A's height; width the widest of them, height to the bottom
    //   of the last;
    // - box = min(A's width, max(z, suggested width rounded up)) × min(A's height, max(1.2 × z,
    //   suggested height rounded up)), anchored in A by the caption position; the text is wrapped
    //   again at the box width, each line aligned within it, and lines that do not fit in the
    //   box's height are dropped.
    // An empty area gives an empty layout that draws nothing.
    static CaptionLayout make(const QString &text, const RenderLayout &layout, const RenderRecipe &recipe,
                              double scale);

    // True when the area is empty; nothing is drawn then.
    bool isEmpty() const { return m_isEmpty; }
    const LayoutRect &area() const { return m_area; }
    double fontSize() const { return m_fontSize; }
    double lineSpacing() const { return m_lineSpacing; }
    double constraintWidth() const { return m_constraintWidth; }
    QSizeF suggestedSize() const { return m_suggestedSize; }
    const LayoutRect &box() const { return m_box; }
    // The lines drawn, top first (layout coordinates): aligned within the box, as wide as their
    // text, one line height high.
    const QList<LayoutRect> &lines() const { return m_lines; }
    // Over the photo the text gets a soft shadow; in the border it does not.
    bool hasShadow() const { return m_hasShadow; }
    // The face used, at the reference size.
    const QFont &font() const { return m_font; }

    // Draws the lines into `painter` (on the canvas of the layout `canvasSize`) in `color`: first,
    // for a layout with a shadow, `shadowColor` blurred with a radius of 3 × scale and offset scale
    // pixels down, weighted by the text's coverage and `color`'s alpha.
    void draw(QPainter &painter, const PixelSize &canvasSize, const QColor &color, const QColor &shadowColor,
              double scale) const;

    // The canvas pixels draw() may change (Qt coordinates), shadow included; empty when it draws
    // nothing. For a caller that finishes the rest of the canvas before the caption is drawn.
    QRect paintedBounds(const PixelSize &canvasSize, double scale) const;

private:
    // Where the glyphs' ink may reach (Qt coordinates).
    QRectF inkBounds(double canvasHeight) const;

    bool m_isEmpty = true;
    LayoutRect m_area;
    double m_fontSize = 1;
    double m_lineSpacing = 0;
    double m_constraintWidth = 0;
    QSizeF m_suggestedSize;
    LayoutRect m_box;
    QList<LayoutRect> m_lines;
    bool m_hasShadow = false;
    QFont m_font;
    // Glyphs at the font size, positioned relative to the box's top-left corner (Qt coordinates).
    QList<QGlyphRun> m_glyphRuns;
};

} // namespace Tessary
