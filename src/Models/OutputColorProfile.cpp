/*
 * Forwards the text, parsing and hash functions of OutputColorProfile to outputColorProfileTable,
 * so text written by storedString and text read back share one table.
 */
#include "Models/OutputColorProfile.h"

namespace Tessary {

QString storedString(OutputColorProfile value)
{
    return outputColorProfileTable.storedString(value);
}

std::optional<OutputColorProfile> outputColorProfileFromStoredString(const QString &text)
{
    return outputColorProfileTable.fromStoredString(text);
}

size_t qHash(OutputColorProfile value, size_t seed) noexcept
{
    return outputColorProfileTable.hash(value, seed);
}

} // namespace Tessary
