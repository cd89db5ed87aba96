#include "Shared/UI/TranslucentCard.h"

#include <QColor>
#include <QImage>
#include <QPalette>

#include <gtest/gtest.h>

#include <optional>

using namespace Tessary;

namespace {

// The card drawn onto a transparent image, in a palette of known colours.
QImage drawn(std::optional<qreal> cornerRadius, QSize size)
{
    TranslucentCard card(cornerRadius);
    QPalette palette = card.palette();
    palette.setColor(QPalette::Window, QColor(200, 100, 50));
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
    card.setPalette(palette);
    card.resize(size);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    card.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

TEST(TranslucentCardTest, FillsInTheWindowColourSlightlyTranslucentWithRoundedCorners)
{
    const QImage image = drawn(12.0, QSize(120, 80));
    const QColor centre = image.pixelColor(60, 40);
    EXPECT_EQ(centre.red(), 200);
    EXPECT_EQ(centre.green(), 100);
    EXPECT_EQ(centre.blue(), 50);
    EXPECT_NEAR(centre.alphaF(), TranslucentCard::fillOpacity, 0.01);
    // Outside the rounded corner nothing is drawn; along the straight edge the faint edge is.
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
    EXPECT_GT(image.pixelColor(60, 0).alpha(), 0);
}

TEST(TranslucentCardTest, WithoutARadiusItIsACapsule)
{
    const QImage capsule = drawn(std::nullopt, QSize(120, 40));
    const QImage card = drawn(6.0, QSize(120, 40));
    // Half the height rounds far more off the corner than a small radius does.
    EXPECT_EQ(capsule.pixelColor(4, 4).alpha(), 0);
    EXPECT_GT(card.pixelColor(4, 4).alpha(), 0);
    EXPECT_GT(capsule.pixelColor(60, 20).alpha(), 0);
}

} // namespace
