#include "Models/ExportFormat.h"

using namespace Qt::StringLiterals;

namespace Tessary {

QString storedString(ExportFormat value)
{
    return exportFormatTable.storedString(value);
}

std::optional<ExportFormat> exportFormatFromStoredString(const QString &text)
{
    return exportFormatTable.fromStoredString(text);
}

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

size_t qHash(ExportFormat value, size_t seed) noexcept
{
    return exportFormatTable.hash(value, seed);
}

} // namespace Tessary
