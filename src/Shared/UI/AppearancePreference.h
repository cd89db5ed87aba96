#pragma once

#include "Models/EnumerationTable.h"
#include "Shared/UI/ColorScheme.h"

#include <QString>

#include <array>
#include <optional>

// Follows the enumeration pattern described in Models/CaptionPosition.h.

namespace Tessary {

// The user's appearance choice, stored under "appearancePreference": follow the desktop
// ("System"), always light or always dark.
enum class AppearancePreference {
    system,
    light,
    dark,
};

// The cases in their listed order with their stored strings.
inline constexpr auto appearancePreferenceTable = enumerationTable<AppearancePreference, "AppearancePreference">({
    {AppearancePreference::system, QT_TRANSLATE_NOOP("AppearancePreference", "System")},
    {AppearancePreference::light, QT_TRANSLATE_NOOP("AppearancePreference", "Light")},
    {AppearancePreference::dark, QT_TRANSLATE_NOOP("AppearancePreference", "Dark")},
});

inline QString storedString(AppearancePreference value)
{
    return appearancePreferenceTable.storedString(value);
}

// The label shown for it (the stored text in English), in the user's language.
inline QString displayName(AppearancePreference value)
{
    return appearancePreferenceTable.displayName(value);
}

inline std::optional<AppearancePreference> appearancePreferenceFromStoredString(const QString &text)
{
    return appearancePreferenceTable.fromStoredString(text);
}

constexpr std::array<AppearancePreference, 3> allAppearancePreferences()
{
    return appearancePreferenceTable.values();
}

inline size_t qHash(AppearancePreference value, size_t seed = 0) noexcept
{
    return appearancePreferenceTable.hash(value, seed);
}

// The scheme the preference forces; nullopt for system (follow the desktop).
std::optional<ColorScheme> colorScheme(AppearancePreference value);

// A stored text to the forced scheme: exact, case-sensitive match; any text that matches no case
// (lower case, empty, unknown) follows the desktop, like "System".
std::optional<ColorScheme> colorSchemeFromStoredPreference(const QString &text);

} // namespace Tessary
