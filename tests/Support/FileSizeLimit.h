#pragma once

#include <QtGlobal>

#include <csignal>

#include <sys/resource.h>

namespace Tessary::Test {

// Caps the size of every file the process writes (RLIMIT_FSIZE) for the object's lifetime: a
// write past the cap fails with EFBIG or is cut short, as on a volume that fills up, without root
// and without a volume of its own. The signal such a write raises (SIGXFSZ) is ignored meanwhile.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(qint64 bytes)
    {
        struct sigaction ignore
        { };
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &m_previousAction);
        ::getrlimit(RLIMIT_FSIZE, &m_previousLimit);
        const rlimit capped{rlim_t(bytes), m_previousLimit.rlim_max};
        m_active = ::setrlimit(RLIMIT_FSIZE, &capped) == 0;
    }

    ~ScopedFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previousLimit);
        ::sigaction(SIGXFSZ, &m_previousAction, nullptr);
    }

    ScopedFileSizeLimit(const ScopedFileSizeLimit &) = delete;
    ScopedFileSizeLimit &operator=(const ScopedFileSizeLimit &) = delete;

    bool isActive() const { return m_active; }

private:
    struct sigaction m_previousAction
    { };
    rlimit m_previousLimit{};
    bool m_active = false;
};

} // namespace Tessary::Test
