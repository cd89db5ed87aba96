/*
 * Gathers the look of a picture and the way it is exported into one value that a preset can store.
 * The value is built from a recipe, export settings and a batch configuration; the first two can
 * be recovered from it, and it can be turned into JSON and back. Reading starts from the defaults,
 * demands nearly all members and pulls numbers into their ranges, while writing stores the values
 * as they stand. A new member has to be carried through the constructor, both JSON directions, the
 * hash and, where it belongs to them, recipe() or exportSettings().
 */
#include "Persistence/PresetPayload.h"

#include "Platform/JsonReading.h"
#include "Platform/ValueHashing.h"

#include <QHashFunctions>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

// An out-of-range number is moved to the nearest bound instead of making the file unreadable: with
// bounds 8 and 200, 3 gives 8 and 500 gives 200. It needs `low` to be no greater than `high`.
double clamped(double value, double low, double high)
{
    return std::min(std::max(value, low), high);
}

} // namespace

// Delegates to the constructor below, so the defaults are defined by the three source types and
// not repeated here.
PresetPayload::PresetPayload()
    : PresetPayload(RenderRecipe::defaultRecipe(), ExportSettings(), BatchExportConfiguration())
{ }

// Takes copies of the members listed here; later changes to the recipe or settings do not reach
// the payload.
PresetPayload::PresetPayload(const RenderRecipe &recipe, const ExportSettings &exportSettings,
                             const BatchExportConfiguration &exportConfiguration)
    : borderUnit(recipe.borderUnit)
    , borderWidth(recipe.borderWidth)
    , borderColor(recipe.borderColor)
    , captionEnabled(recipe.captionEnabled)
    , captionTemplate(recipe.captionTemplate())
    , captionPosition(recipe.captionPosition)
    , captionFont(recipe.captionFont)
    , captionFontSize(recipe.captionFontSize)
    , captionColor(recipe.captionColor)
    , captionAlignment(recipe.captionAlignment)
    , captionLineSpacing(recipe.captionLineSpacing)
    , captionPadding(recipe.captionPadding)
    , captionVerticalPadding(recipe.captionVerticalPadding)
    , captionOpacity(recipe.captionOpacity)
    , logo(recipe.logo)
    , outputColorProfile(recipe.outputColorProfile)
    , exportFormat(exportSettings.format)
    , exportQuality(exportSettings.quality)
    , destinationMode(exportConfiguration.destinationMode)
    , sourceSubfolderName(exportConfiguration.sourceSubfolderName)
    , filenameTemplate(exportConfiguration.filenameTemplate)
    , collisionRule(exportConfiguration.collisionRule)
{ }

RenderRecipe PresetPayload::recipe() const
{
    // Starting from the default recipe gives a defined value to whatever the payload does not
    // carry. Such a member therefore does not survive a trip through a preset; it returns as the
    // default.
    RenderRecipe recipe = RenderRecipe::defaultRecipe();
    recipe.borderUnit = borderUnit;
    recipe.borderWidth = borderWidth;
    recipe.borderColor = borderColor;
    recipe.captionEnabled = captionEnabled;
    // The template is read and set through methods of the recipe, unlike the plain members around
    // it.
    recipe.setCaptionTemplate(captionTemplate);
    recipe.captionPosition = captionPosition;
    recipe.captionFont = captionFont;
    recipe.captionFontSize = captionFontSize;
    recipe.captionColor = captionColor;
    recipe.captionAlignment = captionAlignment;
    recipe.captionLineSpacing = captionLineSpacing;
    recipe.captionPadding = captionPadding;
    recipe.captionVerticalPadding = captionVerticalPadding;
    recipe.captionOpacity = captionOpacity;
    recipe.logo = logo;
    recipe.outputColorProfile = outputColorProfile;
    return recipe;
}

ExportSettings PresetPayload::exportSettings() const
{
    return ExportSettings{exportFormat, exportQuality};
}

// Apart from the logo, each member read here must be present with the right type; the first one
// that is not ends the decoding with an exception, and the partly filled payload is discarded.
PresetPayload PresetPayload::fromJson(const QJsonValue &value)
{
    const QJsonObject object = Json::requireObject(value, "payload"_L1);
    PresetPayload payload;
    payload.borderUnit = Json::requiredEnum(object, "borderUnit"_L1, &borderUnitFromStoredString);
    // The unit has to be decoded first because it decides the upper bound. A stored width of 30
    // stays 30 in pixels but becomes 25 in any other unit, and 700 pixels become 600.
    payload.borderWidth = clamped(Json::requiredDouble(object, "borderWidth"_L1), 0,
                                  payload.borderUnit == BorderUnit::pixels ? 600 : 25);
    payload.borderColor = RGBAColor::fromJson(Json::requiredValue(object, "borderColor"_L1));
    payload.captionEnabled = Json::requiredBool(object, "captionEnabled"_L1);
    payload.captionTemplate = Json::requiredString(object, "captionTemplate"_L1);
    payload.captionPosition = Json::requiredEnum(object, "captionPosition"_L1, &captionPositionFromStoredString);
    payload.captionFont = Json::requiredEnum(object, "captionFont"_L1, &captionFontFromStoredString);
    payload.captionFontSize = clamped(Json::requiredDouble(object, "captionFontSize"_L1), 8, 200);
    payload.captionColor = RGBAColor::fromJson(Json::requiredValue(object, "captionColor"_L1));
    payload.captionAlignment = Json::requiredEnum(object, "captionAlignment"_L1, &captionAlignmentFromStoredString);
    payload.captionLineSpacing = clamped(Json::requiredDouble(object, "captionLineSpacing"_L1), 0, 60);
    payload.captionPadding = clamped(Json::requiredDouble(object, "captionPadding"_L1), 0, 1500);
    payload.captionVerticalPadding = clamped(Json::requiredDouble(object, "captionVerticalPadding"_L1), 0, 1500);
    payload.captionOpacity = clamped(Json::requiredDouble(object, "captionOpacity"_L1), 0, 1);
    // Without a logo value in the object, the payload keeps the logo setting of the default recipe
    // it was constructed from.
    if (const std::optional<QJsonValue> logo = Json::optionalValue(object, "logo"_L1))
        payload.logo = LogoConfiguration::fromJson(*logo);
    payload.outputColorProfile
        = Json::requiredEnum(object, "outputColorProfile"_L1, &outputColorProfileFromStoredString);
    payload.exportFormat = Json::requiredEnum(object, "exportFormat"_L1, &exportFormatFromStoredString);
    // The lower bound is not zero: a stored quality of 0.1 is read as 0.4.
    payload.exportQuality = clamped(Json::requiredDouble(object, "exportQuality"_L1), 0.4, 1);
    payload.destinationMode = Json::requiredEnum(object, "destinationMode"_L1, &exportDestinationModeFromStoredString);
    payload.sourceSubfolderName = Json::requiredString(object, "sourceSubfolderName"_L1);
    payload.filenameTemplate = Json::requiredString(object, "filenameTemplate"_L1);
    payload.collisionRule = Json::requiredEnum(object, "collisionRule"_L1, &collisionRuleFromStoredString);
    return payload;
}

QJsonObject PresetPayload::toJson() const
{
    // The keys and stored strings must match those that fromJson() looks up; since it requires
    // them, dropping or renaming one here would make newly written presets unreadable. No limits
    // are applied, so a font size of 500 held in memory is written as 500 and comes back as 200.
    // The order of the entries does not matter, as QJsonObject sorts its keys.
    QJsonObject object{
        {u"borderUnit"_s, storedString(borderUnit)},
        {u"borderWidth"_s, borderWidth},
        {u"borderColor"_s, borderColor.toJson()},
        {u"captionEnabled"_s, captionEnabled},
        {u"captionTemplate"_s, captionTemplate},
        {u"captionPosition"_s, storedString(captionPosition)},
        {u"captionFont"_s, storedString(captionFont)},
        {u"captionFontSize"_s, captionFontSize},
        {u"captionColor"_s, captionColor.toJson()},
        {u"captionAlignment"_s, storedString(captionAlignment)},
        {u"captionLineSpacing"_s, captionLineSpacing},
        {u"captionPadding"_s, captionPadding},
        {u"captionVerticalPadding"_s, captionVerticalPadding},
        {u"captionOpacity"_s, captionOpacity},
        {u"outputColorProfile"_s, storedString(outputColorProfile)},
        {u"exportFormat"_s, storedString(exportFormat)},
        {u"exportQuality"_s, exportQuality},
        {u"destinationMode"_s, storedString(destinationMode)},
        {u"sourceSubfolderName"_s, sourceSubfolderName},
        {u"filenameTemplate"_s, filenameTemplate},
        {u"collisionRule"_s, storedString(collisionRule)},
    };
    // A payload with no logo leaves the member out instead of writing null.
    if (logo)
        object.insert(u"logo"_s, logo->toJson());
    return object;
}

size_t qHash(const PresetPayload &payload, size_t seed) noexcept
{
    // The seed runs through three steps, each taking the result of the one before. Equal payloads
    // must give equal hashes, so a member that the comparison ignores must not be added here.
    // Floating-point members go through hashableDouble() and the optional logo through
    // hashOptional(), and new members of those types should follow the same pattern.
    seed = qHashMulti(seed, payload.borderUnit, hashableDouble(payload.borderWidth), payload.borderColor,
                      payload.captionEnabled, payload.captionTemplate, payload.captionPosition, payload.captionFont,
                      hashableDouble(payload.captionFontSize), payload.captionColor, payload.captionAlignment,
                      hashableDouble(payload.captionLineSpacing), hashableDouble(payload.captionPadding),
                      hashableDouble(payload.captionVerticalPadding), hashableDouble(payload.captionOpacity));
    seed = hashOptional(payload.logo, seed);
    return qHashMulti(seed, payload.outputColorProfile, payload.exportFormat, hashableDouble(payload.exportQuality),
                      payload.destinationMode, payload.sourceSubfolderName, payload.filenameTemplate,
                      payload.collisionRule);
}

} // namespace Tessary
