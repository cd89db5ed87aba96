/*
 * Forks a process that creates and locks the file, with a one-byte pipe message telling the
 * constructor whether that worked; the destructor kills and reaps it.
 */
#include "Support/LockHoldingChild.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Tessary::Test {

LockHoldingChild::LockHoldingChild(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    int ready[2];
    if (::pipe(ready) != 0)
        return;
    m_child = ::fork();
    if (m_child == 0) {
        // Only async-signal-safe calls here: a writer that holds its file and waits.
        const int descriptor = ::open(encoded.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 || ::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
            ::_exit(1);
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1)
            ::_exit(1);
        while (true)
            ::pause();
    }
    ::close(ready[1]);
    // The parent's write end is closed by now, so a child that exits early gives end of file and
    // m_started stays false.
    char byte = 0;
    m_started = m_child > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
}

LockHoldingChild::~LockHoldingChild()
{
    kill();
}

void LockHoldingChild::kill()
{
    // Covers a failed fork and a repeated call; kill(2) with -1 would signal far more than one
    // process.
    if (m_child <= 0)
        return;
    ::kill(m_child, SIGKILL);
    int status = 0;
    while (::waitpid(m_child, &status, 0) < 0 && errno == EINTR) { }
    m_child = -1;
}

} // namespace Tessary::Test
