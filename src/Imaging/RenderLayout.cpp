/*
 * Works out a framed photo's geometry in two stages: framedLayout fixes border, canvas and photo
 * rectangle at full size, and scaled multiplies that finished result. calculate chains the two, so
 * the border's rounding is settled before any scale applies.
 */
#include "Imaging/RenderLayout.h"

#include "Platform/NumberConversion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tessary {

namespace {

// A whole number of pixels as an integer, saturated instead of overflowing: the layout only sees
// checked values, but must not meet undefined behaviour on any other.
qint64 saturatedPixels(double value)
{
    // Casting a double outside qint64's range is undefined, so both ends are caught before the
    // cast, which then drops any fraction.
    if (std::isnan(value) || value <= 0)
        return 0;
    if (value >= int64Limit)
        return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(value);
}

LayoutRect scaledRect(const LayoutRect &rect, double scale)
{
    return {rect.x * scale, rect.y * scale, rect.width * scale, rect.height * scale};
}

} // namespace

RenderLayout RenderLayout::framedLayout(const PixelSize &imageSize, const RenderRecipe &recipe)
{
    double border = std::ceil(recipe.borderWidthFor(imageSize));
    if (!(border >= 0)) // negative, or NaN from an unchecked recipe
        border = 0;
    const double width = double(imageSize.width);
    const double height = double(imageSize.height);

    RenderLayout layout;
    // With a border of 12.2 raised to 13, a 4000 × 3000 photo gets a 4026 × 3026 canvas and sits
    // at (13, 13).
    layout.canvasSize = {saturatedPixels(width + 2 * border), saturatedPixels(height + 2 * border)};
    layout.imageRect = {border, border, width, height};
    layout.drawRect = layout.imageRect;
    return layout;
}

RenderLayout RenderLayout::fullResolutionLayout(const PixelSize &sourceSize, const RenderRecipe &recipe)
{
    return framedLayout(sourceSize, recipe);
}

RenderLayout RenderLayout::scaled(const RenderLayout &layout, double scale)
{
    const auto scaledSide
        = [scale](qint64 side) { return std::max<qint64>(1, saturatedPixels(std::round(scale * double(side)))); };
    RenderLayout result;
    // At scale 0.1 a 4026 pixel side becomes 402.6, hence 403, while a border of 13 stays 1.3.
    result.canvasSize = {scaledSide(layout.canvasSize.width), scaledSide(layout.canvasSize.height)};
    result.imageRect = scaledRect(layout.imageRect, scale);
    result.drawRect = scaledRect(layout.drawRect, scale);
    return result;
}

RenderLayout RenderLayout::calculate(const PixelSize &sourceSize, const RenderRecipe &recipe, double scale)
{
    // The floor keeps a zero or negative scale from flattening or mirroring the rectangles.
    return scaled(fullResolutionLayout(sourceSize, recipe), std::max(scale, 0.000001));
}

} // namespace Tessary
