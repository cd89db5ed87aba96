#pragma once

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

QString storedString(AppearancePreference value);
// The label shown for it (the stored text in English), in the user's language.
QString displayName(AppearancePreference value);
std::optional<AppearancePreference> appearancePreferenceFromStoredString(const QString &text);

constexpr std::array<AppearancePreference, 3> allAppearancePreferences()
{
    return {AppearancePreference::system, AppearancePreference::light, AppearancePreference::dark};
}

size_t qHash(AppearancePreference value, size_t seed = 0) noexcept;

// The scheme the preference forces; nullopt for system (follow the desktop).
std::optional<ColorScheme> colorScheme(AppearancePreference value);

// A stored text to the forced scheme: exact, case-sensitive match; any text that matches no case
// (lower case, empty, unknown) follows the desktop, like "System".
std::optional<ColorScheme> colorSchemeFromStoredPreference(const QString &text);

} // namespace Tessary
