/*
 * Turns each kind of logo failure into translated text for the user: one sentence on what went
 * wrong, one on what to do next. Both are chosen by m_kind alone, and the stored byte count
 * appears only in the fileTooLarge description.
 */
#include "Persistence/LogoAssetError.h"

#include "Platform/ByteCountFormat.h"

namespace Tessary {

QString LogoAssetError::errorDescription() const
{
    switch (m_kind) {
    case Kind::fileTooLarge:
        return tr("The logo file is too large to import safely (%1).").arg(formattedByteCount(m_bytes));
    case Kind::malformed:
        return tr("The logo file could not be decoded.");
    case Kind::unsupportedType:
        return tr("Choose a PNG, TIFF, or PDF logo. SVG is not supported yet.");
    case Kind::unreasonableDimensions:
        return tr("The logo has unsafe or unreasonable dimensions.");
    case Kind::missingManagedAsset:
        return tr("The saved logo asset is missing. Import it again.");
    }
    // Reached only if m_kind holds no listed enumerator. With no default case, compilers that
    // check enum switches can report a Kind added without its text.
    return QString();
}

std::optional<QString> LogoAssetError::recoverySuggestion() const
{
    switch (m_kind) {
    case Kind::fileTooLarge:
    case Kind::unreasonableDimensions:
        return tr("Resize or simplify the logo, then import the smaller copy.");
    case Kind::malformed:
        return tr("Open the asset in an image editor and export a fresh copy.");
    case Kind::unsupportedType:
        return tr("Export a tightly cropped PNG, TIFF, or PDF copy.");
    case Kind::missingManagedAsset:
        return tr("Use Replace Logo to select the asset again.");
    }
    return std::nullopt;
}

} // namespace Tessary
