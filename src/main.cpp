// Kelvra's process entry: the application object, the objects the whole process shares, the first
// main window and the event loop.
#include "App/ExportSession.h"
#include "App/Window/KelvraApp.h"
#include "Persistence/PresetLibrary.h"
#include "Platform/QuietMessages.h"
#include "Shared/UI/AppearanceController.h"
#include "Shared/UI/Preferences.h"
#include "Shared/UI/QtDialogService.h"

#include <QApplication>
#include <QImageReader>
#include <QThreadPool>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    // Before the application object, so that its own warnings go nowhere either.
    Tessary::installQuietMessageHandler();

    QApplication application(argc, argv);
    QApplication::setApplicationName(u"Kelvra"_s);
    QApplication::setApplicationDisplayName(u"Kelvra"_s);
    QApplication::setOrganizationName(u"Kelvra"_s);
    QApplication::setDesktopFileName(u"kelvra"_s);
    // A legal photo of 200 megapixels needs some 800 MB; Qt's readers would refuse it.
    QImageReader::setAllocationLimit(1024);

    int status = 0;
    {
        Tessary::Preferences preferences;
        Tessary::AppearanceController appearance(preferences);
        // One library for the process: every window saves into the same list.
        Tessary::PresetLibrary presetLibrary;
        Tessary::QtDialogService dialogs;

        Tessary::KelvraApp kelvra({presetLibrary, preferences, dialogs});
        kelvra.openMainWindow();
        status = QApplication::exec();

        // Jobs past their last check finish their files; nothing reports back to the GUI any more.
        Tessary::ExportSession::cancelAndWaitForRunningExports();
    }
    // Previews, imports and decodes still running on the pool end before the application object.
    QThreadPool::globalInstance()->waitForDone();
    return status;
}
