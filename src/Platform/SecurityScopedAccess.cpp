/*
 * Tests whether the process may use an item and counts the successful starts per path in one
 * process-wide table. Starting, stopping and counting share one key function and one mutex, so
 * URLs with the same standardized path reach the same record.
 */
#include "Platform/SecurityScopedAccess.h"

#include "Platform/FileUrl.h"
#include <QFile>
#include <QHash>
#include <QMutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tessary::SecurityScopedAccess {

namespace {

struct Records
{
    QMutex mutex;
    QHash<QString, int> counts;
};

Records &records()
{
    static Records s_records;
    return s_records;
}

QString keyFor(const QUrl &url)
{
    return FileUrl::standardizedPath(url);
}

// The effective ids decide, as they do for every later open(); stat follows links, as opening the
// item does.
bool mayUse(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat status
    { };
    if (::stat(native.constData(), &status) != 0)
        return false;
    const int mode = S_ISDIR(status.st_mode) ? (R_OK | W_OK | X_OK) : R_OK;
    return ::faccessat(AT_FDCWD, native.constData(), mode, AT_EACCESS) == 0;
}

} // namespace

bool start(const QUrl &url)
{
    if (!url.isLocalFile())
        return false;
    const QString key = keyFor(url);
    // The file system is asked before the lock is taken, so a slow volume does not hold up other
    // threads.
    if (key.isEmpty() || !mayUse(key))
        return false;
    Records &held = records();
    const QMutexLocker locker(&held.mutex);
    ++held.counts[key];
    return true;
}

void stop(const QUrl &url)
{
    Records &held = records();
    const QMutexLocker locker(&held.mutex);
    const auto it = held.counts.find(keyFor(url));
    if (it == held.counts.end())
        return;
    // Two starts need two stops; the entry goes with the last one, so the table holds only items
    // in use.
    if (--it.value() <= 0)
        held.counts.erase(it);
}

int heldCount(const QUrl &url)
{
    Records &held = records();
    const QMutexLocker locker(&held.mutex);
    return held.counts.value(keyFor(url));
}

} // namespace Tessary::SecurityScopedAccess
