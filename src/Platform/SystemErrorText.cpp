#include "Platform/SystemErrorText.h"

#include <cstring>

namespace Tessary {

QString systemErrorText(int error)
{
    if (error == 0)
        return QString();
    // Not qt_error_string: it words a few values itself, in English, and asks strerror for the
    // rest, so one message would mix two languages under another locale. The GNU strerror_r is
    // safe on any thread.
    char buffer[256] = {};
    const char *text = ::strerror_r(error, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text ? text : buffer).trimmed();
}

} // namespace Tessary
