/*
 * Checks the texts and states of the inspector outside its cards: the summary line, the export
 * button and the empty state. Two tables cover the pure part, where a recipe, export settings or a
 * photo count lead to a fixed text; the button table also compares the static title with the one
 * on a real button. The remaining tests share a fixture whose view reads and writes the fixture's
 * own recipe and scope, and follow what happens as photo, recipe, format, count and export state
 * change one after another.
 */
#include "Features/Shell/Inspector/InspectorView.h"

#include "Features/Shell/Inspector/InspectorCards.h"
#include "Shared/UI/EmptyStateView.h"
#include "Support/LocaleGuard.h"
#include "Support/QtTestPrinting.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace Tessary {
namespace {

// One summary: the locale, recipe and export settings that go in, and the text expected. The
// strings are UTF-8.
struct SummaryCase
{
    const char *name;
    const char *locale;
    RenderRecipe recipe;
    ExportSettings settings;
    const char *expected;
};

// Lets GoogleTest print the name of a failing row in place of the bytes of its recipe.
void PrintTo(const SummaryCase &c, std::ostream *os)
{
    *os << c.name;
}

// Applies the change to a default recipe and returns it, so a table row states only the fields in
// which it differs and can still be written as one expression.
RenderRecipe recipeWith(const std::function<void(RenderRecipe &)> &change)
{
    RenderRecipe recipe;
    change(recipe);
    return recipe;
}

class InspectorSummaryTest : public ::testing::TestWithParam<SummaryCase>
{ };

// summary() is static and takes its locale as an argument, so neither a view nor a change of the
// default locale is needed.
TEST_P(InspectorSummaryTest, DescribesTheRecipeAndTheExport)
{
    const SummaryCase &c = GetParam();
    // Decoded as UTF-8 because the separating dot is not an ASCII character.
    EXPECT_EQ(InspectorView::summary(c.recipe, c.settings, QLocale(QString::fromUtf8(c.locale))),
              QString::fromUtf8(c.expected));
}

// The text has the order frame, caption, logo, export. The German rows show that the locale
// affects the numbers alone, while the words stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Cases, InspectorSummaryTest,
    ::testing::Values(
        SummaryCase{"DefaultRecipe", "en_US", RenderRecipe{}, ExportSettings{},
                    "120 px frame · Border · Bottom Right; System 48 px · logo off · JPEG, sRGB"},
        SummaryCase{"DefaultRecipeGerman", "de_DE", RenderRecipe{}, ExportSettings{},
                    "120 px frame · Border · Bottom Right; System 48 px · logo off · JPEG, sRGB"},
        SummaryCase{"PercentWithOneDigit", "en_US", recipeWith([](RenderRecipe &r) {
                        // A percentage always gets one decimal, so 4 is written 4.0, whereas
                        // pixels are written whole.
                        r.borderUnit = BorderUnit::percent;
                        r.borderWidth = 4;
                    }),
                    ExportSettings{}, "4.0 % frame · Border · Bottom Right; System 48 px · logo off · JPEG, sRGB"},
        SummaryCase{"PixelsRounded", "en_US", recipeWith([](RenderRecipe &r) {
                        // 37.4 goes down to 37 and 47.6 up to 48, which happens to be the default
                        // size, so only the frame differs from the first row.
                        r.borderWidth = 37.4;
                        r.captionFontSize = 47.6;
                    }),
                    ExportSettings{}, "37 px frame · Border · Bottom Right; System 48 px · logo off · JPEG, sRGB"},
        SummaryCase{"DecimalComma", "de_DE", recipeWith([](RenderRecipe &r) {
                        r.borderUnit = BorderUnit::percent;
                        r.borderWidth = 2.5;
                    }),
                    ExportSettings{}, "2,5 % frame · Border · Bottom Right; System 48 px · logo off · JPEG, sRGB"},
        // Ties go to the even neighbour: 2.25 % is written 2.2, 40.5 px is written 40.
        SummaryCase{"TiesToEven", "en_US", recipeWith([](RenderRecipe &r) {
                        // The two ties go different ways: 40.5 down to 40 and 41.5 up to 42, each
                        // to the even number. Rounding half up would give 41 for the first,
                        // cutting off the fraction 41 for the second.
                        r.borderWidth = 40.5;
                        r.captionFontSize = 41.5;
                    }),
                    ExportSettings{}, "40 px frame · Border · Bottom Right; System 42 px · logo off · JPEG, sRGB"},
        SummaryCase{"CaptionOff", "en_US", recipeWith([](RenderRecipe &r) {
                        // Position, font and size are set as well to show that none of them
                        // appears once the caption is off.
                        r.captionEnabled = false;
                        r.captionPosition = CaptionPosition::imageCenter;
                        r.captionFont = CaptionFont::monospaced;
                        r.captionFontSize = 12;
                    }),
                    ExportSettings{}, "120 px frame · caption off · logo off · JPEG, sRGB"},
        SummaryCase{"CaptionOnImage", "en_US", recipeWith([](RenderRecipe &r) {
                        // A position on the image changes the first word from Border to Image; the
                        // font gives its display name.
                        r.captionPosition = CaptionPosition::imageTopLeft;
                        r.captionFont = CaptionFont::avenirNext;
                    }),
                    ExportSettings{}, "120 px frame · Image · Top Left; Avenir Next 48 px · logo off · JPEG, sRGB"},
        SummaryCase{"LogoOn", "en_US", recipeWith([](RenderRecipe &r) { r.logo = LogoConfiguration{}; }),
                    ExportSettings{}, "120 px frame · Border · Bottom Right; System 48 px · logo on · JPEG, sRGB"},
        SummaryCase{"LogoSwitchedOff", "en_US", recipeWith([](RenderRecipe &r) {
                        // A logo that is present but disabled reads the same as none at all. A
                        // default LogoConfiguration is enabled, as the row before shows.
                        r.logo = LogoConfiguration{};
                        r.logo->isEnabled = false;
                    }),
                    ExportSettings{}, "120 px frame · Border · Bottom Right; System 48 px · logo off · JPEG, sRGB"},
        SummaryCase{"PngPreservingTheProfile", "en_US",
                    recipeWith([](RenderRecipe &r) { r.outputColorProfile = OutputColorProfile::preserveSource; }),
                    ExportSettings{ExportFormat::png, 0.9},
                    "120 px frame · Border · Bottom Right; System 48 px · logo off · PNG, Preserve source profile"},
        // Digit grouping of the locale; a negative zero is written as 0.
        SummaryCase{"GroupedGerman", "de_DE", recipeWith([](RenderRecipe &r) { r.borderWidth = 1500; }),
                    ExportSettings{}, "1.500 px frame · Border · Bottom Right; System 48 px · logo off · JPEG, sRGB"},
        SummaryCase{"NegativeZero", "en_US", recipeWith([](RenderRecipe &r) { r.borderWidth = -0.2; }),
                    ExportSettings{}, "0 px frame · Border · Bottom Right; System 48 px · logo off · JPEG, sRGB"}),
    [](const ::testing::TestParamInfo<SummaryCase> &param) { return std::string(param.param.name); });

// A photo count, format and export state with the title and the enabled state that the button must
// have.
struct ButtonCase
{
    const char *name;
    qint64 count;
    ExportFormat format;
    bool exporting;
    const char *title;
    bool enabled;
};

void PrintTo(const ButtonCase &c, std::ostream *os)
{
    *os << c.name;
}

class InspectorExportButtonTest : public ::testing::TestWithParam<ButtonCase>
{ };

// No photo is set, so the view is in its empty state; text and isEnabled() can be read all the
// same, as they do not need the button to be visible.
TEST_P(InspectorExportButtonTest, TitleAndEnabledState)
{
    const ButtonCase &c = GetParam();
    RenderRecipe recipe;
    // The recipe is declared before the view because the binding refers to it. The scope plays no
    // part here: it always reads batch and drops what is written.
    InspectorView view({[&] { return recipe; }, [&](const RenderRecipe &r) { recipe = r; }},
                       {[] { return RecipeScope::batch; }, [](RecipeScope) {}});
    view.setExportSettings(ExportSettings{c.format, 0.9});
    view.setExportPhotoCount(c.count);
    view.setExporting(c.exporting);
    // The title is checked twice, from the static function and on the button, so that the view
    // cannot drift from the function.
    EXPECT_EQ(InspectorView::exportButtonTitle(c.count, c.format), QString::fromUtf8(c.title));
    EXPECT_EQ(view.exportButton()->text(), QString::fromUtf8(c.title));
    EXPECT_EQ(view.exportButton()->isEnabled(), c.enabled);
}

// None or one photo names the format, two or more give the count, without digit grouping even for
// 12345. The button is enabled only with at least one photo and no export running; an export
// changes the state but not the title.
INSTANTIATE_TEST_SUITE_P(
    Cases, InspectorExportButtonTest,
    ::testing::Values(ButtonCase{"NonePhotosIsOff", 0, ExportFormat::jpeg, false, "Export JPEG…", false},
                      ButtonCase{"OnePhotoNamesTheFormat", 1, ExportFormat::png, false, "Export PNG…", true},
                      ButtonCase{"TwoPhotosCountThem", 2, ExportFormat::png, false, "Export 2 Photos…", true},
                      ButtonCase{"NoGrouping", 12345, ExportFormat::heic, false, "Export 12345 Photos…", true},
                      ButtonCase{"OffWhileExporting", 3, ExportFormat::tiff, true, "Export 3 Photos…", false},
                      ButtonCase{"OffWhileExportingOne", 1, ExportFormat::tiff, true, "Export TIFF…", false}),
    [](const ::testing::TestParamInfo<ButtonCase> &param) { return std::string(param.param.name); });

// A view wired to plain members that play the part of the application's state, plus a counter of
// the export requests.
class InspectorViewTest : public ::testing::Test
{
protected:
    RenderRecipe recipe;
    RecipeScope scope = RecipeScope::batch;
    int exportActions = 0;
    // Declared last on purpose: members are built in order and destroyed in reverse, so the
    // recipe, scope and counter used by the lambdas exist for the whole life of the view.
    InspectorView view{{[this] { return recipe; }, [this](const RenderRecipe &r) { recipe = r; }},
                       {[this] { return scope; }, [this](RecipeScope s) { scope = s; }}};

    InspectorViewTest()
    {
        // Has no receiver object, so the connection lasts until the view is destroyed, which
        // happens before the counter goes.
        QObject::connect(&view, &InspectorView::exportRequested, [this] { ++exportActions; });
    }

    static ImportedPhoto photo()
    {
        ImportedPhoto p;
        p.url = QUrl::fromLocalFile(QStringLiteral("/photos/a.jpg"));
        p.pixelSize = PixelSize{900, 600};
        return p;
    }
};

// Runs from no photo to a photo and back, so a view that switches in one direction only would
// fail.
TEST_F(InspectorViewTest, EmptyStateReplacesCardsAndExportPanelWithoutAPhoto)
{
    view.resize(320, 700);
    // isVisible() is true only if the ancestors are shown too, so without this the checks for
    // visible parts could not succeed.
    view.show();
    EXPECT_TRUE(view.showsEmptyState());
    EXPECT_TRUE(view.emptyState()->isVisible());
    EXPECT_FALSE(view.exportButton()->isVisible());
    EXPECT_FALSE(view.cards()->isVisible());

    view.setPhoto(photo());
    EXPECT_FALSE(view.showsEmptyState());
    EXPECT_FALSE(view.emptyState()->isVisible());
    EXPECT_TRUE(view.exportButton()->isVisible());
    EXPECT_TRUE(view.cards()->isVisible());
    // The export panel stays outside the scroll area, pinned below it.
    EXPECT_FALSE(view.scrollArea()->isAncestorOf(view.exportPanel()));

    // An empty optional takes the photo away again and must bring back the empty state.
    view.setPhoto(std::nullopt);
    EXPECT_TRUE(view.showsEmptyState());
    EXPECT_FALSE(view.exportButton()->isVisible());
}

TEST_F(InspectorViewTest, SummaryFollowsTheRecipeAndTheFormat)
{
    // The test hands the label no locale, unlike summary() above, so the guard fixes it for the
    // numbers in the text.
    Tessary::Test::LocaleGuard locale{QLocale(QStringLiteral("en_US"))};
    view.setPhoto(photo());
    // Separate from the fixture's recipe, which keeps its default width of 120. The 60 in the
    // label therefore comes from setRecipe().
    RenderRecipe shown;
    shown.borderWidth = 60;
    view.setRecipe(shown);
    EXPECT_EQ(view.summaryLabel()->text(),
              QStringLiteral("60 px frame · Border · Bottom Right; System 48 px · logo off · JPEG, sRGB"));
    // Only the settings change here, and the label must follow without another setRecipe().
    view.setExportSettings(ExportSettings{ExportFormat::heic, 0.9});
    EXPECT_TRUE(view.summaryLabel()->text().endsWith(QStringLiteral("HEIC, sRGB")));
    // Plain text the user may select and copy.
    EXPECT_EQ(view.summaryLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(view.summaryLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST_F(InspectorViewTest, ExportButtonRunsTheExportActionAndComesBackAfterAnExport)
{
    view.setPhoto(photo());
    // Needed for the click: with no photos to export the button is disabled, and click() does
    // nothing on a disabled button.
    view.setExportPhotoCount(1);
    view.exportButton()->click();
    // The signal is delivered directly within click(), so no event loop has to run first.
    EXPECT_EQ(exportActions, 1);
    view.setExporting(true);
    EXPECT_FALSE(view.exportButton()->isEnabled());
    // The count of 1 was kept during the export, so ending it is enough to enable the button.
    // Setting the count to 0 then disables it for the other reason.
    view.setExporting(false);
    EXPECT_TRUE(view.exportButton()->isEnabled());
    view.setExportPhotoCount(0);
    EXPECT_FALSE(view.exportButton()->isEnabled());
}

} // namespace
} // namespace Tessary
