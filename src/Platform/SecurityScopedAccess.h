#pragma once

#include <QUrl>

namespace Tessary::SecurityScopedAccess {

// Access to an item the user granted (through a file dialog or a drop) during this run.
//
// Linux has no app sandbox and no per-item grants, so nothing has to be unlocked. What a start
// can honestly say here is whether this process may use the item the way the caller will:
// a file must be readable; a folder must be readable, enterable and writable (exports may be
// written into it). A start that succeeds is recorded, and a stop releases one such record, so
// that starts and stops can be balanced and checked. Thread-safe.

// True when the item at the local file URL exists and this process may use it as described
// above; the start is then recorded. False records nothing.
bool start(const QUrl &url);

// Releases one record of a successful start for the item; does nothing when none is held.
void stop(const QUrl &url);

// The number of started and not yet stopped accesses to the item (paths compared after
// removing "." and ".." components).
int heldCount(const QUrl &url);

} // namespace Tessary::SecurityScopedAccess
