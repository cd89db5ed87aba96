#pragma once

#include "Shared/UI/DialogService.h"

#include <memory>

class QDialog;
class QFont;
class QFileDialog;
class QLineEdit;
class QMessageBox;

namespace Tessary {

// The real dialogs: Qt's own file dialog (so that the prompt and the message always show, which
// a desktop's native dialog may drop) and QMessageBox.
class QtDialogService final : public DialogService
{
public:
    QList<QUrl> chooseFiles(QWidget *parent, const OpenPanelRequest &request) override;
    std::optional<QUrl> chooseFolder(QWidget *parent, const OpenPanelRequest &request) override;
    std::optional<int> alert(QWidget *parent, const AlertRequest &request) override;
    std::optional<QString> textPrompt(QWidget *parent, const TextPromptRequest &request) override;

    enum class PanelKind {
        files,
        folder,
    };

    // The dialogs as the calls above set them up, before they run (for tests).
    static std::unique_ptr<QFileDialog> makeOpenPanel(QWidget *parent, const OpenPanelRequest &request, PanelKind kind);
    static std::unique_ptr<QMessageBox> makeAlert(QWidget *parent, const AlertRequest &request);
    // The prompt's dialog: its field is the QLineEdit named "promptField", which has the focus; the
    // first button accepts the dialog, the others reject it.
    static std::unique_ptr<QDialog> makeTextPrompt(QWidget *parent, const TextPromptRequest &request);
    // The index of the alert's button that ended it; nullopt for none of them.
    static std::optional<int> answer(const QMessageBox &box);

    // "&" marks a mnemonic in a button's text; doubling it shows the text as given.
    static QString escapedButtonText(const QString &text);

    // Room an alert leaves in its window manager's title bar beside the title's text: the
    // window's icon and its close, minimise and maximise buttons, with their gaps. An alert is
    // at least this much wider than its titleBarText in the title bar font (within the screen),
    // and wide enough to show its title and a message of up to alertLineLimit px on one line each.
    static constexpr int titleBarAllowance = 140;
    static constexpr int alertLineLimit = 480;
    // The title bar's font as Qt guesses it, in bold as window managers draw titles.
    static QFont titleBarFont();
    // A window title as the title bar shows it: Qt's X11 and Wayland windows append " — " and
    // the application's display name to a title that does not already end with it ("Couldn’t
    // Preview Photo — Kelvra"); an empty title shows the name alone.
    static QString titleBarText(const QString &title);
};

} // namespace Tessary
