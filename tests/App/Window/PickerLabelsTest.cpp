// The pickers of the windows' enumerations: every option is labelled with its case's display name,
// which without a translation is the case's stored string (a position's place within its band for
// the anchor pickers); a loaded translation changes the labels and never the stored strings; and
// the translator's file holds every label in its enumeration's context.

#include "Features/Batch/BatchExportOptionsView.h"
#include "Features/Settings/SettingsView.h"
#include "Features/Shell/Inspector/AdvancedCaptionPopover.h"
#include "Features/Shell/Inspector/InspectorCards.h"
#include "Features/Shell/Inspector/PositionPicker.h"
#include "Features/Shell/Inspector/SegmentedPicker.h"
#include "Features/Shell/Preview/PreviewPane.h"
#include "Models/BorderUnit.h"
#include "Models/CaptionAlignment.h"
#include "Models/CaptionFont.h"
#include "Models/CaptionPosition.h"
#include "Models/CollisionRule.h"
#include "Models/ExportDestinationMode.h"
#include "Models/ExportFormat.h"
#include "Models/OutputColorProfile.h"
#include "Models/RecipeScope.h"
#include "Shared/UI/AppearancePreference.h"
#include "Shared/UI/Preferences.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>

using namespace Qt::StringLiterals;

namespace Tessary {
namespace {

// One option of a picker: the label it shows and what its case says of itself.
struct Option
{
    // Read from the live widget, so it is the text the picker was given while it was being built.
    QString label;
    // Computed when the option is collected, so an installed translator affects it too.
    QString displayName;
    // Names the option in failure messages and must come out the same with and without a
    // translator.
    QString storedString;
    // The label without a translation.
    QString englishLabel;
};

// The stored string fills both of the last two fields, because for these enumerations it is the
// untranslated label as well. A CaptionPosition takes the overload below, since a plain function
// wins over a template that matches equally well.
template<typename Enumeration>
Option option(const QString &label, Enumeration value)
{
    return {label, displayName(value), storedString(value), storedString(value)};
}

// Has to stand ahead of comboOptions, so that the call there finds it and does not settle for the
// template.
Option option(const QString &label, CaptionPosition value)
{
    QString place = storedString(value);
    // A stored string "Image · X" or "Border · X" leaves the label "X", because the band is not
    // part of the row's own text.
    place.remove(u"Image · "_s).remove(u"Border · "_s);
    return {label, displayName(value), storedString(value), place};
}

// Each segment is looked up by the integer value of its case. A case for which the picker has no
// button is left out of the result.
template<typename Enumeration, std::size_t Count>
QList<Option> segmentOptions(const SegmentedPicker &picker, const std::array<Enumeration, Count> &cases)
{
    QList<Option> options;
    for (Enumeration value : cases) {
        if (const QAbstractButton *segment = picker.segmentButton(static_cast<int>(value)))
            options.append(option(segment->text(), value));
    }
    return options;
}

// The enumeration cannot be deduced from a combo box, so the caller names it. Each option row
// carries its case as an integer under Qt::UserRole.
template<typename Enumeration>
QList<Option> comboOptions(const QComboBox &picker)
{
    QList<Option> options;
    for (int row = 0; row < picker.count(); ++row) {
        const QVariant tag = picker.itemData(row, Qt::UserRole);
        // Section headers carry no case.
        if (tag.isValid())
            options.append(option(picker.itemText(row), static_cast<Enumeration>(tag.toInt())));
    }
    return options;
}

// Matches the whole accessible name and gives null if no box has it. The callers dereference the
// result and ask for the English name, so that name has to stay untranslated while the view is
// built.
QComboBox *comboNamed(const QWidget &parent, const QString &accessibleName)
{
    for (QComboBox *box : parent.findChildren<QComboBox *>()) {
        if (box->accessibleName() == accessibleName)
            return box;
    }
    return nullptr;
}

// The widgets a picker lives in, made afresh for each case.
struct Views
{
    // Declared before the preferences, whose initializer needs its path. Destruction runs the
    // other way round, so the settings are gone before the folder is removed.
    QTemporaryDir folder;
    Preferences preferences{
        std::make_unique<QSettings>(QDir(folder.path()).filePath(u"settings.ini"_s), QSettings::IniFormat)};
    RenderRecipe recipe;
    RecipeScope scope = RecipeScope::batch;
    // Both bindings capture this object's address and edit its own recipe and scope, so a copied
    // or moved Views would still work on the old one.
    RecipeBinding recipeBinding{[this] { return recipe; }, [this](const RenderRecipe &edited) { recipe = edited; }};
    RecipeScopeBinding scopeBinding{[this] { return scope; }, [this](RecipeScope edited) { scope = edited; }};
};

struct PickerCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold nothing
    // but letters, digits and underscores.
    const char *name;
    // The translation context of the enumeration's labels.
    const char *context;
    // Builds the picker anew on each call and returns plain strings, so the result outlives the
    // widgets and a second call sees a translator installed since the first.
    std::function<QList<Option>(Views &)> options;
};

// GoogleTest finds this by the argument's type and prints the name with a failing case instead of
// the object's raw bytes.
void PrintTo(const PickerCase &c, std::ostream *os)
{
    *os << c.name;
}

// Each row keeps the picker's owner in a local variable until its labels have been copied out,
// because the picker dies with its owner.
const PickerCase pickerCases[] = {
    {"ApplySettingsTo", "RecipeScope",
     [](Views &views) {
         InspectorCards cards(views.recipeBinding, views.scopeBinding);
         return segmentOptions(*cards.scopePicker(), allRecipeScopes());
     }},
    {"Measurement", "BorderUnit",
     [](Views &views) {
         InspectorCards cards(views.recipeBinding, views.scopeBinding);
         return segmentOptions(*cards.unitPicker(), allBorderUnits());
     }},
    {"Font", "CaptionFont",
     [](Views &views) {
         InspectorCards cards(views.recipeBinding, views.scopeBinding);
         return comboOptions<CaptionFont>(*cards.fontPicker());
     }},
    {"Anchor", "CaptionPosition",
     [](Views &) {
         PositionPicker picker(u"Anchor"_s);
         return comboOptions<CaptionPosition>(picker);
     }},
    {"TextAlignment", "CaptionAlignment",
     [](Views &views) {
         AdvancedCaptionPopover popover(views.recipeBinding);
         return segmentOptions(*popover.alignmentPicker(), allCaptionAlignments());
     }},
    {"Format", "ExportFormat",
     [](Views &) {
         BatchExportOptionsView view(1, OutputColorProfile::sRGB, {}, {});
         return comboOptions<ExportFormat>(*comboNamed(view, u"Format"_s));
     }},
    {"ColorProfile", "OutputColorProfile",
     [](Views &) {
         BatchExportOptionsView view(1, OutputColorProfile::sRGB, {}, {});
         return comboOptions<OutputColorProfile>(*comboNamed(view, u"Color profile"_s));
     }},
    {"Destination", "ExportDestinationMode",
     [](Views &) {
         BatchExportOptionsView view(1, OutputColorProfile::sRGB, {}, {});
         return comboOptions<ExportDestinationMode>(*comboNamed(view, u"Destination"_s));
     }},
    {"IfFileExists", "CollisionRule",
     [](Views &) {
         BatchExportOptionsView view(1, OutputColorProfile::sRGB, {}, {});
         return comboOptions<CollisionRule>(*comboNamed(view, u"If a file exists"_s));
     }},
    {"Appearance", "AppearancePreference",
     [](Views &views) {
         SettingsView settings(views.preferences);
         QList<Option> options;
         // Goes by the list of preferences and not by the buttons, so every listed preference must
         // have a button.
         for (AppearancePreference preference : allAppearancePreferences())
             options.append(option(settings.appearanceButton(preference)->text(), preference));
         return options;
     }},
    {"Backdrop", "PreviewBackdrop",
     [](Views &) {
         // The pane needs a renderer to be built. This one hands back the photo's preview source,
         // as the menu's labels are all that is read here.
         PreviewPane pane(
             [](const ImportedPhoto &photo, const RenderRecipe &, std::stop_token) { return photo.previewSource; });
         QList<Option> options;
         // The menu is found by its object name, and each action carries its case as an integer in
         // its data.
         for (QAction *item : pane.findChild<QMenu *>(u"previewBackdropMenuItems"_s)->actions())
             options.append(option(item->text(), static_cast<PreviewBackdrop>(item->data().toInt())));
         return options;
     }},
};

class PickerLabels : public ::testing::TestWithParam<PickerCase>
{
protected:
    // GoogleTest makes a new fixture for each test and parameter, so no edited recipe or setting
    // reaches the next case.
    Views views;
};

TEST_P(PickerLabels, AreTheDisplayNamesWhichUntranslatedAreTheStoredStrings)
{
    const QList<Option> options = GetParam().options(views);
    // Without this an empty picker would pass, since the loop would check nothing.
    ASSERT_FALSE(options.isEmpty());
    for (const Option &shown : options) {
        // Two links of one chain: the label equals the display name, and the display name equals
        // the English label. A failure shows which of them broke.
        EXPECT_EQ(shown.label, shown.displayName) << shown.storedString.toStdString();
        EXPECT_EQ(shown.displayName, shown.englishLabel) << shown.storedString.toStdString();
    }
}

// Translates every text of one context into "‹text›", and nothing else.
class BracketingTranslator : public QTranslator
{
public:
    // Keeps the pointer and not a copy, so the text must outlive the translator. The literals in
    // pickerCases do.
    explicit BracketingTranslator(const char *context)
        : m_context(context)
    { }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A null string tells Qt that this translator has no answer, and the lookup goes on until
        // it falls back to the source text.
        if (qstrcmp(context, m_context) != 0)
            return {};
        // "X" becomes "‹X›", which cannot be mistaken for the untranslated text.
        return u"‹"_s + QString::fromUtf8(sourceText) + u"›"_s;
    }
    // The base class reports itself empty when no file is loaded, and installTranslator() then
    // returns false, which would fail the assertion in the test below.
    bool isEmpty() const override { return false; }

private:
    const char *m_context;
};

TEST_P(PickerLabels, ATranslationChangesTheLabelsButNotTheStoredStrings)
{
    // Collected before the translator is installed, as the reference for both comparisons.
    const QList<Option> english = GetParam().options(views);
    BracketingTranslator translator(GetParam().context);
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    // The picker is built again, so its labels are looked up with the translator in place.
    const QList<Option> translated = GetParam().options(views);
    // Removed ahead of the checks, so an assertion that leaves the test early does so with the
    // English texts already restored.
    QCoreApplication::removeTranslator(&translator);

    // The loop indexes both lists with one counter, so their lengths must agree first.
    ASSERT_EQ(translated.size(), english.size());
    for (qsizetype index = 0; index < english.size(); ++index) {
        EXPECT_EQ(translated[index].label, u"‹"_s + english[index].englishLabel + u"›"_s);
        EXPECT_EQ(translated[index].storedString, english[index].storedString);
    }
}

// The (context, source) pairs of the translator's file.
QSet<std::pair<QString, QString>> translatorSourceTexts()
{
    // Stays empty if the file cannot be opened; the caller asserts that it is not.
    QSet<std::pair<QString, QString>> texts;
    QFile file(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../translations/kelvra_en.ts"));
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    QXmlStreamReader reader(&file);
    QString context;
    // atEnd() also turns true on a parse error, so a damaged file ends the loop with the pairs
    // read so far.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // In a .ts file a context's name comes before its messages, so the last name read belongs
        // to each source text that follows.
        if (reader.name() == u"name"_s)
            context = reader.readElementText();
        else if (reader.name() == u"source"_s)
            texts.insert({context, reader.readElementText()});
    }
    return texts;
}

TEST_P(PickerLabels, AreAllInTheTranslatorsFile)
{
    const QSet<std::pair<QString, QString>> texts = translatorSourceTexts();
    ASSERT_FALSE(texts.isEmpty());
    // The pair is compared as a whole: the same text under another enumeration's context does not
    // count.
    const QString context = QString::fromLatin1(GetParam().context);
    for (const Option &shown : GetParam().options(views))
        EXPECT_TRUE(texts.contains({context, shown.englishLabel})) << shown.englishLabel.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Enumerations, PickerLabels, ::testing::ValuesIn(pickerCases),
                         [](const ::testing::TestParamInfo<PickerCase> &param) {
                             // Gives names such as
                             // "Enumerations/PickerLabels.AreAllInTheTranslatorsFile/Font" instead
                             // of a running number.
                             return std::string(param.param.name);
                         });

} // namespace
} // namespace Tessary
