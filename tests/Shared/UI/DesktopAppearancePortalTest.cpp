/*
 * Feeds hand-built variants to the function that turns a portal reply into a colour scheme, so no
 * D-Bus connection is used. The replies differ in how many D-Bus variant layers surround the
 * number, which the helper below imitates, and whatever is not a known number must give an empty
 * optional.
 */
#include "Shared/UI/DesktopAppearancePortal.h"

#include <QDBusVariant>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

// Puts depth layers of QDBusVariant around the value; depth 0 returns it unchanged.
QVariant wrapped(const QVariant &value, int depth)
{
    QVariant result = value;
    for (int i = 0; i < depth; ++i)
        result = QVariant::fromValue(QDBusVariant(result));
    return result;
}

TEST(DesktopAppearancePortalTest, ReadsTheSchemeThroughEitherReplyForm)
{
    // ReadOne answers one variant around the number, the older Read two.
    for (int depth : {0, 1, 2}) {
        // The streamed depth tells which form of reply failed, since the loop repeats the same
        // three checks.
        EXPECT_EQ(DesktopAppearancePortal::colorSchemeFromPortalValue(wrapped(QVariant(1u), depth)),
                  DesktopColorScheme::dark)
            << depth;
        EXPECT_EQ(DesktopAppearancePortal::colorSchemeFromPortalValue(wrapped(QVariant(2u), depth)),
                  DesktopColorScheme::light)
            << depth;
        EXPECT_EQ(DesktopAppearancePortal::colorSchemeFromPortalValue(wrapped(QVariant(0u), depth)),
                  DesktopColorScheme::noPreference)
            << depth;
    }
    // A signed 1 is accepted as well as the unsigned one.
    EXPECT_EQ(DesktopAppearancePortal::colorSchemeFromPortalValue(QVariant(1)), DesktopColorScheme::dark);
}

TEST(DesktopAppearancePortalTest, AnythingElseIsNoAnswer)
{
    // 3 and -1 are integers outside the known 0 to 2. The text, the double and the bool would all
    // convert to 1, so the type has to be checked before any conversion. The wrapped entries show
    // that unwrapping does not skip these checks.
    for (const QVariant &value : {QVariant(3u), QVariant(-1), QVariant("1"), QVariant(1.0), QVariant(true), QVariant(),
                                  wrapped(QVariant("dark"), 2), wrapped(QVariant(5u), 1)}) {
        EXPECT_FALSE(DesktopAppearancePortal::colorSchemeFromPortalValue(value).has_value()) << value.typeName();
    }
    // Nested deeper than any reply form: refused rather than unwrapped for ever.
    EXPECT_FALSE(DesktopAppearancePortal::colorSchemeFromPortalValue(wrapped(QVariant(1u), 10)).has_value());
}

} // namespace
