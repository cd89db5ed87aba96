/*
 * Each dialog call first records its request, then takes the front answer of its own queue, so
 * requests are kept even when no answer is left. The parent widget is ignored.
 */
#include "Support/ScriptedDialogService.h"

namespace Tessary::Test {

QList<QUrl> ScriptedDialogService::chooseFiles(QWidget *, const OpenPanelRequest &request)
{
    // Files and folders share one record list, which keeps their relative order; the flag tells
    // them apart.
    panels.append({request, false});
    return fileAnswers.isEmpty() ? QList<QUrl>{} : fileAnswers.takeFirst();
}

std::optional<QUrl> ScriptedDialogService::chooseFolder(QWidget *, const OpenPanelRequest &request)
{
    panels.append({request, true});
    // A queued nullopt cancels this dialog while leaving later answers in place.
    return folderAnswers.isEmpty() ? std::nullopt : folderAnswers.takeFirst();
}

std::optional<int> ScriptedDialogService::alert(QWidget *, const AlertRequest &request)
{
    alerts.append(request);
    return alertAnswers.isEmpty() ? std::nullopt : alertAnswers.takeFirst();
}

std::optional<QString> ScriptedDialogService::textPrompt(QWidget *, const TextPromptRequest &request)
{
    prompts.append(request);
    return promptAnswers.isEmpty() ? std::nullopt : promptAnswers.takeFirst();
}

QStringList ScriptedDialogService::alertTitles() const
{
    QStringList titles;
    for (const AlertRequest &request : alerts)
        titles.append(request.title);
    return titles;
}

} // namespace Tessary::Test
