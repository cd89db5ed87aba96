/*
 * Opens the lock file, then polls a non-blocking flock until it succeeds, fails outright or runs
 * out of retries. m_descriptor is set only once the lock is held, so a non-negative value means
 * locked; moves hand it over and release() closes it.
 */
#include "Platform/AdvisoryFileLock.h"

#include <QFile>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Tessary {

AdvisoryFileLock::AdvisoryFileLock(const QString &path)
    : AdvisoryFileLock(path, Retry{})
{ }

AdvisoryFileLock::AdvisoryFileLock(const QString &path, Retry retry)
{
    int descriptor = -1;
    do {
        // Without O_CLOEXEC a program started meanwhile would inherit the descriptor and could
        // keep the lock held after release().
        descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        m_error = errno;
        return;
    }
    // Refusals by another holder use up attempts, interrupted calls do not: 50 attempts allow 51
    // refused flock calls with 50 pauses between them.
    for (int attempt = 0;;) {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            m_descriptor = descriptor;
            return;
        }
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != EWOULDBLOCK || attempt >= retry.attempts) {
            m_error = error;
            ::close(descriptor);
            return;
        }
        ++attempt;
        retry.pause(retry.interval);
    }
}

AdvisoryFileLock::~AdvisoryFileLock()
{
    release();
}

AdvisoryFileLock::AdvisoryFileLock(AdvisoryFileLock &&other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1))
    , m_error(other.m_error)
{ }

AdvisoryFileLock &AdvisoryFileLock::operator=(AdvisoryFileLock &&other) noexcept
{
    // Without this test a self-move would drop the lock.
    if (this != &other) {
        release();
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_error = other.m_error;
    }
    return *this;
}

void AdvisoryFileLock::release()
{
    // Closing the only descriptor of the open file description drops the lock.
    if (m_descriptor >= 0)
        ::close(std::exchange(m_descriptor, -1));
}

} // namespace Tessary
