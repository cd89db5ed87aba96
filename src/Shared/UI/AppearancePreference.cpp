/*
 * Turns an appearance preference, or its stored text, into the colour scheme it forces, if any.
 */
#include "Shared/UI/AppearancePreference.h"

namespace Tessary {

std::optional<ColorScheme> colorScheme(AppearancePreference value)
{
    switch (value) {
    case AppearancePreference::system:
        return std::nullopt;
    case AppearancePreference::light:
        return ColorScheme::light;
    case AppearancePreference::dark:
        return ColorScheme::dark;
    }
    return std::nullopt;
}

std::optional<ColorScheme> colorSchemeFromStoredPreference(const QString &text)
{
    const std::optional<AppearancePreference> preference = appearancePreferenceFromStoredString(text);
    // Both an unmatched text and a matched "System" end as nullopt, so callers cannot tell them
    // apart.
    return preference ? colorScheme(*preference) : std::nullopt;
}

} // namespace Tessary
