#pragma once

#include "Models/CaptionPosition.h"
#include "Models/LogoAssetReference.h"

#include <QJsonObject>
#include <QJsonValue>

namespace Tessary {

// The logo of a recipe: which stored image, and how it is placed. Nothing enforces a range: the
// bounds check rejects non-finite numbers (switched on or off), the drawing clamps the width to
// 1…100 and the opacity to 0…1. Make a new one as LogoConfiguration{.asset = reference}.
struct LogoConfiguration
{
    LogoAssetReference asset;
    // A switched-off logo stays in the recipe.
    bool isEnabled = true;
    CaptionPosition position = CaptionPosition::imageBottomRight;
    // Percent of the photo's width in the output.
    double widthPercent = 18;
    // From the photo's edges (image positions) or the canvas edges (border positions), in
    // full-resolution pixels.
    double horizontalPadding = 30;
    double verticalPadding = 30;
    double opacity = 1;

    // Reading: "asset" required; "isEnabled", "position" (a CaptionPosition stored string),
    // "widthPercent", "horizontalPadding", "verticalPadding", "opacity" default as above when
    // absent or null; a "padding" number, when present, is the default of both paddings (else
    // 30). A wrong JSON type or an unknown position throws JsonDecodingError. Values are taken as
    // they stand. Writing: every field except "padding", which is never written; numbers as held
    // (see Platform/JsonReading.h on non-finite numbers).
    static LogoConfiguration fromJson(const QJsonValue &value);
    QJsonObject toJson() const;

    // Numeric equality: 0 equals −0, NaN equals nothing.
    friend bool operator==(const LogoConfiguration &, const LogoConfiguration &) = default;
};

size_t qHash(const LogoConfiguration &logo, size_t seed = 0) noexcept;

} // namespace Tessary
