/*
 * Forwards the text, parsing and hash functions of SupportedImageType to supportedImageTypeTable,
 * so the written and the accepted names come from one table.
 */
#include "Models/SupportedImageType.h"

namespace Tessary {

QString storedString(SupportedImageType type)
{
    return supportedImageTypeTable.storedString(type);
}

std::optional<SupportedImageType> supportedImageTypeFromStoredString(const QString &text)
{
    return supportedImageTypeTable.fromStoredString(text);
}

size_t qHash(SupportedImageType type, size_t seed) noexcept
{
    return supportedImageTypeTable.hash(type, seed);
}

} // namespace Tessary
