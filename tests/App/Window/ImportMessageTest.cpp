/*
 * Checks how the outcome of a photo import is turned into the notice shown to the user, or into
 * none. A table of cases feeds one parameterized test, which builds an outcome from each row and
 * rebuilds the expected text from the same numbering as the generated failures. A separate test
 * covers the identity of repeated notices.
 */
#include "App/Window/ContentView.h"

#include <gtest/gtest.h>

namespace Tessary {
namespace {

struct Case
{
    const char *name;
    int failures;
    bool hadNothingNew;
    // Empty when the outcome should produce no notice at all.
    std::optional<QString> title;
    // Lines of the message; for failure alerts the failure lines are generated, this holds the rest.
    QStringList extraLines;
};

QList<BatchExportFailure> failureRows(int count)
{
    QList<BatchExportFailure> rows;
    // Counts from 1, as does the loop that builds the expected lines; the two must stay in step.
    for (int index = 1; index <= count; ++index)
        rows.append(
            BatchExportFailure(QStringLiteral("IMG_%1.jpg").arg(index), QStringLiteral("Reason %1.").arg(index)));
    return rows;
}

class ImportMessageTest : public ::testing::TestWithParam<Case>
{ };

TEST_P(ImportMessageTest, WordsTheOutcome)
{
    const Case &row = GetParam();
    ImportOutcome outcome;
    // The same in every row, so no expected result depends on the number of added photos.
    outcome.added = 3;
    outcome.failures = failureRows(row.failures);
    outcome.hadNothingNew = row.hadNothingNew;

    const std::optional<PresentedError> notice = ContentView::importMessage(outcome);
    ASSERT_EQ(notice.has_value(), row.title.has_value());
    if (!notice)
        return;
    EXPECT_EQ(notice->title, *row.title);
    // Files left out are a failure (the alert's warning look); nothing new is only news.
    EXPECT_EQ(notice->reportsFailure, row.failures > 0);
    if (row.failures == 0) {
        EXPECT_EQ(notice->message, QStringLiteral("The selection contained no new supported images."));
        return;
    }
    QStringList expected;
    for (int index = 1; index <= std::min(row.failures, 5); ++index)
        expected.append(QStringLiteral("IMG_%1.jpg: Reason %1.").arg(index));
    expected += row.extraLines;
    EXPECT_EQ(notice->message, expected.join(QLatin1Char('\n')));
}

const QString someFiles = QStringLiteral("Some Files Weren’t Added");

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ImportMessageTest,
    ::testing::Values(Case{"CleanImport", 0, false, std::nullopt, {}},
                      Case{"NothingNew", 0, true, QStringLiteral("No New Photos"), {}},
                      Case{"OneFailure", 1, false, someFiles, {}},
                      Case{"FiveFailuresHaveNoSummary", 5, false, someFiles, {}},
                      Case{"SixFailures", 6, false, someFiles, {QStringLiteral("…and 1 more.")}},
                      Case{"TwelveFailures", 12, false, someFiles, {QStringLiteral("…and 7 more.")}},
                      Case{"FailuresWinOverNothingNew", 2, true, someFiles, {}}),
    [](const ::testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

// Equal outcomes give equal wording but different ids, so a repeated notice can be told apart from
// the one before.
TEST(ImportMessageTest, EveryNoticeIsANewAlert)
{
    ImportOutcome outcome;
    outcome.hadNothingNew = true;
    const std::optional<PresentedError> first = ContentView::importMessage(outcome);
    const std::optional<PresentedError> second = ContentView::importMessage(outcome);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->id, second->id);
    EXPECT_EQ(first->title, second->title);
}

} // namespace
} // namespace Tessary
