#include "Persistence/PresetCodingError.h"

namespace Tessary {

PresetCodingError::PresetCodingError(Direction direction, QString reason)
    : m_direction(direction)
    , m_reason(std::move(reason))
{ }

const char *PresetCodingError::what() const noexcept
{
    return m_direction == Direction::decoding
        ? "The data couldn\u2019t be read because it isn\u2019t in the correct format."
        : "The data couldn\u2019t be written because it isn\u2019t in the correct format.";
}

} // namespace Tessary
