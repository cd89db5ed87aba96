/*
 * Checks the dash, font and animation tokens through their public functions, without drawing a
 * widget. Dash patterns and font styles are computed from a pen width or base font passed in. The
 * token functions such as explanatory() take no font and read the application font instead, so the
 * test for them replaces that global font and puts it back at the end.
 */
#include "Shared/UI/Motion.h"
#include "Shared/UI/Stroke.h"
#include "Shared/UI/TypeScale.h"

#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

TEST(StrokeTest, DashPatternsAreConvertedToPenWidthUnits)
{
    // QPen counts dash lengths in multiples of its width, so the pattern is divided by it: 2.5 and
    // 1.5 at width 2 draw dashes of 5 and gaps of 3 pixels.
    EXPECT_EQ(Stroke::penDashPattern(Stroke::dragOutlineDash(), 2), (QList<qreal>{2.5, 1.5}));
    EXPECT_EQ(Stroke::penDashPattern(Stroke::dropTargetDash(), 1), (QList<qreal>{10, 6}));
    // A cosmetic pen (width 0) draws in pixels.
    EXPECT_EQ(Stroke::penDashPattern(Stroke::dropTargetDash(), 0), (QList<qreal>{10, 6}));
}

TEST(TypeScaleTest, StylesScaleTheApplicationFontInOrder)
{
    // The small base matters: at 7 points a smaller style would drop below the floor of 7 checked
    // last, so neighbouring styles may tie. That is why the lower steps use GE, while title2 must
    // be strictly larger than body.
    for (double base : {7.0, 10.0, 11.0, 14.0}) {
        QFont font("Sans");
        font.setPointSizeF(base);
        auto size = [&](TypeScale::TextStyle style) { return TypeScale::font(style, font).pointSizeF(); };
        EXPECT_GT(size(TypeScale::TextStyle::title2), size(TypeScale::TextStyle::body)) << base;
        EXPECT_EQ(size(TypeScale::TextStyle::headline), size(TypeScale::TextStyle::body)) << base;
        EXPECT_GE(size(TypeScale::TextStyle::body), size(TypeScale::TextStyle::callout)) << base;
        EXPECT_GE(size(TypeScale::TextStyle::callout), size(TypeScale::TextStyle::caption)) << base;
        EXPECT_GE(size(TypeScale::TextStyle::caption), size(TypeScale::TextStyle::caption2)) << base;
        EXPECT_GE(size(TypeScale::TextStyle::caption2), 7.0) << base;
        EXPECT_EQ(TypeScale::font(TypeScale::TextStyle::body, font).family(), font.family());
    }
}

TEST(TypeScaleTest, PixelSizedApplicationFontsScaleInPixels)
{
    QFont font("Sans");
    // A font sized in pixels reports a point size of -1, so scaling points alone would give
    // nonsense here. The expected sizes are 1.3 and 0.85 times the base of 20.
    font.setPixelSize(20);
    const QFont title = TypeScale::font(TypeScale::TextStyle::title2, font);
    EXPECT_EQ(title.pixelSize(), 26);
    EXPECT_EQ(TypeScale::font(TypeScale::TextStyle::caption2, font).pixelSize(), 17);
}

TEST(TypeScaleTest, TokensFollowTheApplicationFontAndAddTheirWeights)
{
    const QFont saved = QApplication::font();
    QFont font = saved;
    font.setPointSizeF(12);
    // The checks from here to the restoring call are EXPECT, not ASSERT. A failed ASSERT would
    // return early and leave the 12 point font set for later tests.
    QApplication::setFont(font);
    EXPECT_EQ(TypeScale::explanatory().pointSizeF(), TypeScale::font(TypeScale::TextStyle::callout, font).pointSizeF());
    EXPECT_EQ(TypeScale::sheetTitle().weight(), QFont::DemiBold);
    EXPECT_EQ(TypeScale::sheetTitle().pointSizeF(), TypeScale::font(TypeScale::TextStyle::title2, font).pointSizeF());
    EXPECT_EQ(TypeScale::tertiaryEmphasis().weight(), QFont::Medium);
    EXPECT_EQ(TypeScale::emptyStateSymbol().pixelSize(), TypeScale::emptyStateSymbolSize);
    QApplication::setFont(saved);
}

TEST(MotionTest, ChipReorderEasesOut)
{
    const Motion::Animation animation = Motion::chipReorder();
    EXPECT_EQ(animation.durationMilliseconds, 120);
    // Ease-out: fast at the start, slow at the end.
    EXPECT_GT(animation.easing.valueForProgress(0.25), 0.25);
    // A linear curve would return exactly the progress passed in, so being strictly above it at a
    // quarter and at half way rules that out.
    EXPECT_GT(animation.easing.valueForProgress(0.5), 0.5);
    EXPECT_NEAR(animation.easing.valueForProgress(1.0), 1.0, 1e-6);
    EXPECT_NEAR(animation.easing.valueForProgress(0.0), 0.0, 1e-6);
}

} // namespace
