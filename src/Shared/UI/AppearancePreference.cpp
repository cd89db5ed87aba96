/*
 * Converts an appearance choice to its stored text, its translated label and the scheme it forces,
 * and stored text back to the choice. Both directions draw on englishName, so a text that
 * storedString writes is one that appearancePreferenceFromStoredString finds again.
 */
#include "Shared/UI/AppearancePreference.h"

#include <QCoreApplication>
#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

// The stored texts are also the English labels: marked for translation here, translated only for
// display, so that what is stored never depends on the language.
const char *englishName(AppearancePreference value)
{
    switch (value) {
    case AppearancePreference::system:
        return QT_TRANSLATE_NOOP("AppearancePreference", "System");
    case AppearancePreference::light:
        return QT_TRANSLATE_NOOP("AppearancePreference", "Light");
    case AppearancePreference::dark:
        return QT_TRANSLATE_NOOP("AppearancePreference", "Dark");
    }
    return "";
}

} // namespace

QString storedString(AppearancePreference value)
{
    return QString::fromUtf8(englishName(value));
}

QString displayName(AppearancePreference value)
{
    return QCoreApplication::translate("AppearancePreference", englishName(value));
}

std::optional<AppearancePreference> appearancePreferenceFromStoredString(const QString &text)
{
    // Comparing against each value's own stored text avoids a second table of names; "dark" in
    // lower case equals none of them and ends as nullopt.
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
    // An unknown text and "System" both come out as nullopt, so a caller cannot tell them apart
    // here: "Dark" gives dark, "System" and "dark" give nullopt.
    return preference ? colorScheme(*preference) : std::nullopt;
}

} // namespace Tessary
