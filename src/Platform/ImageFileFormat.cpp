/*
 * Supplies the format names used in error messages.
 */
#include "Platform/ImageFileFormat.h"

namespace Tessary {

QString imageFileFormatName(ImageFileFormat format)
{
    switch (format) {
    case ImageFileFormat::jpeg:
        return QStringLiteral("JPEG");
    case ImageFileFormat::png:
        return QStringLiteral("PNG");
    case ImageFileFormat::tiff:
        return QStringLiteral("TIFF");
    case ImageFileFormat::heic:
        return QStringLiteral("HEIC");
    }
    // Reached only by a value that matches no enumerator.
    return {};
}

} // namespace Tessary
