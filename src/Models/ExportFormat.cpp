#include "Models/ExportFormat.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace Tessary {

QString storedString(ExportFormat value)
{
    switch (value) {
    case ExportFormat::jpeg:
        return u"JPEG"_s;
    case ExportFormat::png:
        return u"PNG"_s;
    case ExportFormat::tiff:
        return u"TIFF"_s;
    case ExportFormat::heic:
        return u"HEIC"_s;
    }
    return {};
}

std::optional<ExportFormat> exportFormatFromStoredString(const QString &text)
{
    for (ExportFormat value : allExportFormats()) {
        if (storedString(value) == text)
            return value;
    }
    return std::nullopt;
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
    return ::qHash(static_cast<int>(value), seed);
}

} // namespace Tessary
