/*
 * Turns a caption into positioned glyph runs and paints them, with a blurred shadow when the
 * layout has one. The text is wrapped twice through the same helper: first at a constraint width
 * to learn how much room it wants, then at the width of the box derived from that, and only the
 * second pass supplies the lines and glyphs kept. Wrapping happens in reference units, while the
 * results are stored in canvas pixels. Drawing and the bounds query both work from those stored
 * results and must be given the same canvas size and scale to agree.
 */
#include "Imaging/CaptionLayout.h"

#include "Imaging/ImageRenderer.h"

#include <QImage>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Tessary {

namespace {

// Text is laid out at this pixel size and every length scaled down from it. Large enough that the
// 1/64-pixel steps of glyph advances vanish, small enough that a 50,000-pixel line in a 1-pixel
// font stays within the 2^25 range of Qt's fixed-point text metrics.
constexpr double referenceSize = 512;
// Stays below 2^25 = 33,554,432. A 60,000-pixel width in a 1-pixel font would be 30,720,000
// reference units and is cut to this.
constexpr double maximumReferenceWidth = 3.0e7;
// Lengths summed from scaled metrics: a line that fits exactly must not be dropped for noise.
constexpr double fitTolerance = 1e-6;

// A paint device at 72 dpi, so that a font's point size is its size in pixels.
QImage layoutDevice()
{
    // 2835 dots per metre × 0.0254 is about 72 dots per inch. The single pixel is never painted;
    // only the resolution matters.
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    device.setDotsPerMeterX(2835);
    device.setDotsPerMeterY(2835);
    return device;
}

// QTextLayout breaks lines only at U+2028; every other line break of the text becomes one.
QString preparedText(QString text)
{
    // Characters are replaced one for one, so the text keeps its length.
    for (QChar &character : text) {
        const char16_t code = character.unicode();
        if (code == u'\n' || code == u'\r' || code == 0x0B || code == 0x0C || code == 0x85 || code == 0x2029)
            character = QChar::LineSeparator;
    }
    return text;
}

Qt::Alignment qtAlignment(CaptionAlignment alignment)
{
    // Absolute: left means left also in right-to-left text.
    switch (alignment) {
    case CaptionAlignment::left:
        return Qt::AlignLeft | Qt::AlignAbsolute;
    case CaptionAlignment::center:
        return Qt::AlignHCenter;
    case CaptionAlignment::right:
        return Qt::AlignRight | Qt::AlignAbsolute;
    }
    return Qt::AlignLeft | Qt::AlignAbsolute;
}

// Distance from the box's left edge to the line's left edge. It has to agree with qtAlignment:
// that one places the glyphs, this one the recorded line rectangles. A 150-pixel line in a
// 200-pixel box starts at 25 when centred and at 50 when right-aligned.
double alignmentOffset(CaptionAlignment alignment, double boxWidth, double lineWidth)
{
    switch (alignment) {
    case CaptionAlignment::left:
        return 0;
    case CaptionAlignment::center:
        return (boxWidth - lineWidth) / 2;
    case CaptionAlignment::right:
        return boxWidth - lineWidth;
    }
    return 0;
}

// One line accepted by fitLines, in pixels. The index refers to the text layout's latest pass, so
// it must not be used for lookup once the text has been wrapped again.
struct FittedLine
{
    int index = 0;
    double top = 0; // pixels below the top of the box
    double height = 0;
    double naturalWidth = 0;
};

// Wraps the text at `width` pixels and stacks the lines from the top, `spacing` apart; returns the
// lines whose bottom lies within `height`. `unit` is pixels per reference pixel.
std::vector<FittedLine> fitLines(QTextLayout &textLayout, double width, double height, double spacing, double unit)
{
    std::vector<FittedLine> fitted;
    // Wrapping works in reference units, so the pixel width is divided by unit and held within the
    // fixed-point range.
    const double lineWidth = std::min(width / unit, maximumReferenceWidth);
    textLayout.beginLayout();
    double top = 0;
    while (top <= height + fitTolerance) {
        QTextLine line = textLayout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(lineWidth);
        // The position becomes part of the line's glyph positions, so the stacking done here
        // carries over to the glyph runs.
        line.setPosition(QPointF(0, top / unit));
        // Negative leading counts as 0, so it cannot pull lines closer together.
        const double lineHeight = (line.ascent() + line.descent() + std::max<qreal>(0, line.leading())) * unit;
        // The line that overflows already exists in the text layout but is not recorded. Callers
        // must go by the returned list, not by the layout's line count.
        if (top + lineHeight > height + fitTolerance)
            break;
        fitted.push_back({line.lineNumber(), top, lineHeight, line.naturalTextWidth() * unit});
        top += lineHeight + spacing;
    }
    textLayout.endLayout();
    return fitted;
}

// A Gaussian blur of a coverage map, separable, zero outside.
void blur(std::vector<float> &values, int width, int height, double sigma)
{
    // Three deviations hold nearly all of a Gaussian's weight. A sigma of 1.5 gives a radius of 5
    // and a kernel of 11 weights. Sigma must be above 0, since the weights divide by its square.
    const int radius = static_cast<int>(std::ceil(3 * sigma));
    std::vector<float> kernel(static_cast<size_t>(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        const float weight = static_cast<float>(std::exp(-(i * i) / (2 * sigma * sigma)));
        kernel[static_cast<size_t>(i + radius)] = weight;
        sum += weight;
    }
    // Weights that sum to 1 keep the coverage of an evenly filled area unchanged.
    for (float &weight : kernel)
        weight /= sum;

    // The horizontal result goes to a second buffer, because blurring in place would read
    // neighbours that were already blurred. The vertical pass then writes back into values.
    std::vector<float> pass(values.size());
    const auto at = [width](int x, int y) {
        return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float total = 0;
            // The limits cut the kernel at the edges instead of reading outside the row. The
            // weights are not rescaled there, so coverage fades towards an edge.
            for (int i = std::max(-radius, -x); i <= std::min(radius, width - 1 - x); ++i)
                total += values[at(x + i, y)] * kernel[static_cast<size_t>(i + radius)];
            pass[at(x, y)] = total;
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float total = 0;
            for (int i = std::max(-radius, -y); i <= std::min(radius, height - 1 - y); ++i)
                total += pass[at(x, y + i)] * kernel[static_cast<size_t>(i + radius)];
            values[at(x, y)] = total;
        }
}

// The shadow as its own layer: the glyphs' coverage (times the text's alpha), moved down by
// `scale`, blurred with a radius of 3 × scale (a Gaussian of half that deviation), in the shadow
// colour, composited under the text.
QRect canvasRect(const PixelSize &canvasSize)
{
    return QRect(0, 0, static_cast<int>(canvasSize.width), static_cast<int>(canvasSize.height));
}

// The pixels the shadow of glyphs inside `inkBounds` covers: offset `scale` down, blurred.
QRect shadowRegion(QRectF inkBounds, const PixelSize &canvasSize, double scale)
{
    // The same reach as the blur in drawShadow, whose sigma is 1.5 × scale, plus one pixel. At
    // scale 1 that is 5 + 1 = 6 pixels on each side. Change the two together, or the shadow gets
    // cut off.
    const int radius = static_cast<int>(std::ceil(3 * 1.5 * scale)) + 1;
    return inkBounds.translated(0, scale)
        .toAlignedRect()
        .adjusted(-radius, -radius, radius, radius)
        .intersected(canvasRect(canvasSize));
}

// Paints the glyphs into a mask the size of the shadow's region, reads its alpha as coverage,
// blurs that, and tints the result into an image drawn at the region's corner. A region that
// misses the canvas, or an image that cannot be allocated, leaves the shadow out.
void drawShadow(QPainter &painter, const QList<QGlyphRun> &runs, QPointF origin, QRectF inkBounds,
                const PixelSize &canvasSize, const QColor &color, const QColor &shadowColor, double scale)
{
    const double sigma = 1.5 * scale;
    const QRect region = shadowRegion(inkBounds, canvasSize, scale);
    if (region.isEmpty())
        return;

    QImage mask(region.size(), QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull())
        return;
    mask.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the mask's pixels are read.
        QPainter maskPainter(&mask);
        maskPainter.setPen(QColor::fromRgbF(0, 0, 0, color.alphaF()));
        // Moves the glyph origin down by scale, then from canvas coordinates into the mask's own,
        // whose corner is the region's top left.
        const QPointF maskOrigin = origin + QPointF(0, scale) - QPointF(region.topLeft());
        for (const QGlyphRun &run : runs)
            maskPainter.drawGlyphRun(maskOrigin, run);
    }

    const int width = region.width();
    const int height = region.height();
    std::vector<float> coverage(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        for (int x = 0; x < width; ++x)
            coverage[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]
                = static_cast<float>(qAlpha(line[x])) / 255.0f;
    }
    // Below a scale of about 0.067 the blur would be too narrow to show, and the skip also keeps a
    // zero sigma out of the division.
    if (sigma >= 0.1)
        blur(coverage, width, height, sigma);

    QImage shadow(region.size(), QImage::Format_RGBA8888_Premultiplied);
    if (shadow.isNull())
        return;
    const float red = shadowColor.redF();
    const float green = shadowColor.greenF();
    const float blue = shadowColor.blueF();
    const float alpha = shadowColor.alphaF();
    for (int y = 0; y < height; ++y) {
        uchar *line = shadow.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Rounding in the blur can push a sum slightly past 1, which would wrap around when
            // stored in a byte.
            const float a = std::clamp(
                coverage[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] * alpha, 0.0f,
                1.0f);
            // Premultiplied format: each colour is already multiplied by the alpha. Red 0.5 at
            // alpha 0.5 is stored as 64 with an alpha byte of 128.
            line[x * 4] = static_cast<uchar>(std::lround(red * a * 255));
            line[x * 4 + 1] = static_cast<uchar>(std::lround(green * a * 255));
            line[x * 4 + 2] = static_cast<uchar>(std::lround(blue * a * 255));
            line[x * 4 + 3] = static_cast<uchar>(std::lround(a * 255));
        }
    }
    painter.drawImage(region.topLeft(), shadow);
}

} // namespace

CaptionLayout CaptionLayout::make(const QString &text, const RenderLayout &layout, const RenderRecipe &recipe,
                                  double scale)
{
    CaptionLayout result;
    result.m_fontSize = std::max(1.0, scale * recipe.captionFontSize);
    result.m_lineSpacing = std::max(0.0, scale * recipe.captionLineSpacing);
    result.m_hasShadow = !isInBorder(recipe.captionPosition);
    const double horizontalPadding = std::max(0.0, scale * recipe.captionPadding);
    const double verticalPadding = std::max(0.0, scale * recipe.captionVerticalPadding);
    const LayoutRect area = ImageRenderer::captionArea(recipe.captionPosition, layout.imageRect, layout.canvasRect(),
                                                       horizontalPadding, verticalPadding);
    result.m_area = area;
    result.m_font = ImageRenderer::captionFont(recipe.captionFont, referenceSize);
    // Written as negations so that a NaN size also counts as empty. The font, sizes and area set
    // above stay readable; the box and lines keep their defaults.
    if (!(area.width > 0) || !(area.height > 0))
        return result;
    result.m_isEmpty = false;

    const double z = result.m_fontSize;
    // For an area 1000 wide, a font size of 40 gives max(620, 320) = 620, a size of 100 gives 800,
    // and a size of 200 gives the full 1000.
    result.m_constraintWidth
        = result.m_hasShadow ? std::max(0.62 * area.width, std::min(8 * z, area.width)) : area.width;

    const CaptionParagraphStyle style = ImageRenderer::paragraphStyle(recipe.captionAlignment, result.m_lineSpacing);
    const QImage device = layoutDevice();
    QTextLayout textLayout(preparedText(text), result.m_font, &device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(qtAlignment(style.alignment));
    textLayout.setTextOption(option);
    // Keeps the layout information after endLayout, since the text is wrapped again and its glyphs
    // are read afterwards.
    textLayout.setCacheEnabled(true);

    const double unit = z / referenceSize;
    const std::vector<FittedLine> suggested
        = fitLines(textLayout, result.m_constraintWidth, area.height, style.lineSpacing, unit);
    double suggestedWidth = 0;
    for (const FittedLine &line : suggested)
        suggestedWidth = std::max(suggestedWidth, line.naturalWidth);
    const double suggestedHeight = suggested.empty() ? 0 : suggested.back().top + suggested.back().height;
    result.m_suggestedSize = QSizeF(suggestedWidth, suggestedHeight);

    // Rounding up keeps the widest line from wrapping again at the box width. At font size 20, a
    // suggested width of 133.4 gives 134, and the height is at least 24; the area still caps both.
    const double boxWidth = std::min(area.width, std::max(z, std::ceil(suggestedWidth)));
    const double boxHeight = std::min(area.height, std::max(1.2 * z, std::ceil(suggestedHeight)));
    result.m_box = ImageRenderer::anchoredRect(QSizeF(boxWidth, boxHeight), area, recipe.captionPosition);

    // This pass replaces the lines of the first one. Wrapping at the box width makes the glyph
    // positions relative to the box, with the alignment already in them.
    const std::vector<FittedLine> drawn = fitLines(textLayout, boxWidth, boxHeight, style.lineSpacing, unit);
    for (const FittedLine &fitted : drawn) {
        const double x = result.m_box.minX() + alignmentOffset(style.alignment, boxWidth, fitted.naturalWidth);
        // Layout coordinates grow upwards, so a line's lower edge is counted down from the top of
        // the box: with maxY 100, top 24 and height 20 it lies at 56.
        result.m_lines.append(
            {x, result.m_box.maxY() - fitted.top - fitted.height, fitted.naturalWidth, fitted.height});
        const QTextLine line = textLayout.lineAt(fitted.index);
        for (QGlyphRun run : line.glyphRuns()) {
            QRawFont rawFont = run.rawFont();
            // The size and the positions must shrink together. Scaling only one would give glyphs
            // that overlap or drift apart.
            rawFont.setPixelSize(z);
            run.setRawFont(rawFont);
            QList<QPointF> positions = run.positions();
            for (QPointF &position : positions)
                position *= unit;
            run.setPositions(positions);
            result.m_glyphRuns.append(run);
        }
    }
    return result;
}

void CaptionLayout::draw(QPainter &painter, const PixelSize &canvasSize, const QColor &color, const QColor &shadowColor,
                         double scale) const
{
    if (m_isEmpty || m_glyphRuns.isEmpty())
        return;
    const double canvasHeight = double(canvasSize.height);
    // The glyph runs are relative to this corner, so it is the one offset that both text and
    // shadow need.
    const QPointF origin = m_box.toQt(canvasHeight).topLeft();
    painter.save();
    painter.setClipping(false); // the whole canvas
    // The shadow goes first so that the text lies on top of it.
    if (m_hasShadow)
        drawShadow(painter, m_glyphRuns, origin, inkBounds(canvasHeight), canvasSize, color, shadowColor, scale);
    painter.setPen(color);
    for (const QGlyphRun &run : m_glyphRuns)
        painter.drawGlyphRun(origin, run);
    painter.restore();
}

QRectF CaptionLayout::inkBounds(double canvasHeight) const
{
    // Glyphs may reach past their line's box by a fraction of the font size.
    QRectF bounds;
    for (const LayoutRect &line : m_lines)
        bounds |= line.toQt(canvasHeight);
    // A full font size on every side is a generous margin for overhanging strokes. It also
    // enlarges the shadow's mask.
    return bounds.adjusted(-m_fontSize, -m_fontSize, m_fontSize, m_fontSize);
}

QRect CaptionLayout::paintedBounds(const PixelSize &canvasSize, double scale) const
{
    if (m_isEmpty || m_glyphRuns.isEmpty())
        return {};
    // Includes the box as well as the ink, so the shadow region computed from it covers at least
    // the one draw uses at the same scale.
    const QRectF ink = inkBounds(double(canvasSize.height)) | m_box.toQt(double(canvasSize.height));
    QRect bounds = ink.toAlignedRect().adjusted(-1, -1, 1, 1); // antialiased edges
    if (m_hasShadow)
        bounds |= shadowRegion(ink, canvasSize, scale);
    return bounds.intersected(canvasRect(canvasSize));
}

} // namespace Tessary
