#pragma once

#include <QString>

#include <functional>

namespace Tessary::StaleFileSweep {

// Files written under a temporary name beside their target are marked as being written by an
// exclusive flock that their writer holds on the file until it has its final name or is gone.
// A process that dies while writing leaves its temporary file behind, unlocked: those are the
// stale ones. Any thread.

// Removes, in `folder`, every regular file whose name `isCandidate` accepts and on which an
// exclusive flock can be taken without waiting (nobody is writing it any more), through `remove`
// (given the file's path). Symbolic links, folders and other items are never touched, and a name
// is never opened in a way that blocks (a named pipe). Errors are ignored: an unreadable folder
// removes nothing. A volume without locks removes nothing either, since no lock can be taken.
// Takes the writer's lock on the file just made under a temporary name at `descriptor`, waiting
// while a sweep holds it. False when a sweep removed the file in the moment before (it has no
// name any more): the writer then makes another. A volume without locks gives true, unmarked.
bool markBeingWritten(int descriptor);

void removeUnlocked(const QString &folder, const std::function<bool(const QString &name)> &isCandidate,
                    const std::function<int(const QString &path)> &remove);

} // namespace Tessary::StaleFileSweep
