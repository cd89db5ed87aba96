// The preset manager: its summary line, its states (empty, a warning, a list), the selection
// rules as the library changes under it, and its buttons handing the selected id to the window.

#include "Features/Presets/PresetManagerView.h"
#include "Features/Presets/PresetRow.h"
#include "Persistence/PresetLibrary.h"
#include "Shared/UI/EmptyStateView.h"
#include "Shared/UI/WrappingLabel.h"
#include "Support/LocaleGuard.h"
#include "Support/QtTestPrinting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace Tessary {
namespace {

using namespace Qt::StringLiterals;

// Makes a logo with a new id on each call. Only a reference to an asset is filled in; no image
// file is written for it.
LogoConfiguration someLogo(bool enabled)
{
    LogoConfiguration logo;
    logo.asset = LogoAssetReference{QUuid::createUuid(), u"Mark"_s, u"mark.png"_s};
    logo.isEnabled = enabled;
    return logo;
}

// One payload, the locale to read it in and the summary line expected for it.
struct SummaryCase
{
    const char *name;
    const char *locale;
    BorderUnit unit;
    double width;
    bool caption;
    // Has three states: empty for no logo at all, false for a logo that is switched off, true for
    // one in use.
    std::optional<bool> logoEnabled;
    ExportFormat format;
    const char *expected;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of SummaryCase. A
// failure then prints the row's name and not the bytes of the struct.
void PrintTo(const SummaryCase &row, std::ostream *out)
{
    *out << row.name;
}

class PresetSummaryTest : public ::testing::TestWithParam<SummaryCase>
{ };

// Checks each row twice: on the static functions that turn a payload into text and a symbol name,
// and on a row widget built from a preset with that payload.
TEST_P(PresetSummaryTest, ReadsWidthUnitCaptionLogoAndFormat)
{
    const SummaryCase &row = GetParam();
    // Has to be in place before the summary is made, because the number follows the locale: 2.5
    // reads "2.5" in en_US and "2,5" in de_DE.
    const Tessary::Test::LocaleGuard locale{QLocale(QString::fromLatin1(row.locale))};
    PresetPayload payload;
    payload.borderUnit = row.unit;
    payload.borderWidth = row.width;
    payload.captionEnabled = row.caption;
    if (row.logoEnabled)
        payload.logo = someLogo(*row.logoEnabled);
    payload.exportFormat = row.format;

    EXPECT_EQ(PresetRow::payloadSummary(payload), QString::fromUtf8(row.expected));
    // A logo that is switched off still counts as a logo.
    EXPECT_EQ(PresetRow::systemImage(payload), row.logoEnabled ? u"photo.badge.checkmark"_s : u"photo.on.rectangle"_s);

    // The name looks like markup on purpose. A label that guessed its format would take it for
    // rich text and show a bold word without the tags; it has to appear letter by letter.
    PhotoPreset preset{QUuid::createUuid(), u"<b>Bold</b> & plain"_s, payload, {}, {}};
    const PresetRow shown(preset);
    EXPECT_EQ(shown.summaryLabel()->text(), QString::fromUtf8(row.expected));
    EXPECT_EQ(shown.nameLabel()->text(), u"<b>Bold</b> & plain"_s);
    EXPECT_EQ(shown.nameLabel()->textFormat(), Qt::PlainText);
}

// Pixels are shown without decimals and percent with at most one, and ties go to the even digit:
// 12.6 becomes 13, but 12.5 becomes 12 and 0.25 becomes 0.2. Both ties are exact in binary, so
// they test the rounding rule and not an error in the number. The German pixel row adds the group
// separator, 1500 as "1.500".
const SummaryCase summaryCases[] = {
    {"PixelsCaptionNoLogoJpeg", "en_US", BorderUnit::pixels, 120, true, std::nullopt, ExportFormat::jpeg,
     "120 px · caption · no logo · JPEG"},
    {"PercentNoCaptionLogoPng", "en_US", BorderUnit::percent, 2.5, false, true, ExportFormat::png,
     "2.5 % · no caption · logo · PNG"},
    {"PercentInGerman", "de_DE", BorderUnit::percent, 2.5, false, true, ExportFormat::png,
     "2,5 % · no caption · logo · PNG"},
    {"PixelsRoundToWhole", "en_US", BorderUnit::pixels, 12.6, true, std::nullopt, ExportFormat::tiff,
     "13 px · caption · no logo · TIFF"},
    {"PixelsTieToEven", "en_US", BorderUnit::pixels, 12.5, true, std::nullopt, ExportFormat::heic,
     "12 px · caption · no logo · HEIC"},
    {"PercentTieToEven", "en_US", BorderUnit::percent, 0.25, true, std::nullopt, ExportFormat::jpeg,
     "0.2 % · caption · no logo · JPEG"},
    {"SwitchedOffLogoStillReadsLogo", "en_US", BorderUnit::pixels, 0, true, false, ExportFormat::jpeg,
     "0 px · caption · logo · JPEG"},
    {"GroupingInGerman", "de_DE", BorderUnit::pixels, 1500, true, std::nullopt, ExportFormat::jpeg,
     "1.500 px · caption · no logo · JPEG"},
};

INSTANTIATE_TEST_SUITE_P(Summaries, PresetSummaryTest, ::testing::ValuesIn(summaryCases),
                         [](const ::testing::TestParamInfo<SummaryCase> &param) { return param.param.name; });

// Gives each test its own preset file in a temporary directory, and a view whose requests are
// written down as text in calls. Tests create the library before the view, so the view is
// destroyed first.
class PresetManagerViewTest : public ::testing::Test
{
protected:
    // Only names the file. Unless writeFile ran before, a library made for this path starts with
    // no file there.
    QString filePath() const { return QDir(m_dir.path()).filePath(u"presets.json"_s); }

    std::unique_ptr<PresetLibrary> makeLibrary() const
    {
        return std::make_unique<PresetLibrary>(QUrl::fromLocalFile(filePath()));
    }

    // Connects the view's request signals to calls and shows the view. An entry is the action and
    // the preset's name, such as "apply Travel"; the save request carries no id and is plain
    // "save". The library is kept by pointer for the name lookup, so it has to outlive the view.
    std::unique_ptr<PresetManagerView> makeView(PresetLibrary &library)
    {
        auto view = std::make_unique<PresetManagerView>(library);
        PresetManagerView *shown = view.get();
        QObject::connect(shown, &PresetManagerView::saveCurrentRequested, [this] { calls.append(u"save"_s); });
        QObject::connect(shown, &PresetManagerView::applyRequested,
                         [this](const QUuid &id) { calls.append(u"apply "_s + nameOf(id)); });
        QObject::connect(shown, &PresetManagerView::renameRequested,
                         [this](const QUuid &id) { calls.append(u"rename "_s + nameOf(id)); });
        QObject::connect(shown, &PresetManagerView::duplicateRequested,
                         [this](const QUuid &id) { calls.append(u"duplicate "_s + nameOf(id)); });
        QObject::connect(shown, &PresetManagerView::deleteRequested,
                         [this](const QUuid &id) { calls.append(u"delete "_s + nameOf(id)); });
        m_library = &library;
        view->show();
        return view;
    }

    // Looks the name up when the signal arrives, in the library given to makeView, which must have
    // run before. An id the library doesn't hold gives "?", so a wrong id shows up in the compared
    // list.
    QString nameOf(const QUuid &id) const
    {
        for (const PhotoPreset &preset : m_library->presets()) {
            if (preset.id == id)
                return preset.name;
        }
        return u"?"_s;
    }

    // Gives nothing both when the view has no selection and when the selected id is not in the
    // library; a stale selection therefore fails a comparison with a name.
    static std::optional<QString> selectedName(const PresetManagerView &view, const PresetLibrary &library)
    {
        for (const PhotoPreset &preset : library.presets()) {
            if (view.selection() == preset.id)
                return preset.name;
        }
        return std::nullopt;
    }

    // Reads the names from the row widgets and not from the library, so it checks what the list
    // shows and in which order. An item without a preset row adds an empty string, which keeps the
    // number of entries equal to the number of items.
    static QStringList listedNames(const PresetManagerView &view)
    {
        QStringList names;
        for (int index = 0; index < view.list()->count(); ++index) {
            auto *row = qobject_cast<PresetRow *>(view.list()->itemWidget(view.list()->item(index)));
            names.append(row != nullptr ? row->nameLabel()->text() : QString());
        }
        return names;
    }

    // Must run before makeLibrary for the library to find the bytes. The file is closed when the
    // function returns, which puts the content on disk. ASSERT_TRUE leaves only this function, so
    // the test itself goes on after a failure.
    void writeFile(const QByteArray &bytes) const
    {
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Removes the directory and the preset file in it when the fixture is destroyed, after the
    // library and view local to the test.
    QTemporaryDir m_dir;
    PresetLibrary *m_library = nullptr;
    QStringList calls;
};

// Without presets there is nothing to act on, but saving the current settings has to stay
// possible, since that is how the first preset comes about.
TEST_F(PresetManagerViewTest, AnEmptyLibraryShowsTheEmptyStateAndOnlySaveIsEnabled)
{
    auto library = makeLibrary();
    auto view = makeView(*library);
    view->prepareForOpening();

    EXPECT_EQ(view->size(), QSize(440, 350));
    EXPECT_FALSE(view->banner()->isVisible());
    EXPECT_TRUE(view->emptyState()->isVisible());
    EXPECT_EQ(view->emptyState()->title(), u"No Presets"_s);
    EXPECT_EQ(view->emptyState()->message(),
              u"Save the current frame, caption, logo, and export settings for reuse."_s);
    EXPECT_GE(view->emptyState()->height(), 205);
    EXPECT_FALSE(view->list()->isVisible());
    EXPECT_FALSE(view->actionRow()->isEnabled());
    EXPECT_TRUE(view->saveCurrentButton()->isEnabled());
    EXPECT_EQ(view->saveCurrentButton()->text(), u"Save Current…"_s);
    EXPECT_EQ(view->selection(), std::nullopt);

    QTest::mouseClick(view->saveCurrentButton(), Qt::LeftButton);
    // Apply is clicked with nothing selected and must add no entry, so calls holds the one save.
    QTest::mouseClick(view->applyButton(), Qt::LeftButton);
    EXPECT_EQ(calls, QStringList{u"save"_s});
}

TEST_F(PresetManagerViewTest, AnUnreadableFileShowsTheLibrarysMessageWrappedAboveTheEmptyState)
{
    // Not valid JSON: the text after the brace is unquoted and the object is never closed.
    writeFile("{ this is not a preset file");
    auto library = makeLibrary();
    // Stops the test here if there is no message, because the optional is dereferenced below.
    ASSERT_TRUE(library->loadErrorMessage().has_value());
    auto view = makeView(*library);
    view->prepareForOpening();

    const QString message = *library->loadErrorMessage();
    EXPECT_TRUE(view->banner()->isVisible());
    EXPECT_EQ(view->bannerText()->text(), message);
    EXPECT_EQ(view->bannerText()->textFormat(), Qt::PlainText);
    EXPECT_EQ(view->banner()->accessibleName(), u"Preset library warning: "_s + message);
    // The bottom of a QRect is its last row of pixels, so a strictly smaller value means that the
    // banner and the empty state do not overlap.
    EXPECT_LT(view->banner()->geometry().bottom(), view->emptyState()->geometry().top());
    EXPECT_TRUE(view->emptyState()->isVisible());
    EXPECT_FALSE(view->actionRow()->isEnabled());
    EXPECT_TRUE(view->saveCurrentButton()->isEnabled());

    // The whole message fits in the banner's width on as many lines as it needs.
    const QFontMetrics metrics(view->bannerText()->font());
    // Measures the message wrapped to the label's real width, in a box so tall that the height
    // cannot limit the result.
    const QRect needed
        = metrics.boundingRect(QRect(0, 0, view->bannerText()->width(), 10'000), Qt::TextWordWrap, message);
    EXPECT_GE(view->bannerText()->height(), needed.height());
    EXPECT_LE(view->banner()->geometry().right(), view->width());
    // Whether the message needs a second line depends on the font, so more than one line of height
    // is demanded only where the text is wider than the label.
    if (metrics.horizontalAdvance(message) > view->bannerText()->width()) {
        EXPECT_GT(view->bannerText()->height(), metrics.height());
    }
}

// The presets are saved out of order, so the list can only match if it is sorted by name: Travel,
// Alpine, Moody are shown as Alpine, Moody, Travel.
TEST_F(PresetManagerViewTest, OpeningSelectsTheFirstPresetAndTheButtonsActOnTheSelection)
{
    auto library = makeLibrary();
    library->save(u"Travel"_s, PresetPayload());
    library->save(u"Alpine"_s, PresetPayload());
    library->save(u"Moody"_s, PresetPayload());
    auto view = makeView(*library);
    // Building and showing the view selects nothing, even with presets in the library; the
    // selection comes with prepareForOpening.
    EXPECT_EQ(view->selection(), std::nullopt);

    view->prepareForOpening();
    EXPECT_EQ(listedNames(*view), QStringList({u"Alpine"_s, u"Moody"_s, u"Travel"_s}));
    EXPECT_EQ(selectedName(*view, *library), u"Alpine"_s);
    EXPECT_TRUE(view->list()->item(0)->isSelected());
    EXPECT_TRUE(view->actionRow()->isEnabled());

    // A click on a row selects its preset.
    QListWidget *list = view->list();
    // Item rectangles are in the coordinates of the viewport, so the click goes there and not to
    // the list itself. Item 2 is Travel, the last in the sorted order.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(selectedName(*view, *library), u"Travel"_s);

    // The requests are only written down and nothing carries them out, so the library stays as it
    // is and all four clicks name Travel, even the one on delete.
    for (QPushButton *button :
         {view->applyButton(), view->renameButton(), view->duplicateButton(), view->deleteButton()})
        QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(calls, QStringList({u"apply Travel"_s, u"rename Travel"_s, u"duplicate Travel"_s, u"delete Travel"_s}));

    // A later opening starts from the first preset again.
    view->prepareForOpening();
    EXPECT_EQ(selectedName(*view, *library), u"Alpine"_s);
}

// Runs one view through a chain of library changes, each step starting from the selection the last
// one left. The selection is held by id, so it survives new names and new neighbours, and falls
// back to the first preset when its own is deleted. The closing loop deletes from a copy of the
// list, because each deletion changes the one being read.
TEST_F(PresetManagerViewTest, TheSelectionFollowsTheLibrarysChanges)
{
    auto library = makeLibrary();
    auto view = makeView(*library);
    view->prepareForOpening();

    // The first preset saved into an empty library is selected.
    const PhotoPreset travel = library->save(u"Travel"_s, PresetPayload());
    EXPECT_EQ(view->selection(), travel.id);
    EXPECT_TRUE(view->actionRow()->isEnabled());
    EXPECT_FALSE(view->emptyState()->isVisible());

    // Saving another keeps the selection.
    const PhotoPreset alpine = library->save(u"Alpine"_s, PresetPayload());
    EXPECT_EQ(view->selection(), travel.id);
    EXPECT_EQ(listedNames(*view), QStringList({u"Alpine"_s, u"Travel"_s}));

    // A rename that moves the preset in the order keeps it selected at its new place.
    library->rename(travel.id, u"Autumn"_s);
    EXPECT_EQ(listedNames(*view), QStringList({u"Alpine"_s, u"Autumn"_s}));
    EXPECT_EQ(view->selection(), travel.id);
    EXPECT_TRUE(view->list()->item(1)->isSelected());

    // Duplicating keeps the copied preset selected.
    library->duplicate(travel.id);
    EXPECT_EQ(listedNames(*view), QStringList({u"Alpine"_s, u"Autumn"_s, u"Autumn Copy"_s}));
    EXPECT_EQ(view->selection(), travel.id);

    // Deleting the selected preset selects the first of the rest.
    library->deletePreset(travel.id);
    // Alpine and Autumn Copy are left at this point, and Alpine is the first of them.
    EXPECT_EQ(view->selection(), alpine.id);

    // With the selection cleared, a change that leaves the ids as they were selects nothing.
    view->setSelection(std::nullopt);
    // Renames the preset to the name it already has, so neither the ids nor the order change.
    // Falling back to the first preset here would undo a selection cleared on purpose.
    library->rename(alpine.id, u"Alpine"_s);
    EXPECT_EQ(view->selection(), std::nullopt);
    EXPECT_FALSE(view->actionRow()->isEnabled());

    // Deleting the rest leaves nothing selected and shows the empty state.
    for (const PhotoPreset &preset : QList<PhotoPreset>(library->presets()))
        library->deletePreset(preset.id);
    EXPECT_EQ(view->selection(), std::nullopt);
    EXPECT_FALSE(view->actionRow()->isEnabled());
    EXPECT_TRUE(view->emptyState()->isVisible());
    EXPECT_FALSE(view->list()->isVisible());
}

// Long names are shown whole, wrapped within the row (inside a word too long for a line), so two
// names that differ only near their ends can be told apart; the summary stays on one line.
TEST_F(PresetManagerViewTest, ALongNameWrapsWhollyWithinItsRowAndTheSummaryStaysOneLine)
{
    const QString setA = u"Wedding at the Harbour Warehouse, evening light, second shooter, warm white frame, set A"_s;
    const QString setB = u"Wedding at the Harbour Warehouse, evening light, second shooter, warm white frame, set B"_s;
    const QString oneWord = u"Harbourwarehouseweddingeveninglightsecondshooterwarmwhiteframewithlogoversiontwo"_s;
    // The two names differ only in the last of 88 characters, so cutting either one short would
    // make them look alike.
    ASSERT_EQ(setA.size(), 88);
    auto library = makeLibrary();
    library->save(setA, PresetPayload());
    library->save(setB, PresetPayload());
    library->save(oneWord, PresetPayload());
    library->save(u"Alpine"_s, PresetPayload());
    auto view = makeView(*library);
    // The checks below measure real geometry, so the view has to be on screen and its pending
    // layout events handled first. The list is then laid out at once, before any row is measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QCoreApplication::processEvents();
    QListWidget *list = view->list();
    list->doItemsLayout();

    // Finds a row by the name in its preset, not by the label's text, so the text can be checked
    // separately. Returns null if no row has the name.
    const auto rowNamed = [list](const QString &name) -> PresetRow * {
        for (int index = 0; index < list->count(); ++index) {
            auto *row = qobject_cast<PresetRow *>(list->itemWidget(list->item(index)));
            if (row != nullptr && row->preset().name == name)
                return row;
        }
        return nullptr;
    };
    // Its short name gives the height of an ordinary row, which the wrapped rows have to exceed.
    const PresetRow *shortRow = rowNamed(u"Alpine"_s);
    ASSERT_NE(shortRow, nullptr);
    const QRect viewport = list->viewport()->rect();
    QStringList lastLines;
    for (const QString &name : {setA, setB, oneWord}) {
        // Adds the name to any failure inside the loop, which otherwise would not tell which of
        // the three rows it came from.
        SCOPED_TRACE(name.toStdString());
        const PresetRow *row = rowNamed(name);
        ASSERT_NE(row, nullptr);
        const WrappingLabel *label = row->nameLabel();
        EXPECT_EQ(label->text(), name);
        // The row's rectangle is moved into the viewport's coordinates, so a row reaching past the
        // right edge, where it would need scrolling sideways, fails.
        EXPECT_LE(QRect(row->mapTo(list->viewport(), QPoint(0, 0)), row->size()).right(), viewport.right());
        EXPECT_TRUE(row->rect().contains(QRect(label->mapTo(row, QPoint(0, 0)), label->size())));

        // Every character laid out, in order, on lines within the label's width and height.
        const QList<WrappingLabel::Line> lines = label->lines();
        ASSERT_GT(lines.size(), 1);
        QString laidOut;
        for (const WrappingLabel::Line &line : lines) {
            // Line widths are fractional and the label's width is a whole number, so half a pixel
            // of rounding is allowed.
            EXPECT_LE(line.width, label->contentsRect().width() + 0.5);
            laidOut += name.mid(line.start, line.length);
        }
        // The pieces joined must give the name exactly, so no character may be dropped or laid out
        // twice, including the spaces where lines break.
        EXPECT_EQ(laidOut, name);
        EXPECT_GE(label->height(), int(lines.size()) * label->fontMetrics().lineSpacing());
        // Kept for the check after the loop, in the order of the names: setA, setB, oneWord.
        lastLines.append(name.mid(lines.last().start, lines.last().length));

        // The row grew to hold the lines; the summary below stays one line inside it.
        EXPECT_GT(row->height(), shortRow->height());
        const QLabel *summary = row->summaryLabel();
        EXPECT_FALSE(summary->wordWrap());
        // A height below two line spacings leaves room for one line only.
        EXPECT_LT(summary->height(), 2 * summary->fontMetrics().lineSpacing());
        EXPECT_GE(summary->y(), label->geometry().bottom());
        EXPECT_LE(summary->geometry().bottom(), row->rect().bottom());
    }
    // The letter that tells the two names apart has to be on the last line, together with the word
    // before it.
    EXPECT_TRUE(lastLines[0].endsWith(u"set A"_s)) << lastLines[0].toStdString();
    EXPECT_TRUE(lastLines[1].endsWith(u"set B"_s)) << lastLines[1].toStdString();
}

} // namespace
} // namespace Tessary
