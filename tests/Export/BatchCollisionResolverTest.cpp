/*
 * Runs the collision resolver against an in-memory disk and checks, proposal by proposal, which
 * destination it settles on. One parameterized test body builds two lookups from the case's disk,
 * passes them to the resolver with the case's rule, and turns each answer into a short text for
 * comparison with the expected list. A single set of reservations lives through the loop, so an
 * answer depends on the proposals before it as well as on the disk. The disk itself does not
 * change during a case.
 */
#include "Export/BatchCollisionResolver.h"

#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

// A fake disk: path → identity. Several paths may share an identity (one file under several
// spellings, as on a case-insensitive volume).
using Disk = QHash<QString, quint64>;

// The two lists run in parallel: entry n of the expected list answers entry n of the proposals,
// and a skipped proposal still takes up a place.
struct ResolverCase
{
    const char *name;
    CollisionRule rule;
    Disk disk;
    // Proposed destinations, resolved one after the other within one plan.
    QStringList proposed;
    // Per proposal: the destination path, with " (replace)" appended when it may replace; "skip".
    QStringList expected;
};

// GoogleTest finds this overload through the namespace of the type, so a failing case is reported
// by its name instead of a dump of bytes.
void PrintTo(const ResolverCase &testCase, std::ostream *os)
{
    *os << testCase.name;
}

class BatchCollisionResolverTest : public testing::TestWithParam<ResolverCase>
{ };

TEST_P(BatchCollisionResolverTest, SettlesEachProposalInTurn)
{
    const ResolverCase &c = GetParam();
    // Paths are matched letter for letter, even when the case stands for a case-insensitive
    // volume, so such a disk has to list each spelling that should be found.
    const auto fileExists = [&](const QUrl &url) { return c.disk.contains(url.toLocalFile()); };
    const auto fileIdentity = [&](const QUrl &url) -> std::optional<BatchCollisionResolver::FileIdentity> {
        if (!c.disk.contains(url.toLocalFile()))
            return std::nullopt;
        // The first part is the same for every file, so two paths count as one file exactly when
        // their numbers on the disk agree: both spellings in s_caseInsensitive give {1, 1}.
        return BatchCollisionResolver::FileIdentity{1, c.disk.value(url.toLocalFile())};
    };
    // Declared outside the loop because it carries the claimed names from one call to the next.
    // With a fresh set per proposal, the second /out/a_framed.jpg on an empty disk would have
    // nothing to collide with.
    BatchCollisionResolver::Reservations reserved;
    QStringList results;
    for (const QString &path : c.proposed) {
        const auto resolution = BatchCollisionResolver::destination(QUrl::fromLocalFile(path), c.rule, reserved,
                                                                    fileExists, fileIdentity);
        if (!resolution)
            results.append("skip");
        else
            results.append(resolution->destination.toLocalFile()
                           + (resolution->replaceExisting ? QStringLiteral(" (replace)") : QString()));
    }
    EXPECT_EQ(results, c.expected);
}

const Disk s_nothing;
const Disk s_oneFile{{"/out/a_framed.jpg", 1}};
// The plain name and number 2 are both taken here, so the first free number is 3.
const Disk s_twoFiles{{"/out/a_framed.jpg", 1}, {"/out/a_framed 2.jpg", 2}};
// One file reachable under two spellings.
const Disk s_caseInsensitive{{"/out/A_framed.jpg", 1}, {"/out/a_framed.jpg", 1}};

// Skip and replace act on files already on the disk; a name claimed by an earlier proposal is
// numbered under each rule. In NumberingSkipsReservedAndTakenNumbers the first proposal finds its
// name on the disk and takes 2, the second claims 3 as proposed, and the third passes the plain
// name, 2 and 3 to reach 4. Case names become part of the test names, so they must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchCollisionResolverTest,
    testing::Values(
        ResolverCase{"NewFileUnderAppend", CollisionRule::appendNumber, s_nothing, {"/out/a.jpg"}, {"/out/a.jpg"}},
        ResolverCase{"NewFileUnderSkip", CollisionRule::skip, s_nothing, {"/out/a.jpg"}, {"/out/a.jpg"}},
        ResolverCase{"NewFileUnderReplace", CollisionRule::replace, s_nothing, {"/out/a.jpg"}, {"/out/a.jpg"}},
        ResolverCase{"SecondProposalIsNumberedUnderAppend",
                     CollisionRule::appendNumber,
                     s_nothing,
                     {"/out/a_framed.jpg", "/out/a_framed.jpg", "/out/a_framed.jpg"},
                     {"/out/a_framed.jpg", "/out/a_framed 2.jpg", "/out/a_framed 3.jpg"}},
        ResolverCase{"SecondProposalIsNumberedUnderSkip",
                     CollisionRule::skip,
                     s_nothing,
                     {"/out/a_framed.jpg", "/out/a_framed.jpg"},
                     {"/out/a_framed.jpg", "/out/a_framed 2.jpg"}},
        ResolverCase{"SecondProposalIsNumberedUnderReplace",
                     CollisionRule::replace,
                     s_nothing,
                     {"/out/a_framed.jpg", "/out/a_framed.jpg"},
                     {"/out/a_framed.jpg", "/out/a_framed 2.jpg"}},
        ResolverCase{"ExistingFileIsNumbered",
                     CollisionRule::appendNumber,
                     s_oneFile,
                     {"/out/a_framed.jpg"},
                     {"/out/a_framed 2.jpg"}},
        ResolverCase{"NumberingSkipsTakenNumbers",
                     CollisionRule::appendNumber,
                     s_twoFiles,
                     {"/out/a_framed.jpg"},
                     {"/out/a_framed 3.jpg"}},
        ResolverCase{"NumberingSkipsReservedAndTakenNumbers",
                     CollisionRule::appendNumber,
                     s_oneFile,
                     {"/out/a_framed.jpg", "/out/a_framed 3.jpg", "/out/a_framed.jpg"},
                     {"/out/a_framed 2.jpg", "/out/a_framed 3.jpg", "/out/a_framed 4.jpg"}},
        ResolverCase{"ExistingFileIsSkippedEveryTime",
                     CollisionRule::skip,
                     s_oneFile,
                     {"/out/a_framed.jpg", "/out/a_framed.jpg"},
                     {"skip", "skip"}},
        ResolverCase{"ExistingFileIsReplacedOnceThenNumbered",
                     CollisionRule::replace,
                     s_twoFiles,
                     {"/out/a_framed.jpg", "/out/a_framed.jpg"},
                     {"/out/a_framed.jpg (replace)", "/out/a_framed 3.jpg"}},
        ResolverCase{"NumberedNameIsNumberedAgain",
                     CollisionRule::appendNumber,
                     Disk{{"/out/x 2.jpg", 1}},
                     {"/out/x 2.jpg"},
                     {"/out/x 2 2.jpg"}},
        ResolverCase{"NameWithoutExtension",
                     CollisionRule::appendNumber,
                     Disk{{"/out/name", 1}},
                     {"/out/name"},
                     {"/out/name 2"}},
        ResolverCase{"OnlyTheLastExtensionMoves",
                     CollisionRule::appendNumber,
                     Disk{{"/out/a.b.jpg", 1}},
                     {"/out/a.b.jpg"},
                     {"/out/a.b 2.jpg"}},
        ResolverCase{"ProposalIsStandardized",
                     CollisionRule::appendNumber,
                     s_nothing,
                     {"/out/./sub/../a.jpg", "/out/a.jpg"},
                     {"/out/a.jpg", "/out/a 2.jpg"}},
        ResolverCase{"LetterCaseCountsForNewFiles",
                     CollisionRule::appendNumber,
                     s_nothing,
                     {"/out/A_framed.jpg", "/out/a_framed.jpg"},
                     {"/out/A_framed.jpg", "/out/a_framed.jpg"}},
        ResolverCase{"OneExistingFileUnderTwoSpellingsIsReplacedOnce",
                     CollisionRule::replace,
                     s_caseInsensitive,
                     {"/out/A_framed.jpg", "/out/a_framed.jpg"},
                     {"/out/A_framed.jpg (replace)", "/out/a_framed 2.jpg"}},
        ResolverCase{"OneExistingFileUnderTwoSpellingsIsSkippedTwice",
                     CollisionRule::skip,
                     s_caseInsensitive,
                     {"/out/A_framed.jpg", "/out/a_framed.jpg"},
                     {"skip", "skip"}}),
    [](const testing::TestParamInfo<ResolverCase> &param) { return std::string(param.param.name); });

} // namespace
