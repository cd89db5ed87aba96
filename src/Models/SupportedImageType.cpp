#include "Models/SupportedImageType.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace Tessary {

QString storedString(SupportedImageType type)
{
    switch (type) {
    case SupportedImageType::jpeg:
        return u"JPEG"_s;
    case SupportedImageType::png:
        return u"PNG"_s;
    case SupportedImageType::tiff:
        return u"TIFF"_s;
    case SupportedImageType::heic:
        return u"HEIC"_s;
    }
    return {};
}

std::optional<SupportedImageType> supportedImageTypeFromStoredString(const QString &text)
{
    for (SupportedImageType type : allSupportedImageTypes()) {
        if (storedString(type) == text)
            return type;
    }
    return std::nullopt;
}

size_t qHash(SupportedImageType type, size_t seed) noexcept
{
    return ::qHash(storedString(type), seed);
}

} // namespace Tessary
