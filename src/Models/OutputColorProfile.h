#pragma once

#include "Models/EnumerationTable.h"

#include <QString>

#include <array>
#include <optional>

// Follows the enumeration pattern described in Models/CaptionPosition.h.

namespace Tessary {

// Colour space of the rendered image: sRGB, Display P3, or the source photo's own profile.
enum class OutputColorProfile {
    sRGB,
    displayP3,
    preserveSource,
};

// The cases in their listed order with their stored strings.
inline constexpr auto outputColorProfileTable = enumerationTable<OutputColorProfile, "OutputColorProfile">({
    {OutputColorProfile::sRGB, QT_TRANSLATE_NOOP("OutputColorProfile", "sRGB")},
    {OutputColorProfile::displayP3, QT_TRANSLATE_NOOP("OutputColorProfile", "Display P3")},
    {OutputColorProfile::preserveSource, QT_TRANSLATE_NOOP("OutputColorProfile", "Preserve source profile")},
});

inline QString storedString(OutputColorProfile value)
{
    return outputColorProfileTable.storedString(value);
}

// A picker's label, in the user's language.
inline QString displayName(OutputColorProfile value)
{
    return outputColorProfileTable.displayName(value);
}

inline std::optional<OutputColorProfile> outputColorProfileFromStoredString(const QString &text)
{
    return outputColorProfileTable.fromStoredString(text);
}

constexpr std::array<OutputColorProfile, 3> allOutputColorProfiles()
{
    return outputColorProfileTable.values();
}

inline size_t qHash(OutputColorProfile value, size_t seed = 0) noexcept
{
    return outputColorProfileTable.hash(value, seed);
}

} // namespace Tessary
