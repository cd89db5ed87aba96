/*
 * Configures exiv2 once per process. Threads that arrive during the first call wait in call_once
 * until the setup is complete, so none of them goes on with a half-configured library.
 */
#include "Platform/Exiv2Runtime.h"

#include <mutex>

#include <exiv2/exiv2.hpp>

namespace Tessary::Exiv2Runtime {

namespace {

std::mutex s_xmpMutex;

void lockXmpToolkit(void *, bool lock)
{
    if (lock)
        s_xmpMutex.lock();
    else
        s_xmpMutex.unlock();
}

void dropLogMessage(int, const char *) { }

} // namespace

void ensureInitialized()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::LogMsg::setHandler(dropLogMessage);
        Exiv2::enableBMFF(true);
        Exiv2::XmpParser::initialize(lockXmpToolkit, nullptr);
    });
}

} // namespace Tessary::Exiv2Runtime
