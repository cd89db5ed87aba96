/*
 * Maps each fixture format to its test name and its writer, and checks a decoded image by sampling
 * the centre of each quadrant.
 */
#include "Support/FixtureFormats.h"

#include <QColor>
#include <QList>
#include <QPoint>

#include <gtest/gtest.h>

namespace Tessary::Test {

const char *fixtureFormatName(FixtureFormat format)
{
    switch (format) {
    case FixtureFormat::jpeg:
        return "Jpeg";
    case FixtureFormat::png:
        return "Png";
    case FixtureFormat::tiff:
        return "Tiff";
    case FixtureFormat::heic:
        return "Heic";
    }
    // Reached only with a value outside the enum; a new format needs a case in both switches.
    return "";
}

bool writeFixture(FixtureFormat format, const QString &path, const QImage &image, const FixtureOptions &options)
{
    switch (format) {
    case FixtureFormat::jpeg:
        return writeJpeg(path, image, options);
    case FixtureFormat::png:
        return writePng(path, image, options);
    case FixtureFormat::tiff:
        return writeTiff(path, image, options);
    case FixtureFormat::heic:
        return writeHeic(path, image, options);
    }
    return false;
}

void expectQuadrants(const QImage &image, const std::string &context)
{
    const QList<QColor> expected = quadrantColors();
    // The order must match quadrantColors: top left, top right, bottom left, bottom right. A 100
    // by 80 image is sampled at x 25 and 75, y 20 and 60.
    const QPoint samples[] = {{image.width() / 4, image.height() / 4},
                              {image.width() * 3 / 4, image.height() / 4},
                              {image.width() / 4, image.height() * 3 / 4},
                              {image.width() * 3 / 4, image.height() * 3 / 4}};
    for (int i = 0; i < 4; ++i) {
        const QColor actual = image.pixelColor(samples[i]);
        // EXPECT rather than ASSERT, so one failure still reports the other channels and
        // quadrants.
        EXPECT_NEAR(actual.red(), expected[i].red(), 24) << context << " quadrant " << i;
        EXPECT_NEAR(actual.green(), expected[i].green(), 24) << context << " quadrant " << i;
        EXPECT_NEAR(actual.blue(), expected[i].blue(), 24) << context << " quadrant " << i;
    }
}

} // namespace Tessary::Test
