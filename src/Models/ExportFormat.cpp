/*
 * Maps an export format to its file extension and MIME type, whose spellings can differ: jpeg
 * gives "jpg" but "image/jpeg".
 */
#include "Models/ExportFormat.h"

using namespace Qt::StringLiterals;

namespace Tessary {

QString filenameExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::jpeg:
        return u"jpg"_s;
    case ExportFormat::png:
        return u"png"_s;
    case ExportFormat::tiff:
        return u"tiff"_s;
    case ExportFormat::heic:
        return u"heic"_s;
    }
    // Reached only by a value outside the enumeration, as all four cases return above.
    return {};
}

QString contentType(ExportFormat format)
{
    switch (format) {
    case ExportFormat::jpeg:
        return u"image/jpeg"_s;
    case ExportFormat::png:
        return u"image/png"_s;
    case ExportFormat::tiff:
        return u"image/tiff"_s;
    case ExportFormat::heic:
        return u"image/heic"_s;
    }
    return {};
}

} // namespace Tessary
