/*
 * Checks what PhotoMetadata computes from its fields: camera(), captureYear(), equality and qHash.
 * A table covers how make and model are joined, while the other tests build their records by hand.
 * The year tests set the process-wide zone through a scoped guard, because one instant can fall in
 * two different years. The last two tests hold equality and hash together, so that records which
 * compare equal also hash alike.
 */
#include "Models/PhotoMetadata.h"

#include "MetadataTestSupport.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Tessary;

namespace {

struct CameraCase
{
    const char *name;
    std::optional<QString> make;
    std::optional<QString> model;
    // std::nullopt means no camera text at all, which the comparison keeps distinct from an empty
    // string.
    std::optional<QString> expected;
};

void PrintTo(const CameraCase &c, std::ostream *os)
{
    *os << c.name;
}

class Camera : public testing::TestWithParam<CameraCase>
{ };

TEST_P(Camera, JoinsMakeAndModel)
{
    const CameraCase &c = GetParam();
    PhotoMetadata metadata{.filename = QStringLiteral("a.jpg")};
    metadata.cameraMake = c.make;
    metadata.cameraModel = c.model;
    EXPECT_EQ(metadata.camera(), c.expected);
}

// Parts are trimmed before they are compared, so "SONY " and "SONY" give one "SONY". Only an
// exact, case-sensitive repeat is dropped, which is why "Canon" stays in front of "Canon EOS R5".
// A blank make counts as missing, and with no model either the result is std::nullopt.
INSTANTIATE_TEST_SUITE_P(
    PhotoMetadata, Camera,
    testing::Values(CameraCase{"MakeAndModel", QStringLiteral("Fujifilm"), QStringLiteral("X100V"),
                               QStringLiteral("Fujifilm X100V")},
                    CameraCase{"NoPrefixMerging", QStringLiteral("Canon"), QStringLiteral("Canon EOS R5"),
                               QStringLiteral("Canon Canon EOS R5")},
                    CameraCase{"RepeatAfterTrimmingDropped", QStringLiteral("SONY "), QStringLiteral("SONY"),
                               QStringLiteral("SONY")},
                    CameraCase{"RepeatComparesCase", QStringLiteral("Leica"), QStringLiteral("LEICA"),
                               QStringLiteral("Leica LEICA")},
                    CameraCase{"PartsAreTrimmed", QStringLiteral("\tNikon\n"), QStringLiteral("  Z 6  "),
                               QStringLiteral("Nikon Z 6")},
                    CameraCase{"ModelOnly", std::nullopt, QStringLiteral("X100V"), QStringLiteral("X100V")},
                    CameraCase{"MakeOnly", QStringLiteral("Ricoh"), std::nullopt, QStringLiteral("Ricoh")},
                    CameraCase{"BlankMakeAndNoModel", QStringLiteral("   "), std::nullopt, std::nullopt},
                    CameraCase{"EmptyPartsDropped", QString(), QStringLiteral("GR III"), QStringLiteral("GR III")},
                    CameraCase{"NeitherPart", std::nullopt, std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<CameraCase> &param) { return std::string(param.param.name); });

TEST(PhotoMetadata, CaptureYearIsTheYearInTheCurrentZone)
{
    PhotoMetadata metadata{.filename = QStringLiteral("a.jpg")};
    EXPECT_EQ(metadata.captureYear(), std::nullopt);
    // Half an hour before the year ends in UTC, this is 00:30 on January 1, 2024 in Berlin but
    // 18:30 on December 31, 2023 in New York.
    metadata.captureDate = QDateTime(QDate(2023, 12, 31), QTime(23, 30), Qt::UTC);
    {
        // The enclosing block ends this guard before the next zone is set.
        Testing::ScopedTimeZone zone("Europe/Berlin");
        EXPECT_EQ(metadata.captureYear(), QStringLiteral("2024"));
    }
    {
        Testing::ScopedTimeZone zone("America/New_York");
        EXPECT_EQ(metadata.captureYear(), QStringLiteral("2023"));
    }
}

TEST(PhotoMetadata, CaptureYearHasNoGrouping)
{
    // German groups thousands with a period, so a year formatted as an ordinary number could come
    // out as "2.024".
    Testing::ScopedDefaultLocale locale(QLocale(QLocale::German, QLocale::Germany));
    Testing::ScopedTimeZone zone("UTC");
    PhotoMetadata metadata{.filename = QStringLiteral("a.jpg")};
    metadata.captureDate = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(metadata.captureYear(), QStringLiteral("2024"));
}

// Each field, changed alone, makes the value differ; equal values hash alike.
TEST(PhotoMetadata, EveryFieldTakesPartInEqualityAndHash)
{
    const PhotoMetadata base{.filename = QStringLiteral("a.jpg")};
    // Setting the make to an empty string must count as a change too, because base has no make at
    // all. A field added to PhotoMetadata needs its own entry here to be covered.
    const std::vector<std::function<void(PhotoMetadata &)>> changes{
        [](PhotoMetadata &m) { m.filename = QStringLiteral("b.jpg"); },
        [](PhotoMetadata &m) { m.captureDate = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC); },
        [](PhotoMetadata &m) { m.cameraMake = QString(); },
        [](PhotoMetadata &m) { m.cameraModel = QStringLiteral("x"); },
        [](PhotoMetadata &m) { m.lens = QStringLiteral("x"); },
        [](PhotoMetadata &m) { m.focalLength = QStringLiteral("x"); },
        [](PhotoMetadata &m) { m.aperture = QStringLiteral("x"); },
        [](PhotoMetadata &m) { m.shutterSpeed = QStringLiteral("x"); },
        [](PhotoMetadata &m) { m.iso = QStringLiteral("x"); },
        [](PhotoMetadata &m) { m.exposureCompensation = QStringLiteral("x"); },
        [](PhotoMetadata &m) { m.artist = QStringLiteral("x"); },
        [](PhotoMetadata &m) { m.copyright = QStringLiteral("x"); },
        [](PhotoMetadata &m) { m.title = QStringLiteral("x"); },
        [](PhotoMetadata &m) { m.caption = QStringLiteral("x"); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        PhotoMetadata changed = base;
        changes[i](changed);
        EXPECT_NE(changed, base) << "field " << i;
        // A hash may in general coincide for different values; this asks for more, to show that
        // each field reaches qHash.
        EXPECT_NE(qHash(changed), qHash(base)) << "field " << i;
        const PhotoMetadata copy = changed;
        EXPECT_EQ(copy, changed);
        EXPECT_EQ(qHash(copy, 7), qHash(changed, 7));
    }
}

TEST(PhotoMetadata, SameInstantInAnotherZoneIsEqual)
{
    PhotoMetadata utc{.filename = QStringLiteral("a.jpg")};
    utc.captureDate = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
    PhotoMetadata offset = utc;
    // 7200 seconds is two hours ahead of UTC, so 14:00 here is the same instant as 12:00 UTC.
    offset.captureDate = QDateTime(QDate(2024, 5, 1), QTime(14, 0), QTimeZone(7200));
    EXPECT_EQ(utc, offset);
    // The hash has to follow the instant, not the clock time, or a hash container could hold both
    // of these equal records.
    EXPECT_EQ(qHash(utc), qHash(offset));
}

} // namespace
