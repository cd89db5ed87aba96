#pragma once

#include "Shared/UI/DialogService.h"

#include <QList>

#include <optional>

namespace Tessary::Test {

// A dialog service that answers from scripts instead of showing dialogs, and records what it was
// asked. Each kind of dialog has its own queue of answers, taken in order; a dialog with no
// answer left is cancelled (no files, no folder, no button, no text).
class ScriptedDialogService final : public DialogService
{
public:
    QList<QList<QUrl>> fileAnswers;
    QList<std::optional<QUrl>> folderAnswers;
    QList<std::optional<int>> alertAnswers;
    QList<std::optional<QString>> promptAnswers;

    struct PanelRecord
    {
        OpenPanelRequest request;
        bool choosesFolder = false;
    };
    QList<PanelRecord> panels;
    QList<AlertRequest> alerts;
    QList<TextPromptRequest> prompts;

    QList<QUrl> chooseFiles(QWidget *parent, const OpenPanelRequest &request) override;
    std::optional<QUrl> chooseFolder(QWidget *parent, const OpenPanelRequest &request) override;
    std::optional<int> alert(QWidget *parent, const AlertRequest &request) override;
    std::optional<QString> textPrompt(QWidget *parent, const TextPromptRequest &request) override;

    // Alert titles in the order asked.
    QStringList alertTitles() const;
};

} // namespace Tessary::Test
