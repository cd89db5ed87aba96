/*
 * Checks that each image type has a stored string that leads back to it, and that other spellings,
 * a different case or an empty string lead to no type.
 */
#include "Models/SupportedImageType.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

TEST(SupportedImageTypeTest, StoredStringsRoundTripAndNothingElseIsAType)
{
    const QStringList expected{QStringLiteral("JPEG"), QStringLiteral("PNG"), QStringLiteral("TIFF"),
                               QStringLiteral("HEIC")};
    QStringList stored;
    for (SupportedImageType type : allSupportedImageTypes()) {
        stored.append(storedString(type));
        EXPECT_EQ(supportedImageTypeFromStoredString(storedString(type)), type);
    }
    // List equality includes order, so this also fixes the sequence of allSupportedImageTypes.
    EXPECT_EQ(stored, expected);
    EXPECT_FALSE(supportedImageTypeFromStoredString(QStringLiteral("HEIF")));
    EXPECT_FALSE(supportedImageTypeFromStoredString(QStringLiteral("jpeg")));
    EXPECT_FALSE(supportedImageTypeFromStoredString(QString()));
}

} // namespace
