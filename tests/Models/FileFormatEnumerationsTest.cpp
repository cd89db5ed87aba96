/*
 * Checks that the export formats and the supported photo types agree with the table of image file
 * formats. One row per format drives two round trips, from the format to the enumeration and back,
 * comparing names, extension, content type and quality support with the format's own entry. A last
 * test compares the sizes of the lists, so that a format without a row here is noticed.
 */
#include "Models/ExportFormat.h"
#include "Models/SupportedImageType.h"
#include "Platform/ImageFileFormat.h"

#include "Support/QtTestPrinting.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

using namespace Tessary;

namespace {

// Each row of the format table with the model's cases for it.
struct Case
{
    const char *name;
    ImageFileFormat format;
    // Empty would mean a format that cannot be written; the test then expects its entry to have no
    // encoder.
    std::optional<ExportFormat> exportFormat;
    std::optional<SupportedImageType> supportedType;
};

const Case s_cases[] = {
    {"Jpeg", ImageFileFormat::jpeg, ExportFormat::jpeg, SupportedImageType::jpeg},
    {"Png", ImageFileFormat::png, ExportFormat::png, SupportedImageType::png},
    {"Tiff", ImageFileFormat::tiff, ExportFormat::tiff, SupportedImageType::tiff},
    {"Heic", ImageFileFormat::heic, ExportFormat::heic, SupportedImageType::heic},
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class FileFormatEnumerationsTest : public ::testing::TestWithParam<Case>
{ };

// Every written format is an export format, and the export format's members are its row's.
TEST_P(FileFormatEnumerationsTest, ExportFormatRoundTripsThroughTheRow)
{
    const Case &c = GetParam();
    const ImageFileFormatInfo &info = imageFileFormatInfo(c.format);
    // The encoder pointer decides whether a format can be exported, so the row and the table must
    // agree in both directions.
    EXPECT_EQ(c.exportFormat.has_value(), info.encoder != nullptr);
    EXPECT_EQ(caseOf(exportFormatTable, c.format), c.exportFormat);
    // Dereferencing an empty optional is undefined, so a format without an export case ends here,
    // after its absence has been checked.
    if (!c.exportFormat)
        return;
    const ExportFormat format = *c.exportFormat;
    EXPECT_EQ(imageFileFormat(format), c.format);
    EXPECT_EQ(storedString(format), imageFileFormatName(c.format));
    EXPECT_EQ(exportFormatFromStoredString(imageFileFormatName(c.format)), format);
    EXPECT_EQ(filenameExtension(format), imageFileExtension(c.format));
    EXPECT_EQ(contentType(format), imageFileContentType(c.format));
    EXPECT_EQ(supportsQuality(format), info.takesQuality);
}

// Every decoded format is a photo type, named as its row.
TEST_P(FileFormatEnumerationsTest, SupportedImageTypeRoundTripsThroughTheRow)
{
    const Case &c = GetParam();
    // The same rule as for export, with the decoder deciding whether the format is a photo type.
    EXPECT_EQ(c.supportedType.has_value(), imageFileFormatInfo(c.format).decoder != nullptr);
    EXPECT_EQ(supportedImageType(c.format), c.supportedType);
    if (!c.supportedType)
        return;
    EXPECT_EQ(formatOf(supportedImageTypeTable, *c.supportedType), c.format);
    EXPECT_EQ(storedString(*c.supportedType), imageFileFormatName(c.format));
    EXPECT_EQ(supportedImageTypeFromStoredString(imageFileFormatName(c.format)), c.supportedType);
}

INSTANTIATE_TEST_SUITE_P(Formats, FileFormatEnumerationsTest, ::testing::ValuesIn(s_cases),
                         [](const ::testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

// The rows above are every row, and every case is among them.
TEST(FileFormatEnumerationsTableTest, EveryRowAndEveryCaseIsListed)
{
    // The round trips check just the rows listed above. A format added to one of these lists
    // without a row changes its count and fails here.
    EXPECT_EQ(imageFileFormats().size(), std::size(s_cases));
    EXPECT_EQ(allExportFormats().size(), std::size(s_cases));
    EXPECT_EQ(allSupportedImageTypes().size(), std::size(s_cases));
}

} // namespace
