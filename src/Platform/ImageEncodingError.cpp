/*
 * Keeps the format and technical detail of a failed encoding; the translated sentence names the
 * format alone.
 */
#include "Platform/ImageEncodingError.h"

namespace Tessary {

ImageEncodingError::ImageEncodingError(ImageFileFormat format, QString detail)
    : m_format(format)
    , m_detail(std::move(detail))
{ }

QString ImageEncodingError::errorDescription() const
{
    return tr("The %1 image could not be encoded.").arg(imageFileFormatName(m_format));
}

} // namespace Tessary
