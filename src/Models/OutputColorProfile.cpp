#include "Models/OutputColorProfile.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace Tessary {

QString storedString(OutputColorProfile value)
{
    switch (value) {
    case OutputColorProfile::sRGB:
        return u"sRGB"_s;
    case OutputColorProfile::displayP3:
        return u"Display P3"_s;
    case OutputColorProfile::preserveSource:
        return u"Preserve source profile"_s;
    }
    return {};
}

std::optional<OutputColorProfile> outputColorProfileFromStoredString(const QString &text)
{
    for (OutputColorProfile value : allOutputColorProfiles()) {
        if (storedString(value) == text)
            return value;
    }
    return std::nullopt;
}

size_t qHash(OutputColorProfile value, size_t seed) noexcept
{
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace Tessary
