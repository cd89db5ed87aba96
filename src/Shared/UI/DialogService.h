#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QWidget;

namespace Tessary {

// An open panel: what the user is asked to choose, in which words.
struct OpenPanelRequest
{
    QString title;
    // The text of the confirming button ("Add", "Allow", …); empty keeps the dialog's own.
    QString prompt;
    // A line above the file list; empty for none. Plain text.
    QString message;
    // Where the panel starts; empty leaves it to the dialog.
    QUrl startFolder;
    // Filters such as "Images (*.jpg *.png)"; empty shows every file. Files only.
    QStringList nameFilters;
    // Files only: whether several files can be chosen.
    bool allowsMultipleSelection = false;
    // Folders only: whether the panel offers to make a new folder.
    bool canCreateDirectories = false;
};

enum class AlertStyle {
    informational,
    warning,
    critical,
};

// A modal alert. Title and message are shown as plain text; buttons in the order given, the first
// being the default. A button titled "Cancel" is also the one Escape presses; with a single
// button Escape presses that one.
struct AlertRequest
{
    QString title;
    QString message;
    QStringList buttons;
    AlertStyle style = AlertStyle::informational;
};

// A modal alert that asks for one line of text (a preset's name). Buttons as in AlertRequest;
// only the first returns the text.
struct TextPromptRequest
{
    QString title;
    QString message;
    QString defaultValue;
    QString placeholder;
    QStringList buttons;
};

// The window's open panels and alerts, all modal: each call returns when the user has answered.
// The window holds one of these; tests give it a scripted one (tests/Support/ScriptedDialogService).
// GUI thread only.
class DialogService
{
public:
    virtual ~DialogService() = default;

    // The chosen files, in the panel's order; empty when cancelled.
    virtual QList<QUrl> chooseFiles(QWidget *parent, const OpenPanelRequest &request) = 0;
    // The chosen folder; nullopt when cancelled or nothing was chosen.
    virtual std::optional<QUrl> chooseFolder(QWidget *parent, const OpenPanelRequest &request) = 0;
    // The 0-based index of the button that ended the alert; nullopt when it ended otherwise.
    // Only index 0 confirms.
    virtual std::optional<int> alert(QWidget *parent, const AlertRequest &request) = 0;
    // The text exactly as typed (not trimmed, possibly empty) when the first button ended the
    // prompt; nullopt for any other ending.
    virtual std::optional<QString> textPrompt(QWidget *parent, const TextPromptRequest &request) = 0;
};

} // namespace Tessary
