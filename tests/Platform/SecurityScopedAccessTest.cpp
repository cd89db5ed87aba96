/*
 * Checks the count kept for each item between SecurityScopedAccess::start and stop. Starts add up,
 * stops take one away and never go below zero, and refused items leave no count behind.
 */
#include "Platform/SecurityScopedAccess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

TEST(SecurityScopedAccessTest, StartsOnExistingItemsAndBalancesStops)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QUrl folder = QUrl::fromLocalFile(dir.path());
    QFile item(dir.filePath("a.jpg"));
    ASSERT_TRUE(item.open(QIODevice::WriteOnly));
    item.close();
    const QUrl photo = QUrl::fromLocalFile(item.fileName());

    EXPECT_TRUE(SecurityScopedAccess::start(folder));
    // Another spelling of the same folder, so it must raise the same count to 2 and not open a
    // second entry.
    EXPECT_TRUE(SecurityScopedAccess::start(QUrl::fromLocalFile(dir.path() + "/./")));
    EXPECT_TRUE(SecurityScopedAccess::start(photo));
    EXPECT_EQ(SecurityScopedAccess::heldCount(folder), 2);
    EXPECT_EQ(SecurityScopedAccess::heldCount(photo), 1);

    SecurityScopedAccess::stop(folder);
    SecurityScopedAccess::stop(photo);
    SecurityScopedAccess::stop(photo); // nothing held any more: no effect
    EXPECT_EQ(SecurityScopedAccess::heldCount(folder), 1);
    EXPECT_EQ(SecurityScopedAccess::heldCount(photo), 0);
    SecurityScopedAccess::stop(folder);
    EXPECT_EQ(SecurityScopedAccess::heldCount(folder), 0);
}

TEST(SecurityScopedAccessTest, MissingItemsAndOtherSchemesAreRefusedAndNotRecorded)
{
    QTemporaryDir dir;
    const QUrl missing = QUrl::fromLocalFile(dir.filePath("missing"));
    // A refused start must not be recorded, or the count would wait for a stop that the caller has
    // no reason to make.
    EXPECT_FALSE(SecurityScopedAccess::start(missing));
    EXPECT_EQ(SecurityScopedAccess::heldCount(missing), 0);
    EXPECT_FALSE(SecurityScopedAccess::start(QUrl("https://example.com/a.jpg")));
    EXPECT_FALSE(SecurityScopedAccess::start(QUrl()));
}

} // namespace
