/*
 * Builds the user's message from the format's table name alone; the detail and the system error
 * travel separately in the exception.
 */
#include "Platform/ImageEncodingError.h"

namespace Tessary {

ImageEncodingError::ImageEncodingError(ImageFileFormat format, QString detail, int systemError)
    : m_format(format)
    , m_detail(std::move(detail))
    , m_systemError(systemError)
{ }

QString ImageEncodingError::errorDescription() const
{
    return tr("The %1 image could not be encoded.").arg(imageFileFormatName(m_format));
}

} // namespace Tessary
