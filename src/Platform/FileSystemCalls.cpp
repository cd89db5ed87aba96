/*
 * Wraps the Linux calls that write and place files so that failures come back as return values
 * instead of through errno. The static functions are the defaults of the replaceable members;
 * writeAll goes through the member `write`, so a substitute put there is used for whole files too.
 */
#include "Platform/FileSystemCalls.h"

#include <QFile>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tessary {

namespace {

// The system call stands in the argument, so errno is read right after it, before the temporary
// encoded paths are destroyed and could disturb it.
int resultOf(int returned)
{
    return returned == 0 ? 0 : errno;
}

} // namespace

int FileSystemCalls::systemRenameNoReplace(const QString &from, const QString &to)
{
    return resultOf(::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                                QFile::encodeName(to).constData(), RENAME_NOREPLACE));
}

int FileSystemCalls::systemLink(const QString &from, const QString &to)
{
    return resultOf(::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()));
}

int FileSystemCalls::systemRename(const QString &from, const QString &to)
{
    return resultOf(::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()));
}

int FileSystemCalls::systemRemove(const QString &path)
{
    return resultOf(::unlink(QFile::encodeName(path).constData()));
}

bool FileSystemCalls::systemExists(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

int FileSystemCalls::systemOpen(const QString &path, int flags)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0666);
    // 0 is a valid descriptor, so failures have to be negative to be told apart.
    return descriptor >= 0 ? descriptor : -errno;
}

qint64 FileSystemCalls::systemWrite(int descriptor, const char *data, qint64 size)
{
    while (true) {
        const ssize_t written = ::write(descriptor, data, static_cast<size_t>(size));
        if (written >= 0)
            return written;
        // EINTR means that nothing was written yet, so the same range can be sent again.
        if (errno != EINTR)
            return -errno;
    }
}

int FileSystemCalls::systemStartWriteback(int descriptor, qint64 offset, qint64 length)
{
    return resultOf(::sync_file_range(descriptor, offset, length, SYNC_FILE_RANGE_WRITE));
}

int FileSystemCalls::systemSyncData(int descriptor)
{
    return resultOf(::fdatasync(descriptor));
}

int FileSystemCalls::systemSyncFolder(const QString &path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return errno;
    // Saved before the close, which may overwrite errno.
    const int result = resultOf(::fsync(descriptor));
    ::close(descriptor);
    return result;
}

int FileSystemCalls::systemLinkDescriptor(int descriptor, const QString &to)
{
    // Descriptor 7 becomes "/proc/self/fd/7", a symbolic link to the open file; linkat has to
    // follow it, or it would try to link the /proc entry itself.
    const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(descriptor);
    return resultOf(
        ::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, QFile::encodeName(to).constData(), AT_SYMLINK_FOLLOW));
}

int FileSystemCalls::systemClose(int descriptor)
{
    // Linux frees the descriptor even when close reports EINTR: never retried.
    return resultOf(::close(descriptor));
}

int FileSystemCalls::writeAll(int descriptor, const char *data, qint64 size) const
{
    while (size > 0) {
        const qint64 written = write(descriptor, data, size);
        if (written < 0)
            return static_cast<int>(-written);
        // Without this a write that returns 0 would repeat forever. In the normal case, if 4 of 10
        // bytes are taken, the next round sends 6 from `data` + 4.
        if (written == 0)
            return EIO;
        data += written;
        size -= written;
    }
    return 0;
}

} // namespace Tessary
