#include "Shared/UI/AppearancePreference.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace Tessary {

QString storedString(AppearancePreference value)
{
    switch (value) {
    case AppearancePreference::system:
        return u"System"_s;
    case AppearancePreference::light:
        return u"Light"_s;
    case AppearancePreference::dark:
        return u"Dark"_s;
    }
    return {};
}

std::optional<AppearancePreference> appearancePreferenceFromStoredString(const QString &text)
{
    for (AppearancePreference value : allAppearancePreferences()) {
        if (storedString(value) == text)
            return value;
    }
    return std::nullopt;
}

size_t qHash(AppearancePreference value, size_t seed) noexcept
{
    return ::qHash(storedString(value), seed);
}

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
    return preference ? colorScheme(*preference) : std::nullopt;
}

} // namespace Tessary
