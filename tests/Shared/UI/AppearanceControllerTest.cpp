/*
 * Checks how a stored preference, the desktop's answer and the desktop's palette together decide
 * between light and dark, and that the decision reaches the application's palette. The first table
 * calls the pure resolving function. The later tests build a controller over real preferences in a
 * temporary folder and an environment whose answers the test supplies, then change the preference
 * or announce a desktop scheme and read back the palette and the signals. The application's
 * palette and style are shared state, which is why the fixture holds a guard for them.
 */
#include "Shared/UI/AppearanceController.h"

#include "Shared/UI/Palette.h"
#include "Shared/UI/Preferences.h"
#include "Support/AppearanceTestSupport.h"

#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>

#include <ostream>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

// The two window colours lie far apart in lightness, so judging the palette gives opposite answers
// for the two desktops.
const QPalette lightDesktop = paletteWithWindow(QColor(0xf6, 0xf5, 0xf4), QColor(0x20, 0x20, 0x20));
const QPalette darkDesktop = paletteWithWindow(QColor(0x24, 0x24, 0x24), QColor(0xf0, 0xf0, 0xf0));

// One row of the resolution table. An empty `desktop` means the desktop gave no answer, while
// `noPreference` is an answer that names no scheme; the rows expect the palette to decide in both
// cases.
struct ResolutionCase
{
    const char *name;
    const char *stored;
    std::optional<DesktopColorScheme> desktop;
    // Where the stored text or the desktop's answer should win, the rows set this against the
    // expected scheme, so a result taken from the palette by mistake would fail.
    bool platformIsDark;
    ColorScheme expected;
};

class AppearanceResolutionTest : public ::testing::TestWithParam<ResolutionCase>
{ };

TEST_P(AppearanceResolutionTest, ChoosesTheScheme)
{
    const ResolutionCase &c = GetParam();
    EXPECT_EQ(AppearanceController::resolveColorScheme(QString::fromUtf8(c.stored), c.desktop,
                                                       c.platformIsDark ? darkDesktop : lightDesktop),
              c.expected);
}

// In LowerCaseDarkFollowsDesktop both the text "dark" and the dark palette point away from the
// expected light, so only the desktop's answer can give it. The text is matched exactly and a near
// miss counts as "System".
INSTANTIATE_TEST_SUITE_P(
    Cases, AppearanceResolutionTest,
    ::testing::Values(
        ResolutionCase{"DarkForcedOverLightDesktop", "Dark", DesktopColorScheme::light, false, ColorScheme::dark},
        ResolutionCase{"LightForcedOverDarkDesktop", "Light", DesktopColorScheme::dark, true, ColorScheme::light},
        ResolutionCase{"SystemTakesPortalDark", "System", DesktopColorScheme::dark, false, ColorScheme::dark},
        ResolutionCase{"SystemTakesPortalLight", "System", DesktopColorScheme::light, true, ColorScheme::light},
        ResolutionCase{"NoAnswerJudgesDarkPalette", "System", std::nullopt, true, ColorScheme::dark},
        ResolutionCase{"NoAnswerJudgesLightPalette", "System", std::nullopt, false, ColorScheme::light},
        ResolutionCase{"NoPreferenceJudgesPalette", "System", DesktopColorScheme::noPreference, true,
                       ColorScheme::dark},
        ResolutionCase{"LowerCaseDarkFollowsDesktop", "dark", DesktopColorScheme::light, true, ColorScheme::light},
        ResolutionCase{"EmptyTextFollowsDesktop", "", std::nullopt, true, ColorScheme::dark}),
    [](const ::testing::TestParamInfo<ResolutionCase> &row) { return std::string(row.param.name); });

// Supplies each test with its own settings folder and a desktop whose answers are fixed by the
// test. Controllers and preferences are locals of the test bodies, so they are gone before these
// members are destroyed.
class AppearanceControllerTest : public ::testing::Test
{
protected:
    // Writes the preference before the Preferences object exists, so it is there from the first
    // read. A null `stored` writes no key at all and leaves the default in force; an empty but
    // non-null text would be written.
    std::unique_ptr<Preferences> makePreferences(const QString &stored = {})
    {
        auto settings = std::make_unique<QSettings>(m_dir.filePath("settings.ini"), QSettings::IniFormat);
        if (!stored.isNull())
            settings->setValue("appearancePreference", stored);
        return std::make_unique<Preferences>(std::move(settings));
    }

    // `desktop` is what the controller hears when it asks, and `platform` the palette it may judge
    // instead. The reading function captures the fixture to count its calls, so the environment
    // must not be used after the fixture is gone.
    AppearanceEnvironment environment(std::optional<DesktopColorScheme> desktop, const QPalette &platform)
    {
        AppearanceEnvironment result;
        result.readDesktopColorScheme = [this, desktop] {
            ++m_portalReads;
            return desktop;
        };
        result.platformPalette = [platform] { return platform; };
        // Desktop changes come only from the tests' own calls to setDesktopColorScheme, so the
        // machine the tests run on does not affect the result.
        result.followDesktopChanges = false;
        return result;
    }

    // Reads the palette in use by the application rather than the controller's own state, which
    // shows that a scheme was applied and not merely chosen.
    static bool applicationIsDark() { return Palette::isDark(QApplication::palette()); }

    ApplicationPaletteGuard m_guard;
    // Outlives the QSettings object made in a test body, which may still write its file when it is
    // destroyed.
    QTemporaryDir m_dir;
    int m_portalReads = 0;
};

// Nothing is stored here, so this also shows that the default preference follows the desktop.
TEST_F(AppearanceControllerTest, SystemWithoutAnAnswerTakesTheDesktopPalettesLook)
{
    const auto preferences = makePreferences();
    const AppearanceController controller(*preferences, environment(std::nullopt, darkDesktop));
    EXPECT_TRUE(controller.isDark());
    // The window colour must be that of the application's own dark palette, not the one
    // `darkDesktop` brought along; the desktop's palette is judged but not adopted.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              Palette::forScheme(ColorScheme::dark).color(QPalette::Window));
    EXPECT_EQ(m_portalReads, 1);
}

TEST_F(AppearanceControllerTest, PortalAnswerOverridesAPaletteOfTheOtherLook)
{
    const auto preferences = makePreferences();
    const AppearanceController controller(*preferences, environment(DesktopColorScheme::dark, lightDesktop));
    EXPECT_TRUE(controller.isDark());
    EXPECT_TRUE(applicationIsDark());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              Palette::forScheme(ColorScheme::dark).color(QPalette::Window));
    // Compared in lower case so that the spelling of the style's name does not matter.
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
}

TEST_F(AppearanceControllerTest, ForcedSchemeIgnoresTheDesktopAndItsChanges)
{
    const auto preferences = makePreferences("Dark");
    AppearanceController controller(*preferences, environment(DesktopColorScheme::light, lightDesktop));
    QSignalSpy changes(&controller, &AppearanceController::colorSchemeChanged);
    EXPECT_TRUE(applicationIsDark());

    // Under "System" either announcement would lead to light, the second through the light
    // palette. Staying dark with no signal therefore shows that the stored "Dark" decides alone.
    controller.setDesktopColorScheme(DesktopColorScheme::light);
    controller.setDesktopColorScheme(DesktopColorScheme::noPreference);
    EXPECT_TRUE(controller.isDark());
    EXPECT_TRUE(applicationIsDark());
    EXPECT_EQ(changes.count(), 0);
}

// Starts light from the desktop's answer, goes dark by preference, returns to light with "System"
// and stays there for the unknown text. That makes two real changes, and the signal must be sent
// for those and not for the third call.
TEST_F(AppearanceControllerTest, PreferenceChangesSwitchTheApplicationAtOnce)
{
    const auto preferences = makePreferences();
    AppearanceController controller(*preferences, environment(DesktopColorScheme::light, lightDesktop));
    QSignalSpy changes(&controller, &AppearanceController::colorSchemeChanged);
    ASSERT_FALSE(applicationIsDark());

    preferences->setAppearancePreference(AppearancePreference::dark);
    EXPECT_TRUE(applicationIsDark());
    preferences->setAppearancePreference(AppearancePreference::system);
    EXPECT_FALSE(applicationIsDark());
    // An unknown text follows the desktop, like "System": no change from there.
    preferences->setAppearancePreferenceText("dark");
    EXPECT_FALSE(applicationIsDark());

    // Must stop the test on a mismatch, because the lines below index into the recorded signals.
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(0).at(0).value<ColorScheme>(), ColorScheme::dark);
    EXPECT_EQ(changes.at(1).at(0).value<ColorScheme>(), ColorScheme::light);
    // The portal was asked once, at the start; its later word comes by announcement.
    EXPECT_EQ(m_portalReads, 1);
}

// Starts with no answer, so the light palette decides. The announced dark then overrules the
// palette, and each of the two switches sends one signal.
TEST_F(AppearanceControllerTest, DesktopAnnouncementsAreFollowedUnderSystem)
{
    const auto preferences = makePreferences("System");
    AppearanceController controller(*preferences, environment(std::nullopt, lightDesktop));
    QSignalSpy changes(&controller, &AppearanceController::colorSchemeChanged);
    ASSERT_FALSE(controller.isDark());

    controller.setDesktopColorScheme(DesktopColorScheme::dark);
    EXPECT_TRUE(applicationIsDark());
    // Having no preference replaces the earlier dark instead of leaving it in force, so the
    // decision falls back to the light palette.
    controller.setDesktopColorScheme(DesktopColorScheme::noPreference);
    EXPECT_FALSE(applicationIsDark());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              Palette::forScheme(ColorScheme::light).color(QPalette::Window));
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(AppearanceControllerTest, ForcedSchemeLastsWhenTheLastDesktopWordWasOtherwise)
{
    // Light forced while the desktop says dark; going back to System takes the desktop's word.
    const auto preferences = makePreferences("Light");
    // The palette is light, so the dark expected after the return to "System" can come only from
    // the desktop's answer.
    const AppearanceController controller(*preferences, environment(DesktopColorScheme::dark, lightDesktop));
    EXPECT_FALSE(applicationIsDark());
    preferences->setAppearancePreference(AppearancePreference::system);
    EXPECT_TRUE(controller.isDark());
    EXPECT_TRUE(applicationIsDark());
}

// "System" resolves to exactly the Light or the Dark palette, whatever palette the desktop hands
// over: its accent and link colours never show through.
struct SystemPaletteCase
{
    const char *name;
    std::optional<DesktopColorScheme> desktop;
    bool platformIsDark;
    ColorScheme expected;
};

// GoogleTest finds this overload through the namespace of the type and prints the row's name in
// place of its raw bytes.
void PrintTo(const SystemPaletteCase &row, std::ostream *out)
{
    *out << row.name;
}

// The fixture already derives from ::testing::Test, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SystemPaletteTest
    : public AppearanceControllerTest
    , public ::testing::WithParamInterface<SystemPaletteCase>
{ };

TEST_P(SystemPaletteTest, IsTheApplicationsPaletteOfTheResolvedScheme)
{
    const SystemPaletteCase &row = GetParam();
    // A desktop palette of its own accents: a light blue highlight and a pure blue link.
    QPalette desktop = row.platformIsDark ? darkDesktop : lightDesktop;
    // Sets the foreign colours in all three groups, because a palette keeps separate colours for
    // active, inactive and disabled widgets and one could leak through in a single group.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        desktop.setColor(group, QPalette::Highlight, QColor(0x9c, 0xc3, 0xf0));
        desktop.setColor(group, QPalette::HighlightedText, Qt::white);
        desktop.setColor(group, QPalette::Link, QColor(0x2c, 0x2c, 0xfc));
        desktop.setColor(group, QPalette::Button, QColor(0xe0, 0xe0, 0xe0));
    }
    const auto preferences = makePreferences("System");
    const AppearanceController controller(*preferences, environment(row.desktop, desktop));
    EXPECT_EQ(controller.colorScheme(), row.expected);
    const QPalette expected = Palette::forScheme(row.expected);
    const QPalette applied = QApplication::palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            // NoRole lies inside the numeric range of roles but stands for no colour.
            if (role == QPalette::NoRole)
                continue;
            const auto colorRole = QPalette::ColorRole(role);
            // The names include the alpha channel, so a difference in opacity alone also fails,
            // and as standard strings they are readable in the failure message.
            EXPECT_EQ(applied.color(group, colorRole).name(QColor::HexArgb).toStdString(),
                      expected.color(group, colorRole).name(QColor::HexArgb).toStdString())
                << "group " << int(group) << ", role " << role;
        }
    }
}

// No row forces a scheme, since the stored text is "System" throughout. PortalDarkOverLightPalette
// is the row where the answer and the palette disagree, and the answer must win.
INSTANTIATE_TEST_SUITE_P(
    Desktops, SystemPaletteTest,
    ::testing::Values(
        SystemPaletteCase{"NoAnswerLightPalette", std::nullopt, false, ColorScheme::light},
        SystemPaletteCase{"NoAnswerDarkPalette", std::nullopt, true, ColorScheme::dark},
        SystemPaletteCase{"PortalLightOverLightPalette", DesktopColorScheme::light, false, ColorScheme::light},
        SystemPaletteCase{"PortalDarkOverDarkPalette", DesktopColorScheme::dark, true, ColorScheme::dark},
        SystemPaletteCase{"PortalDarkOverLightPalette", DesktopColorScheme::dark, false, ColorScheme::dark},
        SystemPaletteCase{"NoPreferenceDarkPalette", DesktopColorScheme::noPreference, true, ColorScheme::dark}),
    [](const ::testing::TestParamInfo<SystemPaletteCase> &param) { return std::string(param.param.name); });

} // namespace
