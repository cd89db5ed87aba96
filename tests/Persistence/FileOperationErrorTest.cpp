/*
 * Checks the sentence a failed file operation shows the user. Each row builds one
 * FileOperationError from an operation, a path, a reason and sometimes a target, then compares the
 * finished text. Names in the rows contain markers like %1, which QString::arg would replace if
 * the names were inserted one after another.
 */
#include "Persistence/FileOperationError.h"

#include "Shared/UserFacingError.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessary;

namespace {

// The sentence of each operation, with names that hold placeholders of their own: a name is shown as
// written, never read as one more argument of the sentence.
struct SentenceCase
{
    std::string name;
    FileOperationError::Operation operation;
    QString path;
    QString reason;
    QString target;
    QString expected;
};

// GoogleTest finds this overload through the namespace of SentenceCase, so the two must stay
// together. It makes the output show the row's name.
void PrintTo(const SentenceCase &c, std::ostream *os)
{
    *os << c.name;
}

class FileOperationErrorSentenceTest : public ::testing::TestWithParam<SentenceCase>
{ };

TEST_P(FileOperationErrorSentenceTest, NamesTheItemsAsWritten)
{
    const SentenceCase &c = GetParam();
    const FileOperationError error(c.operation, c.path, c.reason, c.target);
    EXPECT_EQ(error.description(), c.expected);
    // The what() text is bytes, so the curly quotes survive only if it is UTF-8. All three ways to
    // the sentence must agree.
    EXPECT_EQ(QString::fromUtf8(error.what()), c.expected);
    EXPECT_EQ(UserFacingError::message(error), c.expected);
}

using Op = FileOperationError::Operation;

// Only the last part of a path is shown: /data/%1/presets.json gives the file presets.json and the
// folder %1. A reason that is empty or only blanks drops the parentheses altogether. The target
// matters for copy and move and stays empty in the other rows.
INSTANTIATE_TEST_SUITE_P(
    Operations, FileOperationErrorSentenceTest,
    ::testing::Values(
        SentenceCase{"ReadWithReason",
                     Op::read,
                     "/data/%2 presets %1.json",
                     "Permission denied",
                     {},
                     "The file “%2 presets %1.json” couldn’t be opened (Permission denied)."},
        SentenceCase{
            "ReadWithoutReason", Op::read, "/data/%1%2.json", "  ", {}, "The file “%1%2.json” couldn’t be opened."},
        SentenceCase{"WriteNamesTheFolder",
                     Op::write,
                     "/data/Kelvra %3/%2.json",
                     "No space left on device",
                     {},
                     "The file “%2.json” couldn’t be saved in the folder “Kelvra %3” (No space left on device)."},
        SentenceCase{"WriteWithoutReason",
                     Op::write,
                     "/data/%1/presets.json",
                     {},
                     {},
                     "The file “presets.json” couldn’t be saved in the folder “%1”."},
        SentenceCase{"CreateFolder",
                     Op::createFolder,
                     "/data/%2",
                     "Read-only file system",
                     {},
                     "The folder “%2” couldn’t be created (Read-only file system)."},
        SentenceCase{"CopyNamesTheTarget", Op::copy, "/in/logo %2.png", "%1", "/data/%1 Logos",
                     "“logo %2.png” couldn’t be copied to “%1 Logos” (%1)."},
        SentenceCase{"MoveWithoutReason",
                     Op::move,
                     "/data/presets.json",
                     {},
                     "/data/presets %1 (unreadable).json",
                     "“presets.json” couldn’t be moved to “presets %1 (unreadable).json”."}),
    [](const ::testing::TestParamInfo<SentenceCase> &param) { return param.param.name; });

} // namespace
