/*
 * Reads and writes a logo asset reference as JSON and hashes it over the fields that equality
 * compares.
 */
#include "Models/LogoAssetReference.h"

#include "Platform/JsonReading.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace Tessary {

LogoAssetReference LogoAssetReference::fromJson(const QJsonValue &value)
{
    const QJsonObject object = Json::requireObject(value, "logo asset"_L1);
    // The values fill the members in declaration order; swapping the two strings would still
    // compile but exchange the shown name and the file name.
    return {Json::requiredUuid(object, "id"_L1), Json::requiredString(object, "displayName"_L1),
            Json::requiredString(object, "managedFilename"_L1)};
}

QJsonObject LogoAssetReference::toJson() const
{
    return {{u"id"_s, Json::uuidString(id)}, {u"displayName"_s, displayName}, {u"managedFilename"_s, managedFilename}};
}

size_t qHash(const LogoAssetReference &reference, size_t seed) noexcept
{
    return qHashMulti(seed, reference.id, reference.displayName, reference.managedFilename);
}

} // namespace Tessary
