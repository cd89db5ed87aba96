#pragma once

#include "Models/EnumerationTable.h"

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

// The cases in their listed order with their stored strings.
inline constexpr auto metadataTokenTable = enumerationTable<MetadataToken>({
    {MetadataToken::filename, "filename"},
    {MetadataToken::captureDate, "captureDate"},
    {MetadataToken::camera, "camera"},
    {MetadataToken::cameraMake, "cameraMake"},
    {MetadataToken::cameraModel, "cameraModel"},
    {MetadataToken::lens, "lens"},
    {MetadataToken::focalLength, "focalLength"},
    {MetadataToken::aperture, "aperture"},
    {MetadataToken::shutterSpeed, "shutterSpeed"},
    {MetadataToken::iso, "iso"},
    {MetadataToken::exposureCompensation, "exposureCompensation"},
    {MetadataToken::artist, "artist"},
    {MetadataToken::copyright, "copyright"},
    {MetadataToken::title, "title"},
    {MetadataToken::caption, "caption"},
    {MetadataToken::year, "year"},
});

inline QString storedString(MetadataToken value)
{
    return metadataTokenTable.storedString(value);
}

inline std::optional<MetadataToken> metadataTokenFromStoredString(const QString &text)
{
    return metadataTokenTable.fromStoredString(text);
}

constexpr std::array<MetadataToken, 16> allMetadataTokens()
{
    return metadataTokenTable.values();
}

inline size_t qHash(MetadataToken value, size_t seed = 0) noexcept
{
    return metadataTokenTable.hash(value, seed);
}

// The name shown in menus, chips and spoken labels ("Capture Date").
QString displayName(MetadataToken token);
// "{" + storedString(token) + "}".
QString templateValue(MetadataToken token);

} // namespace Tessary
