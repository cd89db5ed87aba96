#include "Models/CaptionSeparator.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace Tessary {

QString storedString(CaptionSeparator value)
{
    switch (value) {
    case CaptionSeparator::middleDot:
        return u" · "_s;
    case CaptionSeparator::verticalBar:
        return u" | "_s;
    case CaptionSeparator::emDash:
        return u" — "_s;
    case CaptionSeparator::lineBreak:
        return u"\n"_s;
    }
    return {};
}

std::optional<CaptionSeparator> captionSeparatorFromStoredString(const QString &text)
{
    for (CaptionSeparator value : allCaptionSeparators()) {
        if (storedString(value) == text)
            return value;
    }
    return std::nullopt;
}

QString displayName(CaptionSeparator value)
{
    switch (value) {
    case CaptionSeparator::middleDot:
        return u"Middle dot  ·"_s;
    case CaptionSeparator::verticalBar:
        return u"Vertical bar  |"_s;
    case CaptionSeparator::emDash:
        return u"Em dash  —"_s;
    case CaptionSeparator::lineBreak:
        return u"Line break"_s;
    }
    return {};
}

QString chipLabel(CaptionSeparator value)
{
    switch (value) {
    case CaptionSeparator::middleDot:
        return u"·"_s;
    case CaptionSeparator::verticalBar:
        return u"|"_s;
    case CaptionSeparator::emDash:
        return u"—"_s;
    case CaptionSeparator::lineBreak:
        return u"↵"_s;
    }
    return {};
}

size_t qHash(CaptionSeparator value, size_t seed) noexcept
{
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace Tessary
