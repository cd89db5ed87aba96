// The export flow up to the start of a run: the export button and its options, the export
// folder panel, the source-folder grant panels and their notices, and the replace confirmation.

#include "App/Window/ExportFlowHarness.h"

#include <QLabel>
#include <QLineEdit>

#include <optional>
#include <string>

using namespace Tessary;
using namespace Tessary::Test;

namespace {

// Checks what happens between the export options and the first job: edits that travel from the
// options to the session and back, the panels and alerts with their order, and what gets planned.
// Dialog answers are queued beforehand, because the flow takes them as it asks; the recorded
// sequence then tells what was asked and whether the options were open at that moment. The export
// gate takes the exporter's place throughout, so no photo is exported and planned destinations are
// read from the jobs it recorded. A start that is refused has to leave the options open and the
// count of runs at zero.
const QString grantTitle = QStringLiteral("Allow Access to Source Folder");

// Works with the popover closed too, since the view exists before it is first shown.
QString optionsTitle(const FlowHarness &harness)
{
    return harness.options()->findChild<QLabel *>(QStringLiteral("exportOptionsTitle"))->text();
}

// Gives the entries in the form in which the dialogs record them: "Choose Export Folder" becomes
// "panel: Choose Export Folder".
QStringList panels(const QStringList &titles)
{
    QStringList entries;
    for (const QString &title : titles)
        entries.append(QStringLiteral("panel: ") + title);
    return entries;
}

// Goes through one session step by step, each check building on the state left by the one before:
// no photo, one, two, one included again, and in the end none.
TEST(ExportFlowOptionsTest, ButtonAndOptionsFollowTheIncludedPhotosAndTheFormat)
{
    FlowHarness harness(ExportGate::operation(std::make_shared<ExportGate>()));
    EXPECT_EQ(harness.button->text(), "Export JPEG");
    EXPECT_FALSE(harness.button->isEnabled());
    EXPECT_EQ(harness.button->optionsPopover()->contentWidget(), harness.options());

    const QUrl first = harness.writePhoto("A/a.jpg");
    harness.import({first});
    EXPECT_EQ(harness.button->text(), "Export JPEG");
    EXPECT_TRUE(harness.button->isEnabled());
    EXPECT_EQ(optionsTitle(harness), "Export 1 Photo");

    const QUrl second = harness.writePhoto("A/b.jpg", 2);
    harness.import({second});
    // With two included photos the text speaks of the batch and no longer of the format.
    EXPECT_EQ(harness.button->text(), "Export Batch");
    EXPECT_EQ(optionsTitle(harness), "Export 2 Photos");

    // The second photo stays in the list and is merely excluded, so the return to the text for one
    // photo shows that included photos are counted, not imported ones.
    harness.session.toggleIncluded(second);
    EXPECT_EQ(harness.button->text(), "Export JPEG");
    EXPECT_EQ(optionsTitle(harness), "Export 1 Photo");

    harness.choose("Format", "PNG");
    EXPECT_EQ(harness.exportSession.settings().format, ExportFormat::png);
    EXPECT_EQ(harness.button->text(), "Export PNG");

    // A change made elsewhere (a preset) shows in the options.
    harness.exportSession.setSettings(ExportSettings{ExportFormat::tiff, 0.9});
    EXPECT_EQ(harness.options()->settings().format, ExportFormat::tiff);
    EXPECT_EQ(harness.button->text(), "Export TIFF");

    // Now both photos are in the list and neither is included, which has to turn the button off
    // just as an empty list does.
    harness.session.toggleIncluded(first);
    EXPECT_FALSE(harness.button->isEnabled());
}

TEST(ExportFlowOptionsTest, InspectorActionOpensTheOptionsBelowTheToolbarButton)
{
    FlowHarness harness(ExportGate::operation(std::make_shared<ExportGate>()));
    harness.import({harness.writePhoto("A/a.jpg")});
    harness.flow->setShowingExportOptions(true);
    EXPECT_TRUE(harness.button->isShowingOptions());
    AnchoredPopover *popover = harness.button->optionsPopover();
    EXPECT_TRUE(popover->isVisible());
    // The popover is a window of its own, so the button's lower edge is converted to screen
    // coordinates before the two are compared.
    EXPECT_GE(popover->geometry().top(), harness.button->mapToGlobal(QPoint(0, harness.button->height())).y());

    // The button toggles the popover closed again.
    QTest::mouseClick(harness.button, Qt::LeftButton);
    EXPECT_FALSE(harness.flow->isShowingExportOptions());
}

TEST(ExportFlowOptionsTest, ColorProfileEditChangesOnlyTheActiveRecipesProfile)
{
    FlowHarness harness(ExportGate::operation(std::make_shared<ExportGate>()));
    const QUrl first = harness.writePhoto("A/a.jpg");
    const QUrl second = harness.writePhoto("A/b.jpg", 2);
    harness.import({first, second});
    harness.session.setSelectedPhotoID(first);
    // Together with the selection above, this makes the first photo's recipe the active one, so
    // that the edit below belongs to that photo and not to the batch.
    harness.session.setScope(RecipeScope::selected);

    harness.choose("Color profile", "Display P3");
    const RenderRecipe batch = harness.session.batchRecipe();
    EXPECT_EQ(batch.outputColorProfile, OutputColorProfile::sRGB);
    // An entry appears when a photo gets a recipe of its own. Asserted, since the lookup below
    // would quietly return a default recipe for a missing key.
    ASSERT_TRUE(harness.session.photoRecipes().contains(first));
    RenderRecipe own = harness.session.photoRecipes().value(first);
    EXPECT_EQ(own.outputColorProfile, OutputColorProfile::displayP3);
    // Puts the edited field back and compares the whole recipe, so a change to any other field
    // would show without listing the fields here.
    own.outputColorProfile = batch.outputColorProfile;
    EXPECT_EQ(own, batch);

    // Another photo without a recipe of its own shows the batch recipe's profile.
    harness.session.setSelectedPhotoID(second);
    EXPECT_EQ(harness.options()->outputColorProfile(), OutputColorProfile::sRGB);
}

TEST(ExportFlowOptionsTest, EditsOfTheDestinationReachTheExportSession)
{
    FlowHarness harness(ExportGate::operation(std::make_shared<ExportGate>()));
    harness.import({harness.writePhoto("A/a.jpg")});
    harness.flow->setShowingExportOptions(true);
    harness.choose("Destination", "Beside Each Source");
    EXPECT_EQ(harness.exportSession.configuration().destinationMode, ExportDestinationMode::sourceSubfolder);

    auto *field = harness.options()->findChild<QLineEdit *>(QStringLiteral("sourceSubfolderNameField"));
    // The field belongs to the destination chosen above; the keys typed below are meant for a
    // field that the user can see.
    ASSERT_TRUE(field->isVisible());
    // The field already holds a name, and with all of it selected the typed text replaces it
    // instead of being added to it.
    field->selectAll();
    QTest::keyClicks(field, "Framed");
    // Nothing confirms the entry, neither Return nor a change of focus: the session has to follow
    // the typing itself.
    EXPECT_EQ(harness.exportSession.configuration().sourceSubfolderName, "Framed");

    harness.choose("If a file exists", "Replace Existing");
    EXPECT_EQ(harness.exportSession.configuration().collisionRule, CollisionRule::replace);
}

// A configuration and what the options must show for it: mode, folder, name and rule go in, and
// the last three fields are the expected result.
struct OptionsCase
{
    const char *name;
    ExportDestinationMode mode;
    bool folderChosen;
    // Matters for the start button in the subfolder mode, where it has to be usable as the name of
    // a single folder.
    const char *subfolderName;
    CollisionRule rule;
    bool startEnabled;
    bool subfolderWarningShown;
    bool replaceWarningShown;
};

class ExportFlowOptionsStateTest : public ::testing::TestWithParam<OptionsCase>
{ };

// The configuration is set on the session before the options open, so the view has to take its
// state from there and not from its own controls.
TEST_P(ExportFlowOptionsStateTest, StartButtonAndWarningsFollowTheSessionsConfiguration)
{
    const OptionsCase &row = GetParam();
    FlowHarness harness(ExportGate::operation(std::make_shared<ExportGate>()));
    harness.import({harness.writePhoto("A/a.jpg")});
    harness.setConfiguration([&](BatchExportConfiguration &configuration) {
        configuration.destinationMode = row.mode;
        if (row.folderChosen)
            configuration.chosenFolder = harness.url("Out");
        configuration.sourceSubfolderName = QString::fromUtf8(row.subfolderName);
        configuration.collisionRule = row.rule;
    });
    // Needed before the visibility checks, as isVisible() is false for any widget whose window is
    // not shown.
    harness.flow->setShowingExportOptions(true);
    BatchExportOptionsView *options = harness.options();
    // The mode alone decides which control is shown, the folder button or the name field, and not
    // whether a folder has been chosen.
    const bool besideSources = row.mode == ExportDestinationMode::sourceSubfolder;
    EXPECT_EQ(harness.startButton()->isEnabled(), row.startEnabled);
    EXPECT_EQ(options->findChild<QPushButton *>(QStringLiteral("chooseExportFolderButton"))->isVisible(),
              !besideSources);
    EXPECT_EQ(options->findChild<QLineEdit *>(QStringLiteral("sourceSubfolderNameField"))->isVisible(), besideSources);
    EXPECT_EQ(options->findChild<QWidget *>(QStringLiteral("sourceSubfolderWarning"))->isVisible(),
              row.subfolderWarningShown);
    EXPECT_EQ(options->findChild<QWidget *>(QStringLiteral("replaceWarning"))->isVisible(), row.replaceWarningShown);
}

// A warning need not block the start: FolderChosenReplacing shows one and stays enabled. In
// BesideSourcesWithSlash a folder is chosen and the start is off all the same, because in this
// mode the name counts and "a/b" is no single name. BesideSourcesEmptyName shows that both
// warnings can appear together.
INSTANTIATE_TEST_SUITE_P(
    Configurations, ExportFlowOptionsStateTest,
    ::testing::Values(OptionsCase{"NoFolderChosen", ExportDestinationMode::chosenFolder, false, "Kelvra Export",
                                  CollisionRule::appendNumber, false, false, false},
                      OptionsCase{"FolderChosen", ExportDestinationMode::chosenFolder, true, "Kelvra Export",
                                  CollisionRule::appendNumber, true, false, false},
                      OptionsCase{"FolderChosenReplacing", ExportDestinationMode::chosenFolder, true, "Kelvra Export",
                                  CollisionRule::replace, true, false, true},
                      OptionsCase{"BesideSources", ExportDestinationMode::sourceSubfolder, false, "Kelvra Export",
                                  CollisionRule::skip, true, false, false},
                      OptionsCase{"BesideSourcesWithSlash", ExportDestinationMode::sourceSubfolder, true, "a/b",
                                  CollisionRule::appendNumber, false, true, false},
                      OptionsCase{"BesideSourcesEmptyName", ExportDestinationMode::sourceSubfolder, false, "",
                                  CollisionRule::replace, false, true, true}),
    [](const ::testing::TestParamInfo<OptionsCase> &param) { return std::string(param.param.name); });

struct FolderPanelCase
{
    const char *name;
    // Relative to the test folder; none cancels the panel.
    std::optional<QString> answer;
    // Serves twice: as the folder expected in the configuration and as the text expected on the
    // folder button.
    const char *expectedFolder;
    // A folder picked in the panel is also handed to the broker. The previous one was set on the
    // session directly, so after a cancelled panel the broker holds no destination.
    bool destinationRetained;
};

class ExportFlowFolderPanelTest : public ::testing::TestWithParam<FolderPanelCase>
{ };

TEST_P(ExportFlowFolderPanelTest, ClosesThePopoverRunsThePanelLaterAndOpensThePopoverAgain)
{
    const FolderPanelCase &row = GetParam();
    FlowHarness harness(ExportGate::operation(std::make_shared<ExportGate>()));
    harness.import({harness.writePhoto("A/a.jpg")});
    ASSERT_TRUE(QDir().mkpath(harness.path("Out")));
    // A folder is set beforehand so that a cancelled panel has something to keep; otherwise a kept
    // folder could not be told from one never set.
    harness.setConfiguration(
        [&](BatchExportConfiguration &configuration) { configuration.chosenFolder = harness.url("Previous"); });
    // An empty optional in the queue is the scripted way to cancel the panel, which differs from
    // queueing no answer.
    harness.dialogs.script.folderAnswers.append(row.answer ? std::optional(harness.url(*row.answer)) : std::nullopt);
    harness.flow->setShowingExportOptions(true);

    QTest::mouseClick(harness.options()->findChild<QPushButton *>(QStringLiteral("chooseExportFolderButton")),
                      Qt::LeftButton);
    EXPECT_FALSE(harness.flow->isShowingExportOptions());
    // The panel waits for the next turn of the event loop, after the popover has gone.
    EXPECT_TRUE(harness.dialogs.sequence.isEmpty());
    // The popover was closed a moment ago, so seeing it open again means that the panel has come
    // and been answered.
    ASSERT_TRUE(processEventsUntil([&] { return harness.flow->isShowingExportOptions(); }));
    EXPECT_EQ(harness.dialogs.sequence, panels({"Choose Export Folder"}));
    EXPECT_EQ(harness.dialogs.optionsOpenAtDialog, QList<bool>{false});
    const OpenPanelRequest &request = harness.dialogs.script.panels.at(0).request;
    EXPECT_EQ(request.prompt, "Choose");
    EXPECT_TRUE(request.canCreateDirectories);
    EXPECT_TRUE(harness.dialogs.script.panels.at(0).choosesFolder);

    const QUrl expected = harness.url(row.expectedFolder);
    EXPECT_EQ(harness.exportSession.configuration().chosenFolder, expected);
    EXPECT_EQ(harness.exportSession.configuration().destinationMode, ExportDestinationMode::chosenFolder);
    EXPECT_EQ(harness.broker.accessedDestination().has_value(), row.destinationRetained);
    if (row.destinationRetained) {
        EXPECT_EQ(*harness.broker.accessedDestination(), expected);
    }
    EXPECT_TRUE(harness.button->optionsPopover()->isVisible());
    // The button shows the last part of the folder's path, so the name without the test folder is
    // enough here.
    EXPECT_EQ(harness.options()->findChild<QPushButton *>(QStringLiteral("chooseExportFolderButton"))->text(),
              QString::fromUtf8(row.expectedFolder));
}

INSTANTIATE_TEST_SUITE_P(Answers, ExportFlowFolderPanelTest,
                         ::testing::Values(FolderPanelCase{"Chosen", QStringLiteral("Out"), "Out", true},
                                           FolderPanelCase{"Cancelled", std::nullopt, "Previous", false}),
                         [](const ::testing::TestParamInfo<FolderPanelCase> &param) {
                             return std::string(param.param.name);
                         });

// Sets nothing but the folder and so rests on the session's defaults for mode and file names.
// Numbered names replace nothing, and a chosen folder needs no access to the sources, so there is
// nothing to ask.
TEST(ExportFlowStartTest, ChosenFolderWithNumberedNamesStartsWithoutAnyDialog)
{
    auto gate = std::make_shared<ExportGate>();
    FlowHarness harness(ExportGate::operation(gate));
    harness.import({harness.writePhoto("A/a.jpg"), harness.writePhoto("B/b.jpg", 2)});
    harness.setConfiguration(
        [&](BatchExportConfiguration &configuration) { configuration.chosenFolder = harness.url("Out"); });
    harness.pressStart();
    EXPECT_TRUE(harness.dialogs.sequence.isEmpty());
    EXPECT_FALSE(harness.flow->isShowingExportOptions());
    // Checked without waiting: the run has begun by the time the press returns.
    EXPECT_EQ(harness.runsStarted, 1);
    // The job list is complete once the run has ended, so it is read after the report has come.
    harness.waitForReportSheet();
    QStringList destinations;
    for (const BatchExportJob &job : gate->jobs())
        destinations.append(job.destination.toLocalFile());
    // Jobs may run side by side and reach the gate in either order, so the paths are sorted before
    // they are compared.
    destinations.sort();
    EXPECT_EQ(destinations, QStringList({harness.path("Out/a_framed.jpg"), harness.path("Out/b_framed.jpg")}));
}

// One "Beside Each Source" start: which photos, how they were added, how each grant panel is
// answered, and what follows.
struct GrantCase
{
    const char *name;
    // Added as folders (writable from then on): every photo inside.
    QStringList folderRoots;
    // Added one by one as files.
    QStringList fileRoots;
    // One per panel, relative to the test folder ("." is the test folder itself); "" cancels.
    QStringList answers;
    // The panels expected: the folder asked for and the numbering after the title ("" for none).
    QStringList askedFolders;
    // Joined directly to the panel's title, hence the leading space in " 1 of 3"; one source
    // folder alone gets no number.
    QStringList numbering;
    // The notice expected, if any, and its message.
    const char *noticeTitle;
    const char *noticeMessage;
    // If false, the options have to stay open and the test ends before it looks for a report.
    bool started;
    // Writable folders afterwards, relative.
    QStringList writable;
};

class ExportFlowGrantTest : public ::testing::TestWithParam<GrantCase>
{ };

// The numbers count all source folders, those already writable included. With A added as a folder
// and B and C as files, the first panel reads "2 of 3" and the second "3 of 3", not "1 of 2" and
// "2 of 2".
TEST_P(ExportFlowGrantTest, AsksForEachSourceFolderNotYetWritableNumberedOverAllOfThem)
{
    const GrantCase &row = GetParam();
    auto gate = std::make_shared<ExportGate>();
    FlowHarness harness(ExportGate::operation(gate));
    quint32 seed = 1;
    QList<QUrl> roots;
    for (const QString &folder : row.folderRoots) {
        // Folder "A" gets one photo, A/in-A.jpg, so each folder root brings exactly one photo and
        // the count asserted below is a plain sum.
        harness.writePhoto(folder + "/in-" + folder + ".jpg", seed++);
        roots.append(harness.url(folder));
    }
    for (const QString &file : row.fileRoots)
        roots.append(harness.writePhoto(file, seed++));
    harness.import(roots);
    ASSERT_EQ(harness.session.includedPhotos().size(), row.folderRoots.size() + row.fileRoots.size());
    harness.setConfiguration([](BatchExportConfiguration &configuration) {
        configuration.destinationMode = ExportDestinationMode::sourceSubfolder;
    });
    // The empty string has to become an empty optional here; as a relative path it would name the
    // test folder itself, which is a valid answer.
    for (const QString &answer : row.answers)
        harness.dialogs.script.folderAnswers.append(answer.isEmpty() ? std::nullopt
                                                                     : std::optional(harness.url(answer)));

    harness.pressStart();

    QStringList expected;
    for (const QString &numbering : row.numbering)
        expected.append(QStringLiteral("panel: ") + grantTitle + numbering);
    // The title is a C string, so its first character tells whether there is one. The notice is
    // appended last because it follows the panel that caused it.
    if (*row.noticeTitle)
        expected.append(QStringLiteral("alert: ") + QString::fromUtf8(row.noticeTitle));
    EXPECT_EQ(harness.dialogs.sequence, expected);
    // Every check runs with the options still open behind it.
    EXPECT_EQ(harness.dialogs.optionsOpenAtDialog, QList<bool>(expected.size(), true));

    const auto &asked = harness.dialogs.script.panels;
    // The loop below reads both lists by the same index, so their lengths have to agree before it
    // begins.
    ASSERT_EQ(asked.size(), row.askedFolders.size());
    for (qsizetype i = 0; i < asked.size(); ++i) {
        const OpenPanelRequest &request = asked.at(i).request;
        EXPECT_TRUE(asked.at(i).choosesFolder);
        EXPECT_EQ(request.message,
                  QStringLiteral("To create \u201CKelvra Export\u201D beside these photos, select "
                                 "\u201C%1\u201D and click Allow.")
                      .arg(row.askedFolders.at(i)));
        EXPECT_EQ(request.prompt, "Allow");
        // The answer has to be a source folder or a parent of one, and such a folder exists
        // already, so the panel offers no way to make a new one.
        EXPECT_FALSE(request.canCreateDirectories);
        // The folders asked for lie directly in the test folder. Starting there lets the user
        // select the folder itself instead of beginning inside it.
        EXPECT_EQ(request.startFolder, QUrl::fromLocalFile(harness.dir.path())) << "starts in the parent folder";
    }
    if (*row.noticeTitle) {
        const AlertRequest &notice = harness.dialogs.script.alerts.constLast();
        EXPECT_EQ(notice.message, QString::fromUtf8(row.noticeMessage));
        EXPECT_EQ(notice.buttons, QStringList{"OK"});
    }

    QStringList writable;
    // Relative paths let the rows use short names; the test folder itself comes out as ".", which
    // is what CommonParentCoversTheOthers expects.
    for (const QUrl &folder : harness.broker.writableSourceFolders())
        writable.append(QDir(harness.dir.path()).relativeFilePath(folder.toLocalFile()));
    // The rows list their folders in sorted order, so the check does not depend on the order in
    // which the broker returns them.
    writable.sort();
    EXPECT_EQ(writable, row.writable);

    EXPECT_EQ(harness.runsStarted, row.started ? 1 : 0);
    EXPECT_EQ(harness.flow->isShowingExportOptions(), !row.started);
    if (!row.started)
        return;
    harness.waitForReportSheet();
    for (const BatchExportJob &job : gate->jobs()) {
        const QString sourceFolder = QFileInfo(job.photo.url.toLocalFile()).path();
        // Compared with the job's own source folder: after a grant for the common parent the files
        // still go beside each photo and not into the parent.
        EXPECT_EQ(QFileInfo(job.destination.toLocalFile()).path(), sourceFolder + "/Kelvra Export");
        // The gate writes nothing, so a folder that exists here was made before the job reached
        // it.
        EXPECT_TRUE(QFileInfo(sourceFolder + "/Kelvra Export").isDir()) << "made while planning";
    }
}

// The test takes an empty title to mean that no notice is due and then leaves the message
// unchecked.
const char *const noNotice = "";
// Names folder A, so it fits the cases where access to a folder of that name was asked for and
// another one was given.
const char *const wrongFolderMessage = "Select \u201C"
                                       "A"
                                       "\u201D or one of its parent folders to allow this export.";

// ThreeFolders adds C first and is still asked for A, B and C in that order. In
// CommonParentCoversTheOthers the first answer, ".", covers the other two folders, so their panels
// never come. A sibling of A is neither A nor one of its parents and ends the start with a notice,
// not with a second panel. Cancelling ends it without a notice, and a grant already given stays:
// after "A" and then a cancel, A remains writable.
INSTANTIATE_TEST_SUITE_P(
    Folders, ExportFlowGrantTest,
    ::testing::Values(
        GrantCase{"AddedAsFolder", {"A"}, {}, {}, {}, {}, noNotice, "", true, {"A"}},
        GrantCase{"FilesOfOneFolder", {}, {"A/a.jpg", "A/b.jpg"}, {"A"}, {"A"}, {""}, noNotice, "", true, {"A"}},
        GrantCase{"ThreeFolders",
                  {},
                  {"C/c.jpg", "A/a.jpg", "B/b.jpg"},
                  {"A", "B", "C"},
                  {"A", "B", "C"},
                  {" 1 of 3", " 2 of 3", " 3 of 3"},
                  noNotice,
                  "",
                  true,
                  {"A", "B", "C"}},
        GrantCase{"CommonParentCoversTheOthers",
                  {},
                  {"A/a.jpg", "B/b.jpg", "C/c.jpg"},
                  {"."},
                  {"A"},
                  {" 1 of 3"},
                  noNotice,
                  "",
                  true,
                  {"."}},
        GrantCase{"FirstFolderAlreadyWritable",
                  {"A"},
                  {"B/b.jpg", "C/c.jpg"},
                  {"B", "C"},
                  {"B", "C"},
                  {" 2 of 3", " 3 of 3"},
                  noNotice,
                  "",
                  true,
                  {"A", "B", "C"}},
        GrantCase{"LastFolderOnlyReadsThreeOfThree",
                  {"A", "B"},
                  {"C/c.jpg"},
                  {"C"},
                  {"C"},
                  {" 3 of 3"},
                  noNotice,
                  "",
                  true,
                  {"A", "B", "C"}},
        GrantCase{"SiblingFolderChosen",
                  {},
                  {"A/a.jpg"},
                  {"Sibling"},
                  {"A"},
                  {""},
                  "Choose the Source Folder",
                  wrongFolderMessage,
                  false,
                  {}},
        GrantCase{"PanelCancelled", {}, {"A/a.jpg"}, {""}, {"A"}, {""}, noNotice, "", false, {}},
        GrantCase{"CancelledAtTheSecondKeepsTheFirstGrant",
                  {},
                  {"A/a.jpg", "B/b.jpg", "C/c.jpg"},
                  {"A", ""},
                  {"A", "B"},
                  {" 1 of 3", " 2 of 3"},
                  noNotice,
                  "",
                  false,
                  {"A"}}),
    [](const ::testing::TestParamInfo<GrantCase> &param) { return std::string(param.param.name); });

TEST(ExportFlowStartTest, FolderWhoseAccessCannotStartShowsTheAccessNotice)
{
    auto gate = std::make_shared<ExportGate>();
    // The function that starts access refuses every folder, so even the right answer in the panel
    // leads to no write access.
    FlowHarness harness(ExportGate::operation(gate), [](const QUrl &) { return false; });
    harness.import({harness.writePhoto("A/a.jpg")});
    harness.setConfiguration([](BatchExportConfiguration &configuration) {
        configuration.destinationMode = ExportDestinationMode::sourceSubfolder;
    });
    // This is the very folder asked for, so the notice about a wrong folder does not apply and the
    // one about failed access has to come.
    harness.dialogs.script.folderAnswers.append(harness.url("A"));
    harness.pressStart();
    EXPECT_EQ(harness.dialogs.sequence,
              QStringList({"panel: " + grantTitle, QString::fromUtf8("alert: Folder Access Wasn\u2019t Granted")}));
    EXPECT_EQ(harness.dialogs.script.alerts.at(0).message,
              "Kelvra still cannot write beside the source photos. Please choose an export folder instead.");
    EXPECT_EQ(harness.runsStarted, 0);
    EXPECT_TRUE(harness.flow->isShowingExportOptions());
}

TEST(ExportFlowStartTest, NoticesGoWhereTheWindowSendsThem)
{
    FlowHarness harness(ExportGate::operation(std::make_shared<ExportGate>()));
    QStringList notices;
    // The harness turns notices into alerts. Its connection is cut so that the empty list of
    // alerts below proves that the flow shows none by itself.
    QObject::disconnect(harness.noticeRoute);
    QObject::connect(harness.flow, &ExportFlow::noticeRaised,
                     [&](const QString &title, const QString &message) { notices.append(title + " | " + message); });
    harness.import({harness.writePhoto("Photos/A/a.jpg")});
    harness.setConfiguration([](BatchExportConfiguration &configuration) {
        configuration.destinationMode = ExportDestinationMode::sourceSubfolder;
    });
    // Lies beside the source folder, under the same parent, and is refused for that reason.
    harness.dialogs.script.folderAnswers.append(harness.url("Photos/B"));
    harness.pressStart();
    // The message names the folder by its last part, "A", although it lies in Photos here.
    EXPECT_EQ(notices, QStringList{QString::fromUtf8("Choose the Source Folder | " + QByteArray(wrongFolderMessage))});
    EXPECT_TRUE(harness.dialogs.script.alerts.isEmpty());
}

struct ReplaceCase
{
    const char *name;
    // The button that ends the confirmation; none for Escape or a closed alert.
    std::optional<int> answer;
    bool started;
};

class ExportFlowReplaceTest : public ::testing::TestWithParam<ReplaceCase>
{ };

// The answer is the index of a button: 0 is "Replace and Export" and goes on, while 1 and no
// answer both stop. One queued answer is enough, since a chosen folder asks for no grant first.
TEST_P(ExportFlowReplaceTest, ReplacingAsksFirstAndOnlyItsFirstButtonGoesOn)
{
    const ReplaceCase &row = GetParam();
    auto gate = std::make_shared<ExportGate>();
    FlowHarness harness(ExportGate::operation(gate));
    harness.import({harness.writePhoto("A/a.jpg")});
    harness.setConfiguration([&](BatchExportConfiguration &configuration) {
        configuration.chosenFolder = harness.url("Out");
        configuration.collisionRule = CollisionRule::replace;
    });
    // An output of an earlier run is in the way.
    harness.writePhoto("Out/a_framed.jpg", 9);
    // Counts the planner's questions about existing files, which makes it visible whether any
    // planning took place.
    int plannerLookups = 0;
    ExportPlanner planner;
    planner.fileExists = [&](const QUrl &url) {
        ++plannerLookups;
        // Passes the question on to the real check, so the plan comes out as it would without the
        // counter.
        return ExportPlanner::defaultFileExists(url);
    };
    // Installed before the start, since the flow plans as soon as the confirmation is given.
    harness.flow->setPlanner(planner);
    harness.dialogs.script.alertAnswers.append(row.answer);
    harness.pressStart();

    // Asserted, because the confirmation's record is read by index below.
    ASSERT_EQ(harness.dialogs.sequence, QStringList{"alert: Replace Existing Files?"});
    EXPECT_EQ(harness.dialogs.optionsOpenAtDialog, QList<bool>{true});
    const AlertRequest &confirmation = harness.dialogs.script.alerts.at(0);
    EXPECT_EQ(confirmation.message,
              "Existing output files with matching names will be replaced. Source photos can never be replaced.");
    EXPECT_EQ(confirmation.buttons, QStringList({"Replace and Export", "Cancel"}));
    EXPECT_EQ(confirmation.style, AlertStyle::warning);

    EXPECT_EQ(harness.runsStarted, row.started ? 1 : 0);
    EXPECT_EQ(harness.flow->isShowingExportOptions(), !row.started);
    if (!row.started) {
        // The question comes before the plan, so a refusal must leave the count at 0.
        EXPECT_EQ(plannerLookups, 0) << "nothing planned";
        return;
    }
    harness.waitForReportSheet();
    // Gives the zero above its meaning: once a plan is made, the counter does notice it.
    EXPECT_GT(plannerLookups, 0);
    ASSERT_EQ(gate->jobs().size(), 1);
    // The name is unchanged although the file exists, where the numbering rule would have chosen
    // another.
    EXPECT_EQ(gate->jobs().at(0).destination, harness.url("Out/a_framed.jpg"));
    // The job itself carries the permission to overwrite.
    EXPECT_TRUE(gate->jobs().at(0).replaceExisting);
}

INSTANTIATE_TEST_SUITE_P(Answers, ExportFlowReplaceTest,
                         ::testing::Values(ReplaceCase{"ReplaceAndExport", 0, true},
                                           ReplaceCase{"CancelButton", 1, false},
                                           ReplaceCase{"EscapeKey", std::nullopt, false}),
                         [](const ::testing::TestParamInfo<ReplaceCase> &param) {
                             return std::string(param.param.name);
                         });

TEST(ExportFlowStartTest, ReplacingNeverPlansOverAnExcludedPhoto)
{
    auto gate = std::make_shared<ExportGate>();
    FlowHarness harness(ExportGate::operation(gate));
    // The photo's output name is taken by another photo of the list, excluded from the run.
    harness.import({harness.writePhoto("A/a.jpg"), harness.writePhoto("Out/a_framed.jpg", 9)});
    // The photo stays in the list but leaves the run, and its file is exactly where the output of
    // a.jpg would go.
    harness.session.toggleIncluded(harness.url("Out/a_framed.jpg"));
    ASSERT_EQ(harness.session.includedPhotos().size(), 1);
    harness.setConfiguration([&](BatchExportConfiguration &configuration) {
        configuration.chosenFolder = harness.url("Out");
        configuration.collisionRule = CollisionRule::replace;
    });
    // Agrees to the replacement, so whatever stops the export afterwards is the plan and not the
    // user.
    harness.dialogs.script.alertAnswers.append(0);
    harness.pressStart();

    const BatchExportReportSheet *sheet = harness.waitForReportSheet();
    ASSERT_NE(sheet, nullptr);
    // The conflict is found while planning: no job reaches the gate, and the report holds a
    // failure all the same.
    EXPECT_TRUE(gate->jobs().isEmpty());
    ASSERT_EQ(sheet->report().failures.size(), 1);
    // The failure is listed under the source photo's name, not under that of the output it could
    // not take.
    EXPECT_EQ(sheet->report().failures.at(0).filename, "a.jpg");
}

// Both questions are due here, as A is not writable and the rule is to replace. The panel comes
// first, so the user confirms a replacement only once the folder is accessible.
TEST(ExportFlowStartTest, BesideSourcesGrantPanelsComeBeforeTheReplaceConfirmation)
{
    FlowHarness harness(ExportGate::operation(std::make_shared<ExportGate>()));
    harness.import({harness.writePhoto("A/a.jpg")});
    harness.setConfiguration([](BatchExportConfiguration &configuration) {
        configuration.destinationMode = ExportDestinationMode::sourceSubfolder;
        configuration.collisionRule = CollisionRule::replace;
    });
    harness.dialogs.script.folderAnswers.append(harness.url("A"));
    // Index 1 is the Cancel button: the grant succeeds and the start is refused afterwards.
    harness.dialogs.script.alertAnswers.append(1);
    harness.pressStart();
    EXPECT_EQ(harness.dialogs.sequence, QStringList({"panel: " + grantTitle, "alert: Replace Existing Files?"}));
    EXPECT_EQ(harness.runsStarted, 0);
    EXPECT_TRUE(harness.flow->isShowingExportOptions());
    // The grant made before the refusal stays.
    EXPECT_TRUE(harness.broker.hasWriteAccess(harness.url("A")));
}

} // namespace
