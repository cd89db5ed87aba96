#include "Platform/StaleFileSweep.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tessary::StaleFileSweep {

bool markBeingWritten(int descriptor)
{
    int locked = 0;
    do {
        locked = ::flock(descriptor, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0)
        return true;
    // A sweep removes only while it holds the lock, so once it is ours the name stays.
    struct stat status
    { };
    return ::fstat(descriptor, &status) != 0 || status.st_nlink > 0;
}

void removeUnlocked(const QString &folder, const std::function<bool(const QString &name)> &isCandidate,
                    const std::function<int(const QString &path)> &remove)
{
    DIR *directory = ::opendir(QFile::encodeName(folder).constData());
    if (!directory)
        return;
    QList<QByteArray> candidates;
    while (const dirent *entry = ::readdir(directory)) {
        if (isCandidate(QFile::decodeName(entry->d_name)))
            candidates.append(QByteArray(entry->d_name));
    }
    const QDir folderDir(folder);
    for (const QByteArray &name : std::as_const(candidates)) {
        // Never through a link, never blocking on a pipe someone named so.
        const int descriptor
            = ::openat(::dirfd(directory), name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        struct stat status;
        // A writer holds the lock until its file has its final name or is gone.
        if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            remove(folderDir.filePath(QFile::decodeName(name)));
        ::close(descriptor);
    }
    ::closedir(directory);
}

} // namespace Tessary::StaleFileSweep
