// Kelvra's process entry: the application object, the objects the whole process shares, the first
// main window and the event loop.
#include "App/Window/KelvraApp.h"
#include "Persistence/PresetLibrary.h"
#include "Platform/QuietMessages.h"
#include "Platform/WorkerPool.h"
#include "Shared/UI/AppearanceController.h"
#include "Shared/UI/Preferences.h"
#include "Shared/UI/QtDialogService.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QStringList>

#include <chrono>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

void describeOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QCoreApplication::translate("main", "Frames photographs with a border, a caption and a logo."));
    parser.addHelpOption();
    parser.addVersionOption();
}

// Whether the command line asks only for the usage or the version, which need no display.
bool asksForUsageOrVersion(int argc, char **argv)
{
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    QCommandLineParser parser;
    describeOptions(parser);
    // Unknown options (Qt's own among them) are judged later, by the application object's parser.
    (void)parser.parse(arguments);
    return parser.isSet(u"help"_s) || parser.isSet(u"help-all"_s) || parser.isSet(u"version"_s);
}

} // namespace

int main(int argc, char **argv)
{
    // Before the application object, so that its own warnings go nowhere either.
    Tessary::installQuietMessageHandler();

    QApplication::setApplicationName(u"Kelvra"_s);
    QApplication::setApplicationVersion(QStringLiteral(KELVRA_VERSION));
    QApplication::setOrganizationName(u"Kelvra"_s);
    if (asksForUsageOrVersion(argc, argv)) {
        // Answered by a core application object, before any window system is asked for.
        QCoreApplication core(argc, argv);
        QCommandLineParser parser;
        describeOptions(parser);
        parser.process(core); // prints the answer and ends the process
        return 0;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(u"Kelvra"_s);
    // The desktop entry's name: the window manager groups the windows under it and shows its icon.
    QApplication::setDesktopFileName(QStringLiteral(KELVRA_APP_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/" KELVRA_APP_ID ".svg")));
    {
        QCommandLineParser parser;
        describeOptions(parser);
        // An unknown option ends the process with the usage text, before any window opens.
        parser.process(application);
    }

    int status = 0;
    bool allWorkEnded = true;
    {
        Tessary::Preferences preferences;
        Tessary::AppearanceController appearance(preferences);
        // One library for the process: every window saves into the same list.
        Tessary::PresetLibrary presetLibrary;
        Tessary::QtDialogService dialogs;

        Tessary::KelvraApp kelvra({presetLibrary, preferences, dialogs});
        kelvra.openMainWindow();
        status = QApplication::exec();

        // All background work is asked to stop; nothing reports back to the GUI any more. Export
        // jobs past their last check finish their files, however long that takes; the rest (a
        // decode cannot stop halfway) gets until a second after the quit.
        allWorkEnded = Tessary::WorkerPool::stopAllAndWait(std::chrono::steady_clock::now() + std::chrono::seconds(1));
    }
    // A decode still running would use the band pool and Qt's statics as the application object
    // and the process's statics go: end the process without them, now that every file is written
    // and every setting saved.
    if (!allWorkEnded)
        std::quick_exit(status);
    return status;
}
