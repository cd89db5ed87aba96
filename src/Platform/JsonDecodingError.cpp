/*
 * Converts the reason to UTF-8 once, at construction, so what() only hands out a pointer that
 * lives as long as the error.
 */
#include "Platform/JsonDecodingError.h"

#include <utility>

namespace Tessary {

JsonDecodingError::JsonDecodingError(QString reason)
    : m_reason(std::move(reason))
    , m_what(m_reason.toUtf8())
{ }

const char *JsonDecodingError::what() const noexcept
{
    return m_what.constData();
}

} // namespace Tessary
