/*
 * Silences Qt's logging by installing a process-wide message handler with an empty body.
 */
#include "Platform/QuietMessages.h"

#include <QtGlobal>

namespace Tessary {

namespace {

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) { }

} // namespace

void installQuietMessageHandler()
{
    qInstallMessageHandler(dropMessage);
}

} // namespace Tessary
