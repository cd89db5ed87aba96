/*
 * Checks how the preview's backdrop choice is stored, resolved and coloured. A stored text is
 * turned into a backdrop together with the window's light or dark appearance, and a text that
 * cannot be chosen gives way to a default. The colour tests hold the text colours against the
 * backdrop they are drawn on. The preference tests run the same rules through a Preferences object
 * over a temporary settings file, with one stored choice for each appearance.
 */
#include "Features/Shell/Preview/PreviewBackdrop.h"

#include "Shared/UI/Palette.h"
#include "Shared/UI/Preferences.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

// The texts are what a settings file holds, so changing one would make earlier choices unreadable.
// Each has to lead back to its own case.
TEST(PreviewBackdropTest, StoredTextsInCaseOrderAndTheThreeChoices)
{
    const auto cases = allPreviewBackdrops();
    QStringList texts;
    for (PreviewBackdrop value : cases) {
        texts.append(storedString(value));
        EXPECT_EQ(previewBackdropFromStoredString(storedString(value)), value);
    }
    EXPECT_EQ(texts, (QStringList{"Black", "Charcoal", "Gray", "Light Gray", "White"}));
    const auto selectable = selectablePreviewBackdrops();
    EXPECT_EQ(selectable[0], PreviewBackdrop::black);
    EXPECT_EQ(selectable[1], PreviewBackdrop::gray);
    EXPECT_EQ(selectable[2], PreviewBackdrop::white);
    // Matching is by exact case.
    EXPECT_FALSE(previewBackdropFromStoredString("light gray").has_value());
}

// One stored text read under one appearance, and the backdrop that must come out.
struct ResolveCase
{
    const char *name;
    const char *stored;
    bool isDark;
    PreviewBackdrop expected;
};

class PreviewBackdropResolveTest : public ::testing::TestWithParam<ResolveCase>
{ };

TEST_P(PreviewBackdropResolveTest, Resolves)
{
    const ResolveCase &c = GetParam();
    EXPECT_EQ(resolvePreviewBackdrop(QString::fromUtf8(c.stored), c.isDark), c.expected);
}

// A stored text counts only if it is one of the three that can be chosen; otherwise dark gives
// black and light gives white. "Charcoal" is a known case but not a choice, so in dark it becomes
// black, just as the unknown "Midnight" does.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewBackdropResolveTest,
    ::testing::Values(ResolveCase{"GrayInLight", "Gray", false, PreviewBackdrop::gray},
                      ResolveCase{"WhiteInDark", "White", true, PreviewBackdrop::white},
                      ResolveCase{"BlackInLight", "Black", false, PreviewBackdrop::black},
                      ResolveCase{"CharcoalFallsBackInDark", "Charcoal", true, PreviewBackdrop::black},
                      ResolveCase{"LightGrayFallsBackInLight", "Light Gray", false, PreviewBackdrop::white},
                      ResolveCase{"LowerCaseFallsBackInLight", "gray", false, PreviewBackdrop::white},
                      ResolveCase{"UnknownFallsBackInDark", "Midnight", true, PreviewBackdrop::black},
                      ResolveCase{"EmptyFallsBackInDark", "", true, PreviewBackdrop::black}),
    [](const ::testing::TestParamInfo<ResolveCase> &row) { return std::string(row.param.name); });

TEST(PreviewBackdropTest, ForegroundsContrastWithTheBackdrop)
{
    for (PreviewBackdrop value : allPreviewBackdrops()) {
        // Lightness 0.5 is the dividing line: a backdrop below it needs the dark scheme and text
        // above it, and the other way round.
        const bool backdropIsDark = color(value).lightnessF() < 0.5;
        EXPECT_EQ(foregroundColorScheme(value) == ColorScheme::dark, backdropIsDark)
            << storedString(value).toStdString();
        for (const QColor &foreground : {primaryForegroundColor(value), secondaryForegroundColor(value)})
            EXPECT_EQ(foreground.lightnessF() > 0.5, backdropIsDark) << storedString(value).toStdString();
        // Both texts share the same side of the dividing line, so the secondary one is set apart
        // by being more transparent.
        EXPECT_GT(primaryForegroundColor(value).alphaF(), secondaryForegroundColor(value).alphaF());
    }
    // Gray counts as dark: white text on it.
    EXPECT_EQ(primaryForegroundColor(PreviewBackdrop::gray), QColor::fromRgbF(1, 1, 1, 0.94f));
    EXPECT_EQ(secondaryForegroundColor(PreviewBackdrop::white), QColor::fromRgbF(0, 0, 0, 0.66f));
    EXPECT_EQ(color(PreviewBackdrop::black), Palette::Backdrop::black());
}

class PreviewBackdropPreferenceTest : public ::testing::Test
{
protected:
    // The settings live in an ini file in the test's own directory, so the user's real settings
    // are not touched. The Preferences object takes over the QSettings.
    std::unique_ptr<Preferences> makePreferences()
    {
        return std::make_unique<Preferences>(
            std::make_unique<QSettings>(m_dir.filePath("settings.ini"), QSettings::IniFormat));
    }

    QTemporaryDir m_dir;
};

TEST_F(PreviewBackdropPreferenceTest, NothingStoredShowsWhiteInLightAndBlackInDark)
{
    const auto preferences = makePreferences();
    EXPECT_EQ(previewBackdrop(*preferences, false), PreviewBackdrop::white);
    EXPECT_EQ(previewBackdrop(*preferences, true), PreviewBackdrop::black);
}

TEST_F(PreviewBackdropPreferenceTest, EachAppearanceRemembersItsOwnChoice)
{
    const auto preferences = makePreferences();
    // Watches the dark choice while the light one is written, to show that the two do not share a
    // key or a signal.
    QSignalSpy dark(preferences.get(), &Preferences::previewBackdropDarkChanged);
    setPreviewBackdrop(*preferences, false, PreviewBackdrop::gray);
    EXPECT_EQ(preferences->previewBackdropLight(), "Gray");
    EXPECT_EQ(previewBackdrop(*preferences, true), PreviewBackdrop::black);
    EXPECT_EQ(previewBackdrop(*preferences, false), PreviewBackdrop::gray);
    EXPECT_EQ(dark.count(), 0);

    setPreviewBackdrop(*preferences, true, PreviewBackdrop::white);
    EXPECT_EQ(preferences->previewBackdropDark(), "White");
    EXPECT_EQ(previewBackdrop(*preferences, false), PreviewBackdrop::gray);
}

TEST_F(PreviewBackdropPreferenceTest, AStoredCaseThatCannotBeChosenIsReadAsTheDefaultButKept)
{
    const auto preferences = makePreferences();
    preferences->setPreviewBackdropDark("Charcoal");
    EXPECT_EQ(previewBackdrop(*preferences, true), PreviewBackdrop::black);
    // Reading falls back to black but does not rewrite the file, so the stored text survives.
    EXPECT_EQ(preferences->previewBackdropDark(), "Charcoal");

    // Choosing the backdrop shown (black) writes it.
    QSignalSpy dark(preferences.get(), &Preferences::previewBackdropDarkChanged);
    // The backdrop shown stays black, yet the stored text goes from "Charcoal" to "Black". A
    // setter that compared with the shown backdrop would skip this write. The spy starts after the
    // first write, so it counts this one alone.
    setPreviewBackdrop(*preferences, true, PreviewBackdrop::black);
    EXPECT_EQ(preferences->previewBackdropDark(), "Black");
    EXPECT_EQ(dark.count(), 1);
}

} // namespace
