#pragma once

// A main window in miniature for the export flow's tests: real sessions over generated photos in a
// temporary folder, the toolbar's export button, the preview pane with its progress overlay wired
// to the export session as the window wires it, the flow's notices shown as alerts at once,
// scripted dialogs that record the order in which they were asked, and a recording folder opener.

#include "App/ExportSession.h"
#include "App/PhotoSession.h"
#include "App/Window/ExportFlow.h"
#include "Features/Batch/BatchExportOptionsView.h"
#include "Features/Batch/BatchExportReportSheet.h"
#include "Features/Batch/ExportToolbarButton.h"
#include "Features/Shell/Preview/ExportProgressOverlay.h"
#include "Features/Shell/Preview/PreviewPane.h"
#include "Persistence/SandboxAccessBroker.h"
#include "Platform/CancellationError.h"
#include "Shared/UI/AnchoredPopover.h"
#include "Shared/UI/Preferences.h"

#include "Support/EventLoopWaiting.h"
#include "Support/ImageFixtures.h"
#include "Support/QtTestPrinting.h"
#include "Support/ScriptedDialogService.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>

namespace Tessary::Test {

// The scripted dialogs, also recording every dialog in the order asked ("panel: <title>",
// "alert: <title>") and whether the options popover was open at that moment.
class SequencedDialogs final : public DialogService
{
public:
    ScriptedDialogService script;
    QStringList sequence;
    QList<bool> optionsOpenAtDialog;
    const ExportFlow *flow = nullptr;

    QList<QUrl> chooseFiles(QWidget *parent, const OpenPanelRequest &request) override
    {
        record(QStringLiteral("files: ") + request.title);
        return script.chooseFiles(parent, request);
    }
    std::optional<QUrl> chooseFolder(QWidget *parent, const OpenPanelRequest &request) override
    {
        record(QStringLiteral("panel: ") + request.title);
        return script.chooseFolder(parent, request);
    }
    std::optional<int> alert(QWidget *parent, const AlertRequest &request) override
    {
        record(QStringLiteral("alert: ") + request.title);
        return script.alert(parent, request);
    }
    std::optional<QString> textPrompt(QWidget *parent, const TextPromptRequest &request) override
    {
        record(QStringLiteral("prompt: ") + request.title);
        return script.textPrompt(parent, request);
    }

private:
    void record(const QString &entry)
    {
        sequence.append(entry);
        optionsOpenAtDialog.append(flow && flow->isShowingExportOptions());
    }
};

// A fake export operation that writes nothing. Jobs end at once while the gate is open; at a
// closed gate a job waits until the gate opens or its run is cancelled, and then stops as at a
// cancellation check. Shared with the session's threads through the operation.
class ExportGate
{
public:
    static ExportSession::ExportOperation operation(const std::shared_ptr<ExportGate> &gate)
    {
        return [gate](const BatchExportJob &job, std::stop_token stopToken) { gate->run(job, stopToken); };
    }

    void setClosed(bool closed)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_closed = closed;
        }
        m_changed.notify_all();
    }

    // The first `count` jobs end at once even at a closed gate.
    void letThrough(qsizetype count)
    {
        const std::lock_guard lock(m_mutex);
        m_letThrough = count;
    }

    qsizetype startedCount() const
    {
        const std::lock_guard lock(m_mutex);
        return m_jobs.size();
    }

    QList<BatchExportJob> jobs() const
    {
        const std::lock_guard lock(m_mutex);
        return m_jobs;
    }

    void run(const BatchExportJob &job, std::stop_token stopToken)
    {
        std::unique_lock lock(m_mutex);
        m_jobs.append(job);
        wakeEventLoop();
        if (m_jobs.size() <= m_letThrough)
            return;
        if (!m_changed.wait(lock, stopToken, [this] { return !m_closed; }))
            throw CancellationError();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    bool m_closed = false;
    qsizetype m_letThrough = 0;
    QList<BatchExportJob> m_jobs;
};

class FlowHarness
{
public:
    explicit FlowHarness(ExportSession::ExportOperation exportOperation = &ExportSession::defaultExport,
                         SandboxAccessBroker::StartAccess startAccess = SandboxAccessBroker::defaultStartAccess())
        : broker(std::move(startAccess))
        , session(broker)
        , exportSession(std::move(exportOperation))
        , preferences(std::make_unique<QSettings>(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat))
    {
        EXPECT_TRUE(dir.isValid());
        window.resize(1000, 700);
        auto *layout = new QVBoxLayout(&window);
        auto *toolbar = new QToolBar(&window);
        button = new ExportToolbarButton(toolbar);
        toolbar->addWidget(button);
        layout->addWidget(toolbar);
        // Nothing is selected here, so the pane renders nothing.
        pane = new PreviewPane(
            [](const ImportedPhoto &photo, const RenderRecipe &, std::stop_token) { return photo.previewSource; },
            &window);
        pane->setMinimumSize(500, 400);
        layout->addWidget(pane, 1);
        overlay = pane->findChild<ExportProgressOverlay *>();
        pane->setExporting(exportSession.isExporting());
        pane->setExportProgress(exportSession.progress());
        QObject::connect(&exportSession, &ExportSession::isExportingChanged, pane, &PreviewPane::setExporting);
        QObject::connect(&exportSession, &ExportSession::progressChanged, pane, &PreviewPane::setExportProgress);
        QObject::connect(pane, &PreviewPane::exportCancelRequested, &exportSession, &ExportSession::cancel);

        flow = new ExportFlow(session, exportSession, preferences, dialogs, button, &window);
        dialogs.flow = flow;
        flow->setFolderOpener([this](const QUrl &folder) { openedFolders.append(folder); });
        noticeRoute = QObject::connect(
            flow, &ExportFlow::noticeRaised, &window, [this](const QString &title, const QString &message) {
                dialogs.alert(&window, AlertRequest{title, message, {QStringLiteral("OK")}, AlertStyle::informational});
            });
        QObject::connect(&exportSession, &ExportSession::isExportingChanged, &window, [this](bool exporting) {
            if (exporting)
                ++runsStarted;
        });

        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        activate();
    }

    ~FlowHarness()
    {
        // No run may outlive the test: its threads would report to a session that is gone. (A test
        // that failed early may have left one waiting.)
        exportSession.cancel();
        EXPECT_TRUE(processEventsUntil([this] { return !exportSession.isExporting(); }));
        if (flow->reportSheet())
            flow->reportSheet()->reject();
        broker.stopAllAccess();
    }

    FlowHarness(const FlowHarness &) = delete;
    FlowHarness &operator=(const FlowHarness &) = delete;

    // Makes the window the active one, as the user's click on it would. (The offscreen platform
    // leaves a closed popover as the active window, where a desktop hands activation back.)
    void activate()
    {
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_EQ(QApplication::activeWindow(), &window);
    }

    QString path(const QString &relative) const { return QDir(dir.path()).filePath(relative); }
    QUrl url(const QString &relative) const { return QUrl::fromLocalFile(path(relative)); }

    // A small generated JPEG at `relative` (folders made as needed).
    QUrl writePhoto(const QString &relative, quint32 seed = 1)
    {
        const QString file = path(relative);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        EXPECT_TRUE(writeJpeg(file, makePhotographicImage(64, 48, seed)));
        return QUrl::fromLocalFile(file);
    }

    // Imports files and folders as the add menu or a drop would, and waits for the end.
    void import(const QList<QUrl> &roots)
    {
        QFuture<ImportOutcome> outcome = session.importPhotos(roots);
        ASSERT_TRUE(processEventsUntil([&] { return outcome.isFinished(); }));
    }

    BatchExportOptionsView *options() const { return flow->optionsView(); }
    QPushButton *startButton() const
    {
        return options()->findChild<QPushButton *>(QStringLiteral("startExportButton"));
    }

    // Picks an item of one of the options' pickers, as the user would.
    void choose(const QString &picker, const QString &item) const
    {
        for (QComboBox *box : options()->findChildren<QComboBox *>()) {
            if (box->accessibleName() != picker)
                continue;
            const int index = box->findText(item);
            ASSERT_GE(index, 0) << item.toStdString();
            box->setCurrentIndex(index);
            emit box->activated(index);
            return;
        }
        FAIL() << "no picker " << picker.toStdString();
    }

    void setConfiguration(const std::function<void(BatchExportConfiguration &)> &edit)
    {
        BatchExportConfiguration configuration = exportSession.configuration();
        edit(configuration);
        exportSession.setConfiguration(configuration);
    }

    // Opens the options from the toolbar's button and presses "Start Export".
    void pressStart()
    {
        if (!flow->isShowingExportOptions())
            QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(flow->isShowingExportOptions());
        ASSERT_TRUE(startButton()->isVisible());
        ASSERT_TRUE(startButton()->isEnabled());
        QTest::mouseClick(startButton(), Qt::LeftButton);
    }

    BatchExportReportSheet *waitForReportSheet()
    {
        EXPECT_TRUE(processEventsUntil([this] { return flow->reportSheet() && flow->reportSheet()->isVisible(); }));
        return flow->reportSheet();
    }

    QTemporaryDir dir;
    SandboxAccessBroker broker;
    PhotoSession session;
    ExportSession exportSession;
    Preferences preferences;
    SequencedDialogs dialogs;
    QList<QUrl> openedFolders;
    int runsStarted = 0;

    QWidget window;
    ExportToolbarButton *button = nullptr;
    PreviewPane *pane = nullptr;
    ExportProgressOverlay *overlay = nullptr;
    ExportFlow *flow = nullptr;
    // Where the flow's notices go: an alert at once.
    QMetaObject::Connection noticeRoute;
};

} // namespace Tessary::Test
