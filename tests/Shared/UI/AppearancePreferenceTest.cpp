/*
 * Pins the preference texts kept in the settings, their order and the scheme each one forces, then
 * checks that near misses force none.
 */
#include "Shared/UI/AppearancePreference.h"

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

TEST(AppearancePreferenceTest, StoredTextsInCaseOrderWithTheirSchemes)
{
    const auto cases = allAppearancePreferences();
    // Ends the test on a wrong count before the indexing below.
    ASSERT_EQ(cases.size(), 3u);
    EXPECT_EQ(storedString(cases[0]), "System");
    EXPECT_EQ(storedString(cases[1]), "Light");
    EXPECT_EQ(storedString(cases[2]), "Dark");
    for (AppearancePreference value : cases)
        EXPECT_EQ(appearancePreferenceFromStoredString(storedString(value)), value);
    EXPECT_FALSE(colorScheme(AppearancePreference::system).has_value());
    EXPECT_EQ(colorScheme(AppearancePreference::light), ColorScheme::light);
    EXPECT_EQ(colorScheme(AppearancePreference::dark), ColorScheme::dark);
}

TEST(AppearancePreferenceTest, OnlyAnExactStoredTextForcesAScheme)
{
    EXPECT_EQ(colorSchemeFromStoredPreference("Dark"), ColorScheme::dark);
    EXPECT_EQ(colorSchemeFromStoredPreference("Light"), ColorScheme::light);
    // "System" is a valid text that forces nothing; the others show that case is not folded and
    // spaces are not trimmed.
    for (const char *text : {"System", "dark", "LIGHT", "", " Dark", "Dark ", "Night"})
        EXPECT_FALSE(colorSchemeFromStoredPreference(text).has_value()) << text;
}

} // namespace
