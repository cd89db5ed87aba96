/*
 * Checks which text the wordmark picks and how it presents it. The static function is tried with
 * pairs of variants down to its built-in name, and a real widget is then read back through its
 * text, its margins and the accessibility interface.
 */
#include "Shared/UI/AppWordmark.h"

#include <QAccessible>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

TEST(AppWordmarkTest, NameTakesTheFirstTextInOrder)
{
    EXPECT_EQ(AppWordmark::name(QVariant("Kelvra Studio"), QVariant("kelvra")), "Kelvra Studio");
    EXPECT_EQ(AppWordmark::name(QVariant(), QVariant("kelvra")), "kelvra");
    EXPECT_EQ(AppWordmark::name(QVariant(), QVariant()), "Kelvra");
    // A value that is not text counts as absent; an empty text is shown as it is.
    EXPECT_EQ(AppWordmark::name(QVariant(42), QVariant("kelvra")), "kelvra");
    EXPECT_EQ(AppWordmark::name(QVariant(42), QVariant(7)), "Kelvra");
    EXPECT_EQ(AppWordmark::name(QVariant(QString("")), QVariant("kelvra")), "");
}

TEST(AppWordmarkTest, ShowsTheApplicationsNameAsAPlainTextHeading)
{
    // The display name is shared by the whole process, so the old one is kept to be put back for
    // the tests that follow.
    const QString saved = QGuiApplication::applicationDisplayName();
    // Markup in the name makes the two readings differ: as rich text the tags would vanish and the
    // word turn bold.
    QGuiApplication::setApplicationDisplayName("<b>Kelvra</b>");
    AppWordmark wordmark;
    EXPECT_EQ(wordmark.text(), "<b>Kelvra</b>");
    EXPECT_EQ(wordmark.textFormat(), Qt::PlainText);
    EXPECT_EQ(wordmark.contentsMargins(), QMargins(8, 0, 8, 0));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&wordmark);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Heading);
    EXPECT_EQ(accessible->text(QAccessible::Name), "<b>Kelvra</b>");
    QGuiApplication::setApplicationDisplayName(saved);
}

} // namespace
