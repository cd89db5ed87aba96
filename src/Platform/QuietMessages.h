#pragma once

namespace Tessary {

// Makes Qt's own diagnostics (qDebug, qInfo, qWarning, qCritical, and the text of qFatal) go
// nowhere: the product writes nothing to stderr or any log. Call once on the GUI thread at start-up,
// before the application object exists, so that its warnings are dropped too. A fatal message
// still ends the process.
void installQuietMessageHandler();

} // namespace Tessary
