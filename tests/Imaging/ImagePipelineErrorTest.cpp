/*
 * Checks what ImagePipelineError tells the user and how its values compare. Two table-driven
 * suites build errors through the static factories: one compares kind, description, suggestion and
 * what() with fixed texts, the other passes byte counts to fileTooLarge and compares the size
 * written into the description. Both fixtures make German the process-wide default locale during a
 * test and then restore the saved one, so a number formatted by locale shows up as a text
 * mismatch. The plain tests after them cover the accessors, equality, the optional system reason
 * and catching through the LocalizedError base.
 */
#include "Imaging/ImagePipelineError.h"

#include "Models/ExportFormat.h"
#include "Models/PixelSize.h"

#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

using namespace Tessary;
using Kind = ImagePipelineError::Kind;

namespace {

// What the user reads, word for word.
struct TextCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    // Built when the table is initialised, before SetUp switches the locale; the description is
    // asked for later, with German in force.
    ImagePipelineError error;
    Kind kind;
    // UTF-8 text, compared twice: decoded to a QString for errorDescription(), and byte for byte
    // with what(). The rows with a × sign therefore also require what() to return UTF-8.
    const char *description;
    const char *suggestion;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << c.name;
}

// German swaps the separators: a localised 2.15 would read 2,15 and a localised 1234567 would read
// 1.234.567. Either would break a row of the table.
class ImagePipelineErrorTextTest : public ::testing::TestWithParam<TextCase>
{
protected:
    // Numbers in these texts never follow the locale.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(m_savedLocale); }

private:
    // A default-constructed QLocale copies the current default. The fixture is constructed before
    // SetUp runs, so this holds the locale from before the switch.
    QLocale m_savedLocale;
};

TEST_P(ImagePipelineErrorTextTest, HasItsExactTexts)
{
    const TextCase &c = GetParam();
    EXPECT_EQ(c.error.kind(), c.kind);
    EXPECT_EQ(c.error.errorDescription(), QString::fromUtf8(c.description));
    EXPECT_EQ(c.error.recoverySuggestion(), QString::fromUtf8(c.suggestion));
    // No factory call in the table passes a system reason, so there must be none to report, as
    // opposed to an empty string.
    EXPECT_EQ(c.error.failureReason(), std::nullopt);
    EXPECT_STREQ(c.error.what(), c.description);
}

// The numbers are chosen to expose formatting. 2,147,483,648 bytes divided by 10^9 is 2.147...,
// written 2.15 GB, and 1234567 must appear without digit grouping. Encoding and writing failures
// have two rows apiece because their factories accept either a format name or an ExportFormat, and
// both must lead to the same kind of sentence.
const TextCase kTextCases[] = {
    {"UnreadableFile", ImagePipelineError::unreadableFile(), Kind::unreadableFile, "Kelvra could not read this file.",
     "Confirm the file still exists and that you have permission to read it."},
    {"FileTooLarge", ImagePipelineError::fileTooLarge(2'147'483'648), Kind::fileTooLarge,
     "This file is too large to inspect safely (2.15 GB).",
     "Use a smaller exported copy of the image. The original file was not changed."},
    {"UnsupportedType", ImagePipelineError::unsupportedType("GIF image"), Kind::unsupportedType,
     "GIF image is not supported. Choose a JPEG, PNG, TIFF, or HEIC image.",
     "Export the source as JPEG, PNG, TIFF, or HEIC, then add that copy."},
    {"MalformedImage", ImagePipelineError::malformedImage(), Kind::malformedImage,
     "This file is not a valid image or is damaged.",
     "Try opening the file in an image editor and exporting a fresh copy."},
    {"UnreasonableDimensions", ImagePipelineError::unreasonableDimensions(60000, 100), Kind::unreasonableDimensions,
     "The image dimensions (60000 × 100) are too large to process safely.",
     "Use a smaller exported copy of the image. The original file was not changed."},
    {"DecodingFailed", ImagePipelineError::decodingFailed(), Kind::decodingFailed, "The image could not be decoded.",
     "Try opening the file in an image editor and exporting a fresh copy."},
    {"RenderingFailed", ImagePipelineError::renderingFailed(), Kind::renderingFailed,
     "Kelvra could not render the framed image.", "Reduce the frame or logo size and try again."},
    {"InvalidRenderRecipe", ImagePipelineError::invalidRenderRecipe(), Kind::invalidRenderRecipe,
     "These framing settings contain an invalid numeric value.",
     "Reduce the frame width or restore a known-good preset."},
    {"UnreasonableOutputDimensions", ImagePipelineError::unreasonableOutputDimensions(50001, 1234567),
     Kind::unreasonableOutputDimensions,
     "The framed output dimensions (50001 × 1234567) are too large to render safely.",
     "Reduce the frame width or restore a known-good preset."},
    {"DestinationIsSource", ImagePipelineError::destinationIsSource(), Kind::destinationIsSource,
     "The output cannot replace the source image. Choose a different filename.",
     "Choose a different output folder or filename."},
    {"DestinationExists", ImagePipelineError::destinationExists(), Kind::destinationExists,
     "A file already exists at that location. Choose a new filename.",
     "Choose Append a Number, Skip Existing, or explicitly confirm replacement."},
    // The decoded size comes first in the text, the expected one second.
    {"FullResolutionMismatch", ImagePipelineError::fullResolutionMismatch(PixelSize{4000, 6000}, PixelSize{6000, 4000}),
     Kind::fullResolutionMismatch,
     "Kelvra decoded this image at 6000 × 4000 instead of its full 4000 × 6000. No output file was written.",
     "Export a fresh copy of the image from an image editor, then add that copy and try again."},
    {"EncodingFailed", ImagePipelineError::encodingFailed(QStringLiteral("PNG")), Kind::encodingFailed,
     "The PNG image could not be encoded. No output file was written.",
     "Check available disk space and folder permissions, then try again."},
    {"EncodingFailedFromFormat", ImagePipelineError::encodingFailed(ExportFormat::heic), Kind::encodingFailed,
     "The HEIC image could not be encoded. No output file was written.",
     "Check available disk space and folder permissions, then try again."},
    {"OutputWriteFailed", ImagePipelineError::outputWriteFailed(QStringLiteral("TIFF")), Kind::outputWriteFailed,
     "The TIFF image was created, but the system could not write it to the selected location. No output file was "
     "written.",
     "Check available disk space and folder permissions, then try again."},
    {"OutputWriteFailedFromFormat", ImagePipelineError::outputWriteFailed(ExportFormat::jpeg), Kind::outputWriteFailed,
     "The JPEG image was created, but the system could not write it to the selected location. No output file was "
     "written.",
     "Check available disk space and folder permissions, then try again."},
};

// The generator replaces GoogleTest's numeric suffixes with the row names, so a failing row can be
// picked out by a filter such as Table/ImagePipelineErrorTextTest.HasItsExactTexts/FileTooLarge.
INSTANTIATE_TEST_SUITE_P(Table, ImagePipelineErrorTextTest, ::testing::ValuesIn(kTextCases),
                         [](const ::testing::TestParamInfo<TextCase> &param) { return std::string(param.param.name); });

struct ByteCase
{
    const char *name;
    // Signed, so the table can include negative counts and both ends of the 64-bit range.
    qint64 bytes;
    // Just the part between the parentheses; the test puts the fixed sentence around it.
    const char *formatted;
};

void PrintTo(const ByteCase &c, std::ostream *os)
{
    *os << c.name;
}

class FileTooLargeSizeTest : public ::testing::TestWithParam<ByteCase>
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void TearDown() override { QLocale::setDefault(m_savedLocale); }

private:
    // Taken at construction, ahead of SetUp, so that TearDown can undo the process-wide change for
    // the tests that follow.
    QLocale m_savedLocale;
};

TEST_P(FileTooLargeSizeTest, WritesTheSizeInDecimalUnits)
{
    const ByteCase &c = GetParam();
    const ImagePipelineError error = ImagePipelineError::fileTooLarge(c.bytes);
    // The error keeps the exact count although its text is rounded: 2,000,000,001 reads as 2 GB
    // but must come back unchanged.
    EXPECT_EQ(error.bytes(), c.bytes);
    EXPECT_EQ(error.errorDescription(),
              QString::fromUtf8("This file is too large to inspect safely (%1).").arg(QString::fromUtf8(c.formatted)));
}

// Units step by 1000. Kilobytes show no decimals, megabytes at most one, larger units at most two,
// with trailing zeros dropped. Halves round away from zero: 2.005 becomes 2.01, though the nearest
// double lies just below 2.005, and -1.5 becomes -2. The unit is settled after rounding: 999,950
// bytes is 999.95 KB, which would round to 1000 KB and so reads 1 MB. The smallest qint64 has no
// positive counterpart, so a plain negation would overflow.
const ByteCase kByteCases[] = {
    {"JustOverThePhotoLimit", 2'000'000'001, "2 GB"},
    {"TwoGibibytes", 2'147'483'648, "2.15 GB"},
    {"HalfRoundsUp", 2'005'000'000, "2.01 GB"},
    {"TrailingZeroDropped", 2'100'000'000, "2.1 GB"},
    {"Terabytes", 12'345'678'901'234, "12.35 TB"},
    {"RoundsUpIntoNextUnit", 999'999'999'999, "1 TB"},
    {"Megabytes", 1'550'000, "1.6 MB"},
    {"WholeKilobytes", 12'345, "12 KB"},
    {"KilobytesRoundIntoMegabytes", 999'950, "1 MB"},
    {"OneKilobyte", 1000, "1 KB"},
    {"Bytes", 999, "999 bytes"},
    {"OneByte", 1, "1 byte"},
    {"Zero", 0, "0 bytes"},
    {"Largest", std::numeric_limits<qint64>::max(), "9.22 EB"},
    {"Negative", -1500, "-2 KB"},
    {"Smallest", std::numeric_limits<qint64>::min(), "-9.22 EB"},
};

INSTANTIATE_TEST_SUITE_P(Table, FileTooLargeSizeTest, ::testing::ValuesIn(kByteCases),
                         [](const ::testing::TestParamInfo<ByteCase> &param) { return std::string(param.param.name); });

TEST(ImagePipelineError, CarriesItsAssociatedValues)
{
    const ImagePipelineError mismatch
        = ImagePipelineError::fullResolutionMismatch(PixelSize{4000, 6000}, PixelSize{6000, 4000});
    // The extra parentheses keep the comma inside the braces from being read as a separator
    // between macro arguments.
    EXPECT_EQ(mismatch.expected(), (PixelSize{4000, 6000}));
    EXPECT_EQ(mismatch.decoded(), (PixelSize{6000, 4000}));

    const ImagePipelineError dimensions = ImagePipelineError::unreasonableDimensions(60000, 100);
    EXPECT_EQ(dimensions.width(), 60000);
    EXPECT_EQ(dimensions.height(), 100);

    EXPECT_EQ(ImagePipelineError::unsupportedType("GIF image").typeName(), QStringLiteral("GIF image"));
    // An error built from the enumeration still answers with the format's name as text, which is
    // what lets both overloads compare equal.
    EXPECT_EQ(ImagePipelineError::outputWriteFailed(ExportFormat::tiff).format(), QStringLiteral("TIFF"));
}

TEST(ImagePipelineError, EqualWhenSameKindAndValues)
{
    EXPECT_EQ(ImagePipelineError::encodingFailed("PNG"), ImagePipelineError::encodingFailed("PNG"));
    EXPECT_EQ(ImagePipelineError::encodingFailed("PNG"), ImagePipelineError::encodingFailed(ExportFormat::png));
    EXPECT_NE(ImagePipelineError::encodingFailed("PNG"), ImagePipelineError::encodingFailed("TIFF"));
    EXPECT_NE(ImagePipelineError::encodingFailed("PNG"), ImagePipelineError::outputWriteFailed("PNG"));

    EXPECT_EQ(ImagePipelineError::fileTooLarge(5'000'000'000), ImagePipelineError::fileTooLarge(5'000'000'000));
    // Both counts are displayed as 5 GB, so this passes only if equality looks at the stored bytes
    // and not at the description.
    EXPECT_NE(ImagePipelineError::fileTooLarge(5'000'000'000), ImagePipelineError::fileTooLarge(5'000'000'001));

    EXPECT_NE(ImagePipelineError::unreasonableDimensions(1, 2), ImagePipelineError::unreasonableDimensions(2, 1));
    // The numbers are identical; the kind alone tells source dimensions from output dimensions.
    EXPECT_NE(ImagePipelineError::unreasonableDimensions(1, 2), ImagePipelineError::unreasonableOutputDimensions(1, 2));

    const PixelSize portrait{4000, 6000};
    const PixelSize landscape{6000, 4000};
    EXPECT_EQ(ImagePipelineError::fullResolutionMismatch(portrait, landscape),
              ImagePipelineError::fullResolutionMismatch(portrait, landscape));
    // Expected and decoded are not interchangeable: swapping them describes a different mismatch.
    EXPECT_NE(ImagePipelineError::fullResolutionMismatch(portrait, landscape),
              ImagePipelineError::fullResolutionMismatch(landscape, portrait));

    EXPECT_EQ(ImagePipelineError::unsupportedType("GIF image"), ImagePipelineError::unsupportedType("GIF image"));
    // Type names are compared with regard to case.
    EXPECT_NE(ImagePipelineError::unsupportedType("GIF image"), ImagePipelineError::unsupportedType("gif image"));
    EXPECT_EQ(ImagePipelineError::decodingFailed(), ImagePipelineError::decodingFailed());
    EXPECT_NE(ImagePipelineError::decodingFailed(), ImagePipelineError::malformedImage());
}

// A reason from the system is extra detail. It is returned by systemReason() and failureReason(),
// while the description, suggestion and what() stay the same as for an error without one, and
// equality ignores it.
TEST(ImagePipelineError, AnExportsSystemReasonIsADetailBesideItsOwnTexts)
{
    const QString reason = QStringLiteral("No space left on device");
    const ImagePipelineError errors[] = {
        ImagePipelineError::encodingFailed(ExportFormat::png, reason),
        ImagePipelineError::encodingFailed(QStringLiteral("PNG"), reason),
        ImagePipelineError::outputWriteFailed(ExportFormat::png, reason),
        ImagePipelineError::outputWriteFailed(QStringLiteral("PNG"), reason),
    };
    for (const ImagePipelineError &error : errors) {
        // The same error without a reason, used as the baseline. The array mixes two kinds, so the
        // matching factory is picked from the kind under test.
        const ImagePipelineError plain = error.kind() == Kind::encodingFailed
            ? ImagePipelineError::encodingFailed(ExportFormat::png)
            : ImagePipelineError::outputWriteFailed(ExportFormat::png);
        SCOPED_TRACE(plain.errorDescription().toStdString());
        EXPECT_EQ(error.format(), QStringLiteral("PNG"));
        EXPECT_EQ(error.systemReason(), reason);
        EXPECT_EQ(error.failureReason(), reason);
        EXPECT_EQ(error.errorDescription(), plain.errorDescription());
        EXPECT_EQ(error.recoverySuggestion(), plain.recoverySuggestion());
        EXPECT_STREQ(error.what(), plain.what());
        // Equality is the kind's and its format's alone.
        EXPECT_EQ(error, plain);
        // Two different reasons must compare equal too, not just a reason against none.
        EXPECT_EQ(error,
                  error.kind() == Kind::encodingFailed
                      ? ImagePipelineError::encodingFailed(ExportFormat::png, QStringLiteral("Input/output error"))
                      : ImagePipelineError::outputWriteFailed(ExportFormat::png, QStringLiteral("Input/output error")));
        EXPECT_EQ(plain.failureReason(), std::nullopt);
    }
    // Sharing a reason does not make errors equal: the format still counts here, and the kind in
    // the next check.
    EXPECT_NE(ImagePipelineError::encodingFailed(ExportFormat::png, reason),
              ImagePipelineError::encodingFailed(ExportFormat::tiff, reason));
    EXPECT_NE(ImagePipelineError::encodingFailed(ExportFormat::png, reason),
              ImagePipelineError::outputWriteFailed(ExportFormat::png, reason));
}

TEST(ImagePipelineError, IsCaughtAsLocalizedError)
{
    try {
        throw ImagePipelineError::renderingFailed();
    } catch (const LocalizedError &error) {
        // The handler sees the base class; the cast shows that the thrown object was not sliced
        // and that its kind is still reachable.
        const auto *pipeline = dynamic_cast<const ImagePipelineError *>(&error);
        // Fatal on purpose, since the next line dereferences the pointer.
        ASSERT_NE(pipeline, nullptr);
        EXPECT_EQ(pipeline->kind(), Kind::renderingFailed);
    }
}

} // namespace
