/*
 * Holds the table of image file formats against a second copy of its facts written out here. The
 * parameterized tests take one format at a time, compare its row, look the format up by extension
 * and content type, and send a picture through its encoder and back through its decoder. Two plain
 * tests then cover the table as a whole: its order, and names that must not be found.
 */
#include "Platform/ImageFileFormat.h"
#include "Platform/ImageDestination.h"
#include "Platform/ImageSource.h"
#include "Platform/ImageTypeIdentifier.h"
#include "Platform/PixelImage.h"

#include "Support/FixtureFormats.h"
#include "Support/ImageFixtures.h"
#include "Support/QtTestPrinting.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

using namespace Tessary;
using namespace Tessary::Test;

namespace {

// A row has two slots for names, and a format with one name leaves the second empty. Dropping
// empty slots lets PNG compare equal to a list of one. The length is passed along because a string
// view need not end in a null.
QStringList texts(const std::array<std::u16string_view, 2> &views)
{
    QStringList result;
    for (const std::u16string_view view : views) {
        if (!view.empty())
            result.append(QString(reinterpret_cast<const QChar *>(view.data()), qsizetype(view.size())));
    }
    return result;
}

// The first extension and the first content type are the preferred ones, which the tests expect
// from the lookups that return a single name. The others are merely recognised.
struct Case
{
    const char *name;
    ImageFileFormat format;
    QString formatName;
    QStringList extensions;
    QStringList contentTypes;
    bool takesQuality;
    bool decodes;
    bool encodes;
};

// The order has to be that of the enumeration, since the table is indexed by the format's value
// and compared with this array position by position.
const Case s_cases[] = {
    {"Jpeg", ImageFileFormat::jpeg, "JPEG", {"jpg", "jpeg"}, {"image/jpeg"}, true, true, true},
    {"Png", ImageFileFormat::png, "PNG", {"png"}, {"image/png"}, false, true, true},
    {"Tiff", ImageFileFormat::tiff, "TIFF", {"tiff", "tif"}, {"image/tiff"}, false, true, true},
    {"Heic", ImageFileFormat::heic, "HEIC", {"heic", "heif"}, {"image/heic", "image/heif"}, true, true, true},
};

// Makes GoogleTest print the case's name in messages instead of the bytes of the struct.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class ImageFileFormatTest : public ::testing::TestWithParam<Case>
{ };

TEST_P(ImageFileFormatTest, RowHoldsTheFormatsFacts)
{
    const Case &c = GetParam();
    const ImageFileFormatInfo &info = imageFileFormatInfo(c.format);
    EXPECT_EQ(info.format, c.format);
    // Compares addresses, not contents: the lookup has to return the table's own row, and that row
    // has to stand at the index given by the enumerator.
    EXPECT_EQ(&imageFileFormats()[std::size_t(c.format)], &info);
    EXPECT_EQ(imageFileFormatName(c.format), c.formatName);
    EXPECT_EQ(texts(info.extensions), c.extensions);
    EXPECT_EQ(imageFileExtension(c.format), c.extensions.front());
    EXPECT_EQ(texts(info.contentTypes), c.contentTypes);
    EXPECT_EQ(imageFileContentType(c.format), c.contentTypes.front());
    EXPECT_EQ(info.takesQuality, c.takesQuality);
    EXPECT_EQ(info.decoder != nullptr, c.decodes);
    EXPECT_EQ(info.encoder != nullptr, c.encodes);
}

TEST_P(ImageFileFormatTest, ItsExtensionsAndContentTypesFindItsDecoder)
{
    const Case &c = GetParam();
    // A format that could not be decoded would have to be found by none of its names, hence the
    // empty optional.
    const std::optional<ImageFileFormat> decoded = c.decodes ? std::optional(c.format) : std::nullopt;
    for (const QString &extension : c.extensions) {
        EXPECT_EQ(decodedFormatOfExtension(extension), decoded) << extension.toStdString();
        // The caller lower-cases names.
        EXPECT_EQ(decodedFormatOfExtension(extension.toUpper()), std::nullopt) << extension.toStdString();
    }
    for (const QString &type : c.contentTypes) {
        EXPECT_EQ(decodedFormatOfContentType(type), decoded) << type.toStdString();
        // Known as a photo type whatever the MIME database says.
        const std::optional<ImageTypeIdentifier> identifier = ImageTypeIdentifier::fromIdentifier(type);
        ASSERT_TRUE(identifier) << type.toStdString();
        EXPECT_EQ(identifier->identifier(), type);
    }
}

// The row's encoder writes a file of the row's content type, which ImageSource hands to the row's
// decoder.
TEST_P(ImageFileFormatTest, ItsEncoderWritesWhatItsDecoderReads)
{
    const Case &c = GetParam();
    // The round trip needs both directions, so a format lacking one is skipped and not failed.
    if (!c.encodes || !c.decodes)
        GTEST_SKIP() << "not both written and read";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("picture.") + imageFileExtension(c.format));
    ImageDestination::write(PixelImage(quadrantImage(48, 32)), path, c.format, {});

    const std::optional<ImageSource> source = ImageSource::create(path);
    ASSERT_TRUE(source);
    ASSERT_TRUE(source->type());
    // HEIC has two content types, and the file written has to be recognised as the first,
    // image/heic.
    EXPECT_EQ(source->type()->identifier(), c.contentTypes.front());
    EXPECT_EQ(source->format(), c.format);
    EXPECT_EQ(source->count(), 1);
    // The bound of 100 is above both sides, and as decoding does not enlarge, the picture comes
    // back at 48 × 32.
    const std::optional<PixelImage> decoded = source->createOrientedImage(100);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->image().size(), QSize(48, 32));
    expectQuadrants(decoded->image(), c.name);
}

INSTANTIATE_TEST_SUITE_P(Formats, ImageFileFormatTest, ::testing::ValuesIn(s_cases),
                         [](const ::testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

TEST(ImageFileFormatTableTest, ListsEveryFormatOnceInOrder)
{
    // Has to be an assertion that stops the test, because the loop indexes both tables by the same
    // number.
    ASSERT_EQ(imageFileFormats().size(), std::size(s_cases));
    for (std::size_t i = 0; i < std::size(s_cases); ++i)
        EXPECT_EQ(imageFileFormats()[i].format, s_cases[i].format) << s_cases[i].name;
}

TEST(ImageFileFormatTableTest, OtherTypesAndExtensionsAreNoDecodedFormat)
{
    // Files taken by name are exactly those of the decoded formats.
    QStringList decodedExtensions;
    for (const ImageFileFormatInfo &info : imageFileFormats()) {
        if (info.decoder)
            decodedExtensions += texts(info.extensions);
    }
    // Rows list the preferred name first, as in tiff before tif, so the names are sorted before
    // they are compared.
    decodedExtensions.sort();
    EXPECT_EQ(decodedExtensions, QStringList({"heic", "heif", "jpeg", "jpg", "png", "tif", "tiff"}));

    // Among these are near misses: a leading dot, a trailing space and the related jpe. The lookup
    // does not tidy up its input.
    for (const char *extension : {"", "gif", "webp", "pdf", "jpe", ".jpg", "jpg "})
        EXPECT_EQ(decodedFormatOfExtension(QString::fromLatin1(extension)), std::nullopt) << extension;
    // Matching is exact here too, so image/JPEG in capitals is not found.
    for (const char *type : {"", "image/gif", "image/avif", "image/x-adobe-dng", "application/pdf", "image/JPEG"})
        EXPECT_EQ(decodedFormatOfContentType(QString::fromLatin1(type)), std::nullopt) << type;
    // The HEIC row lists image/heif as its second type, so the more general type leads to the same
    // decoder.
    EXPECT_EQ(decodedFormatOfContentType(ImageTypeIdentifier::heif().identifier()), ImageFileFormat::heic);
}

} // namespace
