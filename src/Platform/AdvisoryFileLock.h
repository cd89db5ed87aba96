#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <thread>

namespace Tessary {

// An exclusive advisory lock (flock) on a lock file, held for the object's lifetime, so that
// processes sharing a file make their read-modify-write steps one after the other. The lock file
// is made when missing and never removed (removing it would let two holders lock two files).
//
// The lock belongs to the open file description: two locks on one file conflict also inside one
// process, so a holder must never take the same lock again while it holds it. Move-only.
class AdvisoryFileLock
{
public:
    // How long to keep trying while another holder has the lock: the lock is asked for without
    // blocking, and asked again `attempts` times `interval` apart. The default gives up after
    // about half a second, short enough for the GUI thread.
    struct Retry
    {
        int attempts = 50;
        std::chrono::milliseconds interval{10};
        // Waits `interval` between two attempts; replaceable so that tests see each retry.
        std::function<void(std::chrono::milliseconds)> pause
            = [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); };
    };

    // Opens (or creates, with the mode 0666 less the umask) the file and takes the lock.
    // isLocked() tells whether that worked; error() holds the errno of the failure otherwise
    // (EWOULDBLOCK when another holder kept the lock throughout).
    explicit AdvisoryFileLock(const QString &path);
    AdvisoryFileLock(const QString &path, Retry retry);
    ~AdvisoryFileLock();

    AdvisoryFileLock(AdvisoryFileLock &&other) noexcept;
    AdvisoryFileLock &operator=(AdvisoryFileLock &&other) noexcept;
    AdvisoryFileLock(const AdvisoryFileLock &) = delete;
    AdvisoryFileLock &operator=(const AdvisoryFileLock &) = delete;

    bool isLocked() const { return m_descriptor >= 0; }
    int error() const { return m_error; }

    // Releases the lock now (closing the file); nothing when not locked.
    void release();

private:
    int m_descriptor = -1;
    int m_error = 0;
};

} // namespace Tessary
