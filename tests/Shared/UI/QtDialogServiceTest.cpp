/*
 * Checks the dialogs that QtDialogService builds and runs: alerts, file and folder panels, and
 * text prompts. Most tests call a make function with a null parent and inspect the returned widget
 * without running it, so texts, default buttons and options can be read directly. The tests that
 * call the service itself block in a modal loop, so they first queue a zero timer that answers the
 * dialog, or deletes its window, from inside that loop. The application's display name is shared
 * by the whole process, and the tests that set it put the old value back.
 */
#include "Shared/UI/QtDialogService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

using namespace Tessary;

namespace {

// Collects the texts of labels at any depth, since findChildren searches recursively by default.
QStringList labelTexts(const QWidget &widget)
{
    QStringList texts;
    for (const QLabel *label : widget.findChildren<QLabel *>()) {
        // A label that holds only a picture, such as an alert's icon, has an empty text and would
        // only add noise.
        if (!label->text().isEmpty())
            texts.append(label->text());
    }
    return texts;
}

TEST(QtDialogServiceTest, AlertShowsOutsideTextsAsPlainText)
{
    // The message holds markup and an ampersand on purpose. Under Qt's default AutoText format a
    // label would take it for rich text and show a bold word and a link instead of the characters.
    AlertRequest request;
    request.title = "Couldn’t Preview Photo";
    request.message = "<b>holiday</b> & <a href=\"x\">more</a>.jpg could not be read.";
    const auto box = QtDialogService::makeAlert(nullptr, request);
    // This loop also passes when no label matches, so the two contains checks below are what prove
    // that both texts are really shown.
    for (const QLabel *label : box->findChildren<QLabel *>()) {
        if (label->text() == request.title || label->text() == request.message) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }
    const QStringList shown = labelTexts(*box);
    EXPECT_TRUE(shown.contains(request.title));
    EXPECT_TRUE(shown.contains(request.message));
    // With no buttons given, the single "OK".
    const QList<QAbstractButton *> buttons = box->buttons();
    // Stops the test here on a wrong count, because first() on an empty list is not allowed.
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons.first()->text(), "OK");
}

// Short alerts show their title whole in the title bar (beside its icon and buttons), as the bar
// shows it with the application's name appended, and their title and message on one line each;
// a long message wraps at a readable width.
struct AlertWidthCase
{
    const char *name;
    const char *title;
    const char *message;
    // When false, the row expects the opposite: the message label has to come close to the full
    // line limit.
    bool messageOnOneLine;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AlertWidthCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const AlertWidthCase &row, std::ostream *out)
{
    *out << row.name;
}

// Fixes the display name for each row, because the title bar width under test includes it.
class AlertWidthTest : public ::testing::TestWithParam<AlertWidthCase>
{
protected:
    AlertWidthTest() { QGuiApplication::setApplicationDisplayName("Kelvra"); }
    ~AlertWidthTest() override { QGuiApplication::setApplicationDisplayName(m_displayName); }

private:
    // Member initialisers run before the constructor's body, so this holds the name from before
    // the fixture changed it, which the destructor then restores.
    QString m_displayName = QGuiApplication::applicationDisplayName();
};

TEST_P(AlertWidthTest, TitleAndShortMessageHaveRoomOnOneLine)
{
    const AlertWidthCase &row = GetParam();
    AlertRequest request;
    request.title = QString::fromUtf8(row.title);
    request.message = QString::fromUtf8(row.message);
    request.style = AlertStyle::warning;
    const auto box = QtDialogService::makeAlert(nullptr, request);
    box->show();
    // The sizes below are read from a box that is really on screen, after its layout has been
    // applied.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    // The least width that shows the title whole. For "Oops" it is the width of "Oops — Kelvra" in
    // the title bar's font plus the allowance for what else sits in the bar.
    const int titleBar = QFontMetrics(QtDialogService::titleBarFont())
                             .horizontalAdvance(request.title + QString::fromUtf8(" — Kelvra"))
        + QtDialogService::titleBarAllowance;
    EXPECT_GE(box->width(), titleBar);
    // QMessageBox itself gives its main and informative labels these object names. The title is
    // looked up in the first and the message in the second, and the null checks stop the test if a
    // name no longer matches.
    const auto *title = box->findChild<QLabel *>("qt_msgbox_label");
    ASSERT_NE(title, nullptr);
    // A wrapped text needs at least two line spacings. With a spacing of 16, a height of 20 is one
    // line and 32 or more is two.
    EXPECT_LT(title->height(), 2 * title->fontMetrics().lineSpacing()) << "the title wraps";
    const auto *message = box->findChild<QLabel *>("qt_msgbox_informativelabel");
    ASSERT_NE(message, nullptr);
    const int lineSpacing = message->fontMetrics().lineSpacing();
    if (row.messageOnOneLine)
        EXPECT_LT(message->height(), 2 * lineSpacing) << "the message wraps";
    else
        EXPECT_GE(message->width(), QtDialogService::alertLineLimit - lineSpacing);
    EXPECT_LE(box->width(), box->screen()->availableGeometry().width());
}

// The last argument names each test after its row, as in
// Alerts/AlertWidthTest.TitleAndShortMessageHaveRoomOnOneLine/Oops for a row called "Oops". Row
// names therefore have to be unique and contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Alerts, AlertWidthTest,
    ::testing::Values(
        AlertWidthCase{"NoNewPhotos", "No New Photos", "The selection contained no new supported images.", true},
        AlertWidthCase{"ShortTitleShortMessage", "Oops", "Try again.", true},
        AlertWidthCase{"CouldntPreview", "Couldn’t Preview Photo", "The file is damaged or incomplete.", true},
        AlertWidthCase{"CouldntDuplicate", "Couldn’t Duplicate Preset", "The disk is full.", true},
        AlertWidthCase{"ReplaceExisting", "Replace Existing Files?", "Files of the same name are replaced.", true},
        AlertWidthCase{"DeleteANamedPreset", "Delete “Harbour Wedding, Evening”?", "This cannot be undone.", true},
        AlertWidthCase{"LongMessage", "Some Files Weren’t Added",
                       "holiday-2024-08-13-0001.jpg: The file is damaged or incomplete and could not "
                       "be read, so it was left out of the list of photos to frame.",
                       false}),
    [](const ::testing::TestParamInfo<AlertWidthCase> &param) { return std::string(param.param.name); });

TEST(QtDialogServiceTest, FirstButtonIsTheDefaultAndCancelTheEscape)
{
    AlertRequest request;
    request.title = "Replace Existing Files?";
    request.message = "Existing output files with matching names will be replaced.";
    request.buttons = {"Replace and Export", "Cancel"};
    request.style = AlertStyle::warning;
    const auto box = QtDialogService::makeAlert(nullptr, request);
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->text(), "Replace and Export");
    ASSERT_NE(box->escapeButton(), nullptr);
    EXPECT_EQ(box->escapeButton()->text(), "Cancel");
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
}

// In a Qt button text a single ampersand marks the next character as a shortcut and is not drawn,
// while a doubled one is drawn as one.
TEST(QtDialogServiceTest, AmpersandsInButtonTextsAreShownNotUsedAsMnemonics)
{
    AlertRequest request;
    request.title = "Delete “Black & White”?";
    request.buttons = {"Delete & Close", "Cancel"};
    const auto box = QtDialogService::makeAlert(nullptr, request);
    EXPECT_EQ(box->defaultButton()->text(), "Delete && Close");
    // Each ampersand is doubled on its own, even next to another: the pair becomes four and the
    // single one becomes two.
    EXPECT_EQ(QtDialogService::escapedButtonText("A && B & C"), "A &&&& B && C");
}

TEST(QtDialogServiceTest, AnswerIsTheIndexOfTheButtonThatEndedTheAlert)
{
    AlertRequest request;
    request.title = "Save Preset";
    request.buttons = {"Save", "Don’t Save", "Cancel"};
    for (int index : {0, 1, 2}) {
        // Each index needs a fresh box, since a click ends the alert and settles its answer.
        const auto box = QtDialogService::makeAlert(nullptr, request);
        // Before a button is pressed there is no answer, which is different from index 0.
        EXPECT_FALSE(QtDialogService::answer(*box).has_value());
        QList<QPushButton *> buttons;
        for (QAbstractButton *button : box->buttons()) {
            // The button stores the escaped text, so the request's text has to be escaped before
            // the two are compared.
            if (button->text() == QtDialogService::escapedButtonText(request.buttons[index]))
                button->click();
        }
        EXPECT_EQ(QtDialogService::answer(*box), index);
    }
}

TEST(QtDialogServiceTest, FilePanelCarriesTitlePromptMessageAndStartFolder)
{
    QTemporaryDir dir;
    OpenPanelRequest request;
    request.title = "Add Photos";
    request.prompt = "Add";
    request.message = "Select “<Holiday> & co” and click Allow.";
    request.startFolder = QUrl::fromLocalFile(dir.path());
    request.nameFilters = {"Images (*.jpg *.jpeg *.png *.tif *.tiff *.heic *.heif)"};
    request.allowsMultipleSelection = true;
    const auto panel = QtDialogService::makeOpenPanel(nullptr, request, QtDialogService::PanelKind::files);
    EXPECT_EQ(panel->windowTitle(), "Add Photos");
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), "Add");
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFiles);
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link, which gives one folder two spellings.
    EXPECT_EQ(QDir(panel->directoryUrl().toLocalFile()).canonicalPath(), QDir(dir.path()).canonicalPath());
    EXPECT_EQ(panel->nameFilters(), request.nameFilters);
    const QLabel *message = panel->findChild<QLabel *>("openPanelMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), request.message);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
}

TEST(QtDialogServiceTest, FolderPanelChoosesFoldersOnly)
{
    OpenPanelRequest request;
    request.title = "Choose Export Folder";
    request.prompt = "Choose";
    request.canCreateDirectories = true;
    const auto panel = QtDialogService::makeOpenPanel(nullptr, request, QtDialogService::PanelKind::folder);
    EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(panel->testOption(QFileDialog::ShowDirsOnly));
    // ReadOnly is the inverse of canCreateDirectories: a read-only file dialog does not let the
    // user make a folder.
    EXPECT_FALSE(panel->testOption(QFileDialog::ReadOnly));
    // The request has no message, so no label is made for one.
    EXPECT_EQ(panel->findChild<QLabel *>("openPanelMessage"), nullptr);

    request.canCreateDirectories = false;
    EXPECT_TRUE(QtDialogService::makeOpenPanel(nullptr, request, QtDialogService::PanelKind::folder)
                    ->testOption(QFileDialog::ReadOnly));
}

// Answers the next modal dialog from inside its event loop: sets the prompt's text and presses
// the button with the given text.
void answerNextDialog(const QString &text, const QString &buttonText)
{
    // Call this before the blocking service call: the timer fires only once an event loop runs,
    // here the dialog's own. The strings are captured by value because this function has returned
    // by then.
    QTimer::singleShot(0, [text, buttonText] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            // An alert has no such field, so the text is ignored there and callers pass an empty
            // one.
            if (auto *field = dialog->findChild<QLineEdit *>("promptField"))
                field->setText(text);
            for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                // Compares with the stored text, so a caption containing an ampersand would have
                // to be passed in its doubled form.
                if (button->text() == buttonText) {
                    button->click();
                    // Leaves at once, both to skip the failure below and because the click may
                    // have ended the dialog whose buttons are being walked.
                    return;
                }
            }
        }
        // Records the failure without ending the function, so the loop below still closes the open
        // dialogs.
        ADD_FAILURE() << "no dialog with a button " << buttonText.toStdString();
        // Never leave the test waiting in a modal loop.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *open = qobject_cast<QDialog *>(window); open != nullptr && open->isVisible())
                open->reject();
        }
    });
}

TEST(QtDialogServiceTest, TextPromptShowsItsTextsPlainWithTheDefaultInTheField)
{
    TextPromptRequest request;
    request.title = "Save Preset";
    request.message = "Enter a name for <b>this</b> reusable collection of settings.";
    request.defaultValue = "<Street> & Night";
    request.placeholder = "Preset name";
    request.buttons = {"Save", "Cancel"};
    const auto dialog = QtDialogService::makeTextPrompt(nullptr, request);
    auto *field = dialog->findChild<QLineEdit *>("promptField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), request.defaultValue);
    EXPECT_EQ(field->placeholderText(), "Preset name");
    const QStringList shown = labelTexts(*dialog);
    EXPECT_TRUE(shown.contains(request.title));
    EXPECT_TRUE(shown.contains(request.message));
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // Comparing the two booleans checks both directions: "Save" has to be the default and "Cancel"
    // must not be.
    for (const QPushButton *button : dialog->findChildren<QPushButton *>())
        EXPECT_EQ(button->isDefault(), button->text() == "Save") << button->text().toStdString();
}

TEST(QtDialogServiceTest, TextPromptReturnsTheTextAsTypedOnlyForTheFirstButton)
{
    QtDialogService service;
    TextPromptRequest request;
    request.title = "Rename Preset";
    request.defaultValue = "Old";
    request.buttons = {"Rename", "Cancel"};

    answerNextDialog("  Night & Day ", "Rename");
    // The spaces at both ends and the ampersand come back untouched; the prompt neither trims nor
    // escapes what was typed.
    EXPECT_EQ(service.textPrompt(nullptr, request), std::optional<QString>("  Night & Day "));

    answerNextDialog("", "Rename");
    EXPECT_EQ(service.textPrompt(nullptr, request), std::optional<QString>(""));

    answerNextDialog("Kept?", "Cancel");
    // The text was put in the field before the press, yet Cancel discards it and yields no value.
    EXPECT_EQ(service.textPrompt(nullptr, request), std::nullopt);
}

TEST(QtDialogServiceTest, AlertRunsModallyAndReportsTheButtonPressed)
{
    QtDialogService service;
    AlertRequest request;
    request.title = "Replace Existing Files?";
    request.buttons = {"Replace and Export", "Cancel"};
    answerNextDialog({}, "Cancel");
    // An alert reports Cancel by its position, here 1, whereas the text prompt returns no value
    // for it.
    EXPECT_EQ(service.alert(nullptr, request), std::optional<int>(1));
    answerNextDialog({}, "Replace and Export");
    EXPECT_EQ(service.alert(nullptr, request), std::optional<int>(0));
}

TEST(QtDialogServiceTest, DialogsWhoseWindowGoesAwayMeanwhileEndAsCancelled)
{
    QtDialogService service;
    // Each entry turns its call's own form of "cancelled", an empty list or an empty optional,
    // into true, so one loop can check them all. They capture the service by reference and must
    // not outlive it.
    const std::vector<std::function<bool(QWidget *)>> calls{
        [&](QWidget *window) { return service.chooseFiles(window, OpenPanelRequest{}).isEmpty(); },
        [&](QWidget *window) { return !service.chooseFolder(window, OpenPanelRequest{}).has_value(); },
        [&](QWidget *window) {
            return !service.alert(window, AlertRequest{"Couldn’t Preview Photo", {}, {}}).has_value();
        },
        [&](QWidget *window) { return !service.textPrompt(window, TextPromptRequest{}).has_value(); },
    };
    for (std::size_t index = 0; index < calls.size(); ++index) {
        // The window is closed and deleted while its dialog runs (another window's Quit), taking
        // the dialog with it.
        auto *window = new QWidget;
        window->show();
        // Deleting the parent also deletes the dialog while its loop is still running, so the
        // service must not touch or delete that dialog again when the loop returns. This timer is
        // the window's only owner.
        QTimer::singleShot(0, [window] { delete window; });
        // The index tells which call failed: 0 files, 1 folder, 2 alert, 3 text prompt.
        EXPECT_TRUE(calls[index](window)) << "call " << index;
    }
}

// Covers three cases: a plain title gets the name appended, a title that already contains the name
// stays as it is, and an empty title becomes the name alone.
TEST(QtDialogServiceTest, TitleBarTextAppendsTheApplicationsDisplayName)
{
    const QString saved = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName("Kelvra");
    EXPECT_EQ(QtDialogService::titleBarText("Couldn’t Preview Photo"), "Couldn’t Preview Photo — Kelvra");
    EXPECT_EQ(QtDialogService::titleBarText("About Kelvra"), "About Kelvra");
    EXPECT_EQ(QtDialogService::titleBarText(QString()), "Kelvra");
    // Reached even after a failed check, because EXPECT, unlike ASSERT, does not leave the test.
    QGuiApplication::setApplicationDisplayName(saved);
}

TEST(QtDialogServiceTest, WindowTitlesShowTheirTextAsWritten)
{
    // A confirmation naming a preset, say, puts the name in the window title.
    const QString title = QStringLiteral("Delete \u201CDraft [*]\u201D?");
    const std::unique_ptr<QMessageBox> box = QtDialogService::makeAlert(nullptr, AlertRequest{title, {}, {}});
    OpenPanelRequest panelRequest;
    panelRequest.title = title;
    const std::unique_ptr<QFileDialog> panel
        = QtDialogService::makeOpenPanel(nullptr, panelRequest, QtDialogService::PanelKind::folder);
    TextPromptRequest promptRequest;
    promptRequest.title = title;
    const std::unique_ptr<QDialog> prompt = QtDialogService::makeTextPrompt(nullptr, promptRequest);
    for (QWidget *dialog : std::initializer_list<QWidget *>{box.get(), panel.get(), prompt.get()}) {
        dialog->show();
        // The native window exists only once the dialog has been shown. Its title is read instead
        // of windowTitle(), which returns the text as set, before Qt has handled the placeholder.
        ASSERT_NE(dialog->windowHandle(), nullptr);
        EXPECT_EQ(dialog->windowHandle()->title(), title);
        dialog->hide();
    }
}

} // namespace
