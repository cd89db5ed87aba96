/*
 * Writes a small HEIC file with make, model and artist set, then opens it again through
 * ImageSource and compares the three values. The reader gets nothing but the path, so the facts
 * must have survived in the file itself.
 */
#include "Platform/ImageDestination.h"
#include "Platform/ImageProperties.h"
#include "Platform/ImageSource.h"

#include "Support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Tessary;

// Our own HEIC exports (written by libheif) must read back with their camera facts: exiv2 alone
// finds no EXIF in them.
TEST(HeicMetadataReadTest, ExifWrittenByLibheifIsRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("framed.heic"));
    ImageEncodingOptions options;
    options.metadata.cameraMake = QStringLiteral("Maker");
    options.metadata.cameraModel = QStringLiteral("Model X");
    options.metadata.artist = QStringLiteral("Ann Artist");
    ImageDestination::write(PixelImage(Tessary::Test::makePhotographicImage(64, 48)), file, ImageFileFormat::heic,
                            options);

    const auto source = ImageSource::create(file);
    ASSERT_TRUE(source);
    const auto properties = source->properties();
    ASSERT_TRUE(properties);
    // The TIFF facts are a nested map inside the properties. If the group is missing, toMap()
    // gives an empty map and the checks below fail on empty strings.
    const QVariantMap tiff = properties->value(ImagePropertyKey::tiffGroup).toMap();
    EXPECT_EQ(tiff.value(ImagePropertyKey::tiffMake).toString(), QStringLiteral("Maker"));
    EXPECT_EQ(tiff.value(ImagePropertyKey::tiffModel).toString(), QStringLiteral("Model X"));
    EXPECT_EQ(tiff.value(ImagePropertyKey::tiffArtist).toString(), QStringLiteral("Ann Artist"));
}
