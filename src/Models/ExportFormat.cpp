/*
 * Answers each question about an export format by way of its image file format, with no per-format
 * cases here.
 */
#include "Models/ExportFormat.h"

namespace Tessary {

QString filenameExtension(ExportFormat format)
{
    return imageFileExtension(imageFileFormat(format));
}

QString contentType(ExportFormat format)
{
    return imageFileContentType(imageFileFormat(format));
}

bool supportsQuality(ExportFormat format)
{
    // A value that is no case gets JPEG's answer, through the fallback in imageFileFormat().
    return imageFileFormatInfo(imageFileFormat(format)).takesQuality;
}

} // namespace Tessary
