/*
 * Builds what() afresh from the virtual description on each call, replacing the bytes an earlier
 * call returned.
 */
#include "Platform/LocalizedError.h"

namespace Tessary {

const char *LocalizedError::what() const noexcept
{
    try {
        m_what = errorDescription().toUtf8();
    } catch (...) {
        return "error";
    }
    return m_what.constData();
}

} // namespace Tessary
