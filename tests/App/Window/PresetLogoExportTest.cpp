// A whole session through the window, on real files: two photos, a logo imported into the
// managed store and placed, the settings saved as a preset, everything changed, the preset
// applied again and the photos exported: each framed file shows the logo where the preset put it.

#include "App/Window/ContentView.h"
#include "App/Window/ExportFlow.h"
#include "App/Window/LogoFlow.h"
#include "App/Window/PresetFlow.h"
#include "App/Window/WindowTestSupport.h"
#include "Features/Batch/BatchExportReportSheet.h"
#include "Support/ImageFileReadBack.h"
#include "Support/ImageFixtures.h"
#include "Support/LogoFixtures.h"
#include "Support/PixelProbe.h"
#include "Support/ScopedDataHome.h"

#include <QDir>

#include <gtest/gtest.h>

namespace Tessary {
namespace {

namespace Support = Tessary::Test;
using namespace Qt::StringLiterals;
using Support::processEventsUntil;

constexpr int photoWidth = 400;
constexpr int photoHeight = 300;
constexpr int border = 20;
constexpr Support::Rgba grey{128, 128, 128, 255};
constexpr Support::Rgba red{230, 20, 20, 255};

TEST(PresetLogoExportTest, AnAppliedPresetExportsItsLogoAtItsAnchor)
{
    Support::ScopedDataHome dataHome;
    ASSERT_TRUE(dataHome.isValid());
    Support::ProcessObjects process;
    const QDir folder(process.folder.path());
    ASSERT_TRUE(folder.mkpath(u"Photos"_s));
    ASSERT_TRUE(folder.mkpath(u"Out"_s));
    for (const QString &name : {u"First.png"_s, u"Second.png"_s})
        ASSERT_TRUE(Support::writePng(folder.filePath(u"Photos/"_s + name),
                                      Support::filledImage(photoWidth, photoHeight, grey)));
    const QString logoPath = folder.filePath(u"Mark.png"_s);
    ASSERT_TRUE(Support::writeLogoPng(logoPath, Support::makeSolidImage(80, 40, QColor(red[0], red[1], red[2]))));

    ContentView::Operations operations;
    operations.renderPreview = &Support::passThroughRender;
    ContentView view(process.shared(), std::move(operations));
    view.resize(1280, 760);
    view.show();
    ASSERT_TRUE(Support::importAndWait(view, {QUrl::fromLocalFile(folder.filePath(u"Photos"_s))}));
    ASSERT_EQ(view.session().includedPhotos().size(), 2);

    // A logo at the image's top left, a quarter of the photo wide, 10 px in; no caption.
    process.dialogs.fileAnswers.append({QUrl::fromLocalFile(logoPath)});
    view.logoFlow()->importLogo();
    RenderRecipe recipe = view.session().activeRecipe();
    ASSERT_TRUE(recipe.logo.has_value());
    recipe.borderWidth = border;
    recipe.borderColor = RGBAColor::white();
    recipe.captionEnabled = false;
    recipe.logo->position = CaptionPosition::imageTopLeft;
    recipe.logo->widthPercent = 25;
    recipe.logo->horizontalPadding = 10;
    recipe.logo->verticalPadding = 10;
    view.session().applyRecipe(recipe);
    ExportSettings settings = view.exportSession().settings();
    settings.format = ExportFormat::png;
    view.exportSession().setSettings(settings);
    process.dialogs.promptAnswers.append(u"Top Left Mark"_s);
    view.presetFlow()->saveCurrentPreset();
    ASSERT_EQ(process.presetLibrary.presets().size(), 1);

    // Everything else, then the preset back.
    view.logoFlow()->removeLogo();
    RenderRecipe other = view.session().activeRecipe();
    other.borderWidth = 90;
    other.captionEnabled = true;
    view.session().applyRecipe(other);
    settings.format = ExportFormat::jpeg;
    view.exportSession().setSettings(settings);
    view.presetFlow()->applyPreset(process.presetLibrary.presets().first().id);
    ASSERT_EQ(view.session().activeRecipe().logo, recipe.logo);
    ASSERT_EQ(view.exportSession().settings().format, ExportFormat::png);

    BatchExportConfiguration configuration = view.exportSession().configuration();
    configuration.chosenFolder = QUrl::fromLocalFile(folder.filePath(u"Out"_s));
    view.exportSession().setConfiguration(configuration);
    view.exportFlow()->setFolderOpener([](const QUrl &) {});
    view.exportFlow()->startExport();
    ASSERT_TRUE(processEventsUntil([&] { return view.exportFlow()->reportSheet() != nullptr; }));
    EXPECT_EQ(view.exportFlow()->reportSheet()->report().exported, 2);

    // The logo: 100 px wide (a quarter of 400), 50 high, 10 px inside the photo's top-left corner.
    const QRect photoArea(border, border, photoWidth, photoHeight);
    const QRect logoArea(border + 10, border + 10, 100, 50);
    for (const QString &name : {u"First_framed.png"_s, u"Second_framed.png"_s}) {
        SCOPED_TRACE(name.toStdString());
        const Support::ImageFileReadBack written = Support::readPngFile(folder.filePath(u"Out/"_s + name));
        ASSERT_TRUE(written.error.isEmpty()) << written.error.toStdString();
        ASSERT_EQ(written.image.size(), QSize(photoWidth + 2 * border, photoHeight + 2 * border));
        EXPECT_EQ(Support::boundsOfPixelsUnlike(written.image, photoArea, grey, 8), logoArea);
        const Support::Rgba centre = Support::rgbaAt(written.image, logoArea.center().x(), logoArea.center().y());
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(centre[channel], red[channel], 3) << channel;
        // The frame around the photo stays white.
        EXPECT_EQ(Support::rgbaAt(written.image, 2, 2), (Support::Rgba{255, 255, 255, 255}));
    }
    view.stopAllAccess();
}

} // namespace
} // namespace Tessary
