/*
 * Answers the text conversions and the hash of CaptionAlignment from captionAlignmentTable, so the
 * stored strings are spelled in that table alone.
 */
#include "Models/CaptionAlignment.h"

namespace Tessary {

QString storedString(CaptionAlignment value)
{
    return captionAlignmentTable.storedString(value);
}

std::optional<CaptionAlignment> captionAlignmentFromStoredString(const QString &text)
{
    return captionAlignmentTable.fromStoredString(text);
}

size_t qHash(CaptionAlignment value, size_t seed) noexcept
{
    return captionAlignmentTable.hash(value, seed);
}

} // namespace Tessary
