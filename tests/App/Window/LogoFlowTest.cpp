// The window's logo operations: importing a PNG, TIFF or PDF into the managed store and the active
// recipe, replacing (which keeps the settings), removing (which keeps the file), the open panel's
// words, balanced access to the chosen file, and a file the store refuses.

#include "App/Window/LogoFlow.h"
#include "App/Window/ContentView.h"
#include "App/Window/WindowTestSupport.h"
#include "Features/Shell/Inspector/LogoCard.h"
#include "Features/Shell/Inspector/PositionPicker.h"
#include "Support/LogoFixtures.h"
#include "Support/ScopedDataHome.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace Tessary {
namespace {

namespace Support = Tessary::Test;
using namespace Qt::StringLiterals;
using Support::processEventsUntil;

// Both kinds of transparency are in this mark: a clear margin 8 pixels wide and, inside it, a
// block with alpha 160. The loops cover x from 8 to 55 and y from 8 to 23, so the block is 48 by
// 16 pixels.
QImage translucentMark()
{
    QImage image(64, 32, QImage::Format_ARGB32);
    // A QImage made from a size starts with undefined pixels, so the fill has to come before the
    // block is painted.
    image.fill(Qt::transparent);
    for (int y = 8; y < 24; ++y) {
        for (int x = 8; x < 56; ++x)
            image.setPixelColor(x, y, QColor(200, 30, 30, 160));
    }
    return image;
}

// Records the access to files that the window starts and stops; every start succeeds.
struct AccessRecord
{
    // Both lists keep repeats, so counting a URL shows a start or stop that happened twice as well
    // as one that never happened.
    QList<QUrl> started;
    QList<QUrl> stopped;
};

// Members are built in this order and destroyed in reverse, so the data home is there before the
// process objects and outlives them. The record belongs to the fixture, so it can still be read
// after the window has finished with a file.
class LogoFlowTest : public ::testing::Test
{
protected:
    Support::ScopedDataHome dataHome;
    Support::ProcessObjects process;
    AccessRecord access;

    // The two access callbacks capture the fixture, so a view must not outlive it. Each test keeps
    // its view in a local pointer, which is destroyed at the end of the test body, before the
    // fixture's members.
    std::unique_ptr<ContentView> makeView()
    {
        ContentView::Operations operations = Support::fakeOperations();
        operations.startAccess = [this](const QUrl &url) {
            access.started.append(url);
            return true;
        };
        operations.stopAccess = [this](const QUrl &url) { access.stopped.append(url); };
        auto view = std::make_unique<ContentView>(process.shared(), std::move(operations));
        view->resize(1280, 760);
        view->show();
        return view;
    }

    QString logosFolder() const { return dataHome.path(u"Kelvra/Logos"_s); }
    // Reads the folder anew on each call, sorted by name so that two listings can be compared
    // directly. A folder that does not exist yet gives an empty list.
    QStringList managedFiles() const { return QDir(logosFolder()).entryList(QDir::Files, QDir::Name); }

    // The file name matters beyond the path: its base name becomes the logo's display name, so
    // "Own.png" is later expected as "Own". The write is checked with EXPECT because a fatal
    // ASSERT cannot be used in a function that returns a value.
    QUrl pngLogo(const QString &name = u"Studio Mark.png"_s) const
    {
        const QUrl url = process.file(name);
        EXPECT_TRUE(Support::writeLogoPng(url.toLocalFile(), translucentMark()));
        return url;
    }

    // Imports the file through the panel and lets a raised alert show.
    void importThroughPanel(ContentView &view, const QUrl &file)
    {
        // The answer has to be queued before the import asks for it. With no answer queued the
        // panel counts as cancelled.
        process.dialogs.fileAnswers.append({file});
        view.logoFlow()->importLogo();
        // After a successful import the condition holds at once. After a refused one this waits
        // until the error has been presented, so callers can check the alerts right after this
        // helper.
        EXPECT_TRUE(processEventsUntil([&] { return !view.presentedError(); }));
    }
};

// The extension is the one expected on the managed copy, which may differ from the chosen file's:
// "Studio Mark.tif" has to be stored with ".tiff".
struct ImportCase
{
    const char *name;
    const char *fileName;
    const char *extension;
};

// GoogleTest finds this function through the type's own namespace, so it has to stay beside
// ImportCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ImportCase &row, std::ostream *out)
{
    *out << row.name;
}

// The parameter interface is added to the existing fixture instead of deriving from TestWithParam,
// which would bring in a second Test base.
class LogoImportTest
    : public LogoFlowTest
    , public ::testing::WithParamInterface<ImportCase>
{ };

TEST_P(LogoImportTest, AnImportCopiesTheFileIntoTheStoreAndAddsALogoWithTheDefaults)
{
    const ImportCase &row = GetParam();
    ASSERT_TRUE(dataHome.isValid());
    const QUrl file = process.file(QString::fromLatin1(row.fileName));
    const QString extension = QString::fromLatin1(row.extension);
    // The expected extension also selects the fixture writer. The last branch takes every other
    // value, so a case for a further format needs its own branch or it would be given PDF content.
    if (extension == u"png"_s)
        ASSERT_TRUE(Support::writeLogoPng(file.toLocalFile(), translucentMark()));
    else if (extension == u"tiff"_s)
        ASSERT_TRUE(Support::writeLogoTiff(file.toLocalFile(), translucentMark()));
    else
        ASSERT_TRUE(Support::writeLogoPdf(file.toLocalFile(), QSizeF(120, 60), QColor(20, 90, 200)));
    auto view = makeView();

    importThroughPanel(*view, file);

    ASSERT_EQ(process.dialogs.panels.size(), 1);
    const OpenPanelRequest &panel = process.dialogs.panels.first().request;
    EXPECT_FALSE(process.dialogs.panels.first().choosesFolder);
    EXPECT_EQ(panel.title, u"Import Logo"_s);
    EXPECT_EQ(panel.prompt, u"Import"_s);
    EXPECT_FALSE(panel.allowsMultipleSelection);
    // The filters are joined first, so the check does not depend on how the patterns are spread
    // over the entries.
    for (const char *pattern : {"*.png", "*.tif", "*.tiff", "*.pdf"})
        EXPECT_TRUE(panel.nameFilters.join(u' ').contains(QString::fromLatin1(pattern))) << pattern;
    EXPECT_FALSE(panel.nameFilters.join(u' ').contains(u"*.svg"_s));
    EXPECT_TRUE(process.dialogs.alerts.isEmpty());

    const std::optional<LogoConfiguration> logo = view->session().activeRecipe().logo;
    ASSERT_TRUE(logo.has_value());
    EXPECT_EQ(logo->asset.displayName, QFileInfo(file.toLocalFile()).completeBaseName());
    // Comparing whole lists proves two things at once: the store holds exactly one file, and it is
    // the one the recipe names.
    EXPECT_EQ(managedFiles(), QStringList{logo->asset.managedFilename});
    EXPECT_TRUE(logo->asset.managedFilename.endsWith(u'.' + extension));
    // Only the asset is taken from the result, since its managed name is chosen during the import.
    // The other settings are written out, so a changed default fails here instead of being
    // compared with itself.
    LogoConfiguration expected{.asset = logo->asset};
    expected.isEnabled = true;
    expected.position = CaptionPosition::imageBottomRight;
    expected.widthPercent = 18;
    expected.horizontalPadding = 30;
    expected.verticalPadding = 30;
    expected.opacity = 1;
    EXPECT_EQ(*logo, expected);
    // No photo has been imported, and the batch recipe must carry the same logo as the active one.
    EXPECT_EQ(view->session().batchRecipe().logo, logo);

    // The access to the chosen file was started once and stopped once.
    EXPECT_EQ(access.started.count(file), 1);
    EXPECT_EQ(access.stopped.count(file), 1);
}

const ImportCase importCases[] = {
    {"PngWithAlpha", "Studio Mark.png", "png"},
    {"Tiff", "Studio Mark.tif", "tiff"},
    {"Pdf", "Studio Mark.pdf", "pdf"},
};

// The row's name becomes the end of the test's name, as in "/Tiff". GoogleTest accepts only
// letters, digits and underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(Formats, LogoImportTest, ::testing::ValuesIn(importCases),
                         [](const ::testing::TestParamInfo<ImportCase> &param) { return param.param.name; });

TEST_F(LogoFlowTest, ReplacingKeepsEverySettingAndTheOldFile)
{
    auto view = makeView();
    importThroughPanel(*view, pngLogo());
    RenderRecipe recipe = view->session().activeRecipe();
    ASSERT_TRUE(recipe.logo);
    const QString firstFile = recipe.logo->asset.managedFilename;
    // Each value differs from what an import sets, for example 40 against 18 for the width, so a
    // replacement that fell back to the defaults would show. The two paddings also differ from
    // each other, which would reveal a swap.
    recipe.logo->isEnabled = false;
    recipe.logo->position = CaptionPosition::borderTopLeft;
    recipe.logo->widthPercent = 40;
    recipe.logo->horizontalPadding = 12;
    recipe.logo->verticalPadding = 7;
    recipe.logo->opacity = 0.5;
    view->session().applyRecipe(recipe);

    // This is the same call as for a first import. The logo already in the active recipe is what
    // turns the panel's words into "Replace".
    importThroughPanel(*view, pngLogo(u"Second Mark.png"_s));
    ASSERT_EQ(process.dialogs.panels.size(), 2);
    EXPECT_EQ(process.dialogs.panels.last().request.title, u"Replace Logo"_s);
    EXPECT_EQ(process.dialogs.panels.last().request.prompt, u"Replace"_s);

    const std::optional<LogoConfiguration> logo = view->session().activeRecipe().logo;
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->asset.displayName, u"Second Mark"_s);
    EXPECT_NE(logo->asset.managedFilename, firstFile);
    // Starts from the edited settings and takes over only the new asset, so any other field that
    // changed breaks the equality.
    LogoConfiguration expected = *recipe.logo;
    expected.asset = logo->asset;
    EXPECT_EQ(*logo, expected);
    EXPECT_EQ(managedFiles().size(), 2);
    EXPECT_TRUE(managedFiles().contains(firstFile));
}

TEST_F(LogoFlowTest, RemovingTakesTheLogoOutAndKeepsItsFile)
{
    auto view = makeView();
    importThroughPanel(*view, pngLogo());
    // The name is read before the removal, because afterwards the recipe no longer holds it.
    const QString managed = view->session().activeRecipe().logo->asset.managedFilename;

    view->logoFlow()->removeLogo();
    EXPECT_FALSE(view->session().activeRecipe().logo.has_value());
    EXPECT_EQ(managedFiles(), QStringList{managed});
}

TEST_F(LogoFlowTest, InTheSelectedPhotoScopeOnlyThatPhotosRecipeChanges)
{
    auto view = makeView();
    ASSERT_TRUE(Support::importAndWait(*view, {process.file(u"a.jpg"_s), process.file(u"b.jpg"_s)}));
    // The scope is still the batch here, so this logo goes into the batch recipe. After the switch
    // below, activeRecipe() means the selected photo's recipe while batchRecipe() still reaches
    // the shared one.
    importThroughPanel(*view, pngLogo());
    ASSERT_TRUE(view->session().batchRecipe().logo);
    view->session().setScope(RecipeScope::selected);

    view->logoFlow()->removeLogo();
    EXPECT_FALSE(view->session().activeRecipe().logo);
    EXPECT_TRUE(view->session().batchRecipe().logo);

    importThroughPanel(*view, pngLogo(u"Own.png"_s));
    EXPECT_EQ(view->session().activeRecipe().logo->asset.displayName, u"Own"_s);
    EXPECT_EQ(view->session().batchRecipe().logo->asset.displayName, u"Studio Mark"_s);
}

TEST_F(LogoFlowTest, ACancelledPanelChangesNothingAndRaisesNothing)
{
    auto view = makeView();
    const RenderRecipe before = view->session().activeRecipe();
    // No file answer is queued, so the panel returns without a choice.
    view->logoFlow()->importLogo();
    ASSERT_EQ(process.dialogs.panels.size(), 1);
    EXPECT_TRUE(processEventsUntil([&] { return !view->presentedError(); }));
    EXPECT_TRUE(process.dialogs.alerts.isEmpty());
    EXPECT_EQ(view->session().activeRecipe(), before);
    // Access is tied to a chosen file, so a cancelled panel must not start any.
    EXPECT_TRUE(access.started.isEmpty());
}

TEST_F(LogoFlowTest, AFileThatCannotBeReadRaisesTheStoresMessageAndChangesNothing)
{
    auto view = makeView();
    // A first successful import gives the recipe a logo and the store a file, so the comparisons
    // below would notice either being lost.
    importThroughPanel(*view, pngLogo());
    const RenderRecipe before = view->session().activeRecipe();
    const QStringList filesBefore = managedFiles();
    const QUrl broken = process.file(u"Broken.png"_s);
    // The file begins with a PNG header for 64 by 32 pixels and goes on with text. It therefore
    // looks like a PNG at its start and fails only when decoded, which is the message expected
    // below.
    QByteArray bytes = Support::logoPngHeader(64, 32);
    bytes.append("and then nothing that decodes");
    ASSERT_TRUE(Support::writeLogoBytes(broken.toLocalFile(), bytes));

    importThroughPanel(*view, broken);

    ASSERT_EQ(process.dialogs.alertTitles(), QStringList{u"Couldn’t Import Logo"_s});
    EXPECT_EQ(process.dialogs.alerts.first().message,
              u"The logo file could not be decoded.\n\nOpen the asset in an image editor and export a fresh copy."_s);
    EXPECT_EQ(process.dialogs.alerts.first().buttons, QStringList{u"OK"_s});
    EXPECT_EQ(view->session().activeRecipe(), before);
    EXPECT_EQ(managedFiles(), filesBefore);
    EXPECT_EQ(access.started.count(broken), 1);
    // The stop has to happen on the failing path too, not only after a successful copy.
    EXPECT_EQ(access.stopped.count(broken), 1);
}

TEST_F(LogoFlowTest, TheInspectorsLogoCardImportsMovesAndRemovesThroughTheWindow)
{
    auto view = makeView();
    ASSERT_TRUE(Support::importAndWait(*view, {process.file(u"a.jpg"_s), process.file(u"b.jpg"_s)}));
    auto *card = view->findChild<LogoCard *>(u"logoCard"_s);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return card->isVisible(); }));
    ASSERT_FALSE(card->showsLogoRows());

    process.dialogs.fileAnswers.append({pngLogo()});
    // The queued answer is used within the click itself, so the card can be checked without
    // waiting.
    QTest::mouseClick(card->importButton(), Qt::LeftButton);
    ASSERT_TRUE(card->showsLogoRows());
    EXPECT_EQ(card->assetLabel()->accessibleName(), u"Studio Mark"_s);
    EXPECT_TRUE(view->session().batchRecipe().logo.has_value());

    // In the "Selected Photo" scope the card edits that photo's own recipe.
    view->session().setScope(RecipeScope::selected);
    PositionPicker *anchor = card->anchorPicker();
    // The signal is emitted directly in place of a choice made by hand, and rowOf() turns the
    // position into the row that the picker would report.
    emit anchor->activated(anchor->rowOf(CaptionPosition::borderTopLeft));
    card->showLogoToggle()->click();
    EXPECT_EQ(view->session().activeRecipe().logo->position, CaptionPosition::borderTopLeft);
    EXPECT_FALSE(view->session().activeRecipe().logo->isEnabled);
    EXPECT_EQ(view->session().batchRecipe().logo->position, CaptionPosition::imageBottomRight);
    EXPECT_TRUE(view->session().batchRecipe().logo->isEnabled);

    QTest::mouseClick(card->removeButton(), Qt::LeftButton);
    EXPECT_FALSE(card->showsLogoRows());
    EXPECT_FALSE(view->session().activeRecipe().logo.has_value());
    EXPECT_TRUE(view->session().batchRecipe().logo.has_value());
    // Going back to the batch scope must bring the rows back, because the removal touched only the
    // photo's own recipe.
    view->session().setScope(RecipeScope::batch);
    EXPECT_TRUE(card->showsLogoRows());
}

} // namespace
} // namespace Tessary
