/*
 * Serves CaptionPosition's text conversions and hash from captionPositionTable; text to be read
 * back must match a stored string exactly, middle dot included.
 */
#include "Models/CaptionPosition.h"

namespace Tessary {

QString storedString(CaptionPosition position)
{
    return captionPositionTable.storedString(position);
}

std::optional<CaptionPosition> captionPositionFromStoredString(const QString &text)
{
    return captionPositionTable.fromStoredString(text);
}

size_t qHash(CaptionPosition position, size_t seed) noexcept
{
    return captionPositionTable.hash(position, seed);
}

} // namespace Tessary
