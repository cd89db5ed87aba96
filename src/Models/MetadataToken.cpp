#include "Models/MetadataToken.h"

using namespace Qt::StringLiterals;

namespace Tessary {

QString storedString(MetadataToken value)
{
    return metadataTokenTable.storedString(value);
}

std::optional<MetadataToken> metadataTokenFromStoredString(const QString &text)
{
    return metadataTokenTable.fromStoredString(text);
}

QString displayName(MetadataToken value)
{
    switch (value) {
    case MetadataToken::filename:
        return u"Filename"_s;
    case MetadataToken::captureDate:
        return u"Capture Date"_s;
    case MetadataToken::camera:
        return u"Camera"_s;
    case MetadataToken::cameraMake:
        return u"Camera Make"_s;
    case MetadataToken::cameraModel:
        return u"Camera Model"_s;
    case MetadataToken::lens:
        return u"Lens"_s;
    case MetadataToken::focalLength:
        return u"Focal Length"_s;
    case MetadataToken::aperture:
        return u"Aperture"_s;
    case MetadataToken::shutterSpeed:
        return u"Shutter Speed"_s;
    case MetadataToken::iso:
        return u"ISO"_s;
    case MetadataToken::exposureCompensation:
        return u"Exposure Compensation"_s;
    case MetadataToken::artist:
        return u"Artist"_s;
    case MetadataToken::copyright:
        return u"Copyright"_s;
    case MetadataToken::title:
        return u"Title"_s;
    case MetadataToken::caption:
        return u"Caption"_s;
    case MetadataToken::year:
        return u"Year"_s;
    }
    return {};
}

QString templateValue(MetadataToken token)
{
    return u'{' + storedString(token) + u'}';
}

size_t qHash(MetadataToken value, size_t seed) noexcept
{
    return metadataTokenTable.hash(value, seed);
}

} // namespace Tessary
