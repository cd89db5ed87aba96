#pragma once

#include <QString>

#include <array>
#include <optional>

// Follows the enumeration pattern described in Models/CaptionPosition.h.

namespace Tessary {

// A metadata field a caption can show. The stored string is the token's name, written in braces
// in templates ("{camera}"). No JSON form of its own.
enum class MetadataToken {
    filename,
    captureDate,
    camera,
    cameraMake,
    cameraModel,
    lens,
    focalLength,
    aperture,
    shutterSpeed,
    iso,
    exposureCompensation,
    artist,
    copyright,
    title,
    caption,
    year,
};

QString storedString(MetadataToken value);
std::optional<MetadataToken> metadataTokenFromStoredString(const QString &text);

constexpr std::array<MetadataToken, 16> allMetadataTokens()
{
    return {MetadataToken::filename,
            MetadataToken::captureDate,
            MetadataToken::camera,
            MetadataToken::cameraMake,
            MetadataToken::cameraModel,
            MetadataToken::lens,
            MetadataToken::focalLength,
            MetadataToken::aperture,
            MetadataToken::shutterSpeed,
            MetadataToken::iso,
            MetadataToken::exposureCompensation,
            MetadataToken::artist,
            MetadataToken::copyright,
            MetadataToken::title,
            MetadataToken::caption,
            MetadataToken::year};
}

// The name shown in menus, chips and spoken labels ("Capture Date").
QString displayName(MetadataToken token);
// "{" + storedString(token) + "}".
QString templateValue(MetadataToken token);

size_t qHash(MetadataToken value, size_t seed = 0) noexcept;

} // namespace Tessary
