#include "Models/CaptionFont.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace Tessary {

QString storedString(CaptionFont value)
{
    switch (value) {
    case CaptionFont::system:
        return u"System"_s;
    case CaptionFont::rounded:
        return u"Rounded"_s;
    case CaptionFont::serif:
        return u"New York"_s;
    case CaptionFont::monospaced:
        return u"Monospaced"_s;
    case CaptionFont::avenirNext:
        return u"Avenir Next"_s;
    }
    return {};
}

std::optional<CaptionFont> captionFontFromStoredString(const QString &text)
{
    for (CaptionFont value : allCaptionFonts()) {
        if (storedString(value) == text)
            return value;
    }
    return std::nullopt;
}

size_t qHash(CaptionFont value, size_t seed) noexcept
{
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace Tessary
