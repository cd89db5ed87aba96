#pragma once

#include <QString>

#include <functional>

namespace Tessary {

// The file-system calls that write and place an exported file, as replaceable operations: each
// member starts as the real call and tests put fakes in its place (a full disk, a folder that
// went away, a volume without unnamed files). Paths are local file paths; unless said otherwise
// each call returns 0 on success or the errno value of its failure. Any thread.
struct FileSystemCalls
{
    using PathPairCall = std::function<int(const QString &from, const QString &to)>;
    using PathCall = std::function<int(const QString &path)>;
    using PathTest = std::function<bool(const QString &path)>;
    using OpenCall = std::function<int(const QString &path, int flags)>;
    using WriteCall = std::function<qint64(int descriptor, const char *data, qint64 size)>;
    using DescriptorCall = std::function<int(int descriptor)>;
    using DescriptorLinkCall = std::function<int(int descriptor, const QString &to)>;
    using RangeCall = std::function<int(int descriptor, qint64 offset, qint64 length)>;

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

    // open(2) with `flags` plus O_CLOEXEC and mode 0666 (less the umask) for a file it creates;
    // returns the descriptor, or the negated errno value. O_TMPFILE on a folder gives an unnamed
    // file there: EOPNOTSUPP where the volume has none (FAT, exFAT), EISDIR where the kernel has
    // none.
    OpenCall open = &FileSystemCalls::systemOpen;
    // One write(2) (retried on EINTR): the number of bytes written, or the negated errno value
    // (ENOSPC on a full volume, EFBIG beyond the file size limit).
    WriteCall write = &FileSystemCalls::systemWrite;
    // Starts writing a range of the file's data to the device without waiting for it
    // (sync_file_range with SYNC_FILE_RANGE_WRITE), so that the flush of a file written in parts
    // has less left to wait for. Only a hint: 0, or the negated errno value, which callers ignore.
    RangeCall startWriteback = &FileSystemCalls::systemStartWriteback;
    // Flushes the file's data, and what is needed to read it back, to the device (fdatasync).
    DescriptorCall syncData = &FileSystemCalls::systemSyncData;
    // Flushes a folder's entries to the device (fsync on the opened folder), so that a name given
    // in it survives a power loss.
    PathCall syncFolder = &FileSystemCalls::systemSyncFolder;
    // Gives an open file, also an unnamed one, the name `to`, never replacing anything (EEXIST):
    // linkat of "/proc/self/fd/N" with AT_SYMLINK_FOLLOW, which needs no privilege (AT_EMPTY_PATH
    // does on this kernel).
    DescriptorLinkCall linkDescriptor = &FileSystemCalls::systemLinkDescriptor;
    // close(2).
    DescriptorCall close = &FileSystemCalls::systemClose;

    static int systemRenameNoReplace(const QString &from, const QString &to);
    static int systemLink(const QString &from, const QString &to);
    static int systemRename(const QString &from, const QString &to);
    static int systemRemove(const QString &path);
    static bool systemExists(const QString &path);
    static int systemOpen(const QString &path, int flags);
    static qint64 systemWrite(int descriptor, const char *data, qint64 size);
    static int systemStartWriteback(int descriptor, qint64 offset, qint64 length);
    static int systemSyncData(int descriptor);
    static int systemSyncFolder(const QString &path);
    static int systemLinkDescriptor(int descriptor, const QString &to);
    static int systemClose(int descriptor);

    // Writes all `size` bytes through `write`, continuing after short writes: 0, or the errno
    // value of the failure (EIO for a write that makes no progress).
    int writeAll(int descriptor, const char *data, qint64 size) const;
};

} // namespace Tessary
