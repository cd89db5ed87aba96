/*
 * Drives a real export options widget through its pickers, fields and buttons and checks what it
 * shows, what it reports and when an export may start. A fixture builds the view from a
 * configuration, export settings and a photo count, shows it, and finds its controls by object
 * name or accessible name. Tests then act as the user, by picks, keys and clicks, or as the owning
 * window, through the setters; signal spies tell the two apart, since setters must not report an
 * edit. Row checks force the pending layout first, because geometry is stale until then. The
 * parameterized suites cover destination validity, the quality row per format, and sequences of
 * picks that hide and bring back rows.
 */
#include "Features/Batch/BatchExportOptionsView.h"

#include "Models/CollisionRule.h"
#include "Models/ExportDestinationMode.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

// The view with counters for its two actions; the edits are written back as a window would.
class OptionsFixture
{
public:
    // Starts with three photos and sRGB unless told otherwise, so a default fixture is titled
    // "Export 3 Photos". Building it creates widgets, which needs a running QApplication.
    explicit OptionsFixture(const BatchExportConfiguration &configuration = {}, const ExportSettings &settings = {},
                            qint64 photoCount = 3)
        : view(photoCount, OutputColorProfile::sRGB, settings, configuration)
    {
        // The lambdas capture this, so the fixture has to stay at its address. Because the view is
        // declared after the counters, it is destroyed before them and no late signal can reach a
        // dead counter.
        QObject::connect(&view, &BatchExportOptionsView::chooseFolderRequested, [this] { ++chooseFolderCalls; });
        QObject::connect(&view, &BatchExportOptionsView::startExportRequested, [this] { ++startExportCalls; });
        // The row checks measure real geometry, so the view is shown before a test looks at it.
        view.show();
    }

    // Looks through the whole widget tree by object name and type. A wrong name or a type that
    // does not match gives null, so the object names in the view are part of what these tests
    // depend on.
    template<typename T>
    T *child(const char *name) const
    {
        return view.findChild<T *>(QString::fromLatin1(name));
    }

    // The pickers are found by accessible name rather than object name, which also ties the tests
    // to what a screen reader announces. The result is null when no combo box has that name.
    QComboBox *picker(const char *accessibleName) const
    {
        for (QComboBox *box : view.findChildren<QComboBox *>()) {
            if (box->accessibleName() == QString::fromLatin1(accessibleName))
                return box;
        }
        return nullptr;
    }

    // Chooses an option as the user does (the picker's activated signal).
    void choose(const char *pickerName, const QString &option) const
    {
        QComboBox *box = picker(pickerName);
        // A failed ASSERT leaves this helper but not the calling test, which goes on and reports
        // its own failures too.
        ASSERT_NE(box, nullptr);
        const int index = box->findText(option);
        ASSERT_GE(index, 0) << option.toStdString();
        box->setCurrentIndex(index);
        // Setting the index from code does not emit activated, so it is emitted by hand. It fires
        // even when the option was already current, which the color profile test relies on.
        emit box->activated(index);
    }

    // A row counts as shown only when the layout gives it room: visible, at least one line of its
    // text high and inside the view (a row can report itself visible yet be laid out 0 px high).
    bool rowShown(QWidget *field) const
    {
        // Hiding or showing a row only posts a layout request. Delivering those requests and
        // activating the layout here makes the sizes below current without running the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        view.layout()->activate();
        // Asks whether the field would be visible if the view were, so the answer depends on the
        // widgets between the two and not on the state of the window.
        if (!field->isVisibleTo(&view))
            return false;
        // A row made of several widgets may use a smaller font in its labels than its own. The
        // smallest line height found is the bar, so a row in small print is not mistaken for a
        // squashed one.
        int lineHeight = field->fontMetrics().height();
        for (const QLabel *text : field->findChildren<QLabel *>())
            lineHeight = std::min(lineHeight, text->fontMetrics().height());
        // A field can sit inside a nested container, so its corner is mapped to view coordinates
        // before it is compared with the view's rectangle.
        const QRect box(field->mapTo(&view, QPoint(0, 0)), field->size());
        return box.height() >= lineHeight && view.rect().contains(box);
    }

    QString qualityText() const { return child<QLabel>("qualityValue")->text(); }
    QPushButton *startButton() const { return child<QPushButton>("startExportButton"); }
    QPushButton *folderButton() const { return child<QPushButton>("chooseExportFolderButton"); }

    // Both counters start at zero and go up by one for each request signal, so a test can tell one
    // click from none or from a double report.
    int chooseFolderCalls = 0;
    int startExportCalls = 0;
    BatchExportOptionsView view;
};

// Sets just the three destination fields. The rest, such as the filename template and the
// collision rule, keep their defaults, and one test reads the default template back.
BatchExportConfiguration configurationWith(ExportDestinationMode mode, std::optional<QUrl> folder,
                                           const QString &subfolder)
{
    BatchExportConfiguration configuration;
    configuration.destinationMode = mode;
    configuration.chosenFolder = std::move(folder);
    configuration.sourceSubfolderName = subfolder;
    return configuration;
}

TEST(BatchExportOptionsViewTest, TitleCountsPhotosWithTheSingularOnlyForOne)
{
    EXPECT_EQ(BatchExportOptionsView::title(0), "Export 0 Photos");
    EXPECT_EQ(BatchExportOptionsView::title(1), "Export 1 Photo");
    EXPECT_EQ(BatchExportOptionsView::title(2), "Export 2 Photos");
    // German groups digits, so a title formatted by the locale would read 12.345. The expected
    // 12345 pins plain digits whatever the default locale is.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(BatchExportOptionsView::title(12345), "Export 12345 Photos");
    // The default locale is shared by the whole process. It is put back before the widget is
    // built, and a failed EXPECT above does not skip this line.
    QLocale::setDefault(QLocale::c());

    OptionsFixture fixture;
    auto *title = fixture.child<QLabel>("exportOptionsTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Export 3 Photos");
    fixture.view.setPhotoCount(1);
    EXPECT_EQ(title->text(), "Export 1 Photo");
}

TEST(BatchExportOptionsViewTest, PickersListEveryCaseByItsStoredStringInOrder)
{
    OptionsFixture fixture;
    // A missing picker yields an empty list, so the comparison fails with readable output instead
    // of dereferencing null.
    const auto items = [&](const char *name) {
        QStringList texts;
        QComboBox *box = fixture.picker(name);
        for (int i = 0; box && i < box->count(); ++i)
            texts.append(box->itemText(i));
        return texts;
    };
    EXPECT_EQ(items("Format"), QStringList({"JPEG", "PNG", "TIFF", "HEIC"}));
    EXPECT_EQ(items("Color profile"), QStringList({"sRGB", "Display P3", "Preserve source profile"}));
    EXPECT_EQ(items("Destination"), QStringList({"Chosen Folder", "Beside Each Source"}));
    EXPECT_EQ(items("If a file exists"), QStringList({"Append a Number", "Skip Existing", "Replace Existing"}));
    EXPECT_EQ(fixture.view.width(), 440);
}

// The destination rows, their warning and the start button for one configuration.
struct DestinationCase
{
    // Becomes the last part of the test's name, so it must be unique in the list and made of
    // letters and digits.
    const char *name;
    ExportDestinationMode mode;
    std::optional<QUrl> folder;
    QString subfolder;
    // Expected both from the static rule and from the real button, so the two cannot drift apart.
    bool startEnabled;
    // In the cases below it is the opposite of startEnabled when exporting beside the sources, and
    // false for a chosen folder even when the name is bad.
    bool subfolderWarning;
};

class DestinationStateTest : public ::testing::TestWithParam<DestinationCase>
{ };

TEST_P(DestinationStateTest, ShowsTheRowsOfItsModeAndEnablesStartOnlyWhenUsable)
{
    const DestinationCase &row = GetParam();
    const BatchExportConfiguration configuration = configurationWith(row.mode, row.folder, row.subfolder);
    // The rule is checked on the bare configuration first. If this fails, the fault is in the
    // validation and not in the widgets.
    EXPECT_EQ(BatchExportOptionsView::isStartEnabled(configuration), row.startEnabled);

    OptionsFixture fixture(configuration);
    const bool chosenFolderMode = row.mode == ExportDestinationMode::chosenFolder;
    EXPECT_EQ(fixture.startButton()->isEnabled(), row.startEnabled);
    EXPECT_EQ(fixture.rowShown(fixture.folderButton()), chosenFolderMode);
    EXPECT_EQ(fixture.rowShown(fixture.child<QLineEdit>("sourceSubfolderNameField")), !chosenFolderMode);
    EXPECT_EQ(fixture.rowShown(fixture.child<QWidget>("sourceSubfolderWarning")), row.subfolderWarning);

    // Clicking a disabled button does nothing in Qt, so the same click proves that the action runs
    // once when allowed and not at all otherwise.
    fixture.startButton()->click();
    EXPECT_EQ(fixture.startExportCalls, row.startEnabled ? 1 : 0);
}

// The last part of this path, Framed, is what the folder button is expected to show.
const QUrl someFolder = QUrl::fromLocalFile(QStringLiteral("/home/someone/Framed"));

// The rejected subfolder names come with a folder set, so a disabled start can only be due to the
// name. Blanks around a name are accepted, but a name of blanks alone is not. The length limit is
// counted in UTF-8 bytes: 180 letters x pass and 181 fail, while 91 letters of two bytes each make
// 182 and fail as well.
INSTANTIATE_TEST_SUITE_P(
    Destinations, DestinationStateTest,
    ::testing::Values(
        DestinationCase{"ChosenFolderMissing", ExportDestinationMode::chosenFolder, std::nullopt, "Kelvra Export",
                        false, false},
        DestinationCase{"ChosenFolderPresent", ExportDestinationMode::chosenFolder, someFolder, "Kelvra Export", true,
                        false},
        // The subfolder name does not matter for a chosen folder, and its warning is not shown.
        DestinationCase{"ChosenFolderWithBadSubfolderName", ExportDestinationMode::chosenFolder, someFolder, "a/b",
                        true, false},
        DestinationCase{"BesideSourceValidWithoutFolder", ExportDestinationMode::sourceSubfolder, std::nullopt,
                        "Kelvra Export", true, false},
        DestinationCase{"BesideSourceBlanksAroundName", ExportDestinationMode::sourceSubfolder, std::nullopt,
                        "  Framed  ", true, false},
        DestinationCase{"BesideSourceEmpty", ExportDestinationMode::sourceSubfolder, someFolder, "", false, true},
        DestinationCase{"BesideSourceBlank", ExportDestinationMode::sourceSubfolder, someFolder, " \t ", false, true},
        DestinationCase{"BesideSourceDot", ExportDestinationMode::sourceSubfolder, someFolder, ".", false, true},
        DestinationCase{"BesideSourceDotDot", ExportDestinationMode::sourceSubfolder, someFolder, "..", false, true},
        DestinationCase{"BesideSourceSlash", ExportDestinationMode::sourceSubfolder, someFolder, "a/b", false, true},
        DestinationCase{"BesideSourceColon", ExportDestinationMode::sourceSubfolder, someFolder, "a:b", false, true},
        DestinationCase{"BesideSourceBackslash", ExportDestinationMode::sourceSubfolder, someFolder, "a\\b", false,
                        true},
        DestinationCase{"BesideSourceControlCharacter", ExportDestinationMode::sourceSubfolder, someFolder,
                        QStringLiteral("a\u0007b"), false, true},
        DestinationCase{"BesideSourceFormatCharacter", ExportDestinationMode::sourceSubfolder, someFolder,
                        QStringLiteral("a\u200Db"), false, true},
        DestinationCase{"BesideSource180Bytes", ExportDestinationMode::sourceSubfolder, someFolder,
                        QString(180, QLatin1Char('x')), true, false},
        DestinationCase{"BesideSource181Bytes", ExportDestinationMode::sourceSubfolder, someFolder,
                        QString(181, QLatin1Char('x')), false, true},
        // 90 two-byte letters are 180 bytes; one more is too long although only 91 characters.
        DestinationCase{"BesideSourceTooManyUtf8Bytes", ExportDestinationMode::sourceSubfolder, someFolder,
                        QString(91, QChar(0x00E9)), false, true}),
    [](const ::testing::TestParamInfo<DestinationCase> &param) { return std::string(param.param.name); });

// A run of format and destination picks; after each pick every row the state calls for is laid
// out in order, at least a text line high, inside the view, and every other row is hidden.
struct PickSequenceCase
{
    const char *name;
    ExportDestinationMode startMode;
    // An empty name makes the warning row part of the expected rows whenever the destination is
    // beside the sources.
    QString subfolder;
    // Pairs of a picker's accessible name and the option text to choose, applied from first to
    // last on the same view.
    std::vector<std::pair<const char *, const char *>> picks;
};

// GoogleTest finds this by argument lookup when it prints a parameter, so it must stay in the
// struct's namespace. Without it, the output would be a dump of raw bytes.
void PrintTo(const PickSequenceCase &row, std::ostream *os)
{
    *os << row.name;
}

class PickSequenceTest : public ::testing::TestWithParam<PickSequenceCase>
{ };

TEST_P(PickSequenceTest, EveryRowOfTheStateIsLaidOutAfterEachPick)
{
    const PickSequenceCase &row = GetParam();
    // No folder is given, so start stays disabled in chosen folder mode. That does not matter
    // here, as this test looks at rows alone.
    OptionsFixture fixture(configurationWith(row.startMode, std::nullopt, row.subfolder));
    auto *form = fixture.view.findChild<QFormLayout *>();
    ASSERT_NE(form, nullptr);
    // The form's rows, top to bottom.
    const std::vector<QWidget *> fields = {
        fixture.picker("Format"),
        fixture.child<QWidget>("qualityStepper")->parentWidget(),
        fixture.picker("Color profile"),
        fixture.picker("Destination"),
        fixture.folderButton(),
        fixture.child<QWidget>("sourceSubfolderNameField"),
        fixture.child<QWidget>("sourceSubfolderWarning"),
        fixture.child<QWidget>("filenameTemplateField"),
        fixture.child<QWidget>("filenameTemplateHelp"),
        fixture.picker("If a file exists"),
    };
    // The ASSERT inside ends this lambda and not the test, so later steps still run. The trace
    // adds the name of the step to each failure, which is needed because one check serves the
    // whole sequence.
    const auto checkRows = [&](const std::string &step) {
        SCOPED_TRACE(step);
        // The expectation is built from what the view now holds, not from the list of picks, so
        // the check is about rows matching state.
        const ExportFormat format = fixture.view.settings().format;
        const BatchExportConfiguration &configuration = fixture.view.configuration();
        const bool folderMode = configuration.destinationMode == ExportDestinationMode::chosenFolder;
        // Entries pair with fields by index, so a new form row has to be added to both lists at
        // the same place. After picking PNG with an empty subfolder name beside the sources, rows
        // 2 and 5 (quality and folder button) are hidden and the other eight are shown. An empty
        // name is the one invalid name these cases use, hence the simple test for the warning.
        const std::vector<bool> expected = {
            true,        format == ExportFormat::jpeg || format == ExportFormat::heic, true, true, folderMode,
            !folderMode, !folderMode && configuration.sourceSubfolderName.isEmpty(),   true, true, true,
        };
        // Starts below zero so that a first row at the very top of the view passes.
        int lastBottom = -1;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            QWidget *field = fields[i];
            ASSERT_NE(field, nullptr) << i;
            EXPECT_EQ(fixture.rowShown(field), expected[i]) << "row " << i + 1;
            if (!expected[i]) {
                // A row squashed to no height would already count as not shown. This line asks for
                // more: the widget must really be hidden, so that it takes no space in the form.
                EXPECT_FALSE(field->isVisibleTo(&fixture.view)) << "row " << i + 1;
                continue;
            }
            const int top = field->mapTo(&fixture.view, QPoint(0, 0)).y();
            // The bottom kept is top plus height, the first pixel after the row. Rows may
            // therefore touch, but an overlap or a swapped order fails.
            EXPECT_GE(top, lastBottom) << "row " << i + 1 << " out of order";
            lastBottom = top + field->height();
            // The form returns null for a field without a label, and the cast passes null on, so
            // such rows skip the label check. Where a label exists it has to appear together with
            // its field.
            if (auto *label = qobject_cast<QLabel *>(form->labelForField(field))) {
                EXPECT_TRUE(fixture.rowShown(label)) << "label of row " << i + 1;
                EXPECT_FALSE(label->text().isEmpty());
            }
        }
    };
    // The untouched view is checked first, so a bad starting layout is not blamed on the first
    // pick.
    checkRows("start");
    for (const auto &[pickerName, option] : row.picks) {
        fixture.choose(pickerName, QString::fromUtf8(option));
        checkRows(std::string(pickerName) + " " + option);
    }
    // Closing and opening the popover again shows the same rows.
    fixture.view.hide();
    fixture.view.show();
    checkRows("reopened");
}

// In each sequence the destination changes while the quality row is hidden, and the last pick is a
// format that brings that row back. This mixes rows appearing and disappearing in both halves of
// the form, where leftover sizes from an earlier layout would show.
INSTANTIATE_TEST_SUITE_P(
    Picks, PickSequenceTest,
    ::testing::Values(
        PickSequenceCase{"PngBesideJpeg",
                         ExportDestinationMode::chosenFolder,
                         "Kelvra Export",
                         {{"Format", "PNG"}, {"Destination", "Beside Each Source"}, {"Format", "JPEG"}}},
        PickSequenceCase{"PngChosenFolderJpeg",
                         ExportDestinationMode::sourceSubfolder,
                         "Kelvra Export",
                         {{"Format", "PNG"}, {"Destination", "Chosen Folder"}, {"Format", "JPEG"}}},
        PickSequenceCase{"TiffChosenFolderHeic",
                         ExportDestinationMode::sourceSubfolder,
                         "Kelvra Export",
                         {{"Format", "TIFF"}, {"Destination", "Chosen Folder"}, {"Format", "HEIC"}}},
        PickSequenceCase{
            "HeicPngBesideHeic",
            ExportDestinationMode::chosenFolder,
            "Kelvra Export",
            {{"Format", "HEIC"}, {"Format", "PNG"}, {"Destination", "Beside Each Source"}, {"Format", "HEIC"}}},
        PickSequenceCase{"WarningRowThroughFormats",
                         ExportDestinationMode::sourceSubfolder,
                         "",
                         {{"Format", "PNG"},
                          {"Destination", "Chosen Folder"},
                          {"Format", "JPEG"},
                          {"Destination", "Beside Each Source"},
                          {"Format", "TIFF"},
                          {"Format", "JPEG"}}},
        PickSequenceCase{"BackAndForth",
                         ExportDestinationMode::chosenFolder,
                         "Kelvra Export",
                         {{"Destination", "Beside Each Source"},
                          {"Format", "PNG"},
                          {"Destination", "Chosen Folder"},
                          {"Destination", "Beside Each Source"},
                          {"Format", "JPEG"},
                          {"Destination", "Chosen Folder"},
                          {"Format", "TIFF"},
                          {"Format", "HEIC"}}}),
    [](const ::testing::TestParamInfo<PickSequenceCase> &param) { return std::string(param.param.name); });

TEST(BatchExportOptionsViewTest, TypingTheSubfolderNameWarnsAndEnablesLive)
{
    BatchExportConfiguration configuration
        = configurationWith(ExportDestinationMode::sourceSubfolder, std::nullopt, "Framed");
    // Has no control in the view, so it serves as a marker: if the view built a fresh
    // configuration for its signal, this value would be lost.
    configuration.maximumConcurrentExports = 5;
    OptionsFixture fixture(configuration);
    QSignalSpy edits(&fixture.view, &BatchExportOptionsView::configurationEdited);
    auto *field = fixture.child<QLineEdit>("sourceSubfolderNameField");
    field->setFocus();
    // Puts the cursor behind the last letter without selecting anything, so the typed slash gives
    // "Framed/" and does not replace the name.
    field->end(false);

    QTest::keyClick(field, Qt::Key_Slash);
    EXPECT_FALSE(fixture.startButton()->isEnabled());
    EXPECT_TRUE(fixture.rowShown(fixture.child<QWidget>("sourceSubfolderWarning")));
    // One key must give one report, and the ASSERT also protects the read of the first entry
    // below.
    ASSERT_EQ(edits.count(), 1);
    const auto edited = edits.at(0).at(0).value<BatchExportConfiguration>();
    EXPECT_EQ(edited.sourceSubfolderName, "Framed/");
    // Fields the view does not show travel along unchanged.
    EXPECT_EQ(edited.maximumConcurrentExports, 5);
    EXPECT_EQ(edited.destinationMode, ExportDestinationMode::sourceSubfolder);

    // Removing the slash makes the name valid again, which shows that the check runs on each edit
    // and the warning is not sticky.
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_TRUE(fixture.startButton()->isEnabled());
    EXPECT_FALSE(fixture.rowShown(fixture.child<QWidget>("sourceSubfolderWarning")));
    EXPECT_EQ(fixture.view.configuration().sourceSubfolderName, "Framed");

    // The window writing the edit back changes nothing and keeps the cursor where it is.
    field->setCursorPosition(2);
    // Setting a line edit's text moves its cursor to the end, here position 6. Staying at 2 shows
    // that equal text is not written again, so a user typing in the middle of the name is not
    // thrown to the end.
    fixture.view.setConfiguration(fixture.view.configuration());
    EXPECT_EQ(field->cursorPosition(), 2);
}

TEST(BatchExportOptionsViewTest, EmptyFilenameTemplateLeavesStartEnabled)
{
    OptionsFixture fixture(configurationWith(ExportDestinationMode::chosenFolder, someFolder, "Kelvra Export"));
    QSignalSpy edits(&fixture.view, &BatchExportOptionsView::configurationEdited);
    auto *field = fixture.child<QLineEdit>("filenameTemplateField");
    EXPECT_EQ(field->text(), "{filename}_framed");
    // Selecting everything first makes the deletion a single edit, which is why one signal is
    // expected below.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(fixture.view.configuration().filenameTemplate, "");
    // The template takes no part in the start rule, unlike the subfolder name, for which an empty
    // value blocks the export.
    EXPECT_TRUE(fixture.startButton()->isEnabled());
    EXPECT_EQ(edits.count(), 1);
    EXPECT_EQ(fixture.child<QLabel>("filenameTemplateHelp")->text(),
              "Use {filename} for the source name and {index} for its batch position.");
}

TEST(BatchExportOptionsViewTest, SwitchingTheDestinationKeepsTheOtherModesValues)
{
    OptionsFixture fixture(configurationWith(ExportDestinationMode::chosenFolder, someFolder, "Beside"));
    QSignalSpy edits(&fixture.view, &BatchExportOptionsView::configurationEdited);
    // Only the mode may change here. The folder stays in the configuration although its button is
    // now hidden, and the name survives the way back in the same manner.
    fixture.choose("Destination", "Beside Each Source");
    EXPECT_EQ(fixture.view.configuration().destinationMode, ExportDestinationMode::sourceSubfolder);
    EXPECT_EQ(fixture.view.configuration().chosenFolder, someFolder);
    EXPECT_TRUE(fixture.rowShown(fixture.child<QLineEdit>("sourceSubfolderNameField")));
    fixture.choose("Destination", "Chosen Folder");
    EXPECT_EQ(fixture.view.configuration().sourceSubfolderName, "Beside");
    EXPECT_EQ(fixture.folderButton()->text(), "Framed");
    // One report for each of the two picks. Refilling the rows on a switch must not add reports of
    // its own.
    EXPECT_EQ(edits.count(), 2);
}

TEST(BatchExportOptionsViewTest, FolderButtonNamesTheChosenFolderAndCallsItsAction)
{
    // The label is the last path part, with a trailing slash ignored and percent codes decoded, so
    // a%20b%23c reads "a b#c". The root has no last part and shows as "/". Without a folder the
    // label is a prompt.
    EXPECT_EQ(BatchExportOptionsView::folderLabel(std::nullopt), QStringLiteral("Choose Folder\u2026"));
    EXPECT_EQ(BatchExportOptionsView::folderLabel(QUrl::fromLocalFile("/home/someone/My Exports")), "My Exports");
    EXPECT_EQ(BatchExportOptionsView::folderLabel(QUrl(QStringLiteral("file:///home/someone/Exports/"))), "Exports");
    EXPECT_EQ(BatchExportOptionsView::folderLabel(QUrl(QStringLiteral("file:///tmp/a%20b%23c"))), "a b#c");
    EXPECT_EQ(BatchExportOptionsView::folderLabel(QUrl::fromLocalFile("/")), "/");

    OptionsFixture fixture;
    EXPECT_EQ(fixture.folderButton()->text(), QStringLiteral("Choose Folder\u2026"));
    EXPECT_FALSE(fixture.startButton()->isEnabled());
    fixture.folderButton()->click();
    EXPECT_EQ(fixture.chooseFolderCalls, 1);

    // The window stores the chosen folder; an ampersand in its name is no mnemonic.
    BatchExportConfiguration chosen = fixture.view.configuration();
    chosen.chosenFolder = QUrl::fromLocalFile("/home/someone/Prints & Proofs");
    fixture.view.setConfiguration(chosen);
    // Qt reads a single ampersand in button text as a shortcut marker, so it has to be doubled to
    // be drawn. The accessible name is not drawn that way and keeps the plain folder name.
    EXPECT_EQ(fixture.folderButton()->text(), "Prints && Proofs");
    EXPECT_EQ(fixture.folderButton()->accessibleName(), "Prints & Proofs");
    EXPECT_TRUE(fixture.startButton()->isEnabled());
}

struct QualityRowCase
{
    const char *name;
    ExportFormat format;
    // Whether the whole quality row is laid out, not just the stepper in it.
    bool shown;
};

class QualityRowTest : public ::testing::TestWithParam<QualityRowCase>
{ };

TEST_P(QualityRowTest, ShowsTheQualityOnlyForFormatsThatHaveOne)
{
    ExportSettings settings;
    settings.format = GetParam().format;
    OptionsFixture fixture({}, settings);
    // The stepper's parent is the widget that fills the form row, so it is the one measured.
    EXPECT_EQ(fixture.rowShown(fixture.child<QWidget>("qualityStepper")->parentWidget()), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Formats, QualityRowTest,
                         ::testing::Values(QualityRowCase{"JPEG", ExportFormat::jpeg, true},
                                           QualityRowCase{"PNG", ExportFormat::png, false},
                                           QualityRowCase{"TIFF", ExportFormat::tiff, false},
                                           QualityRowCase{"HEIC", ExportFormat::heic, true}),
                         [](const ::testing::TestParamInfo<QualityRowCase> &param) {
                             return std::string(param.param.name);
                         });

TEST(BatchExportOptionsViewTest, HidingTheQualityKeepsItForTheWayBack)
{
    ExportSettings settings;
    settings.quality = 0.75;
    OptionsFixture fixture({}, settings);
    QSignalSpy edits(&fixture.view, &BatchExportOptionsView::settingsEdited);
    // Taken once before the picks, so the same row widget must be hidden and shown again rather
    // than rebuilt.
    QWidget *qualityRow = fixture.child<QWidget>("qualityStepper")->parentWidget();
    fixture.choose("Format", "PNG");
    EXPECT_FALSE(fixture.rowShown(qualityRow));
    fixture.choose("Format", "JPEG");
    EXPECT_TRUE(fixture.rowShown(qualityRow));
    EXPECT_EQ(fixture.qualityText(), "75%");
    ASSERT_EQ(edits.count(), 2);
    // The PNG report still carries 0.75 although PNG shows no quality. If it were dropped here, a
    // window storing this report would lose it before the switch back to JPEG.
    EXPECT_EQ(edits.at(0).at(0).value<ExportSettings>(), (ExportSettings{ExportFormat::png, 0.75}));
    EXPECT_EQ(edits.at(1).at(0).value<ExportSettings>(), (ExportSettings{ExportFormat::jpeg, 0.75}));
}

TEST(BatchExportOptionsViewTest, StepperMovesTheQualityByHundredthsWithinItsRange)
{
    // The range is 0.4 to 1.0 and a step that would pass an end stops on it: 0.995 plus a
    // hundredth would be 1.005 and becomes 1.0.
    EXPECT_DOUBLE_EQ(BatchExportOptionsView::steppedQuality(0.9, 1), 0.91);
    EXPECT_DOUBLE_EQ(BatchExportOptionsView::steppedQuality(0.9, -1), 0.89);
    EXPECT_DOUBLE_EQ(BatchExportOptionsView::steppedQuality(0.4, -1), 0.4);
    EXPECT_DOUBLE_EQ(BatchExportOptionsView::steppedQuality(1.0, 1), 1.0);
    EXPECT_DOUBLE_EQ(BatchExportOptionsView::steppedQuality(0.995, 1), 1.0);
    // Fifty steps down from 0.9 land on the bound exactly, not a hair beside it.
    double quality = 0.9;
    for (int i = 0; i < 50; ++i)
        quality = BatchExportOptionsView::steppedQuality(quality, -1);
    // Compared exactly, unlike the lines above. Fifty bare subtractions of 0.01 would pile up
    // rounding errors, and a value just above 0.4 would leave one more step that changes nothing
    // visible.
    EXPECT_EQ(quality, 0.4);

    ExportSettings settings;
    // One step above the lower bound, so the first key press moves and the second has nowhere to
    // go.
    settings.quality = 0.41;
    OptionsFixture fixture({}, settings);
    QSignalSpy edits(&fixture.view, &BatchExportOptionsView::settingsEdited);
    auto *stepper = fixture.child<QAbstractSpinBox>("qualityStepper");
    stepper->setFocus();
    QTest::keyClick(stepper, Qt::Key_Down);
    EXPECT_EQ(fixture.view.settings().quality, 0.4);
    EXPECT_EQ(fixture.qualityText(), "40%");
    QTest::keyClick(stepper, Qt::Key_Down); // at the bound: nothing happens
    // Still the single report from the first press. A step that leaves the value unchanged must
    // not look like an edit.
    EXPECT_EQ(edits.count(), 1);
    EXPECT_EQ(fixture.view.settings().quality, 0.4);
    QTest::keyClick(stepper, Qt::Key_Up);
    EXPECT_EQ(fixture.qualityText(), "41%");

    // A click on an arrow steps once, as a key does.
    QStyleOptionSpinBox option;
    // The style needs the stepper's size and state to work out where its arrows are. Asking the
    // style for the rectangle keeps the click on the arrow whichever style is active.
    option.initFrom(stepper);
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QRect up = stepper->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, stepper);
    QTest::mouseClick(stepper, Qt::LeftButton, {}, up.center());
    EXPECT_EQ(fixture.qualityText(), "42%");

    fixture.view.setSettings({ExportFormat::jpeg, 1.0});
    // Drops the reports of the earlier steps, so the count below covers just the key press at the
    // upper bound.
    edits.clear();
    QTest::keyClick(stepper, Qt::Key_Up);
    EXPECT_EQ(edits.count(), 0);
    EXPECT_EQ(fixture.qualityText(), "100%");
}

TEST(BatchExportOptionsViewTest, QualityShowsAsAWholePercentInTheLocale)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(BatchExportOptionsView::qualityText(0.9, english), "90%");
    EXPECT_EQ(BatchExportOptionsView::qualityText(0.9, german), "90%");
    // Rounds to the nearest whole percent: 40.4 becomes 40 and 99.6 becomes 100. A value that is
    // not a number shows as 0%.
    EXPECT_EQ(BatchExportOptionsView::qualityText(0.404, english), "40%");
    EXPECT_EQ(BatchExportOptionsView::qualityText(0.996, english), "100%");
    EXPECT_EQ(BatchExportOptionsView::qualityText(std::numeric_limits<double>::quiet_NaN(), english), "0%");
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    // The expected text is put together from the locale's own digits and percent sign, so it holds
    // for whatever script the locale data uses.
    EXPECT_EQ(BatchExportOptionsView::qualityText(0.9, arabic), arabic.toString(90) + arabic.percent());
}

TEST(BatchExportOptionsViewTest, ReplaceWarningShowsOnlyForReplaceExisting)
{
    OptionsFixture fixture;
    auto *warning = fixture.child<QWidget>("replaceWarning");
    // The default collision rule must not be replacing, so a fresh view carries no warning.
    EXPECT_FALSE(warning->isVisibleTo(&fixture.view));
    fixture.choose("If a file exists", "Replace Existing");
    EXPECT_EQ(fixture.view.configuration().collisionRule, CollisionRule::replace);
    EXPECT_TRUE(warning->isVisibleTo(&fixture.view));
    // The accessible name holds the full sentence, so the warning reaches users who cannot see it.
    EXPECT_EQ(warning->accessibleName(), "Replacement requires confirmation before export.");
    fixture.choose("If a file exists", "Skip Existing");
    EXPECT_FALSE(warning->isVisibleTo(&fixture.view));
    fixture.choose("If a file exists", "Append a Number");
    EXPECT_FALSE(warning->isVisibleTo(&fixture.view));
}

TEST(BatchExportOptionsViewTest, ColorProfileChoiceIsReportedAsARecipeEdit)
{
    OptionsFixture fixture;
    // The profile has a signal of its own, separate from the settings and configuration signals.
    QSignalSpy edits(&fixture.view, &BatchExportOptionsView::outputColorProfileEdited);
    fixture.choose("Color profile", "Display P3");
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits.at(0).at(0).value<OutputColorProfile>(), OutputColorProfile::displayP3);
    // Choosing the shown profile again is no edit.
    fixture.choose("Color profile", "Display P3");
    // The helper emits activated again for the unchanged index, so the count stays at one because
    // the view compares the choice with its current profile.
    EXPECT_EQ(edits.count(), 1);
}

TEST(BatchExportOptionsViewTest, ValuesSetByTheWindowShowWithoutBeingReportedBack)
{
    OptionsFixture fixture;
    // The spies are attached before the first setter runs, so a report from any of the three calls
    // would be caught.
    QSignalSpy settingsEdits(&fixture.view, &BatchExportOptionsView::settingsEdited);
    QSignalSpy configurationEdits(&fixture.view, &BatchExportOptionsView::configurationEdited);
    QSignalSpy profileEdits(&fixture.view, &BatchExportOptionsView::outputColorProfileEdited);

    fixture.view.setSettings({ExportFormat::heic, 0.62});
    BatchExportConfiguration configuration
        = configurationWith(ExportDestinationMode::sourceSubfolder, std::nullopt, "Prints");
    configuration.filenameTemplate = "{index}-{filename}";
    configuration.collisionRule = CollisionRule::skip;
    fixture.view.setConfiguration(configuration);
    fixture.view.setOutputColorProfile(OutputColorProfile::preserveSource);

    EXPECT_EQ(fixture.picker("Format")->currentText(), "HEIC");
    EXPECT_EQ(fixture.qualityText(), "62%");
    EXPECT_EQ(fixture.picker("Destination")->currentText(), "Beside Each Source");
    EXPECT_EQ(fixture.child<QLineEdit>("sourceSubfolderNameField")->text(), "Prints");
    EXPECT_EQ(fixture.child<QLineEdit>("filenameTemplateField")->text(), "{index}-{filename}");
    EXPECT_EQ(fixture.picker("If a file exists")->currentText(), "Skip Existing");
    EXPECT_EQ(fixture.picker("Color profile")->currentText(), "Preserve source profile");
    EXPECT_TRUE(fixture.startButton()->isEnabled());
    // Counts cannot be negative, so a sum of zero means that none of the three signals fired. A
    // view that echoed these values would send the window its own change back as a user edit.
    EXPECT_EQ(settingsEdits.count() + configurationEdits.count() + profileEdits.count(), 0);
}

TEST(BatchExportOptionsViewTest, StartButtonCarriesItsIdentifierAndHint)
{
    // A chosen folder with a location set is a usable destination, so start is enabled before the
    // count changes.
    OptionsFixture fixture(configurationWith(ExportDestinationMode::chosenFolder, someFolder, "x"));
    QPushButton *start = fixture.startButton();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->text(), "Start Export");
    EXPECT_EQ(start->accessibleDescription(), "Exports only photos checked in the sidebar");
    EXPECT_FALSE(start->icon().isNull());
    // The photo count does not enable or disable it.
    fixture.view.setPhotoCount(0);
    // Enabling depends on the destination alone, so a caller passing zero photos still gets a
    // clickable button and has to handle that request.
    EXPECT_TRUE(start->isEnabled());
}

} // namespace
