/*
 * Drives a settings view over preferences kept in an INI file and checks both directions: a click
 * on an appearance segment has to reach the preferences, and a change of the preferences has to
 * reach the segments. The tests create the preferences through the fixture first and the view
 * second, because the view keeps following them and must be destroyed before them. The last test
 * adds an appearance controller, which acts on the palette of real widgets, and so has to put the
 * application's palette back when it is done.
 */
#include "Features/Settings/SettingsView.h"

#include "Shared/UI/AppearanceController.h"
#include "Shared/UI/Palette.h"
#include "Shared/UI/Preferences.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

class SettingsViewTest : public ::testing::Test
{
protected:
    // A null string leaves the key unwritten, which gives the state where nothing was chosen yet.
    // Any other text is written raw, without passing through the enum, so a test can also store a
    // text that names no segment. The settings object moves into the preferences, which own it
    // from then on.
    std::unique_ptr<Preferences> makePreferences(const QString &stored = {})
    {
        // The path lies in the fixture's temporary directory, so the user's own settings are
        // neither read nor changed.
        auto settings = std::make_unique<QSettings>(m_dir.filePath("settings.ini"), QSettings::IniFormat);
        if (!stored.isNull())
            settings->setValue("appearancePreference", stored);
        return std::make_unique<Preferences>(std::move(settings));
    }

    // Asks for the buttons in the order of allAppearancePreferences(), so the result checks that
    // order and the label of each value, not where the buttons sit on screen.
    static QStringList segmentTexts(const SettingsView &view)
    {
        QStringList texts;
        for (AppearancePreference preference : allAppearancePreferences())
            texts.append(view.appearanceButton(preference)->text());
        return texts;
    }

    // Every test has its own fixture and so starts with an empty directory. It outlives the
    // preferences, which are locals of the test body.
    QTemporaryDir m_dir;
};

TEST_F(SettingsViewTest, IsTheGeneralWindowWithThreeSegmentsInCaseOrder)
{
    const auto preferences = makePreferences();
    const SettingsView view(*preferences);
    EXPECT_EQ(view.windowTitle(), "General");
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(view.minimumSize(), QSize(460, 250));
    EXPECT_EQ(view.maximumSize(), QSize(460, 250));
    EXPECT_EQ(segmentTexts(view), (QStringList{"System", "Light", "Dark"}));
}

TEST_F(SettingsViewTest, NothingStoredShowsSystemChosen)
{
    const auto preferences = makePreferences();
    const SettingsView view(*preferences);
    EXPECT_EQ(view.shownAppearance(), AppearancePreference::system);
}

TEST_F(SettingsViewTest, ChoosingASegmentStoresItsTextAtOnce)
{
    const auto preferences = makePreferences();
    SettingsView view(*preferences);
    // Attached after the view is built, so the count covers the two clicks alone: one signal for
    // Dark and one for System.
    QSignalSpy changes(preferences.get(), &Preferences::appearancePreferenceChanged);

    view.appearanceButton(AppearancePreference::dark)->click();
    EXPECT_EQ(preferences->appearancePreferenceText(), "Dark");
    EXPECT_EQ(view.shownAppearance(), AppearancePreference::dark);

    view.appearanceButton(AppearancePreference::system)->click();
    EXPECT_EQ(preferences->appearancePreferenceText(), "System");
    EXPECT_EQ(view.shownAppearance(), AppearancePreference::system);
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(SettingsViewTest, ClickingTheChosenSegmentKeepsItChosen)
{
    const auto preferences = makePreferences("Light");
    SettingsView view(*preferences);
    QSignalSpy changes(preferences.get(), &Preferences::appearancePreferenceChanged);
    view.appearanceButton(AppearancePreference::light)->click();
    EXPECT_EQ(view.shownAppearance(), AppearancePreference::light);
    // A checkable button could switch itself off on a second click, so the button's own state is
    // checked as well as the view's answer. Choosing the value already stored sends no change
    // signal.
    EXPECT_TRUE(view.appearanceButton(AppearancePreference::light)->isChecked());
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(SettingsViewTest, AnUnknownStoredTextShowsNoSegmentUntilOneIsChosen)
{
    // The match is case-sensitive: "dark" is not "Dark", so no segment is shown as chosen. The
    // view leaves the stored text as it found it until the user picks a segment.
    const auto preferences = makePreferences("dark");
    SettingsView view(*preferences);
    EXPECT_FALSE(view.shownAppearance().has_value());
    EXPECT_EQ(preferences->appearancePreferenceText(), "dark");

    view.appearanceButton(AppearancePreference::light)->click();
    EXPECT_EQ(preferences->appearancePreferenceText(), "Light");
    EXPECT_EQ(view.shownAppearance(), AppearancePreference::light);
}

TEST_F(SettingsViewTest, FollowsWritesMadeElsewhere)
{
    const auto preferences = makePreferences();
    const SettingsView view(*preferences);
    preferences->setAppearancePreference(AppearancePreference::dark);
    EXPECT_EQ(view.shownAppearance(), AppearancePreference::dark);
    // This text names no segment, so the Dark shown before has to be cleared rather than stay as
    // the last known choice.
    preferences->setAppearancePreferenceText("Automatic");
    EXPECT_FALSE(view.shownAppearance().has_value());
}

TEST_F(SettingsViewTest, PrivacyNoteIsSpokenWithItsOwnLabel)
{
    const auto preferences = makePreferences();
    const SettingsView view(*preferences);
    const QLabel *note = view.privacyNote();
    EXPECT_EQ(note->text(), "Kelvra works offline and does not upload your images.");
    EXPECT_EQ(note->textFormat(), Qt::PlainText);
    // The accessibility query takes a non-const object while the view hands out a const label,
    // hence the cast; the test only reads through it.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(const_cast<QLabel *>(note));
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Privacy: Kelvra works offline and never uploads your images");
}

TEST_F(SettingsViewTest, ThemePickerCarriesItsHintForAssistiveTechnologies)
{
    const auto preferences = makePreferences();
    const SettingsView view(*preferences);
    const auto *picker = view.findChild<QWidget *>("themePicker");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->accessibleName(), "Theme");
    EXPECT_EQ(picker->accessibleDescription(), "Choose System to follow the current system appearance");
}

TEST_F(SettingsViewTest, ChoosingDarkTurnsTheSettingsWindowDarkWhateverTheDesktopSays)
{
    const auto preferences = makePreferences();
    AppearanceEnvironment environment;
    // The desktop and the platform palette both answer light, so the preference is the only thing
    // here that can turn the window dark.
    environment.readDesktopColorScheme = [] { return DesktopColorScheme::light; };
    environment.platformPalette = [] { return Palette::forScheme(ColorScheme::light); };
    environment.followDesktopChanges = false;
    {
        const AppearanceController controller(*preferences, environment);
        SettingsView view(*preferences);
        view.show();
        ASSERT_FALSE(Palette::isDark(view.palette()));

        view.appearanceButton(AppearancePreference::dark)->click();
        // Delivers events that are still queued, so the palette checks do not depend on a running
        // event loop.
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(Palette::isDark(view.palette()));
        // The note is the text colour at 68 % opacity: white on the dark palette here, black on
        // the light one below.
        EXPECT_EQ(view.privacyNote()->palette().color(QPalette::WindowText), QColor::fromRgbF(1, 1, 1, 0.68f));

        view.appearanceButton(AppearancePreference::system)->click();
        QCoreApplication::sendPostedEvents();
        EXPECT_FALSE(Palette::isDark(view.palette()));
        EXPECT_EQ(view.privacyNote()->palette().color(QPalette::WindowText), QColor::fromRgbF(0, 0, 0, 0.68f));
    }
    // The application palette is shared by the whole process, so later tests would inherit what
    // the controller set. The block above has ended by now, so neither the controller nor the view
    // is alive to react to the reset.
    QApplication::setPalette(QPalette());
    QCoreApplication::sendPostedEvents();
}

} // namespace
