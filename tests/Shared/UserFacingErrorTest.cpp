/*
 * Checks the text UserFacingError::message makes of an error, given either directly or inside a
 * std::exception_ptr as a task hands it back. A table of cases drives one parameterized test with
 * a fake error that returns its parts untouched, which pins how description, reason and suggestion
 * are trimmed, dropped and joined. Plain tests then cover the product's pipeline errors, standard
 * exceptions, thrown values without a std::exception base and an error that throws while being
 * described. Wherever no text is left to show, the expectation is one shared generic sentence.
 */
#include "Shared/UserFacingError.h"

#include "Imaging/ImagePipelineError.h"
#include "Platform/LocalizedError.h"

#include <QString>

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <ostream>
#include <stdexcept>

using namespace Tessary;

namespace {

const QString kGeneric = QString::fromUtf8("The operation couldn’t be completed.");

// Hands back its three parts exactly as given, blanks and repeats included, so the cleaning the
// tests see is done by UserFacingError::message. It must stay copyable, because
// std::make_exception_ptr stores a copy.
class FakeLocalizedError : public LocalizedError
{
public:
    FakeLocalizedError(QString description, std::optional<QString> reason, std::optional<QString> suggestion)
        : m_description(std::move(description))
        , m_reason(std::move(reason))
        , m_suggestion(std::move(suggestion))
    { }

    QString errorDescription() const override { return m_description; }
    std::optional<QString> failureReason() const override { return m_reason; }
    std::optional<QString> recoverySuggestion() const override { return m_suggestion; }

private:
    QString m_description;
    std::optional<QString> m_reason;
    std::optional<QString> m_suggestion;
};

struct Case
{
    const char *name;
    const char *description;
    const char *reason; // nullptr: absent
    const char *suggestion; // nullptr: absent
    const char *expected; // nullptr: the generic text
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

// Only nullptr means absent: "" becomes a present but empty text, so the table can test both.
std::optional<QString> optionalText(const char *text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

class LocalizedMessageTest : public ::testing::TestWithParam<Case>
{ };

TEST_P(LocalizedMessageTest, JoinsTrimmedDistinctParts)
{
    const Case &c = GetParam();
    const FakeLocalizedError error(QString::fromUtf8(c.description), optionalText(c.reason),
                                   optionalText(c.suggestion));
    const QString expected = c.expected ? QString::fromUtf8(c.expected) : kGeneric;
    // The direct call sees the static type; the exception_ptr call below has to recover the type
    // from the stored copy.
    EXPECT_EQ(UserFacingError::message(error), expected);
    // Handed back from a task, the error reads the same.
    EXPECT_EQ(UserFacingError::message(std::make_exception_ptr(error)), expected);
}

// Each row pins one rule: parts are trimmed, empty ones and repeats dropped, the rest joined by a
// blank line. "Same text." and "  Same text.\n" are equal once trimmed and show once, while "same
// text." differs in case and stays. The literal "\xC2\xA0" is kept apart from "Description."
// because a hex escape takes in every hex digit that follows, and D and e are such digits.
const Case kCases[] = {
    {"AllThreeParts", "Description.", "Reason.", "Suggestion.", "Description.\n\nReason.\n\nSuggestion."},
    {"DescriptionAndSuggestion", "Kelvra could not render the framed image.", nullptr,
     "Reduce the frame or logo size and try again.",
     "Kelvra could not render the framed image.\n\nReduce the frame or logo size and try again."},
    {"DescriptionOnly", "Choose an export folder.", nullptr, nullptr, "Choose an export folder."},
    {"EachPartTrimmed", "  \n Description.\t", "\r\nReason. ", " Suggestion.\n\n",
     "Description.\n\nReason.\n\nSuggestion."},
    {"InnerLineBreaksKept", "First line.\nSecond line.", nullptr, "Try again.",
     "First line.\nSecond line.\n\nTry again."},
    {"SuggestionOfBlanksDropped", "Description.", nullptr, " \n\t\n ", "Description."},
    {"EmptyReasonDropped", "Description.", "", "Suggestion.", "Description.\n\nSuggestion."},
    {"RepeatAfterTrimmingShownOnce", "Same text.", nullptr, "  Same text.\n", "Same text."},
    {"RepeatedReasonShownOnce", "Description.", "Suggestion.", "Suggestion.", "Description.\n\nSuggestion."},
    {"RepeatComparedExactly", "Same text.", nullptr, "same text.", "Same text.\n\nsame text."},
    {"EmptyDescriptionSkipped", " ", "Reason.", "Suggestion.", "Reason.\n\nSuggestion."},
    {"NonBreakingAndUnicodeSpacesTrimmed",
     "\xC2\xA0"
     "Description.\xE2\x80\xA8",
     nullptr, nullptr, "Description."},
    {"AllPartsEmptyGivesGeneric", "", "  ", "\n", nullptr},
    {"AllPartsAbsentGivesGeneric", "", nullptr, nullptr, nullptr},
};

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, LocalizedMessageTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

TEST(UserFacingError, PipelineErrorGivesDescriptionThenSuggestion)
{
    EXPECT_EQ(
        UserFacingError::message(ImagePipelineError::renderingFailed()),
        QString::fromUtf8("Kelvra could not render the framed image.\n\nReduce the frame or logo size and try again."));
    EXPECT_EQ(UserFacingError::message(std::make_exception_ptr(ImagePipelineError::encodingFailed("PNG"))),
              QString::fromUtf8("The PNG image could not be encoded. No output file was written.\n\nCheck available "
                                "disk space and folder permissions, then try again."));
}

// The system's reason is passed on word for word: no full stop is added and a German text stays
// German.
TEST(UserFacingError, AnExportsSystemReasonStandsBetweenDescriptionAndSuggestion)
{
    EXPECT_EQ(
        UserFacingError::message(ImagePipelineError::encodingFailed(ExportFormat::jpeg, "No space left on device")),
        QString::fromUtf8("The JPEG image could not be encoded. No output file was written.\n\nNo space left on "
                          "device\n\nCheck available disk space and folder permissions, then try again."));
    EXPECT_EQ(
        UserFacingError::message(std::make_exception_ptr(
            ImagePipelineError::outputWriteFailed(ExportFormat::heic, "Das Dateisystem ist nur lesbar"))),
        QString::fromUtf8("The HEIC image was created, but the system could not write it to the selected location. No "
                          "output file was written.\n\nDas Dateisystem ist nur lesbar\n\nCheck available disk space "
                          "and folder permissions, then try again."));
}

TEST(UserFacingError, OtherStdExceptionsGiveTheirOwnText)
{
    EXPECT_EQ(UserFacingError::message(std::runtime_error("No space left on device")),
              QString::fromUtf8("No space left on device"));
    // The text is read as UTF-8.
    EXPECT_EQ(UserFacingError::message(std::runtime_error("Datei „Straße“ fehlt")),
              QString::fromUtf8("Datei „Straße“ fehlt"));
    // std::out_of_range derives from std::logic_error, not std::runtime_error, so the text has to
    // come through the common std::exception base.
    EXPECT_EQ(UserFacingError::message(std::make_exception_ptr(std::out_of_range("index 3 out of range"))),
              QString::fromUtf8("index 3 out of range"));
    // Nothing to show at all still gives a sentence.
    EXPECT_EQ(UserFacingError::message(std::runtime_error("")), kGeneric);
}

TEST(UserFacingError, ErrorsWithoutStdBaseGiveTheGenericText)
{
    EXPECT_EQ(UserFacingError::message(std::make_exception_ptr(42)), kGeneric);
    // Even a thrown string is not shown: only error types supply wording.
    EXPECT_EQ(UserFacingError::message(std::make_exception_ptr(QString::fromUtf8("not an exception"))), kGeneric);
    // An empty pointer holds nothing to rethrow, and std::rethrow_exception requires a non-null
    // one.
    EXPECT_EQ(UserFacingError::message(std::exception_ptr()), kGeneric);
}

// Fails while being asked for its description, with an exception that has a what() text of its
// own. The test below expects the generic sentence, so that second text must not reach the user.
class ThrowingLocalizedError : public LocalizedError
{
public:
    QString errorDescription() const override { throw std::bad_alloc(); }
};

TEST(UserFacingError, NeverFailsWhenAnErrorCannotWordItself)
{
    EXPECT_EQ(UserFacingError::message(ThrowingLocalizedError()), kGeneric);
    EXPECT_EQ(UserFacingError::message(std::make_exception_ptr(ThrowingLocalizedError())), kGeneric);
}

} // namespace
