/*
 * Looks up CaptionFont's strings and hash in captionFontTable, where a stored string may differ
 * from its case: serif is "New York".
 */
#include "Models/CaptionFont.h"

namespace Tessary {

QString storedString(CaptionFont value)
{
    return captionFontTable.storedString(value);
}

std::optional<CaptionFont> captionFontFromStoredString(const QString &text)
{
    return captionFontTable.fromStoredString(text);
}

size_t qHash(CaptionFont value, size_t seed) noexcept
{
    return captionFontTable.hash(value, seed);
}

} // namespace Tessary
