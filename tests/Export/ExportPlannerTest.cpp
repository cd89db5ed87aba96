/*
 * Checks how a batch export is planned: which photo goes to which destination, which photos are
 * skipped or fail, and which folders are made. The table cases and the rule tests run the planner
 * on FakeDisk, whose callbacks stand in for folder creation, the existence check and the identity
 * lookup; helpers build the configuration, call plan and turn jobs and failures into strings for
 * comparison. The file-system tests use the planner's default operations in a temporary folder,
 * where links give one file several names. Photo order matters, since an earlier photo claims a
 * name before a later one asks for it.
 */
#include "Export/ExportPlanner.h"

#include "Imaging/ImagePipelineError.h"
#include "Persistence/FileOperationError.h"
#include "Shared/UserFacingError.h"

#include "Support/QtTestPrinting.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

#include <unistd.h>

using namespace Tessary;

namespace {

// Sets the URL alone and opens nothing, so a test can plan photos whose files do not exist.
ImportedPhoto photoAt(const QString &path)
{
    ImportedPhoto photo;
    photo.url = QUrl::fromLocalFile(path);
    return photo;
}

// Keeps the order of the paths. The planner numbers photos and hands out names in that order, so
// swapping two paths changes the expected jobs.
QList<ImportedPhoto> photosAt(const QStringList &paths)
{
    QList<ImportedPhoto> photos;
    for (const QString &path : paths)
        photos.append(photoAt(path));
    return photos;
}

// A file system in memory: existing items by path with their identity, folders that cannot be
// created, and a record of the folders asked for.
struct FakeDisk
{
    // Files and folders share this one map. Two paths with the same number are one file under two
    // names, which a test sets up by inserting the entries directly instead of through addFile.
    QHash<QString, quint64> items;
    // Matched as exact strings against the folder the planner asks for, so an entry must be the
    // full standardized path, such as "/bad/Out".
    QSet<QString> unwritableFolders;
    // Holds one entry per request in call order, with repeats and refused requests included; it is
    // not a list of the folders that exist.
    QStringList createdFolders;

    // The identity is the count before the insert plus one, so the first two files get 1 and 2.
    // Adding a path that is already there would give it a new identity: on a disk of two items it
    // would become 3. Numbers that a test inserts by hand are not checked against this count.
    void addFile(const QString &path) { items.insert(path, quint64(items.size() + 1)); }

    // The callbacks hold a pointer to this disk, so the disk must outlive the returned planner and
    // stay where it is. In exchange, the test can read createdFolders after the plan is made.
    ExportPlanner planner()
    {
        ExportPlanner planner;
        planner.createDirectory = [this](const QUrl &url) {
            const QString path = url.toLocalFile();
            // Recorded before the check that may throw, so that a refused folder shows up too.
            // IndexCountsFailedPhotosToo relies on this when it expects "/bad/Out" twice.
            createdFolders.append(path);
            // The text of this exception is what the failures of the plan are expected to show, as
            // in "a.jpg: Read-only file system".
            if (unwritableFolders.contains(path))
                throw std::runtime_error("Read-only file system");
            // Asking for an existing folder succeeds and leaves its identity alone. The planner
            // asks once per photo in subfolder mode, so the same folder comes by repeatedly.
            if (!items.contains(path))
                addFile(path);
        };
        planner.fileExists = [this](const QUrl &url) { return items.contains(url.toLocalFile()); };
        // The first part is the same for every item, so identities are equal exactly when the
        // numbers in items are. A path that is not on the disk has no identity, which is different
        // from having a new one.
        planner.fileIdentity = [this](const QUrl &url) -> std::optional<BatchCollisionResolver::FileIdentity> {
            const auto it = items.constFind(url.toLocalFile());
            if (it == items.constEnd())
                return std::nullopt;
            return BatchCollisionResolver::FileIdentity{7, it.value()};
        };
        return planner;
    }
};

// Leaves destinationMode at its default, which the cases rely on to mean the chosen folder. With
// the default template, "/p/a.jpg" and the folder "/out" lead to "/out/a_framed.jpg".
BatchExportConfiguration chosenFolder(const QString &folder, CollisionRule rule = CollisionRule::appendNumber,
                                      const QString &filenameTemplate = "{filename}_framed")
{
    BatchExportConfiguration configuration;
    configuration.chosenFolder = QUrl::fromLocalFile(folder);
    configuration.collisionRule = rule;
    configuration.filenameTemplate = filenameTemplate;
    return configuration;
}

// Each photo gets its destination next to its own source: with "Out", "/p/a.jpg" goes to "/p/Out"
// and "/q/b.jpg" to "/q/Out". The subfolder name is passed on untouched, so that cases can hand in
// padded or invalid names.
BatchExportConfiguration besideSources(const QString &subfolder, CollisionRule rule = CollisionRule::appendNumber,
                                       const QString &filenameTemplate = "{filename}_framed")
{
    BatchExportConfiguration configuration;
    configuration.destinationMode = ExportDestinationMode::sourceSubfolder;
    configuration.sourceSubfolderName = subfolder;
    configuration.collisionRule = rule;
    configuration.filenameTemplate = filenameTemplate;
    return configuration;
}

// The photos of the run are the included photos of a list that also holds `excludedPaths`.
BatchExportPlan planWith(FakeDisk &disk, const QStringList &photoPaths, const BatchExportConfiguration &configuration,
                         ExportFormat format = ExportFormat::jpeg, const QStringList &excludedPaths = {})
{
    ExportSettings settings;
    settings.format = format;
    // The last argument is the whole list, the excluded photos followed by those of the run,
    // because the planner must protect the sources of both. Only the first argument yields jobs.
    // The scope is batch and the map of per-photo recipes is empty, so recipes play no part in
    // tests that go through here.
    return disk.planner().plan(photosAt(photoPaths), configuration, settings, RecipeScope::batch,
                               RenderRecipe::defaultRecipe(), {}, photosAt(excludedPaths + photoPaths));
}

// Jobs as "photo name → destination path", with " (replace)" when the job may replace a file.
QStringList describeJobs(const BatchExportPlan &plan)
{
    // Jobs are listed in the order of the plan, and the comparisons in the tests are therefore
    // sensitive to order. Only the file name of the photo is shown, so two photos called a.jpg are
    // told apart by their position and destination.
    QStringList result;
    for (const BatchExportJob &job : plan.jobs)
        result.append(job.photo.filename() + " → " + job.destination.toLocalFile()
                      + (job.replaceExisting ? QStringLiteral(" (replace)") : QString()));
    return result;
}

QStringList describeFailures(const BatchExportPlan &plan)
{
    // Joins the file name and the message, so the exact wording of an error is part of what the
    // tests compare.
    QStringList result;
    for (const BatchExportFailure &failure : plan.failures)
        result.append(failure.filename + ": " + failure.message);
    return result;
}

QStringList paths(const QList<QUrl> &urls)
{
    // Keeps order and duplicates, which lets a test see both the sorting of the output folders and
    // that each is listed once.
    QStringList result;
    for (const QUrl &url : urls)
        result.append(url.toLocalFile());
    return result;
}

// The cases fill this by position, so a field added or moved in the middle shifts the meaning of
// the lists after it. Several neighbours have the same type, and the compiler would not notice a
// swap.
struct PlannerCase
{
    const char *name;
    BatchExportConfiguration configuration;
    QStringList photos;
    // Sources need not be listed here. A photo that is missing from the disk is planned all the
    // same, as in SameNameFromTwoFoldersUnderAppend; it merely has no identity to compare with.
    QStringList filesOnDisk;
    QStringList unwritableFolders;
    QStringList expectedJobs;
    // Counts photos dropped by the skip rule. They appear neither among the jobs nor among the
    // failures, so a case with three photos, one job and no failure expects 2.
    qint64 expectedSkipped;
    QStringList expectedFailures;
    // Holds a folder even if its photos were all skipped, but not one that could not be created.
    // The order is the natural order of the paths, not the order of the photos.
    QStringList expectedOutputFolders;
    // Stays empty for a chosen folder, which the planner does not create while planning. In
    // subfolder mode it has one entry per photo that gets as far as asking for its folder.
    QStringList expectedCreatedFolders;
    // Kept last and given a default so that a case without excluded photos can leave it off.
    QStringList excludedPhotos = {}; // photos of the list that are not in the run
};

// Lets GoogleTest name the case in a failure message instead of dumping the bytes of the struct.
void PrintTo(const PlannerCase &testCase, std::ostream *os)
{
    *os << testCase.name;
}

class ExportPlannerTest : public testing::TestWithParam<PlannerCase>
{ };

// Builds the disk of the case, makes one plan and compares its four results, then the requests the
// disk has recorded. The checks do not stop the test, so one run shows every part that differs.
TEST_P(ExportPlannerTest, PlansTheRun)
{
    const PlannerCase &c = GetParam();
    FakeDisk disk;
    // Identities follow the order of the list, starting at 1, and are distinct as long as a case
    // names each path once. Files that share an identity need a test of their own further down.
    for (const QString &path : c.filesOnDisk)
        disk.addFile(path);
    for (const QString &path : c.unwritableFolders)
        disk.unwritableFolders.insert(path);
    const BatchExportPlan plan = planWith(disk, c.photos, c.configuration, ExportFormat::jpeg, c.excludedPhotos);
    EXPECT_EQ(describeJobs(plan), c.expectedJobs);
    EXPECT_EQ(plan.skipped, c.expectedSkipped);
    EXPECT_EQ(describeFailures(plan), c.expectedFailures);
    EXPECT_EQ(paths(plan.outputFolders), c.expectedOutputFolders);
    EXPECT_EQ(disk.createdFolders, c.expectedCreatedFolders);
}

// Compared word for word with the messages of the planner, so a change of wording there has to be
// repeated here.
const QString s_missingFolder = "Choose an export folder.";
const QString s_invalidSubfolder = "Enter a valid source subfolder name.";

// The folder is left as a new configuration has it, while EmptyFolderURLIsNoFolder assigns an
// empty URL. Both must end in the same message.
BatchExportConfiguration noFolder()
{
    return BatchExportConfiguration{};
}

// Takes the URL as it is, unlike chosenFolder, which builds one from a local path. This is how a
// web URL or an empty URL can reach the planner.
BatchExportConfiguration folderURL(const QUrl &url)
{
    BatchExportConfiguration configuration;
    configuration.chosenFolder = url;
    return configuration;
}

// In IndexCountsFailedPhotosToo the two photos in /bad fail but use up 1 and 2, so c.jpg becomes
// 3_x.jpg. In AnotherPhotosSourceIsNeverReplaced /p/a.jpg proposes a_framed.jpg, the source of the
// second photo, and fails even under replace; /q/a.jpg then proposes the same name and is numbered
// 2. Under append the taken name is simply passed over, so an excluded photo causes no failure
// there. Natural order ignores letter case and compares numbers by value: Photos 2, photos 3,
// Photos 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportPlannerTest,
    testing::Values(PlannerCase{"NoPhotos", chosenFolder("/out"), {}, {}, {}, {}, 0, {}, {}, {}},
                    PlannerCase{"SameNameFromTwoFoldersUnderAppend",
                                chosenFolder("/out"),
                                {"/p/a.jpg", "/q/a.jpg"},
                                {},
                                {},
                                {"a.jpg → /out/a_framed.jpg", "a.jpg → /out/a_framed 2.jpg"},
                                0,
                                {},
                                {"/out"},
                                {}},
                    PlannerCase{"SameNameFromTwoFoldersUnderSkip",
                                chosenFolder("/out", CollisionRule::skip),
                                {"/p/a.jpg", "/q/a.jpg"},
                                {},
                                {},
                                {"a.jpg → /out/a_framed.jpg", "a.jpg → /out/a_framed 2.jpg"},
                                0,
                                {},
                                {"/out"},
                                {}},
                    PlannerCase{"SameNameFromTwoFoldersUnderReplace",
                                chosenFolder("/out", CollisionRule::replace),
                                {"/p/a.jpg", "/q/a.jpg"},
                                {},
                                {},
                                {"a.jpg → /out/a_framed.jpg", "a.jpg → /out/a_framed 2.jpg"},
                                0,
                                {},
                                {"/out"},
                                {}},
                    PlannerCase{"TakenNamesAreNumberedPastTheFiles",
                                chosenFolder("/out"),
                                {"/p/a.jpg"},
                                {"/out/a_framed.jpg", "/out/a_framed 2.jpg"},
                                {},
                                {"a.jpg → /out/a_framed 3.jpg"},
                                0,
                                {},
                                {"/out"},
                                {}},
                    PlannerCase{"ReplaceGoesToTheFirstPhotoOnly",
                                chosenFolder("/out", CollisionRule::replace),
                                {"/p/a.jpg", "/q/a.jpg"},
                                {"/out/a_framed.jpg"},
                                {},
                                {"a.jpg → /out/a_framed.jpg (replace)", "a.jpg → /out/a_framed 2.jpg"},
                                0,
                                {},
                                {"/out"},
                                {}},
                    PlannerCase{"SkipLeavesOutEveryPhotoOfATakenName",
                                chosenFolder("/out", CollisionRule::skip),
                                {"/p/a.jpg", "/q/a.jpg", "/p/b.jpg"},
                                {"/out/a_framed.jpg"},
                                {},
                                {"b.jpg → /out/b_framed.jpg"},
                                2,
                                {},
                                {"/out"},
                                {}},
                    PlannerCase{"IndexCountsFailedPhotosToo",
                                besideSources("Out", CollisionRule::appendNumber, "{index}_x"),
                                {"/bad/a.jpg", "/bad/b.jpg", "/p/c.jpg", "/p/d.jpg", "/q/e.jpg"},
                                {},
                                {"/bad/Out"},
                                {"c.jpg → /p/Out/3_x.jpg", "d.jpg → /p/Out/4_x.jpg", "e.jpg → /q/Out/5_x.jpg"},
                                0,
                                {"a.jpg: Read-only file system", "b.jpg: Read-only file system"},
                                {"/p/Out", "/q/Out"},
                                {"/bad/Out", "/bad/Out", "/p/Out", "/p/Out", "/q/Out"}},
                    PlannerCase{"SubfolderNameIsTrimmedAndListedEvenWhenAllAreSkipped",
                                besideSources("  Kelvra Export  ", CollisionRule::skip),
                                {"/p/a.jpg", "/q/b.jpg"},
                                {"/p/Kelvra Export/a_framed.jpg"},
                                {},
                                {"b.jpg → /q/Kelvra Export/b_framed.jpg"},
                                1,
                                {},
                                {"/p/Kelvra Export", "/q/Kelvra Export"},
                                {"/p/Kelvra Export", "/q/Kelvra Export"}},
                    PlannerCase{"DotSubfolderFailsEveryPhoto",
                                besideSources("."),
                                {"/p/a.jpg", "/q/b.jpg"},
                                {},
                                {},
                                {},
                                0,
                                {"a.jpg: " + s_invalidSubfolder, "b.jpg: " + s_invalidSubfolder},
                                {},
                                {}},
                    PlannerCase{"SlashInSubfolderFailsEveryPhoto",
                                besideSources("a/b"),
                                {"/p/a.jpg"},
                                {},
                                {},
                                {},
                                0,
                                {"a.jpg: " + s_invalidSubfolder},
                                {},
                                {}},
                    PlannerCase{"NoChosenFolderFailsEveryPhoto",
                                noFolder(),
                                {"/p/a.jpg", "/p/b.jpg"},
                                {},
                                {},
                                {},
                                0,
                                {"a.jpg: " + s_missingFolder, "b.jpg: " + s_missingFolder},
                                {},
                                {}},
                    PlannerCase{"EmptyFolderURLIsNoFolder",
                                folderURL(QUrl()),
                                {"/p/a.jpg"},
                                {},
                                {},
                                {},
                                0,
                                {"a.jpg: " + s_missingFolder},
                                {},
                                {}},
                    PlannerCase{"RelativeFolderIsNoFolder",
                                folderURL(QUrl::fromLocalFile("out")),
                                {"/p/a.jpg"},
                                {},
                                {},
                                {},
                                0,
                                {"a.jpg: " + s_missingFolder},
                                {},
                                {}},
                    PlannerCase{"WebURLIsNoFolder",
                                folderURL(QUrl("https://example.com/out")),
                                {"/p/a.jpg"},
                                {},
                                {},
                                {},
                                0,
                                {"a.jpg: " + s_missingFolder},
                                {},
                                {}},
                    PlannerCase{"ChosenFolderIsStandardized",
                                chosenFolder("/out/./x/../"),
                                {"/p/a.jpg"},
                                {},
                                {},
                                {"a.jpg → /out/a_framed.jpg"},
                                0,
                                {},
                                {"/out"},
                                {}},
                    PlannerCase{"OutputFoldersInNaturalOrderEachOnce",
                                besideSources("Out"),
                                {"/x/Photos 10/a.jpg", "/x/Photos 2/b.jpg", "/x/Photos 10/c.jpg", "/x/photos 3/d.jpg"},
                                {},
                                {},
                                {"a.jpg → /x/Photos 10/Out/a_framed.jpg", "b.jpg → /x/Photos 2/Out/b_framed.jpg",
                                 "c.jpg → /x/Photos 10/Out/c_framed.jpg", "d.jpg → /x/photos 3/Out/d_framed.jpg"},
                                0,
                                {},
                                {"/x/Photos 2/Out", "/x/photos 3/Out", "/x/Photos 10/Out"},
                                {"/x/Photos 10/Out", "/x/Photos 2/Out", "/x/Photos 10/Out", "/x/photos 3/Out"}},
                    PlannerCase{"NamesDifferingInCaseAreBothNew",
                                chosenFolder("/out"),
                                {"/p/A.jpg", "/q/a.jpg"},
                                {},
                                {},
                                {"A.jpg → /out/A_framed.jpg", "a.jpg → /out/a_framed.jpg"},
                                0,
                                {},
                                {"/out"},
                                {}},
                    PlannerCase{"NumberedNameIsNumberedAgain",
                                chosenFolder("/out", CollisionRule::appendNumber, "{filename}"),
                                {"/p/x 2.jpg"},
                                {"/out/x 2.jpg"},
                                {},
                                {"x 2.jpg → /out/x 2 2.jpg"},
                                0,
                                {},
                                {"/out"},
                                {}},
                    PlannerCase{"OwnFolderUnderAppendIsNumbered",
                                chosenFolder("/p", CollisionRule::appendNumber, "{filename}"),
                                {"/p/IMG_1.jpg"},
                                {"/p/IMG_1.jpg"},
                                {},
                                {"IMG_1.jpg → /p/IMG_1 2.jpg"},
                                0,
                                {},
                                {"/p"},
                                {}},
                    PlannerCase{"OwnFolderUnderSkipIsSkipped",
                                chosenFolder("/p", CollisionRule::skip, "{filename}"),
                                {"/p/IMG_1.jpg"},
                                {"/p/IMG_1.jpg"},
                                {},
                                {},
                                1,
                                {},
                                {"/p"},
                                {}},
                    // The writer refuses a job's own source; the plan lets it try.
                    PlannerCase{"OwnSourceUnderReplaceIsLeftToTheWriter",
                                chosenFolder("/p", CollisionRule::replace, "{filename}"),
                                {"/p/IMG_1.jpg"},
                                {"/p/IMG_1.jpg"},
                                {},
                                {"IMG_1.jpg → /p/IMG_1.jpg (replace)"},
                                0,
                                {},
                                {"/p"},
                                {}},
                    PlannerCase{"AnotherPhotosSourceIsNeverReplaced",
                                chosenFolder("/p", CollisionRule::replace),
                                {"/p/a.jpg", "/p/a_framed.jpg", "/q/a.jpg"},
                                {"/p/a.jpg", "/p/a_framed.jpg"},
                                {},
                                {"a_framed.jpg → /p/a_framed_framed.jpg", "a.jpg → /p/a_framed 2.jpg"},
                                0,
                                {"a.jpg: " + UserFacingError::message(ImagePipelineError::destinationIsSource())},
                                {"/p"},
                                {}},
                    PlannerCase{"AnExcludedPhotoIsNeverReplaced",
                                chosenFolder("/p", CollisionRule::replace),
                                {"/p/a.jpg", "/p/b.jpg"},
                                {"/p/a.jpg", "/p/b.jpg", "/p/a_framed.jpg", "/p/b_framed.jpg"},
                                {},
                                {"b.jpg → /p/b_framed.jpg (replace)"},
                                0,
                                {"a.jpg: " + UserFacingError::message(ImagePipelineError::destinationIsSource())},
                                {"/p"},
                                {},
                                {"/p/a_framed.jpg"}},
                    PlannerCase{"AnExcludedPhotoIsNumberedAroundUnderAppend",
                                chosenFolder("/p"),
                                {"/p/a.jpg"},
                                {"/p/a.jpg", "/p/a_framed.jpg"},
                                {},
                                {"a.jpg → /p/a_framed 2.jpg"},
                                0,
                                {},
                                {"/p"},
                                {},
                                {"/p/a_framed.jpg"}}),
    [](const testing::TestParamInfo<PlannerCase> &param) { return std::string(param.param.name); });

// The first photo proposes "/p/A_framed.jpg", a path that no photo in the list has. Only its
// identity, 2, ties it to the second photo, so a comparison of paths alone would allow the
// replacement.
TEST(ExportPlannerRulesTest, SourceOfAnotherPhotoIsRecognisedByIdentity)
{
    // "/p/A_framed.jpg" and the photo "/p/a_framed.jpg" are one file on a volume that ignores
    // letter case.
    FakeDisk disk;
    // Inserted by hand because addFile would give each path a number of its own.
    disk.items.insert("/p/A.jpg", 1);
    disk.items.insert("/p/a_framed.jpg", 2);
    disk.items.insert("/p/A_framed.jpg", 2);
    const BatchExportPlan plan
        = planWith(disk, {"/p/A.jpg", "/p/a_framed.jpg"}, chosenFolder("/p", CollisionRule::replace));
    // The second photo is not affected by the refusal: its proposal, a_framed_framed.jpg, is free
    // and needs no replacement.
    EXPECT_EQ(describeJobs(plan), QStringList{"a_framed.jpg → /p/a_framed_framed.jpg"});
    EXPECT_EQ(describeFailures(plan),
              QStringList{"A.jpg: " + UserFacingError::message(ImagePipelineError::destinationIsSource())});
}

// Neither destination is spelled like an excluded photo, so both refusals have to come from the
// identities: 3 for a_framed.jpg and keep.jpg, 4 for the two spellings of b_framed.jpg.
TEST(ExportPlannerRulesTest, AnExcludedPhotoIsRecognisedByIdentity)
{
    // The excluded photo "/q/keep.jpg" is a hard link of "/out/a_framed.jpg"; "/out/b_framed.jpg"
    // is another name of the excluded "/p/B_framed.jpg" on a volume that ignores letter case.
    FakeDisk disk;
    disk.items.insert("/p/a.jpg", 1);
    disk.items.insert("/p/b.jpg", 2);
    disk.items.insert("/out/a_framed.jpg", 3);
    disk.items.insert("/q/keep.jpg", 3);
    disk.items.insert("/out/b_framed.jpg", 4);
    disk.items.insert("/p/B_framed.jpg", 4);
    // The excluded photos take part only through the list given to the planner. Without them both
    // destinations would be ordinary existing files, and the replace rule would let the jobs have
    // them.
    const BatchExportPlan plan = planWith(disk, {"/p/a.jpg", "/p/b.jpg"}, chosenFolder("/out", CollisionRule::replace),
                                          ExportFormat::jpeg, {"/q/keep.jpg", "/p/B_framed.jpg"});
    EXPECT_EQ(describeJobs(plan), QStringList{});
    const QString refused = UserFacingError::message(ImagePipelineError::destinationIsSource());
    EXPECT_EQ(describeFailures(plan), (QStringList{"a.jpg: " + refused, "b.jpg: " + refused}));
}

// The first photo claims identity 5 by replacing A_framed.jpg. The second proposes a_framed.jpg,
// which exists with the same identity, so it has to move on to number 2; otherwise it would
// overwrite the export of the first.
TEST(ExportPlannerRulesTest, OneExistingFileUnderTwoSpellingsIsReplacedOnce)
{
    FakeDisk disk;
    disk.items.insert("/out/A_framed.jpg", 5);
    disk.items.insert("/out/a_framed.jpg", 5);
    // The sources lie outside "/out" and are not on the disk, so the protection of sources has no
    // influence on the result.
    const BatchExportPlan plan = planWith(disk, {"/p/A.jpg", "/q/a.jpg"}, chosenFolder("/out", CollisionRule::replace));
    EXPECT_EQ(describeJobs(plan), (QStringList{"A.jpg → /out/A_framed.jpg (replace)", "a.jpg → /out/a_framed 2.jpg"}));
}

// The source ends in .heic for every format, which shows that the extension comes from the
// settings and not from the photo.
TEST(ExportPlannerRulesTest, FormatGivesTheExtension)
{
    for (const ExportFormat format : allExportFormats()) {
        FakeDisk disk;
        const BatchExportPlan plan = planWith(disk, {"/p/a.heic"}, chosenFolder("/out"), format);
        // Stops the test if the plan is empty, because first() must not be called on an empty
        // list.
        ASSERT_EQ(plan.jobs.size(), 1);
        EXPECT_EQ(plan.jobs.first().destination.toLocalFile(), "/out/a_framed." + filenameExtension(format));
    }
}

// Plans the same two photos twice and changes only the scope. The recipes differ in border width,
// 10 for the batch and 20 for the photo's own, so it is visible which one a job received.
TEST(ExportPlannerRulesTest, JobsCarryTheResolvedRecipeAndTheUnchangedSettings)
{
    FakeDisk disk;
    RenderRecipe batch;
    batch.borderWidth = 10;
    RenderRecipe own;
    own.borderWidth = 20;
    ExportSettings settings{ExportFormat::png, 1.7};
    const QList<ImportedPhoto> photos = photosAt({"/p/a.jpg", "/p/b.jpg"});
    // Keyed by the URL of the photo, and only the second photo has an entry. The first therefore
    // shows what happens when there is no recipe of its own.
    const QHash<QUrl, RenderRecipe> perPhoto{{photos.at(1).url, own}};

    const BatchExportPlan selected
        = disk.planner().plan(photos, chosenFolder("/out"), settings, RecipeScope::selected, batch, perPhoto, photos);
    // Must stop on failure, since the calls of at() below need two jobs.
    ASSERT_EQ(selected.jobs.size(), 2);
    // Even in selected scope, a photo without an entry falls back to the batch recipe.
    EXPECT_EQ(selected.jobs.at(0).recipe, batch);
    EXPECT_EQ(selected.jobs.at(1).recipe, own);
    for (const BatchExportJob &job : selected.jobs)
        EXPECT_EQ(job.settings, settings);

    // In batch scope the entry of the second photo is still passed in but must be ignored, so its
    // job gets the border width 10 instead of 20.
    const BatchExportPlan entireBatch
        = disk.planner().plan(photos, chosenFolder("/out"), settings, RecipeScope::batch, batch, perPhoto, photos);
    ASSERT_EQ(entireBatch.jobs.size(), 2);
    EXPECT_EQ(entireBatch.jobs.at(1).recipe, batch);
}

// The writable photo stands between the two failing ones, so the test shows both that planning
// goes on after a failure and that a later photo of the bad folder fails as well.
TEST(ExportPlannerRulesTest, ASubfolderThatCannotBeMadeFailsOnlyItsPhotos)
{
    FakeDisk disk;
    disk.unwritableFolders.insert("/ro/Out");
    const BatchExportPlan plan = planWith(disk, {"/ro/a.jpg", "/p/b.jpg", "/ro/c.jpg"}, besideSources("Out"));
    EXPECT_EQ(describeJobs(plan), QStringList{"b.jpg → /p/Out/b_framed.jpg"});
    EXPECT_EQ(describeFailures(plan), (QStringList{"a.jpg: Read-only file system", "c.jpg: Read-only file system"}));
    // "/ro/Out" is asked for again for the third photo: a failed folder is not remembered, and
    // each photo gets its own attempt and its own failure.
    EXPECT_EQ(disk.createdFolders, (QStringList{"/ro/Out", "/p/Out", "/ro/Out"}));
}

// The real file operations, on a temporary folder.
class ExportPlannerFileSystemTest : public testing::Test
{
protected:
    // A fatal failure here keeps GoogleTest from running the test body, so no test works with
    // paths in a folder that was not created.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Joins the parts without resolving "." or "..", which lets a test pass on an unusual spelling
    // such as "./sub/../kept.jpg".
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QUrl url(const QString &relative) const { return QUrl::fromLocalFile(path(relative)); }

    // The parent folder must exist already, since opening a file does not create it. A failed
    // ASSERT leaves only this helper: the failure is recorded, but the calling test carries on.
    void writeFile(const QString &relative) const
    {
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed when it goes out of scope, so it is complete on disk by the time the
        // caller continues.
        file.write("x");
    }

    // Each test has its own fixture object and therefore its own folder, which is removed with its
    // contents when the fixture is destroyed.
    QTemporaryDir m_dir;
};

// The second call matters as much as the first: the planner asks for the subfolder once per photo,
// so an existing folder must not count as an error.
TEST_F(ExportPlannerFileSystemTest, CreateDirectoryMakesParentsAndAcceptsAnExistingFolder)
{
    EXPECT_NO_THROW(ExportPlanner::defaultCreateDirectory(url("a/b/c")));
    EXPECT_TRUE(QFileInfo(path("a/b/c")).isDir());
    EXPECT_NO_THROW(ExportPlanner::defaultCreateDirectory(url("a/b/c")));
}

// Covers two obstacles: "taken" is itself a file, and "taken/inner" would need that file to be a
// folder.
TEST_F(ExportPlannerFileSystemTest, CreateDirectoryFailsWhenAFileIsInTheWay)
{
    writeFile("taken");
    for (const QString &folder : {QStringLiteral("taken"), QStringLiteral("taken/inner")}) {
        try {
            ExportPlanner::defaultCreateDirectory(url(folder));
            // Reached only if nothing was thrown. An exception of another type is not caught below
            // and fails the test by itself.
            ADD_FAILURE() << "expected an error for " << folder.toStdString();
        } catch (const FileOperationError &error) {
            EXPECT_EQ(error.operation(), FileOperationError::Operation::createFolder);
            // The error names the folder that was asked for, not the obstacle: for "taken/inner"
            // it is that path and not "taken".
            EXPECT_EQ(error.path(), path(folder));
            EXPECT_FALSE(error.reason().isEmpty());
        }
    }
    // The failed attempts must not have removed the file or turned it into a folder.
    EXPECT_TRUE(QFileInfo(path("taken")).isFile());
}

// A link counts as what it points to: "link" exists because "file" does, while "dangling" does
// not, although the link itself is there. Folders count as existing too, so a name held by a
// folder is seen as taken.
TEST_F(ExportPlannerFileSystemTest, FileExistsFollowsLinks)
{
    writeFile("file");
    ASSERT_TRUE(QDir().mkdir(path("folder")));
    // The system call needs the file name as encoded bytes. The temporary byte arrays live until
    // the end of the full expression, which covers the call.
    ASSERT_EQ(::symlink(QFile::encodeName(path("file")).constData(), QFile::encodeName(path("link")).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(path("gone")).constData(), QFile::encodeName(path("dangling")).constData()),
              0);
    EXPECT_TRUE(ExportPlanner::defaultFileExists(url("file")));
    EXPECT_TRUE(ExportPlanner::defaultFileExists(url("folder")));
    EXPECT_TRUE(ExportPlanner::defaultFileExists(url("link")));
    EXPECT_FALSE(ExportPlanner::defaultFileExists(url("dangling")));
    EXPECT_FALSE(ExportPlanner::defaultFileExists(url("gone")));
}

// A hard link is a second directory entry for the same file, and a symbolic link is followed to
// its target, so both must give the identity of "file". "other" has the same content but is a
// separate file, which rules out an identity based on content.
TEST_F(ExportPlannerFileSystemTest, IdentityIsSharedByEveryNameOfOneFile)
{
    writeFile("file");
    writeFile("other");
    ASSERT_EQ(::link(QFile::encodeName(path("file")).constData(), QFile::encodeName(path("hard")).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(path("file")).constData(), QFile::encodeName(path("soft")).constData()), 0);
    const auto identity = ExportPlanner::defaultFileIdentity(url("file"));
    // Needed before the comparisons: two empty results are equal, so without this check a lookup
    // that finds nothing would pass them.
    ASSERT_TRUE(identity.has_value());
    EXPECT_EQ(ExportPlanner::defaultFileIdentity(url("hard")), identity);
    EXPECT_EQ(ExportPlanner::defaultFileIdentity(url("soft")), identity);
    EXPECT_NE(ExportPlanner::defaultFileIdentity(url("other")), identity);
    // A missing file gives an empty result and not an exception, just as the fake disk does.
    EXPECT_FALSE(ExportPlanner::defaultFileIdentity(url("gone")).has_value());
}

// Under replace, a.jpg aims at an excluded photo by its path and b.jpg at one through a hard link,
// so both are refused. Only c_framed.jpg is an ordinary file and may be replaced.
TEST_F(ExportPlannerFileSystemTest, RealPlanNeverReplacesAnExcludedPhotoUnderAnyName)
{
    // a_framed.jpg is an excluded photo of the list; b_framed.jpg is a hard link of another one.
    writeFile("a.jpg");
    writeFile("b.jpg");
    writeFile("a_framed.jpg");
    writeFile("kept.jpg");
    writeFile("c_framed.jpg");
    // After this, b_framed.jpg and kept.jpg are one file. Writing over the first could change the
    // photo in the list, although their names have nothing in common.
    ASSERT_EQ(
        ::link(QFile::encodeName(path("kept.jpg")).constData(), QFile::encodeName(path("b_framed.jpg")).constData()),
        0);
    // c.jpg is not written to the folder, yet it is planned: the planner does not require the
    // source to exist.
    const QList<ImportedPhoto> included = photosAt({path("a.jpg"), path("b.jpg"), path("c.jpg")});
    // There is no folder "sub", so the file system could not resolve the last path as it is
    // spelled. The refusal of b.jpg thus depends on the path being standardized before its
    // identity is looked up.
    const QList<ImportedPhoto> list
        = photosAt({path("a.jpg"), path("a_framed.jpg"), path("b.jpg"), path("c.jpg"), path("./sub/../kept.jpg")});
    BatchExportConfiguration configuration = chosenFolder(m_dir.path(), CollisionRule::replace);
    const BatchExportPlan plan = ExportPlanner().plan(included, configuration, ExportSettings{}, RecipeScope::batch,
                                                      RenderRecipe::defaultRecipe(), {}, list);
    EXPECT_EQ(describeJobs(plan), QStringList{"c.jpg → " + path("c_framed.jpg") + " (replace)"});
    const QString refused = UserFacingError::message(ImagePipelineError::destinationIsSource());
    EXPECT_EQ(describeFailures(plan), (QStringList{"a.jpg: " + refused, "b.jpg: " + refused}));
}

// Both photos are called a.jpg, but they go to different folders, so their names do not collide
// with each other. Only the file already in "Photos 2/Out" forces a number.
TEST_F(ExportPlannerFileSystemTest, RealPlanCreatesTheSubfoldersAndNumbersTakenNames)
{
    // One output folder exists beforehand and the other does not, so a single plan covers both
    // accepting a folder and creating one.
    ASSERT_TRUE(QDir().mkpath(path("Photos 2/Out")));
    ASSERT_TRUE(QDir().mkpath(path("Photos 10")));
    writeFile("Photos 2/Out/a_framed.jpg");
    const BatchExportPlan plan
        = ExportPlanner().plan(photosAt({path("Photos 10/a.jpg"), path("Photos 2/a.jpg")}), besideSources("Out"),
                               ExportSettings{}, RecipeScope::batch, RenderRecipe::defaultRecipe(), {}, {});
    // The jobs keep the order of the photos, Photos 10 first, while the output folders below are
    // sorted.
    EXPECT_EQ(describeJobs(plan),
              (QStringList{"a.jpg → " + path("Photos 10/Out/a_framed.jpg"),
                           "a.jpg → " + path("Photos 2/Out/a_framed 2.jpg")}));
    // Sorted by the value of the number; a plain comparison of characters would put "Photos 10"
    // before "Photos 2".
    EXPECT_EQ(paths(plan.outputFolders), (QStringList{path("Photos 2/Out"), path("Photos 10/Out")}));
    // The folder is there although nothing has been exported yet: making a plan already changes
    // the disk.
    EXPECT_TRUE(QFileInfo(path("Photos 10/Out")).isDir());
}

} // namespace
