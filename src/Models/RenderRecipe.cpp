/*
 * Chooses the recipe for a photo, converts its border between units, and turns its caption to and
 * from template text. Border conversion builds on borderWidthFor, so drawing width and converted
 * width follow the same formula. The hash covers the fields that equality compares.
 */
#include "Models/RenderRecipe.h"

#include "Platform/ValueHashing.h"

#include <QHashFunctions>

#include <algorithm>

namespace Tessary {

const RenderRecipe &RenderRecipe::defaultRecipe()
{
    static const RenderRecipe s_defaultRecipe;
    return s_defaultRecipe;
}

RenderRecipe RenderRecipe::resolve(RecipeScope scope, const std::optional<QUrl> &photoID, const RenderRecipe &batch,
                                   const QHash<QUrl, RenderRecipe> &perPhoto)
{
    // A selected scope without a photo, or with one that has no entry, falls through to the batch
    // recipe.
    if (scope == RecipeScope::selected && photoID) {
        const auto it = perPhoto.constFind(*photoID);
        if (it != perPhoto.constEnd())
            return it.value();
    }
    return batch;
}

double RenderRecipe::borderWidthFor(const PixelSize &size) const
{
    const double width = std::max(0.0, borderWidth);
    switch (borderUnit) {
    case BorderUnit::pixels:
        return width;
    case BorderUnit::percent:
        // For 3 percent on 6000 × 4000 the shorter side is 4000, giving 120 pixels.
        return width * double(std::max<qint64>(0, std::min(size.width, size.height))) / 100.0;
    }
    return width;
}

void RenderRecipe::convertBorder(BorderUnit unit, const PixelSize &size)
{
    if (unit == borderUnit)
        return;
    // Must be taken before borderUnit changes, because borderWidthFor reads the width in the
    // current unit.
    const double pixels = borderWidthFor(size);
    borderUnit = unit;
    switch (unit) {
    case BorderUnit::pixels:
        borderWidth = pixels;
        break;
    case BorderUnit::percent: {
        const qint64 shorterSide = std::min(size.width, size.height);
        // 120 pixels on a shorter side of 4000 become 3 percent. A side below 1 gives 0 instead of
        // dividing by zero, and the earlier width can't be recovered by converting back.
        borderWidth = shorterSide < 1 ? 0.0 : pixels / double(shorterSide) * 100.0;
        break;
    }
    }
}

QString RenderRecipe::captionTemplate() const
{
    return templateString(captionSegments);
}

void RenderRecipe::setCaptionTemplate(const QString &templateText)
{
    captionSegments = CaptionSegment::parse(templateText);
}

size_t qHash(const RenderRecipe &recipe, size_t seed) noexcept
{
    // The logo is optional, so it is reduced to a number first and joins the other fields below.
    const size_t logo = hashOptional(recipe.logo, seed);
    return qHashMulti(seed, recipe.borderUnit, hashableDouble(recipe.borderWidth), recipe.borderColor,
                      recipe.captionEnabled, recipe.captionSegments.size(), recipe.captionSegments,
                      recipe.captionPosition, recipe.captionFont, hashableDouble(recipe.captionFontSize),
                      recipe.captionColor, recipe.captionAlignment, hashableDouble(recipe.captionLineSpacing),
                      hashableDouble(recipe.captionPadding), hashableDouble(recipe.captionVerticalPadding),
                      hashableDouble(recipe.captionOpacity), logo, recipe.outputColorProfile);
}

} // namespace Tessary
