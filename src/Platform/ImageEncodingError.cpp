#include "Platform/ImageEncodingError.h"

namespace Tessary {

ImageEncodingError::ImageEncodingError(ImageFileFormat format, QString detail)
    : m_format(format)
    , m_detail(std::move(detail))
{ }

QString ImageEncodingError::errorDescription() const
{
    return QStringLiteral("The ") + imageFileFormatName(m_format) + QStringLiteral(" image could not be encoded.");
}

} // namespace Tessary
