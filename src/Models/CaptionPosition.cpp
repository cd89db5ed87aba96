#include "Models/CaptionPosition.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace Tessary {

QString storedString(CaptionPosition position)
{
    switch (position) {
    case CaptionPosition::imageTopLeft:
        return u"Image · Top Left"_s;
    case CaptionPosition::imageTopCenter:
        return u"Image · Top Center"_s;
    case CaptionPosition::imageTopRight:
        return u"Image · Top Right"_s;
    case CaptionPosition::imageCenterLeft:
        return u"Image · Center Left"_s;
    case CaptionPosition::imageCenter:
        return u"Image · Center"_s;
    case CaptionPosition::imageCenterRight:
        return u"Image · Center Right"_s;
    case CaptionPosition::imageBottomLeft:
        return u"Image · Bottom Left"_s;
    case CaptionPosition::imageBottomCenter:
        return u"Image · Bottom Center"_s;
    case CaptionPosition::imageBottomRight:
        return u"Image · Bottom Right"_s;
    case CaptionPosition::borderTopLeft:
        return u"Border · Top Left"_s;
    case CaptionPosition::borderTopCenter:
        return u"Border · Top Center"_s;
    case CaptionPosition::borderTopRight:
        return u"Border · Top Right"_s;
    case CaptionPosition::borderBottomLeft:
        return u"Border · Bottom Left"_s;
    case CaptionPosition::borderBottomCenter:
        return u"Border · Bottom Center"_s;
    case CaptionPosition::borderBottomRight:
        return u"Border · Bottom Right"_s;
    }
    return {};
}

std::optional<CaptionPosition> captionPositionFromStoredString(const QString &text)
{
    for (CaptionPosition position : allCaptionPositions()) {
        if (storedString(position) == text)
            return position;
    }
    return std::nullopt;
}

size_t qHash(CaptionPosition position, size_t seed) noexcept
{
    return ::qHash(static_cast<int>(position), seed);
}

} // namespace Tessary
