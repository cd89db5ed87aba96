#pragma once

#include "Models/BatchExportConfiguration.h"
#include "Models/BorderUnit.h"
#include "Models/CaptionAlignment.h"
#include "Models/CaptionFont.h"
#include "Models/CaptionPosition.h"
#include "Models/CollisionRule.h"
#include "Models/ExportDestinationMode.h"
#include "Models/ExportFormat.h"
#include "Models/ExportSettings.h"
#include "Models/LogoConfiguration.h"
#include "Models/OutputColorProfile.h"
#include "Models/RGBAColor.h"
#include "Models/RenderRecipe.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace Tessary {

// The stored settings of a preset: the sixteen fields of a RenderRecipe (the caption as its
// template string), the export format and quality, and four fields of the export configuration
// (never the chosen folder or the concurrency). A plain value; never changed once a preset is
// made. A default-made payload holds the defaults of RenderRecipe, ExportSettings and
// BatchExportConfiguration.
struct PresetPayload
{
    PresetPayload();
    // Copies the fields unchanged (no clamping); the caption is recipe.captionTemplate().
    PresetPayload(const RenderRecipe &recipe, const ExportSettings &exportSettings,
                  const BatchExportConfiguration &exportConfiguration);

    // Both constructors set every field.
    BorderUnit borderUnit;
    double borderWidth;
    RGBAColor borderColor;
    bool captionEnabled;
    QString captionTemplate;
    CaptionPosition captionPosition;
    CaptionFont captionFont;
    double captionFontSize;
    RGBAColor captionColor;
    CaptionAlignment captionAlignment;
    double captionLineSpacing;
    double captionPadding;
    double captionVerticalPadding;
    double captionOpacity;
    std::optional<LogoConfiguration> logo;
    OutputColorProfile outputColorProfile;
    ExportFormat exportFormat;
    double exportQuality;
    ExportDestinationMode destinationMode;
    QString sourceSubfolderName;
    QString filenameTemplate;
    CollisionRule collisionRule;

    // A recipe of the first sixteen fields as they stand; the caption segments are parsed anew
    // from captionTemplate on every call, so two calls give recipes with different segment
    // identifiers.
    RenderRecipe recipe() const;
    ExportSettings exportSettings() const;

    // Reads every member in field order; the first one missing (other than "logo"), of the wrong
    // JSON type or holding an unknown value throws JsonDecodingError. Numbers are clamped to
    // their legal ranges: borderWidth 0…600 in pixels or 0…25 in percent, captionFontSize 8…200,
    // captionLineSpacing 0…60, captionOpacity 0…1, both caption paddings 0…1500, exportQuality
    // 0.4…1. Colours, texts and the logo's numbers are taken as stored; "logo" absent or null is
    // no logo.
    static PresetPayload fromJson(const QJsonValue &value);
    // Every field as held, unclamped; "logo" only when there is one. Numbers may be non-finite:
    // the document writer refuses those.
    QJsonObject toJson() const;

    // Field by field: numbers numerically (0 equals −0, NaN equals nothing).
    friend bool operator==(const PresetPayload &, const PresetPayload &) = default;
};

size_t qHash(const PresetPayload &payload, size_t seed = 0) noexcept;

} // namespace Tessary
