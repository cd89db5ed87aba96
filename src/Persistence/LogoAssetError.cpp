#include "Persistence/LogoAssetError.h"

#include "Platform/ByteCountFormat.h"

using namespace Qt::StringLiterals;

namespace Tessary {

QString LogoAssetError::errorDescription() const
{
    switch (m_kind) {
    case Kind::fileTooLarge:
        return u"The logo file is too large to import safely ("_s + formattedByteCount(m_bytes) + u")."_s;
    case Kind::malformed:
        return u"The logo file could not be decoded."_s;
    case Kind::unsupportedType:
        return u"Choose a PNG, TIFF, or PDF logo. SVG is not supported yet."_s;
    case Kind::unreasonableDimensions:
        return u"The logo has unsafe or unreasonable dimensions."_s;
    case Kind::missingManagedAsset:
        return u"The saved logo asset is missing. Import it again."_s;
    }
    return QString();
}

std::optional<QString> LogoAssetError::recoverySuggestion() const
{
    switch (m_kind) {
    case Kind::fileTooLarge:
    case Kind::unreasonableDimensions:
        return u"Resize or simplify the logo, then import the smaller copy."_s;
    case Kind::malformed:
        return u"Open the asset in an image editor and export a fresh copy."_s;
    case Kind::unsupportedType:
        return u"Export a tightly cropped PNG, TIFF, or PDF copy."_s;
    case Kind::missingManagedAsset:
        return u"Use Replace Logo to select the asset again."_s;
    }
    return std::nullopt;
}

} // namespace Tessary
