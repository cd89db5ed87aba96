/*
 * Converts a logo configuration to and from JSON and hashes it. Reading requires only the asset
 * and fills the other fields with defaults, without checking ranges.
 */
#include "Models/LogoConfiguration.h"

#include "Platform/JsonReading.h"
#include "Platform/ValueHashing.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace Tessary {

LogoConfiguration LogoConfiguration::fromJson(const QJsonValue &value)
{
    const QJsonObject object = Json::requireObject(value, "logo"_L1);
    LogoConfiguration logo{.asset = LogoAssetReference::fromJson(Json::requiredValue(object, "asset"_L1))};
    // The fallbacks from here on repeat the member initialisers in the header, so a changed
    // default must be changed in both places.
    logo.isEnabled = Json::optionalBool(object, "isEnabled"_L1).value_or(true);
    logo.position = Json::optionalEnum(object, "position"_L1, &captionPositionFromStoredString)
                        .value_or(CaptionPosition::imageBottomRight);
    logo.widthPercent = Json::optionalDouble(object, "widthPercent"_L1).value_or(18.0);
    // An older form kept one padding for both directions.
    const double sharedPadding = Json::optionalDouble(object, "padding"_L1).value_or(30.0);
    // A specific padding wins over the shared one: "padding" 12 with "verticalPadding" 5 gives 12
    // horizontally and 5 vertically, and with none of the three keys both are 30.
    logo.horizontalPadding = Json::optionalDouble(object, "horizontalPadding"_L1).value_or(sharedPadding);
    logo.verticalPadding = Json::optionalDouble(object, "verticalPadding"_L1).value_or(sharedPadding);
    logo.opacity = Json::optionalDouble(object, "opacity"_L1).value_or(1.0);
    return logo;
}

QJsonObject LogoConfiguration::toJson() const
{
    return {
        {u"asset"_s, asset.toJson()},
        {u"isEnabled"_s, isEnabled},
        {u"position"_s, storedString(position)},
        {u"widthPercent"_s, widthPercent},
        {u"horizontalPadding"_s, horizontalPadding},
        {u"verticalPadding"_s, verticalPadding},
        {u"opacity"_s, opacity},
    };
}

size_t qHash(const LogoConfiguration &logo, size_t seed) noexcept
{
    return qHashMulti(seed, logo.asset, logo.isEnabled, logo.position, hashableDouble(logo.widthPercent),
                      hashableDouble(logo.horizontalPadding), hashableDouble(logo.verticalPadding),
                      hashableDouble(logo.opacity));
}

} // namespace Tessary
