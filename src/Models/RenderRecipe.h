#pragma once

#include "Models/BorderUnit.h"
#include "Models/CaptionAlignment.h"
#include "Models/CaptionFont.h"
#include "Models/CaptionPosition.h"
#include "Models/CaptionSegment.h"
#include "Models/LogoConfiguration.h"
#include "Models/OutputColorProfile.h"
#include "Models/PixelSize.h"
#include "Models/RGBAColor.h"
#include "Models/RecipeScope.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace Tessary {

// One complete framing: border, caption, logo and output colour profile. A plain value; every
// render gets its own copy. A default-constructed recipe equals defaultRecipe().
//
// Lengths are in pixels of the full-resolution output (every render multiplies them by its
// scale). Nothing enforces a range: any double may be held. The bounds check rejects
// non-finite numbers before drawing; the drawing raises paddings and line spacing to ≥ 0 and the
// font size to ≥ 1, and clamps the opacity to 0…1.
//
// No JSON form of its own: presets store its fields (the caption as its template string).
struct RenderRecipe
{
    BorderUnit borderUnit = BorderUnit::pixels;
    // On each of the four sides: pixels, or percent of the photo's shorter side.
    double borderWidth = 120;
    // Fills the whole canvas under the photo.
    RGBAColor borderColor = RGBAColor::white();
    bool captionEnabled = true;
    QList<CaptionSegment> captionSegments = CaptionSegment::defaultCaption();
    CaptionPosition captionPosition = CaptionPosition::borderBottomRight;
    CaptionFont captionFont = CaptionFont::system;
    double captionFontSize = 48;
    // Its alpha is never used: captionOpacity takes its place when the caption is drawn.
    RGBAColor captionColor = RGBAColor::black();
    CaptionAlignment captionAlignment = CaptionAlignment::right;
    // Extra space between caption lines.
    double captionLineSpacing = 8;
    // Horizontal inset of the caption area: from the photo's edges for image positions, from the
    // canvas edges for border positions.
    double captionPadding = 36;
    // Vertical inset of the caption area (for border positions, off the band's outer side only).
    double captionVerticalPadding = 16;
    double captionOpacity = 0.9;
    std::optional<LogoConfiguration> logo;
    OutputColorProfile outputColorProfile = OutputColorProfile::sRGB;

    // The shared default recipe, made on first use (thread-safe). Its caption segments are
    // CaptionSegment::defaultCaption(), so every copy carries the same three identifiers.
    static const RenderRecipe &defaultRecipe();

    // The recipe a photo uses: for `selected` with a photo identity, that photo's entry in
    // perPhoto, or batch when it has none; otherwise batch.
    static RenderRecipe resolve(RecipeScope scope, const std::optional<QUrl> &photoID, const RenderRecipe &batch,
                                const QHash<QUrl, RenderRecipe> &perPhoto);

    // The border in full-resolution pixels for a photo of the given oriented size, not rounded:
    // max(0, borderWidth) for pixels; max(0, borderWidth) × min(width, height) ÷ 100 for percent
    // (a negative size counts as 0).
    double borderWidthFor(const PixelSize &size) const;

    // Switches the unit keeping the visible border: the width in pixels for the size, expressed
    // in the new unit (0 for percent when the shorter side is below 1). A negative width becomes
    // 0. Nothing changes when the unit is already `unit`.
    void convertBorder(BorderUnit unit, const PixelSize &size);

    // The caption segments as one template string ("{camera} · {lens}").
    QString captionTemplate() const;
    // Replaces the caption segments by CaptionSegment::parse(templateText): new identifiers.
    void setCaptionTemplate(const QString &templateText);

    // Field by field: numbers numerically (0 equals −0; NaN equals nothing, so a recipe holding
    // one is unequal even to its copy), segments with their identifiers.
    friend bool operator==(const RenderRecipe &, const RenderRecipe &) = default;
};

size_t qHash(const RenderRecipe &recipe, size_t seed = 0) noexcept;

} // namespace Tessary
