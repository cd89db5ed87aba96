/*
 * Keeps the GUI thread asleep in its event loop between checks of a condition, and lets other
 * threads end that sleep.
 */
#include "Support/EventLoopWaiting.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

namespace Tessary::Test {

bool processEventsUntil(const std::function<bool()> &condition)
{
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // The timeout is itself an event, so it wakes the loop below when nothing else does.
    watchdog.start(eventLoopWatchdog);
    while (!condition()) {
        if (!watchdog.isActive())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void wakeEventLoop()
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}

} // namespace Tessary::Test
