/*
 * Pins down the values a batch export works with: two enumerations kept as text, the
 * configuration, and the failure, outcome, progress and report records. The enumerations must read
 * back from exactly the text they write, and that text is repeated here literally so that a
 * changed spelling fails. Configurations compare by content, while failures and reports carry a
 * generated identifier that sets equal-looking instances apart. The tests share no state, so their
 * order does not matter.
 */
#include "Models/BatchExportConfiguration.h"
#include "Models/BatchExportFailure.h"
#include "Models/BatchExportOutcome.h"
#include "Models/BatchExportProgress.h"
#include "Models/BatchExportReport.h"
#include "Models/CollisionRule.h"
#include "Models/ExportDestinationMode.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

TEST(ExportDestinationModeTest, StoredStringsRoundTripInOrder)
{
    const auto modes = allExportDestinationModes();
    // Stops the test before the indexing below if the list has another size.
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(storedString(modes[0]), "Chosen Folder");
    EXPECT_EQ(storedString(modes[1]), "Beside Each Source");
    for (const ExportDestinationMode mode : modes)
        EXPECT_EQ(exportDestinationModeFromStoredString(storedString(mode)), mode);
    EXPECT_EQ(exportDestinationModeFromStoredString("Beside Each Source"), ExportDestinationMode::sourceSubfolder);
    EXPECT_FALSE(exportDestinationModeFromStoredString("beside each source").has_value());
    // The enumerator's own name is refused; only its stored text is accepted.
    EXPECT_FALSE(exportDestinationModeFromStoredString("chosenFolder").has_value());
    EXPECT_FALSE(exportDestinationModeFromStoredString("").has_value());
}

TEST(CollisionRuleTest, StoredStringsRoundTripInOrder)
{
    const auto rules = allCollisionRules();
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_EQ(storedString(rules[0]), "Append a Number");
    EXPECT_EQ(storedString(rules[1]), "Skip Existing");
    EXPECT_EQ(storedString(rules[2]), "Replace Existing");
    for (const CollisionRule rule : rules)
        EXPECT_EQ(collisionRuleFromStoredString(storedString(rule)), rule);
    // One different letter case or one leading blank is enough to yield nothing; the lookup
    // neither folds case nor trims.
    EXPECT_FALSE(collisionRuleFromStoredString("Replace existing").has_value());
    EXPECT_FALSE(collisionRuleFromStoredString(" Replace Existing").has_value());
}

TEST(BatchExportConfigurationTest, NewConfigurationHoldsTheDefaults)
{
    const BatchExportConfiguration configuration;
    EXPECT_EQ(configuration.destinationMode, ExportDestinationMode::chosenFolder);
    EXPECT_FALSE(configuration.chosenFolder.has_value());
    EXPECT_EQ(configuration.sourceSubfolderName, "Kelvra Export");
    EXPECT_EQ(configuration.filenameTemplate, "{filename}_framed");
    EXPECT_EQ(configuration.collisionRule, CollisionRule::appendNumber);
    EXPECT_EQ(configuration.maximumConcurrentExports, 2);
}

TEST(BatchExportConfigurationTest, EveryFieldTakesPartInEqualityAndHashing)
{
    const BatchExportConfiguration base;
    // Six copies of the defaults, each altered in exactly one field, so an equality that ignores a
    // field fails for that entry alone. A new field needs another entry and a larger count, or
    // leaving it out of the comparison goes unnoticed.
    QList<BatchExportConfiguration> changed(6, base);
    changed[0].destinationMode = ExportDestinationMode::sourceSubfolder;
    changed[1].chosenFolder = QUrl::fromLocalFile("/tmp/out");
    changed[2].sourceSubfolderName = "Other";
    changed[3].filenameTemplate = "{index}";
    changed[4].collisionRule = CollisionRule::skip;
    changed[5].maximumConcurrentExports = 3;
    for (const BatchExportConfiguration &configuration : changed) {
        EXPECT_FALSE(configuration == base);
        EXPECT_TRUE(configuration == BatchExportConfiguration(configuration));
        // Equal values must hash alike for hashed containers to find them. Hashes of different
        // configurations are not compared, because collisions are allowed.
        EXPECT_EQ(qHash(configuration), qHash(BatchExportConfiguration(configuration)));
    }

    BatchExportConfiguration emptyFolder = base;
    emptyFolder.chosenFolder = QUrl();
    EXPECT_FALSE(emptyFolder == base) << "an empty folder URL is still a chosen folder";
    EXPECT_EQ(qHash(base), qHash(BatchExportConfiguration()));
}

TEST(BatchExportFailureTest, EveryRowIsDistinctButCopiesAreEqual)
{
    // Same filename and message, yet each construction gets its own identifier, so two identical
    // failures stay two rows.
    const BatchExportFailure first("a.jpg", "Broken.");
    const BatchExportFailure second("a.jpg", "Broken.");
    EXPECT_FALSE(first.id.isNull());
    EXPECT_NE(first.id, second.id);
    EXPECT_FALSE(first == second);
    const BatchExportFailure copy = first;
    EXPECT_TRUE(copy == first);
    EXPECT_EQ(qHash(copy), qHash(first));
    // Three entries with two distinct identifiers: the copy collapses into first, which leaves 2.
    EXPECT_EQ(QSet<BatchExportFailure>({first, second, copy}).size(), 2);
}

TEST(BatchExportOutcomeTest, DerivedMembersFollowTheCase)
{
    const BatchExportFailure failure("b.jpg", "Broken.");
    const BatchExportOutcome exported = BatchExportOutcome::exported("a.jpg");
    // A failed outcome takes its filename from the failure it wraps, so b.jpg is not passed
    // separately.
    const BatchExportOutcome failed = BatchExportOutcome::failed(failure);
    const BatchExportOutcome cancelled = BatchExportOutcome::cancelled("c.jpg");

    EXPECT_EQ(exported.kind(), BatchExportOutcome::Kind::exported);
    EXPECT_EQ(exported.filename(), "a.jpg");
    EXPECT_TRUE(exported.isExported());
    EXPECT_FALSE(exported.isCancelled());
    EXPECT_FALSE(exported.failure().has_value());

    EXPECT_EQ(failed.kind(), BatchExportOutcome::Kind::failed);
    EXPECT_EQ(failed.filename(), "b.jpg");
    EXPECT_FALSE(failed.isExported());
    EXPECT_FALSE(failed.isCancelled());
    // The next check dereferences the optional, which is undefined when it is empty, so the test
    // has to stop here on failure.
    ASSERT_TRUE(failed.failure().has_value());
    EXPECT_EQ(failed.failure()->id, failure.id);

    EXPECT_EQ(cancelled.kind(), BatchExportOutcome::Kind::cancelled);
    EXPECT_EQ(cancelled.filename(), "c.jpg");
    EXPECT_TRUE(cancelled.isCancelled());
    EXPECT_FALSE(cancelled.isExported());
    EXPECT_FALSE(cancelled.failure().has_value());

    // The filename alone does not decide equality; the kind counts too.
    EXPECT_FALSE(BatchExportOutcome::exported("a.jpg") == BatchExportOutcome::cancelled("a.jpg"));
    EXPECT_TRUE(BatchExportOutcome::exported("a.jpg") == exported);
    EXPECT_EQ(qHash(BatchExportOutcome::exported("a.jpg")), qHash(exported));
}

TEST(BatchExportProgressTest, FractionIsZeroWithoutATotalAndUnclamped)
{
    EXPECT_EQ(BatchExportProgress{}.fraction(), 0.0);
    // With a total of 0 the result is 0.0 instead of a division by zero, even though the first
    // value is 3.
    EXPECT_EQ((BatchExportProgress{3, 0, "a.jpg"}).fraction(), 0.0);
    EXPECT_EQ((BatchExportProgress{3, 6, "a.jpg"}).fraction(), 0.5);
    // 9 / 6 gives 1.5, so a caller that needs at most 1 has to limit it itself. These quotients
    // are exact in binary, which is why plain equality works.
    EXPECT_EQ((BatchExportProgress{9, 6, "a.jpg"}).fraction(), 1.5);
}

TEST(BatchExportReportTest, EveryReportGetsANewId)
{
    const QList<BatchExportFailure> failures{BatchExportFailure("a.jpg", "Broken.")};
    const QList<QUrl> folders{QUrl::fromLocalFile("/tmp/out")};
    // The numbers add up: 2 exported, 1 skipped, 1 cancelled and one failure in the list make the
    // total of 5.
    const BatchExportReport first(5, 2, 1, 1, failures, folders);
    const BatchExportReport second(5, 2, 1, 1, failures, folders);
    EXPECT_NE(first.id, second.id);
    EXPECT_FALSE(first.id.isNull());
    EXPECT_EQ(first.total, 5);
    EXPECT_EQ(first.exported, 2);
    EXPECT_EQ(first.skipped, 1);
    EXPECT_EQ(first.cancelled, 1);
    // Failures compare by identifier as well, so this also shows that the report kept the given
    // ones.
    EXPECT_EQ(first.failures, failures);
    EXPECT_EQ(first.outputFolders, folders);
}

} // namespace
