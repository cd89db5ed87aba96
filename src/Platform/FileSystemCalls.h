#pragma once

#include <QString>

#include <functional>

namespace Tessary {

// The file-system calls that place an exported file, as replaceable operations: each member
// starts as the real call and tests put fakes in its place. Paths are local file paths; each call
// returns 0 on success or the errno value of its failure. Any thread.
struct FileSystemCalls
{
    using PathPairCall = std::function<int(const QString &from, const QString &to)>;
    using PathCall = std::function<int(const QString &path)>;
    using PathTest = std::function<bool(const QString &path)>;

    // Moves `from` to `to` only if nothing is at `to` (renameat2 with RENAME_NOREPLACE): EEXIST
    // when something is; EINVAL where the volume cannot do it, ENOSYS where the kernel cannot.
    PathPairCall renameNoReplace = &FileSystemCalls::systemRenameNoReplace;
    // A hard link `to` of `from`; never replaces anything (EEXIST). EPERM or EOPNOTSUPP where the
    // volume has no hard links.
    PathPairCall link = &FileSystemCalls::systemLink;
    // Moves `from` to `to`, atomically replacing a file there.
    PathPairCall rename = &FileSystemCalls::systemRename;
    // Removes the file (unlink).
    PathCall remove = &FileSystemCalls::systemRemove;
    // Whether any item is at `path`, a dangling symbolic link included (lstat).
    PathTest exists = &FileSystemCalls::systemExists;

    static int systemRenameNoReplace(const QString &from, const QString &to);
    static int systemLink(const QString &from, const QString &to);
    static int systemRename(const QString &from, const QString &to);
    static int systemRemove(const QString &path);
    static bool systemExists(const QString &path);
};

} // namespace Tessary
