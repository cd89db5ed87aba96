#include "Models/CaptionAlignment.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace Tessary {

QString storedString(CaptionAlignment value)
{
    switch (value) {
    case CaptionAlignment::left:
        return u"Left"_s;
    case CaptionAlignment::center:
        return u"Center"_s;
    case CaptionAlignment::right:
        return u"Right"_s;
    }
    return {};
}

std::optional<CaptionAlignment> captionAlignmentFromStoredString(const QString &text)
{
    for (CaptionAlignment value : allCaptionAlignments()) {
        if (storedString(value) == text)
            return value;
    }
    return std::nullopt;
}

size_t qHash(CaptionAlignment value, size_t seed) noexcept
{
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace Tessary
