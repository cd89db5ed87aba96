#pragma once

#include "Platform/FileSystemCalls.h"

#include <QString>

namespace Tessary {

// Moving a finished file from its staged name to its destination in one step, never over an
// existing item unless replacing is allowed. Any thread.
class FilePlacement
{
public:
    enum class Result {
        placed, // the file is at the destination
        destinationExists, // something is there and replacing was not allowed; nothing changed
        failed, // the move failed for another reason; nothing changed at the destination
    };

    // Places `staged` at `destination` (same folder, so same volume):
    // - replacing allowed: rename, which atomically replaces a file there (a folder there fails);
    // - otherwise the exclusive rename; where the volume cannot rename exclusively (EINVAL,
    //   EOPNOTSUPP, ENOSYS), a hard link, which never replaces either (the staged name then stays
    //   and is the caller's to remove); where the volume has no hard links (EPERM, EOPNOTSUPP),
    //   a plain rename, but only if no item is at the destination.
    // An existing item is EEXIST from either exclusive call. Nothing is retried. When the result
    // is failed and `error` is given, it receives the errno value of the call that failed.
    static Result place(const QString &staged, const QString &destination, bool replaceExisting,
                        const FileSystemCalls &calls = {}, int *error = nullptr);

    // A new hidden name in the destination's folder for the file being written:
    // ".Kelvra-" + a new UUID in upper case + "." + `extension` (without its dot). Each call gives
    // another name, so calls running at once never share one.
    static QString stagedPath(const QString &destination, const QString &extension);
};

} // namespace Tessary
