/*
 * Builds the exception's translated message once, in the constructor, so what() can stay noexcept
 * and return a pointer that lasts as long as the unmodified object.
 */
#include "Persistence/PresetCodingError.h"

namespace Tessary {

PresetCodingError::PresetCodingError(Direction direction, QString reason)
    : m_direction(direction)
    , m_reason(std::move(reason))
    , m_what((direction == Direction::decoding
                  ? tr("The data couldn’t be read because it isn’t in the correct format.")
                  : tr("The data couldn’t be written because it isn’t in the correct format."))
                 .toUtf8())
{ }

const char *PresetCodingError::what() const noexcept
{
    return m_what.constData();
}

} // namespace Tessary
