/*
 * Runs Preferences against a real ini file in a temporary folder, checking both what the object
 * reports and what lands in the file. A test seeds the file with store() where needed, builds a
 * Preferences on a fresh QSettings for the same path, then uses getters, setters and signal spies.
 * Seeding comes before the object is built, and spies are attached before the setters run. Where
 * the stored form matters, storedValue() reads the key without going through Preferences.
 */
#include "Shared/UI/Preferences.h"

#include "Support/QtTestPrinting.h"

#include <QSettings>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

class PreferencesTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath("settings.ini"); }

    // Gives every caller its own QSettings and passes ownership on, so a Preferences shares no
    // object with the helpers or with another Preferences. They meet through the common path
    // alone.
    std::unique_ptr<QSettings> settings() const { return std::make_unique<QSettings>(path(), QSettings::IniFormat); }

    // Writes raw values as another program (or an older version) might have left them.
    void store(const QString &key, const QVariant &value) const
    {
        QSettings raw(path(), QSettings::IniFormat);
        raw.setValue(key, value);
        raw.sync();
    }

    QVariant storedValue(const QString &key) const
    {
        QSettings raw(path(), QSettings::IniFormat);
        return raw.value(key);
    }

    // GoogleTest builds a new fixture for each test, so each starts with an empty folder, and
    // QTemporaryDir removes it afterwards. No test sees settings left by another.
    QTemporaryDir m_dir;
};

TEST_F(PreferencesTest, NothingStoredReadsTheDefaults)
{
    // The ini file does not exist yet, so each getter has to supply its own default.
    const Preferences preferences(settings());
    EXPECT_EQ(preferences.appearancePreferenceText(), "System");
    EXPECT_EQ(preferences.appearancePreference(), AppearancePreference::system);
    EXPECT_TRUE(preferences.openExportFoldersAfterCompletion());
    EXPECT_EQ(preferences.previewBackdropLight(), "White");
    EXPECT_EQ(preferences.previewBackdropDark(), "Black");
}

TEST_F(PreferencesTest, WritesLandUnderTheFourKeysAndReadBackInANewObject)
{
    {
        // The inner block destroys the writer before anything is read back, so the checks below
        // depend on what was stored and not on state held in the object.
        Preferences preferences(settings());
        preferences.setAppearancePreference(AppearancePreference::dark);
        preferences.setOpenExportFoldersAfterCompletion(false);
        preferences.setPreviewBackdropLight("Gray");
        preferences.setPreviewBackdropDark("White");
        preferences.sync();
    }
    // Reading the raw keys pins their names and text forms: the enum value dark is stored as
    // "Dark". A renamed key would still survive the round trip below but would lose settings users
    // already have, and only these lines would show it.
    EXPECT_EQ(storedValue("appearancePreference").toString(), "Dark");
    // toString() gives "false" for a bool as well as for text, so this holds whichever type
    // QSettings returns.
    EXPECT_EQ(storedValue("openExportFoldersAfterCompletion").toString(), "false");
    EXPECT_EQ(storedValue("previewBackdropLight").toString(), "Gray");
    EXPECT_EQ(storedValue("previewBackdropDark").toString(), "White");

    const Preferences again(settings());
    EXPECT_EQ(again.appearancePreference(), AppearancePreference::dark);
    EXPECT_FALSE(again.openExportFoldersAfterCompletion());
    EXPECT_EQ(again.previewBackdropLight(), "Gray");
    EXPECT_EQ(again.previewBackdropDark(), "White");
}

TEST_F(PreferencesTest, UnknownAppearanceTextIsKeptButReadsAsSystem)
{
    // Matching is case-sensitive: "dark" is not "Dark", so the enum falls back to system while the
    // text getter still returns "dark". Each pass overwrites the same key and builds a new object.
    for (const QString &text : {QString("dark"), QString(""), QString("Automatic")}) {
        store("appearancePreference", text);
        const Preferences preferences(settings());
        EXPECT_EQ(preferences.appearancePreferenceText(), text);
        EXPECT_EQ(preferences.appearancePreference(), AppearancePreference::system) << text.toStdString();
    }
}

TEST_F(PreferencesTest, ValuesThatAreNotTextReadAsTheDefaults)
{
    // An ini list ("a, b") comes back as a string list, not as text.
    store("appearancePreference", QStringList{"Dark", "Light"});
    // The first entry must not be picked out of a list: "Gray", "Black" gives the default "White",
    // not "Gray".
    store("previewBackdropLight", QStringList{"Gray", "Black"});
    store("previewBackdropDark", QStringList{"Gray", "White"});
    const Preferences preferences(settings());
    EXPECT_EQ(preferences.appearancePreferenceText(), "System");
    EXPECT_EQ(preferences.previewBackdropLight(), "White");
    EXPECT_EQ(preferences.previewBackdropDark(), "Black");
}

TEST_F(PreferencesTest, OnlyAStoredFalseTurnsOpeningFoldersOff)
{
    struct Row
    {
        QVariant stored;
        bool expected;
    };
    // Only the exact lower-case text "false", or a bool false, turns the option off.
    // QVariant::toBool() cannot replace that comparison, because it also turns "FALSE" and "0"
    // into false, and both rows expect true.
    const QList<Row> rows = {
        {QVariant("false"), false}, {QVariant(false), false}, {QVariant("true"), true}, {QVariant("maybe"), true},
        {QVariant("FALSE"), true},  {QVariant(""), true},     {QVariant("0"), true},
    };
    for (const Row &row : rows) {
        store("openExportFoldersAfterCompletion", row.stored);
        const Preferences preferences(settings());
        EXPECT_EQ(preferences.openExportFoldersAfterCompletion(), row.expected) << row.stored.toString().toStdString();
    }
}

TEST_F(PreferencesTest, EachKeyNotifiesItsOwnChangesOnly)
{
    Preferences preferences(settings());
    // A spy counts only what is emitted after it is constructed, so all four come before the first
    // setter.
    QSignalSpy appearance(&preferences, &Preferences::appearancePreferenceChanged);
    QSignalSpy openFolders(&preferences, &Preferences::openExportFoldersAfterCompletionChanged);
    QSignalSpy light(&preferences, &Preferences::previewBackdropLightChanged);
    QSignalSpy dark(&preferences, &Preferences::previewBackdropDarkChanged);

    preferences.setAppearancePreferenceText("Light");
    preferences.setPreviewBackdropDark("Gray");
    preferences.setOpenExportFoldersAfterCompletion(false);

    // ASSERT rather than EXPECT, because at(0) on an empty spy would be out of range. The signal's
    // first argument is the new value.
    ASSERT_EQ(appearance.count(), 1);
    EXPECT_EQ(appearance.at(0).at(0).toString(), "Light");
    ASSERT_EQ(dark.count(), 1);
    EXPECT_EQ(dark.at(0).at(0).toString(), "Gray");
    ASSERT_EQ(openFolders.count(), 1);
    EXPECT_FALSE(openFolders.at(0).at(0).toBool());
    EXPECT_EQ(light.count(), 0);
}

TEST_F(PreferencesTest, WritingTheValueAlreadyReadNotifiesNobody)
{
    Preferences preferences(settings());
    QSignalSpy appearance(&preferences, &Preferences::appearancePreferenceChanged);
    QSignalSpy openFolders(&preferences, &Preferences::openExportFoldersAfterCompletionChanged);
    QSignalSpy light(&preferences, &Preferences::previewBackdropLightChanged);

    // The defaults, written while nothing is stored.
    preferences.setAppearancePreference(AppearancePreference::system);
    preferences.setOpenExportFoldersAfterCompletion(true);
    preferences.setPreviewBackdropLight("White");
    // Counts cannot be negative, so a sum of 0 means that none of the three signals was emitted.
    // The setters therefore compare with the value as read, defaults included, and not with
    // whether the key exists.
    EXPECT_EQ(appearance.count() + openFolders.count() + light.count(), 0);

    // The first call changes "White" to "Gray" and notifies; the second finds "Gray" already
    // there, so the count stays at 1.
    preferences.setPreviewBackdropLight("Gray");
    preferences.setPreviewBackdropLight("Gray");
    EXPECT_EQ(light.count(), 1);
}

TEST_F(PreferencesTest, ReplacingAnUnknownTextWithTheDefaultNotifies)
{
    // "dark" reads as system, but it is not "System": the settings window shows no segment until
    // the user picks one, and picking "System" must be stored and announced.
    store("appearancePreference", "dark");
    Preferences preferences(settings());
    QSignalSpy appearance(&preferences, &Preferences::appearancePreferenceChanged);
    // The setter has to compare texts. appearancePreference() already returns system for "dark",
    // so comparing enum values would find no change and "dark" would stay stored.
    preferences.setAppearancePreference(AppearancePreference::system);
    EXPECT_EQ(appearance.count(), 1);
    EXPECT_EQ(preferences.appearancePreferenceText(), "System");
}

} // namespace
