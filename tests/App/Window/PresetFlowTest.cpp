// The window's preset operations: the toolbar's Presets button and its manager popover; saving,
// applying, renaming, duplicating and deleting through the window's prompts and alerts, round
// trips through presets.json, the library's warning states, and two windows sharing one library.

#include "App/Window/PresetFlow.h"
#include "App/Window/AddPhotosMenuButton.h"
#include "App/Window/ContentView.h"
#include "App/Window/ExportFlow.h"
#include "App/Window/MainToolbar.h"
#include "App/Window/WindowTestSupport.h"
#include "Features/Batch/ExportToolbarButton.h"
#include "Features/Presets/PresetManagerView.h"
#include "Features/Presets/PresetRow.h"
#include "Features/Presets/PresetsToolbarButton.h"
#include "Persistence/FileOperationError.h"
#include "Persistence/PresetDocument.h"
#include "Shared/UI/AnchoredPopover.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace Tessary {
namespace {

namespace Support = Tessary::Test;
using namespace Qt::StringLiterals;
using Support::processEventsUntil;

// A file that cannot be opened reads as empty, the same as one without content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because the ASSERT macros need it. A failure leaves this helper but not the test
// that called it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Keeps the order of the presets, so comparing with an expected list checks the sorting as well.
QStringList namesOf(const QList<PhotoPreset> &presets)
{
    QStringList names;
    for (const PhotoPreset &preset : presets)
        names.append(preset.name);
    return names;
}

// Windows made by one test share the library, preferences and scripted dialogs of a single process
// object. The tests queue the answers to prompts and alerts first, act on the window, then read
// back what was asked, listed and stored.
class PresetFlowTest : public ::testing::Test
{
protected:
    // A member of the fixture, so it outlives the windows, which are local to the test bodies.
    Support::ProcessObjects process;

    // The window is shown and exposed before it is returned, because the tests send it real clicks
    // and ask whether its parts are visible.
    std::unique_ptr<ContentView> makeView(ContentView::Shared shared,
                                          ContentView::Operations operations = Support::fakeOperations())
    {
        auto view = std::make_unique<ContentView>(shared, std::move(operations));
        view->resize(1280, 760);
        view->show();
        // EXPECT and not ASSERT, because a function that returns a value cannot use the latter.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }
    std::unique_ptr<ContentView> makeView() { return makeView(process.shared()); }

    // The file behind the process's library, so what a default window saves can be read back from
    // here.
    QString presetFile() const { return process.file(u"presets.json"_s).toLocalFile(); }

    // The presets as a fresh library reads them from the file.
    QList<PhotoPreset> presetsInFile() const { return PresetLibrary(QUrl::fromLocalFile(presetFile())).presets(); }

    static PresetsToolbarButton *presetsButton(const ContentView &view)
    {
        return view.findChild<PresetsToolbarButton *>(u"presetsButton"_s);
    }
    static PresetManagerView *manager(const ContentView &view) { return view.presetFlow()->managerView(); }

    // The button toggles, so this must be called while the popover is closed; otherwise the click
    // closes it and the assertion fails.
    static void openPresets(ContentView &view)
    {
        QTest::mouseClick(presetsButton(view), Qt::LeftButton);
        ASSERT_TRUE(view.presetFlow()->isShowingPresets());
    }

    // A row without a PresetRow widget adds an empty name instead of being skipped, so positions
    // here keep matching those of listedIDs(), on which select() relies.
    static QStringList listedNames(const PresetManagerView &view)
    {
        QStringList names;
        for (int index = 0; index < view.list()->count(); ++index) {
            auto *row = qobject_cast<PresetRow *>(view.list()->itemWidget(view.list()->item(index)));
            names.append(row != nullptr ? row->nameLabel()->text() : QString());
        }
        return names;
    }

    // Selects the listed preset of that name, as a click on its row.
    static void select(PresetManagerView &view, const QString &name)
    {
        const QStringList names = listedNames(view);
        // With equal names the first row wins. An unlisted name gives -1 and fails before at() is
        // reached.
        const qsizetype index = names.indexOf(name);
        ASSERT_GE(index, 0) << name.toStdString();
        view.setSelection(view.listedIDs().at(index));
    }

    // Lets a raised alert show; returns the titles shown so far.
    QStringList shownAlerts(ContentView &view)
    {
        // The error is cleared once its alert has been handed to the dialogs. The titles pile up
        // over a test, so after a second alert the tests look at the last one.
        EXPECT_TRUE(processEventsUntil([&] { return !view.presentedError(); }));
        return process.dialogs.alertTitles();
    }

    // The width tells the recipes of a test apart; the colour is the same in each.
    static RenderRecipe recipeWithBorder(double width)
    {
        RenderRecipe recipe = RenderRecipe::defaultRecipe();
        recipe.borderWidth = width;
        recipe.borderColor = RGBAColor{0.2, 0.3, 0.4, 1};
        return recipe;
    }
};

TEST_F(PresetFlowTest, ThePresetsButtonStandsBetweenAddAndExportAndTogglesTheManager)
{
    auto view = makeView();
    PresetsToolbarButton *button = presetsButton(*view);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), u"Presets"_s);
    EXPECT_EQ(button->toolTip(), u"Save and apply reusable Kelvra settings"_s);
    EXPECT_EQ(button->shortcut(), QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_P));
    EXPECT_TRUE(view->toolbar()->isAncestorOf(button));
    auto *exportButton = view->findChild<ExportToolbarButton *>(u"exportButton"_s);
    // Button, menu and export button may have different parents, so their positions are compared
    // in the window's coordinates.
    const int x = button->mapTo(view.get(), QPoint()).x();
    EXPECT_GT(x, view->toolbar()->addMenu()->mapTo(view.get(), QPoint()).x());
    EXPECT_LT(x, exportButton->mapTo(view.get(), QPoint()).x());
    EXPECT_TRUE(button->isEnabled());

    openPresets(*view);
    // The popover holds the very manager that the preset flow hands out, not a second one.
    EXPECT_EQ(button->presetsPopover()->contentWidget(), manager(*view));
    EXPECT_TRUE(manager(*view)->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(view->presetFlow()->isShowingPresets());

    // The shortcut opens it too.
    view->activateWindow();
    // A shortcut is matched in the active window, so the key press below needs this one activated
    // first.
    QApplication::setActiveWindow(view.get());
    QTest::keyClick(view.get(), Qt::Key_P, Qt::AltModifier | Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->presetFlow()->isShowingPresets(); }));

    // While open, the popover holds the keyboard; the shortcut closes it as the press does.
    QWidget *focused = button->presetsPopover()->focusWidget();
    ASSERT_NE(focused, nullptr);
    // Sent to the widget with the focus inside the popover and not to the main window, as a typed
    // key would be.
    QTest::keyClick(focused, Qt::Key_P, Qt::AltModifier | Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->presetFlow()->isShowingPresets(); }));
}

TEST_F(PresetFlowTest, TheSelectionStartsAgainAtAUsersOpeningButNotAfterAModalPause)
{
    auto view = makeView();
    // Saved through the library and not through a prompt; the open window lists them all the same.
    process.presetLibrary.save(u"Alpine"_s, PresetPayload());
    process.presetLibrary.save(u"Travel"_s, PresetPayload());
    openPresets(*view);
    // Travel is the second row. With the first one chosen, a reset of the selection would go
    // unnoticed.
    select(*manager(*view), u"Travel"_s);
    const std::optional<QUuid> chosen = manager(*view)->selection();
    AnchoredPopover *popover = presetsButton(*view)->presetsPopover();

    // A modal dialog of the manager's own (a prompt) hides the popover for a while.
    {
        // The braces bound the dialog's life: leaving them destroys it, which ends the modal pause
        // and lets the popover return.
        QDialog prompt(view->window());
        prompt.setModal(true);
        prompt.show();
        // The pause takes effect while events are processed, so it is waited for rather than
        // checked at once.
        ASSERT_TRUE(processEventsUntil([&] { return popover->isPausedForModal(); }));
    }
    ASSERT_TRUE(processEventsUntil([&] { return popover->isVisible(); }));
    EXPECT_TRUE(view->presetFlow()->isShowingPresets());
    EXPECT_EQ(manager(*view)->selection(), chosen);

    // Closed and opened again by the user: the first preset.
    QTest::mouseClick(presetsButton(*view), Qt::LeftButton);
    openPresets(*view);
    EXPECT_EQ(listedNames(*manager(*view)).first(), u"Alpine"_s);
    // Travel was chosen before, so finding the first row selected shows that the reopening reset
    // the selection.
    EXPECT_EQ(manager(*view)->selection(), manager(*view)->listedIDs().first());
}

TEST_F(PresetFlowTest, ThePresetsButtonIsOffOnlyWhileExporting)
{
    // One gate holds the import and the other the export, so each running state can be looked at
    // for as long as the test needs.
    auto gate = std::make_shared<Support::Gate>();
    auto exportGate = std::make_shared<Support::Gate>();
    ContentView::Operations operations = Support::fakeOperations(Support::FakeImport{gate});
    // Blocks until the gate opens and does not look at the stop token, so the gate has to be
    // opened before the export can finish.
    operations.exportJob = [exportGate](const BatchExportJob &, std::stop_token) { exportGate->wait(); };
    auto view = makeView(process.shared(), std::move(operations));

    view->importRoots({process.file(u"a.jpg"_s)});
    ASSERT_TRUE(view->session().isImporting());
    EXPECT_TRUE(presetsButton(*view)->isEnabled());
    gate->open();
    // The import must be over before the export starts, so the button's state below can be put
    // down to the export alone.
    ASSERT_TRUE(Support::waitForRunningImport(*view));

    BatchExportConfiguration configuration = view->exportSession().configuration();
    configuration.chosenFolder = process.file(u"Out"_s);
    view->exportSession().setConfiguration(configuration);
    view->exportFlow()->startExport();
    ASSERT_TRUE(view->isExporting());
    EXPECT_FALSE(presetsButton(*view)->isEnabled());
    exportGate->open();
    // The job ends on its own time after the gate opens, and the window learns of it through its
    // events.
    ASSERT_TRUE(processEventsUntil([&] { return !view->isExporting(); }));
    EXPECT_TRUE(presetsButton(*view)->isEnabled());
}

TEST_F(PresetFlowTest, SavingStoresTheActiveRecipeAndExportSettingsUnderTheTrimmedName)
{
    auto view = makeView();
    // A width of 42 and not the default 120, so a preset stored from an untouched recipe would
    // fail the comparison below.
    view->session().applyRecipe(recipeWithBorder(42));
    ExportSettings settings;
    settings.format = ExportFormat::png;
    view->exportSession().setSettings(settings);
    BatchExportConfiguration configuration = view->exportSession().configuration();
    configuration.destinationMode = ExportDestinationMode::sourceSubfolder;
    configuration.chosenFolder = process.file(u"Out"_s);
    view->exportSession().setConfiguration(configuration);
    openPresets(*view);

    // Queued before the click, because the prompt is asked and answered while the click is being
    // handled. The spaces around the name must be gone in the stored preset.
    process.dialogs.promptAnswers.append(u"  Travel  "_s);
    QTest::mouseClick(manager(*view)->saveCurrentButton(), Qt::LeftButton);

    ASSERT_EQ(process.dialogs.prompts.size(), 1);
    const TextPromptRequest &prompt = process.dialogs.prompts.first();
    EXPECT_EQ(prompt.title, u"Save Preset"_s);
    EXPECT_EQ(prompt.message, u"Enter a name for this reusable collection of settings."_s);
    EXPECT_EQ(prompt.defaultValue, QString());
    EXPECT_EQ(prompt.placeholder, u"Preset name"_s);
    EXPECT_EQ(prompt.buttons, QStringList({u"Save"_s, u"Cancel"_s}));

    // Read by a fresh library, so the checks cover what was written and not what the window's
    // library holds in memory.
    const QList<PhotoPreset> stored = presetsInFile();
    ASSERT_EQ(namesOf(stored), QStringList{u"Travel"_s});
    // The expected payload is put together from the recipe, the export settings and the export
    // configuration, the three sources a saved preset draws on.
    EXPECT_EQ(stored.first().payload,
              PresetPayload(recipeWithBorder(42), settings, view->exportSession().configuration()));
    EXPECT_EQ(stored.first().payload.destinationMode, ExportDestinationMode::sourceSubfolder);
    // The first preset of an empty list is selected; the popover stays open.
    EXPECT_EQ(listedNames(*manager(*view)), QStringList{u"Travel"_s});
    EXPECT_EQ(manager(*view)->selection(), stored.first().id);
    EXPECT_TRUE(view->presetFlow()->isShowingPresets());
    EXPECT_TRUE(shownAlerts(*view).isEmpty());
}

TEST_F(PresetFlowTest, SavingInTheSelectedPhotoScopeStoresThatPhotosOwnRecipe)
{
    auto view = makeView();
    ASSERT_TRUE(Support::importAndWait(*view, {process.file(u"a.jpg"_s), process.file(u"b.jpg"_s)}));
    // From here on applyRecipe() edits the selected photo's own recipe and leaves the batch recipe
    // alone.
    view->session().setScope(RecipeScope::selected);
    view->session().applyRecipe(recipeWithBorder(77));
    // The batch still has 120 while the photo has 77, so the stored width shows which of the two
    // was saved.
    ASSERT_EQ(view->session().batchRecipe().borderWidth, 120);

    process.dialogs.promptAnswers.append(u"Own"_s);
    view->presetFlow()->saveCurrentPreset();
    ASSERT_EQ(presetsInFile().size(), 1);
    EXPECT_EQ(presetsInFile().first().payload.borderWidth, 77);
}

TEST_F(PresetFlowTest, ABlankNameRaisesTheLibrarysMessageAndACancelledPromptChangesNothing)
{
    auto view = makeView();
    // No value stands for a cancelled prompt, which differs from an empty or blank answer.
    process.dialogs.promptAnswers.append(std::nullopt);
    view->presetFlow()->saveCurrentPreset();
    EXPECT_TRUE(shownAlerts(*view).isEmpty());
    // Cancelling does not even create the file.
    EXPECT_FALSE(QFileInfo::exists(presetFile()));

    // Three spaces trim to nothing, so the library refuses the name and its error reaches the user
    // as an alert.
    process.dialogs.promptAnswers.append(u"   "_s);
    view->presetFlow()->saveCurrentPreset();
    ASSERT_EQ(shownAlerts(*view), QStringList{u"Couldn’t Save Preset"_s});
    // This is the first alert of the test, as the cancelled prompt raised none. The problem and
    // the advice are set apart by a blank line.
    EXPECT_EQ(process.dialogs.alerts.first().message, u"Enter a preset name.\n\nUse at least one visible character."_s);
    EXPECT_EQ(process.dialogs.alerts.first().buttons, QStringList{u"OK"_s});
    EXPECT_TRUE(view->presetLibrary().presets().isEmpty());
}

TEST_F(PresetFlowTest, ApplyingTakesOverTheRecipeAndExportSettingsAndClosesThePopover)
{
    auto view = makeView();
    ASSERT_TRUE(Support::importAndWait(*view, {process.file(u"a.jpg"_s), process.file(u"b.jpg"_s)}));
    PresetPayload payload(recipeWithBorder(33), ExportSettings{ExportFormat::tiff, 0.7}, BatchExportConfiguration());
    // These two fields differ from a plain configuration, so taking them over can be seen.
    payload.destinationMode = ExportDestinationMode::sourceSubfolder;
    payload.filenameTemplate = u"{filename}_preset"_s;
    const PhotoPreset preset = process.presetLibrary.save(u"Travel"_s, payload);

    // The window starts in the selected photo's scope with a width of 5, so both the switch to the
    // batch and the survival of the photo's recipe can be checked.
    view->session().setScope(RecipeScope::selected);
    view->session().applyRecipe(recipeWithBorder(5));
    BatchExportConfiguration configuration = view->exportSession().configuration();
    // The folder and the number of concurrent exports are not taken from the preset; applying must
    // leave them as set here.
    configuration.chosenFolder = process.file(u"Out"_s);
    configuration.maximumConcurrentExports = 3;
    view->exportSession().setConfiguration(configuration);
    openPresets(*view);
    // Travel is the sole preset and thus selected on opening, so Apply acts on it without a click
    // on the list.
    ASSERT_EQ(manager(*view)->selection(), preset.id);

    QTest::mouseClick(manager(*view)->applyButton(), Qt::LeftButton);

    EXPECT_FALSE(view->presetFlow()->isShowingPresets());
    // The preset's recipe goes to the batch, so the scope returns there although a single photo
    // was being edited.
    EXPECT_EQ(view->session().recipeScope(), RecipeScope::batch);
    EXPECT_EQ(view->session().batchRecipe().borderWidth, 33);
    EXPECT_EQ(view->session().batchRecipe().borderColor, (RGBAColor{0.2, 0.3, 0.4, 1}));
    EXPECT_EQ(view->exportSession().settings(), (ExportSettings{ExportFormat::tiff, 0.7}));
    EXPECT_EQ(view->exportSession().configuration().destinationMode, ExportDestinationMode::sourceSubfolder);
    EXPECT_EQ(view->exportSession().configuration().filenameTemplate, u"{filename}_preset"_s);
    // Unlike the destination mode and the filename template above, these two keep the window's own
    // values.
    EXPECT_EQ(view->exportSession().configuration().chosenFolder, process.file(u"Out"_s));
    EXPECT_EQ(view->exportSession().configuration().maximumConcurrentExports, 3);
    // The photo's own recipe stays for the "Selected Photo" scope.
    view->session().setScope(RecipeScope::selected);
    EXPECT_EQ(view->session().activeRecipe().borderWidth, 5);

    // An id no longer listed does nothing, and the popover stays as it is.
    openPresets(*view);
    view->presetFlow()->applyPreset(QUuid::createUuid());
    EXPECT_TRUE(view->presetFlow()->isShowingPresets());
}

TEST_F(PresetFlowTest, RenamingOffersTheNameAndRewritesEvenAnUnchangedOne)
{
    auto view = makeView();
    process.presetLibrary.save(u"Alpine"_s, PresetPayload());
    const PhotoPreset travel = process.presetLibrary.save(u"Travel"_s, PresetPayload());
    openPresets(*view);
    select(*manager(*view), u"Travel"_s);
    // Created after the two saves, so it counts nothing but what the renaming causes.
    QSignalSpy changes(&process.presetLibrary, &PresetLibrary::presetsChanged);

    process.dialogs.promptAnswers.append(u"Travel"_s);
    QTest::mouseClick(manager(*view)->renameButton(), Qt::LeftButton);
    ASSERT_EQ(process.dialogs.prompts.size(), 1);
    EXPECT_EQ(process.dialogs.prompts.first().title, u"Rename Preset"_s);
    EXPECT_EQ(process.dialogs.prompts.first().buttons, QStringList({u"Rename"_s, u"Cancel"_s}));
    EXPECT_EQ(process.dialogs.prompts.first().defaultValue, u"Travel"_s);
    // One change although the name is the same: an accepted prompt is carried out without
    // comparing the names.
    EXPECT_EQ(changes.count(), 1);

    // A cancelled prompt leaves it.
    QTest::mouseClick(manager(*view)->renameButton(), Qt::LeftButton);
    // No answer was queued, which the scripted dialogs take as a cancelled prompt, so the count
    // stays at 1.
    EXPECT_EQ(changes.count(), 1);

    // A new name moves it in the order; it stays selected.
    process.dialogs.promptAnswers.append(u"  Aardvark "_s);
    QTest::mouseClick(manager(*view)->renameButton(), Qt::LeftButton);
    // "  Aardvark " is stored trimmed and sorts ahead of Alpine.
    EXPECT_EQ(namesOf(presetsInFile()), QStringList({u"Aardvark"_s, u"Alpine"_s}));
    EXPECT_EQ(listedNames(*manager(*view)), QStringList({u"Aardvark"_s, u"Alpine"_s}));
    // The selection follows the preset's id and not its row: the preset moved from the second row
    // to the first.
    EXPECT_EQ(manager(*view)->selection(), travel.id);
    EXPECT_TRUE(shownAlerts(*view).isEmpty());
}

TEST_F(PresetFlowTest, DuplicatingNeedsNoPromptAndNumbersTheCopies)
{
    auto view = makeView();
    const PhotoPreset travel = process.presetLibrary.save(u"Travel"_s, PresetPayload());
    openPresets(*view);
    QTest::mouseClick(manager(*view)->duplicateButton(), Qt::LeftButton);
    QTest::mouseClick(manager(*view)->duplicateButton(), Qt::LeftButton);
    EXPECT_TRUE(process.dialogs.prompts.isEmpty());
    // The first copy of Travel is "Travel Copy"; on the second click that name is taken, so the
    // next is "Travel Copy 2".
    EXPECT_EQ(namesOf(presetsInFile()), QStringList({u"Travel"_s, u"Travel Copy"_s, u"Travel Copy 2"_s}));
    // The original stays selected after each copy, which is why the second click duplicated Travel
    // and not its copy.
    EXPECT_EQ(manager(*view)->selection(), travel.id);

    // A copy is treated like any other preset: its whole name gets the suffix, which gives "Travel
    // Copy Copy".
    select(*manager(*view), u"Travel Copy"_s);
    QTest::mouseClick(manager(*view)->duplicateButton(), Qt::LeftButton);
    EXPECT_EQ(namesOf(presetsInFile()),
              QStringList({u"Travel"_s, u"Travel Copy"_s, u"Travel Copy 2"_s, u"Travel Copy Copy"_s}));
}

TEST_F(PresetFlowTest, DeletingAsksFirstAndKeepsTheLogoFile)
{
    auto view = makeView();
    const QString logoFile = process.file(u"Logo.png"_s).toLocalFile();
    writeFile(logoFile, "a logo");
    PresetPayload payload;
    // The optional logo must hold a value before its asset can be set through the arrow.
    payload.logo = LogoConfiguration{};
    // Names the file written above, so the test can tell whether deleting the preset reaches the
    // logo it refers to.
    payload.logo->asset = LogoAssetReference{QUuid::createUuid(), u"Logo"_s, u"Logo.png"_s};
    process.presetLibrary.save(u"Alpine"_s, PresetPayload());
    // The tags in the name must appear as typed in the alert's title, neither interpreted nor
    // escaped.
    const PhotoPreset travel = process.presetLibrary.save(u"Trave<b>l</b>"_s, payload);
    openPresets(*view);
    select(*manager(*view), u"Trave<b>l</b>"_s);

    // Answers are positions in the alert's buttons: 1 is Cancel and 0 is Delete.
    process.dialogs.alertAnswers.append(1);
    QTest::mouseClick(manager(*view)->deleteButton(), Qt::LeftButton);
    ASSERT_EQ(process.dialogs.alerts.size(), 1);
    const AlertRequest &confirmation = process.dialogs.alerts.first();
    EXPECT_EQ(confirmation.title, u"Delete “Trave<b>l</b>”?"_s);
    EXPECT_EQ(confirmation.message,
              u"This removes the saved preset. Imported logo assets and source photos are not changed."_s);
    EXPECT_EQ(confirmation.buttons, QStringList({u"Delete"_s, u"Cancel"_s}));
    EXPECT_EQ(confirmation.style, AlertStyle::warning);
    // Cancel leaves both presets in the file.
    EXPECT_EQ(presetsInFile().size(), 2);

    process.dialogs.alertAnswers.append(0);
    QTest::mouseClick(manager(*view)->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(namesOf(presetsInFile()), QStringList{u"Alpine"_s});
    EXPECT_EQ(listedNames(*manager(*view)), QStringList{u"Alpine"_s});
    // The deleted id must not linger as the selection, or the manager's buttons would act on a
    // preset that is gone.
    EXPECT_NE(manager(*view)->selection(), travel.id);
    EXPECT_EQ(readFile(logoFile), "a logo");
    EXPECT_TRUE(view->presetFlow()->isShowingPresets());
}

TEST_F(PresetFlowTest, AfterAnUnreadableFileTheBannerShowsAndSavingKeepsTheUsersFile)
{
    // Cut off inside the array, so it does not parse as JSON.
    const QByteArray damaged = "{\"presets\": [ damaged";
    const QString path = QDir(process.folder.path()).filePath(u"Kelvra/presets.json"_s);
    // Opening a file for writing does not create its folder, so this comes first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    writeFile(path, damaged);
    // Built after the damaged file is in place, so that it meets that file when it loads. It is
    // declared ahead of the window that uses it and so outlives it.
    PresetLibrary library(QUrl::fromLocalFile(path));
    ContentView::Shared shared{library, process.preferences, process.dialogs};
    auto view = makeView(shared);
    openPresets(*view);

    ASSERT_TRUE(library.loadErrorMessage().has_value());
    EXPECT_TRUE(manager(*view)->banner()->isVisible());
    EXPECT_EQ(manager(*view)->bannerText()->text(), *library.loadErrorMessage());

    process.dialogs.promptAnswers.append(u"Fresh"_s);
    QTest::mouseClick(manager(*view)->saveCurrentButton(), Qt::LeftButton);
    EXPECT_TRUE(shownAlerts(*view).isEmpty());
    // The damaged content is kept byte for byte under a second name before the new preset takes
    // over presets.json.
    EXPECT_EQ(readFile(QDir(process.folder.path()).filePath(u"Kelvra/presets (unreadable).json"_s)), damaged);
    EXPECT_EQ(namesOf(PresetLibrary(QUrl::fromLocalFile(path)).presets()), QStringList{u"Fresh"_s});
    // The banner stays for the library's lifetime; the new preset is listed under it.
    EXPECT_TRUE(manager(*view)->banner()->isVisible());
    EXPECT_EQ(listedNames(*manager(*view)), QStringList{u"Fresh"_s});
}

TEST_F(PresetFlowTest, ANewerFileShowsTheBannerAndIsNeverWritten)
{
    PresetDocument document(
        QList<PhotoPreset>{PhotoPreset{QUuid::createUuid(), u"Future"_s, PresetPayload(),
                                       QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc()}});
    // The document is well formed and differs from a current one in its version alone, one above
    // the newest this code knows.
    document.schemaVersion = PresetDocument::currentSchemaVersion + 1;
    writeFile(presetFile(), document.toJson());
    // Taken before the library sees the file, to show at the end that not a byte has changed.
    const QByteArray before = readFile(presetFile());
    PresetLibrary library(QUrl::fromLocalFile(presetFile()));
    ContentView::Shared shared{library, process.preferences, process.dialogs};
    auto view = makeView(shared);
    openPresets(*view);
    EXPECT_TRUE(manager(*view)->banner()->isVisible());
    EXPECT_EQ(manager(*view)->bannerText()->text(), *library.loadErrorMessage());

    process.dialogs.promptAnswers.append(u"New"_s);
    QTest::mouseClick(manager(*view)->saveCurrentButton(), Qt::LeftButton);
    // Here saving is refused, unlike after a damaged file, which is set aside so that a new one
    // can be written.
    ASSERT_EQ(shownAlerts(*view), QStringList{u"Couldn’t Save Preset"_s});
    // Alert and banner give the same reason, the library's load error.
    EXPECT_EQ(process.dialogs.alerts.first().message, *library.loadErrorMessage());
    EXPECT_EQ(readFile(presetFile()), before);
    // Neither the preset of the newer file nor the refused one is listed.
    EXPECT_TRUE(library.presets().isEmpty());
}

TEST_F(PresetFlowTest, AFailedWriteKeepsTheChangeListedWhileTheAlertShows)
{
    PresetLibrary::FileOperations operations = PresetLibrary::FileOperations::standard();
    // Writing alone is replaced; the other file operations stay the standard ones. Each save
    // therefore fails after the library has changed its list in memory.
    operations.writeFile = [](const QString &path, const QByteArray &) {
        throw FileOperationError(FileOperationError::Operation::write, path, u"The disk is full."_s);
    };
    PresetLibrary library(QUrl::fromLocalFile(presetFile()), operations);
    ContentView::Shared shared{library, process.preferences, process.dialogs};
    auto view = makeView(shared);
    openPresets(*view);

    process.dialogs.promptAnswers.append(u"Kept"_s);
    QTest::mouseClick(manager(*view)->saveCurrentButton(), Qt::LeftButton);
    ASSERT_EQ(shownAlerts(*view), QStringList{u"Couldn’t Save Preset"_s});
    EXPECT_FALSE(QFileInfo::exists(presetFile()));
    // Listed although no file exists: the failed write does not take the preset back.
    EXPECT_EQ(listedNames(*manager(*view)), QStringList{u"Kept"_s});

    // The changes add up in memory: Kept gains "Kept Copy", Kept becomes Renamed, and Renamed is
    // deleted, so "Kept Copy" is what remains. The original stays selected throughout, so each
    // button acts on it.
    QTest::mouseClick(manager(*view)->duplicateButton(), Qt::LeftButton);
    EXPECT_EQ(shownAlerts(*view).last(), u"Couldn’t Duplicate Preset"_s);
    process.dialogs.promptAnswers.append(u"Renamed"_s);
    QTest::mouseClick(manager(*view)->renameButton(), Qt::LeftButton);
    EXPECT_EQ(shownAlerts(*view).last(), u"Couldn’t Rename Preset"_s);
    // Confirms the deletion. The confirmation is an alert too, so the failure's title is looked
    // for at the end of the list.
    process.dialogs.alertAnswers.append(0);
    QTest::mouseClick(manager(*view)->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(shownAlerts(*view).last(), u"Couldn’t Delete Preset"_s);
    // Nothing is undone: the list holds what the library holds.
    EXPECT_EQ(listedNames(*manager(*view)), QStringList{u"Kept Copy"_s});
}

TEST_F(PresetFlowTest, TwoWindowsSeeEachOthersPresetsAtOnce)
{
    // Both windows are built on the process's one library, so a change made through either reaches
    // the other without reading the file again.
    auto first = makeView();
    auto second = makeView();
    openPresets(*second);

    process.dialogs.promptAnswers.append(u"Shared"_s);
    first->presetFlow()->saveCurrentPreset();
    // Checked right after the save, with no waiting for events.
    EXPECT_EQ(listedNames(*manager(*second)), QStringList{u"Shared"_s});
    // The second window's list was empty, so its manager selects the first preset to arrive, even
    // one saved elsewhere.
    EXPECT_EQ(manager(*second)->selection(), process.presetLibrary.presets().first().id);

    // Answers the second window's question with Delete, the first button.
    process.dialogs.alertAnswers.append(0);
    second->presetFlow()->deletePreset(process.presetLibrary.presets().first().id);
    // The first window's popover was not opened in this test, yet its manager's list has kept up.
    EXPECT_TRUE(listedNames(*manager(*first)).isEmpty());
    EXPECT_TRUE(presetsInFile().isEmpty());
}

} // namespace
} // namespace Tessary
