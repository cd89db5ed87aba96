/*
 * Composes a framed photo on one canvas: the border colour over everything, then the photo, then
 * an overlay made from the recipe, the metadata and the logo. A single scale, derived from the
 * decoded and original sizes, is applied to the layout and the paddings, so a preview and an
 * export share one geometry. Layout rectangles have y growing upwards and are flipped with the
 * canvas height only when drawn. The placing functions just compute rectangles, while the drawing
 * functions paint into a canvas the caller supplies and report failure as false, which render()
 * turns into renderingFailed.
 */
#include "Imaging/ImageRenderer.h"

#include "Imaging/ImageLoader.h"
#include "Imaging/ImagePipelineError.h"
#include "Imaging/RenderOverlay.h"
#include "Imaging/RenderSteps.h"
#include "Imaging/StreamedRender.h"
#include "Platform/ColorMatcher.h"
#include "Platform/NumberConversion.h"
#include "Platform/PixelRows.h"
#include "Platform/RowBands.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace Tessary {

namespace {

using namespace Qt::StringLiterals;
using RenderSteps::checkpoint;

// columnOf casts a remainder of 0 to 2 to this type, so the order of the enumerators is part of
// the calculation.
enum class Column { left, center, right };
// rowOf casts a quotient of 0 to 2 to this type; top must stay first and bottom last.
enum class Row { top, middle, bottom };

// Positions 0…8 are the image grid row by row; 9…11 the band above the photo, 12…14 the band below.
Column columnOf(CaptionPosition position)
{
    const int index = static_cast<int>(position);
    // Position 5 gives 5 % 3 = 2, the right column; position 10, in the band above, gives (10 - 9)
    // % 3 = 1, the centre.
    return static_cast<Column>(index < 9 ? index % 3 : (index - 9) % 3);
}

// Position 5 gives 5 / 3 = 1, the middle row. A band position has no middle: the result says which
// band it is, and anchoredRect then sets the content against that band's outer side.
Row rowOf(CaptionPosition position)
{
    const int index = static_cast<int>(position);
    if (index < 9)
        return static_cast<Row>(index / 3);
    return index < 12 ? Row::top : Row::bottom;
}

bool allFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double value) { return std::isfinite(value); });
}

// The faces of the five caption fonts, in the order asked for: the named face, installed open
// faces of the same kind, then fontconfig's fallback for the style hint. "System" is pinned to
// one UI family so that previews and exports look alike on every machine.
struct CaptionFace
{
    QStringList families;
    QFont::StyleHint hint = QFont::SansSerif;
};

// Gives preferences only; which of the families is installed is settled in resolvedFamilies.
CaptionFace faceFor(CaptionFont font)
{
    switch (font) {
    case CaptionFont::system:
        return {{u"Inter"_s, u"Noto Sans"_s, u"DejaVu Sans"_s}, QFont::SansSerif};
    case CaptionFont::rounded:
        return {{u"Arial Rounded MT Bold"_s, u"Comfortaa"_s, u"Quicksand"_s}, QFont::SansSerif};
    case CaptionFont::serif:
        return {{u"New York"_s, u"Noto Serif"_s, u"DejaVu Serif"_s}, QFont::Serif};
    case CaptionFont::monospaced:
        return {{u"SF Mono"_s, u"JetBrains Mono"_s, u"DejaVu Sans Mono"_s}, QFont::Monospace};
    case CaptionFont::avenirNext:
        return {{u"Avenir Next"_s, u"League Spartan"_s, u"TeX Gyre Adventor"_s}, QFont::SansSerif};
    }
    // For a value outside the enum, so that the function returns a usable face in any case.
    return {{u"Inter"_s}, QFont::SansSerif};
}

// The first installed family of each face, looked up once (fonts do not change while running);
// the whole list when none is installed, for fontconfig to substitute.
const QStringList &resolvedFamilies(CaptionFont font)
{
    // Initialised by the first caller; C++ makes other threads wait until it is done, so later
    // reads need no lock. The array is indexed by the enum's value, so its size must grow with the
    // list of fonts.
    static const std::array<QStringList, 5> resolved = [] {
        std::array<QStringList, 5> families;
        for (const CaptionFont each : allCaptionFonts()) {
            const CaptionFace face = faceFor(each);
            // Starts as the whole list and is narrowed to one family only when a match is found.
            QStringList chosen = face.families;
            for (const QString &family : face.families)
                if (QFontDatabase::hasFamily(family)) {
                    chosen = {family};
                    break;
                }
            families[static_cast<size_t>(each)] = chosen;
        }
        return families;
    }();
    return resolved[static_cast<size_t>(font)];
}

// The colour's own alpha is not read; the caller passes the one to use. nullopt when the
// conversion fails, which callers must treat as a drawing failure.
std::optional<QColor> matchedColor(const RGBAColor &color, double alpha, const ColorProfile &profile)
{
    return ColorMatcher::convertColor(color.red, color.green, color.blue, alpha, profile);
}

// The whole canvas in one premultiplied colour, in bands.
void fillCanvas(QImage &canvas, const QColor &color)
{
    const quint32 pixel = RenderSteps::canvasPixel(canvas.format(), color);
    // bits() detaches an image whose data is shared, so it is called once, before the bands start;
    // the bands then write through the same pointer, each to its own rows.
    uchar *bits = canvas.bits();
    const qsizetype stride = canvas.bytesPerLine();
    const int width = canvas.width();
    RowBands::run(
        width, canvas.height(), RenderSteps::bandRows,
        [bits, stride, width, pixel](int first, int end) {
            RenderSteps::fillRows(bits, stride, width, pixel, QRect(), first, end);
            return true;
        },
        RowBands::memoryBoundParallelFromPixels);
}

// The top-left `size` pixels of `photo` at `at` of the canvas: copied when opaque (over a border
// that is the same as replacing it), blended otherwise.
bool placeUnscaled(QImage &canvas, const QImage &photo, QPoint at, QSize size)
{
    if (isOpaque(photo)) {
        // Four bytes a pixel. The rows are copied as raw bytes, so this path needs both images to
        // use the same pixel layout.
        const auto rowBytes = static_cast<size_t>(size.width()) * 4;
        const qsizetype targetStride = canvas.bytesPerLine();
        // The first target byte: y rows down and x pixels in. For a photo at (100, 50) that is 50
        // strides plus 400 bytes. The two strides are kept apart because canvas and photo differ
        // in width.
        uchar *target = canvas.bits() + at.y() * targetStride + qsizetype(at.x()) * 4;
        const uchar *source = photo.constBits();
        const qsizetype sourceStride = photo.bytesPerLine();
        return RowBands::run(
            size.width(), size.height(), RenderSteps::bandRows,
            [=](int first, int end) {
                for (int y = first; y < end; ++y)
                    std::memcpy(target + y * targetStride, source + y * sourceStride, rowBytes);
                return true;
            },
            RowBands::memoryBoundParallelFromPixels);
    }
    QPainter painter(&canvas);
    if (!painter.isActive())
        return false;
    // The painter's default mode blends the photo over the border already on the canvas, so the
    // fill must have come first. The source rectangle leaves out the rows and columns beyond
    // `size`.
    painter.drawImage(at, photo, QRect(QPoint(0, 0), size));
    return true;
}

// The photo clipped to its rectangle and stretched into drawRect, after colour matching.
//
// At scale 1 the photo is its rectangle on whole pixels. A preview image is its rectangle too, but
// for the decoder's rounding of its size (less than a pixel larger on one side): stretching it by
// that fraction would resample every pixel for no visible change, so it is placed unscaled on the
// rectangle's pixels, its last row or column dropped where the rectangle ends. An opaque photo in
// another profile is then matched straight into the canvas, without an intermediate copy.
bool drawPhoto(QImage &canvas, const PixelImage &source, const RenderLayout &layout, const ColorProfile &output)
{
    // No image is not a failure: the canvas simply keeps its border colour.
    if (source.isNull())
        return true;
    const double canvasHeight = double(layout.canvasSize.height);
    const QRectF target = layout.drawRect.toQt(canvasHeight);
    // A placement means the photo's pixels map one to one to canvas pixels; without one the code
    // below stretches it.
    if (const std::optional<QRect> placement = RenderSteps::unscaledPlacement(layout, source.image().size())) {
        const QPoint topLeft = placement->topLeft();
        const QSize size = placement->size();
        if (size.isEmpty())
            return true;
        if (!ColorMatcher::needsConversion(source.profile(), output))
            return placeUnscaled(canvas, source.image(), topLeft, size);
        // Only the pixels placed, as a view without copying.
        const QImage placed(source.image().constBits(), size.width(), size.height(), source.image().bytesPerLine(),
                            QImage::Format_RGBA8888_Premultiplied);
        // The view owns no pixels and keeps the full image's row stride; it is valid because
        // `source` outlives this call. Opacity is judged on the placed part alone, as dropped
        // pixels do not matter.
        if (isOpaque(placed))
            return ColorMatcher::convertInto(placed, source.profile(), canvas, topLeft, output);
        // A translucent photo must be blended with the border, and converting straight into the
        // canvas would not do that, so it is matched into an image of its own first.
        const std::optional<PixelImage> matched = ColorMatcher::convert(PixelImage(placed, source.profile()), output);
        return matched && placeUnscaled(canvas, matched->image(), topLeft, size);
    }

    const std::optional<PixelImage> matched = ColorMatcher::convert(source, output);
    if (!matched)
        return false;
    QPainter painter(&canvas);
    if (!painter.isActive())
        return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // drawRect may reach beyond the photo's rectangle; the clip keeps the excess off the border.
    painter.setClipRect(layout.imageRect.toQt(canvasHeight));
    painter.drawImage(target, matched->image());
    return true;
}

} // namespace

// Checks run before the canvas is allocated, so a bad recipe or an excessive size costs no memory.
// Between the steps the stop token and the observer are handed to the checkpoints. The canvas
// belongs to this call until it is moved into the result.
PixelImage ImageRenderer::render(const PixelImage &source, const PixelSize &originalSize, const RenderRecipe &recipe,
                                 const PhotoMetadata &metadata, const std::optional<PixelImage> &logo,
                                 RenderSourceScale sourceScale, std::stop_token stopToken,
                                 const CheckpointObserver &checkpointObserver)
{
    try {
        const PixelSize decoded{source.width(), source.height()};
        double scale = 1;
        if (sourceScale == RenderSourceScale::fullResolution) {
            // An export must have every pixel recorded at import, so the sizes have to be equal
            // and the scale stays at 1.
            if (decoded != originalSize)
                throw ImagePipelineError::fullResolutionMismatch(originalSize, decoded);
        } else {
            // The decoder rounds each side to whole pixels, so the two ratios can differ slightly.
            // A 6000 × 4000 photo decoded at 1600 × 1067 gives 0.26667 and 0.26675; the smaller
            // one is used, so the scaled photo is not larger than the decoded image.
            scale = std::min(double(decoded.width) / double(originalSize.width),
                             double(decoded.height) / double(originalSize.height));
        }
        checkpoint(RenderCheckpoint::afterScale, stopToken, checkpointObserver);

        validateRenderBounds(originalSize, recipe, scale);
        const RenderLayout layout = RenderLayout::calculate(originalSize, recipe, scale);
        // Chosen once and used for the border, the photo and the overlay, so that all of them end
        // up in the profile the result is tagged with.
        const ColorProfile output = outputColorSpace(source, recipe.outputColorProfile);

        QImage canvas = RenderSteps::makeCanvas(layout, output, stopToken, checkpointObserver);
        // The border colour over the whole canvas. Drawn over a cleared canvas it leaves exactly the
        // colour (with its alpha), so one fill clears and paints: fresh memory is never left as is.
        const QColor border = RenderSteps::borderColor(recipe, output);
        fillCanvas(canvas, border);

        if (!drawPhoto(canvas, source, layout, output))
            throw ImagePipelineError::renderingFailed();

        const RenderOverlay overlay = RenderOverlay::make(layout, recipe, metadata, logo, scale);
        // Handed to the overlay, which is drawn in one call, so that the caption still gets its
        // own checkpoint; without a caption the checkpoint is not reported.
        const auto beforeCaption = [&] {
            if (recipe.captionEnabled)
                checkpoint(RenderCheckpoint::beforeCaption, stopToken, checkpointObserver);
        };
        if (overlay.draw(canvas, output, beforeCaption) != RenderOverlay::Outcome::drawn)
            throw ImagePipelineError::renderingFailed();
        checkpoint(RenderCheckpoint::beforeImage, stopToken, checkpointObserver);
        // Moves the canvas, so the pixels are not copied a second time.
        return PixelImage(std::move(canvas), output);
    } catch (const std::bad_alloc &) {
        throw ImagePipelineError::renderingFailed();
    }
}

PixelImage ImageRenderer::renderStreamed(const StreamedDecode &photo, const PixelSize &originalSize,
                                         const RenderRecipe &recipe, const PhotoMetadata &metadata,
                                         const std::optional<PixelImage> &logo, RenderRowSink &sink,
                                         std::stop_token stopToken, const CheckpointObserver &checkpointObserver)
{
    return StreamedRender::render(photo, originalSize, recipe, metadata, logo, sink, std::move(stopToken),
                                  checkpointObserver);
}

// Throws invalidRenderRecipe for numbers that cannot be calculated with, then
// unreasonableOutputDimensions for a valid recipe whose result is too small or too large. The
// finite checks come first because the layout arithmetic after this call depends on them.
void ImageRenderer::validateRenderBounds(const PixelSize &originalSize, const RenderRecipe &recipe, double scale)
{
    if (!std::isfinite(recipe.borderWidth))
        throw ImagePipelineError::invalidRenderRecipe();
    if (!allFinite({recipe.captionFontSize, recipe.captionLineSpacing, recipe.captionPadding,
                    recipe.captionVerticalPadding, recipe.captionOpacity}))
        throw ImagePipelineError::invalidRenderRecipe();
    if (const auto &logo = recipe.logo;
        logo && !allFinite({logo->widthPercent, logo->horizontalPadding, logo->verticalPadding, logo->opacity}))
        throw ImagePipelineError::invalidRenderRecipe();
    // Also catches a scale derived from an empty size: a null image gives 0, and 0 / 0 gives NaN.
    if (!std::isfinite(scale) || scale <= 0)
        throw ImagePipelineError::invalidRenderRecipe();
    // Checked again after the calculation, since a finite setting can still overflow when combined
    // with the photo's size.
    const double border = recipe.borderWidthFor(originalSize);
    if (!std::isfinite(border))
        throw ImagePipelineError::invalidRenderRecipe();

    // The border counts on both sides: a 6000 × 4000 photo with a border of 300 at scale 0.25
    // comes to 1650 × 1150.
    const double width = scale * (double(originalSize.width) + 2 * border);
    const double height = scale * (double(originalSize.height) + 2 * border);
    // The output is held to the limits of the photos read.
    const auto sideIsReasonable
        = [](double side) { return std::isfinite(side) && side >= 1 && side <= double(ImageLoader::maximumPixelSide); };
    // The area has its own limit because two permitted sides can exceed it: 20000 × 12000 is
    // 240,000,000 pixels. Multiplying as doubles cannot overflow here, and the negated comparison
    // also refuses NaN.
    if (!sideIsReasonable(width) || !sideIsReasonable(height)
        || !(width * height <= double(ImageLoader::maximumPixelArea)))
        throw ImagePipelineError::unreasonableOutputDimensions(finiteInteger(width), finiteInteger(height));
}

// Makes a size printable in an error, whatever the calculation gave: 2.5 becomes 3, a negative
// value 0, and NaN or an infinity the largest integer.
qint64 ImageRenderer::finiteInteger(double value)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    if (!std::isfinite(value))
        return largest;
    const double rounded = std::round(value);
    if (rounded <= 0)
        return 0;
    // Casting a double beyond the 64-bit range is undefined, so the limit is tested before the
    // cast.
    if (rounded >= int64Limit)
        return largest;
    return static_cast<qint64>(rounded);
}

ColorProfile ImageRenderer::outputColorSpace(const PixelImage &source, OutputColorProfile policy)
{
    return outputColorSpace(source.profile(), policy);
}

ColorProfile ImageRenderer::outputColorSpace(const std::optional<ColorProfile> &sourceProfile,
                                             OutputColorProfile policy)
{
    switch (policy) {
    case OutputColorProfile::sRGB:
        return ColorProfile::sRGB();
    case OutputColorProfile::displayP3:
        return ColorProfile::displayP3();
    case OutputColorProfile::preserveSource:
        // A photo without a profile is taken to be sRGB, the same assumption that colorProfileName
        // shows for it.
        return sourceProfile ? *sourceProfile : ColorProfile::sRGB();
    }
    return ColorProfile::sRGB();
}

// The rectangle in which a caption or logo may sit. Paddings are expected already scaled. Too much
// padding gives a zero-sized area, never a negative one, and callers take that as nothing to draw.
LayoutRect ImageRenderer::captionArea(CaptionPosition position, const LayoutRect &imageRect,
                                      const LayoutRect &canvasRect, double horizontalPadding, double verticalPadding)
{
    if (!isInBorder(position)) {
        const double width = imageRect.width - 2 * horizontalPadding;
        const double height = imageRect.height - 2 * verticalPadding;
        // Written as a negated comparison so that NaN ends here as well.
        if (!(width >= 0) || !(height >= 0))
            return {};
        return {imageRect.x + horizontalPadding, imageRect.y + verticalPadding, width, height};
    }
    // In the border the area spans the whole canvas width, not just the photo's.
    const double x = canvasRect.minX() + horizontalPadding;
    const double width = std::max(0.0, canvasRect.width - 2 * horizontalPadding);
    if (rowOf(position) == Row::top) {
        const double band = canvasRect.maxY() - imageRect.maxY();
        // Vertical padding is taken off once, at the canvas edge, and cannot exceed the band: a
        // band of 100 with padding 20 leaves 80, and with padding 150 leaves 0.
        const double inset = band <= 0 ? 0 : std::min(band, verticalPadding);
        // Starts at the photo's upper edge, as y grows upwards; the inset is missing at the far
        // end, next to the canvas edge.
        return {x, imageRect.maxY(), width, std::max(0.0, band - inset)};
    }
    const double band = imageRect.minY() - canvasRect.minY();
    const double inset = band <= 0 ? 0 : std::min(band, verticalPadding);
    // The mirror case: the inset lifts the start off the canvas edge, and the area ends at the
    // photo's lower edge.
    return {x, canvasRect.minY() + inset, width, std::max(0.0, band - inset)};
}

// Does not shrink anything: content larger than the area would stick out, so the size has to be
// fitted beforehand, as logoRect does. In an area from x = 100 with width 400, a box 120 wide
// starts at 100, 240 or 380.
LayoutRect ImageRenderer::anchoredRect(QSizeF size, const LayoutRect &area, CaptionPosition position)
{
    const double width = size.width();
    const double height = size.height();
    double x = area.minX();
    switch (columnOf(position)) {
    case Column::left:
        x = area.minX();
        break;
    case Column::center:
        x = area.midX() - width / 2;
        break;
    case Column::right:
        x = area.maxX() - width;
        break;
    }
    double y = area.minY();
    switch (rowOf(position)) {
    case Row::top:
        // The upper edge is the larger y, so top alignment subtracts the height and bottom
        // alignment starts at minY.
        y = area.maxY() - height;
        break;
    case Row::middle:
        y = area.midY() - height / 2;
        break;
    case Row::bottom:
        y = area.minY();
        break;
    }
    return {x, y, width, height};
}

// nullopt means there is no room or nothing visible to place, which drawLogo treats as success.
std::optional<LayoutRect> ImageRenderer::logoRect(const PixelImage &logo, const RenderLayout &layout,
                                                  const LogoConfiguration &configuration, double scale)
{
    const double horizontalPadding = std::max(0.0, scale * configuration.horizontalPadding);
    const double verticalPadding = std::max(0.0, scale * configuration.verticalPadding);
    const LayoutRect area = captionArea(configuration.position, layout.imageRect, layout.canvasRect(),
                                        horizontalPadding, verticalPadding);
    if (!(area.width > 0) || !(area.height > 0) || logo.width() < 1 || logo.height() < 1)
        return std::nullopt;

    // The percentage refers to the photo's width, not to the area's, so moving the logo to another
    // position does not change its size unless it has to be fitted.
    const double fullWidth = layout.imageRect.width * std::clamp(configuration.widthPercent, 1.0, 100.0) / 100.0;
    const double fullHeight = fullWidth / (double(logo.width()) / double(logo.height()));
    // Capped at 1, so the logo is only ever reduced to fit. On a photo 2000 wide, 20 percent is
    // 400, and an 800 × 400 logo becomes 400 × 200; in an area of 300 × 500 the factor is 0.75 and
    // the result 300 × 150.
    const double fit = std::min({1.0, area.width / fullWidth, area.height / fullHeight});
    const double width = fullWidth * fit;
    const double height = fullHeight * fit;
    // A logo below one pixel on either side is left out, so a small preview can lack a logo that
    // the export shows.
    if (!(width >= 1) || !(height >= 1))
        return std::nullopt;
    return anchoredRect(QSizeF(width, height), area, configuration.position);
}

bool ImageRenderer::drawLogo(const PixelImage &logo, const RenderCanvas &canvas, const RenderLayout &layout,
                             const LogoConfiguration &configuration, double scale)
{
    const std::optional<LayoutRect> placed = logoRect(logo, layout, configuration, scale);
    if (!placed)
        return true;
    const LayoutRect &rect = *placed;
    const double width = rect.width;
    const double height = rect.height;

    // A logo much larger than its box is reduced first with an averaging filter (stretching alone
    // would skip pixels), and only what is drawn is colour-matched.
    PixelImage drawn = logo;
    // Rounded up so that the reduced image has at least as many pixels as the box: a width of
    // 300.4 gives 301.
    const QSize boxPixels(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
    // Smooth stretching samples only neighbouring pixels, which is enough down to about half size.
    // For a box of 300 × 150, a 1000 × 500 logo is reduced first, as 1000 exceeds 600. The aspect
    // ratio can be ignored because the box already has it, apart from rounding.
    if (logo.width() > 2 * boxPixels.width() || logo.height() > 2 * boxPixels.height())
        drawn = PixelImage(logo.image().scaled(boxPixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                           logo.profile());
    const std::optional<PixelImage> matched = ColorMatcher::convert(drawn, canvas.profile);
    if (!matched)
        return false;

    QPainter &painter = canvas.painter;
    // The painter belongs to the caller; saving and restoring keeps the logo's opacity and hints
    // from affecting what is drawn next.
    painter.save();
    painter.setOpacity(std::clamp(configuration.opacity, 0.0, 1.0));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // The exact, possibly fractional rectangle is used here, not the rounded box, so the logo
    // keeps its place relative to the photo at any scale.
    painter.drawImage(rect.toQt(double(layout.canvasSize.height)), matched->image());
    painter.restore();
    return true;
}

bool ImageRenderer::drawCaption(const QString &text, const RenderCanvas &canvas, const RenderLayout &layout,
                                const RenderRecipe &recipe, double scale)
{
    return drawCaption(CaptionLayout::make(text, layout, recipe, scale), canvas, layout, recipe, scale);
}

// Takes a finished layout, so a caller that already has one does not lay the text out twice. The
// scale must be the one the layout was made with, since the shadow's size follows it.
bool ImageRenderer::drawCaption(const CaptionLayout &caption, const RenderCanvas &canvas, const RenderLayout &layout,
                                const RenderRecipe &recipe, double scale)
{
    if (caption.isEmpty())
        return true;
    // The caption colour's own alpha is never used: the caption opacity takes its place.
    const std::optional<QColor> color
        = matchedColor(recipe.captionColor, std::clamp(recipe.captionOpacity, 0.0, 1.0), canvas.profile);
    const std::optional<QColor> shadow = matchedColor(RGBAColor::black(), 0.55, canvas.profile);
    // Both colours are needed before anything is painted, so a failed conversion leaves the canvas
    // without a half-drawn caption.
    if (!color || !shadow)
        return false;
    caption.draw(canvas.painter, layout.canvasSize, *color, *shadow, scale);
    return true;
}

QFont ImageRenderer::captionFont(CaptionFont font, double size)
{
    QFont result;
    result.setFamilies(resolvedFamilies(font));
    result.setStyleHint(faceFor(font).hint);
    // Hinting fits glyphs to the pixel grid at each size, which would spoil the proportional
    // reduction that CaptionLayout relies on.
    result.setHintingPreference(QFont::PreferNoHinting);
    // QFont refuses sizes ≤ 0; a caption is never drawn below 1 pixel anyway.
    result.setPointSizeF(std::isfinite(size) ? std::max(size, 1.0 / 64) : 1.0);
    return result;
}

CaptionParagraphStyle ImageRenderer::paragraphStyle(CaptionAlignment alignment, double lineSpacing)
{
    return {alignment, lineSpacing};
}

} // namespace Tessary
