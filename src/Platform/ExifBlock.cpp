/*
 * Builds the EXIF block for an exported image by filling an exiv2 ExifData and encoding it to
 * bytes. `build` goes through setText for the texts and dateTimeText for the capture date; both
 * treat a missing or unusable value as a reason to leave the tag out, not as an error. Failures of
 * exiv2 and other standard exceptions leave as ImageEncodingError.
 */
#include "Platform/ExifBlock.h"

#include "Platform/Exiv2Runtime.h"
#include "Platform/ImageEncodingError.h"

#include <QLocale>

#include <exiv2/exiv2.hpp>

#include <cstdint>
#include <exception>
#include <string>

namespace Tessary::ExifBlock {

namespace {

void setText(Exiv2::ExifData &data, const char *key, const std::optional<QString> &text)
{
    // The check comes first because data[key] creates the tag as soon as it is accessed.
    if (text && !text->isEmpty())
        data[key] = std::string(text->toStdString());
}

} // namespace

QString dateTimeText(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    return QLocale::c().toString(date.toLocalTime(), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

QByteArray build(const ImageFileMetadata &metadata, ImageFileFormat format)
{
    Exiv2Runtime::ensureInitialized();
    try {
        Exiv2::ExifData data;
        // The cast makes exiv2 store a 16-bit SHORT, the type TIFF prescribes for Orientation.
        data["Exif.Image.Orientation"] = static_cast<uint16_t>(1);
        setText(data, "Exif.Image.Make", metadata.cameraMake);
        setText(data, "Exif.Image.Model", metadata.cameraModel);
        setText(data, "Exif.Image.Artist", metadata.artist);
        setText(data, "Exif.Image.Copyright", metadata.copyright);
        if (metadata.captureDate) {
            const QString text = dateTimeText(*metadata.captureDate);
            if (!text.isEmpty())
                data["Exif.Photo.DateTimeOriginal"] = text.toStdString();
        }
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, data);
        // Orientation is set on each call, so an empty block can only mean a failure.
        if (blob.empty())
            throw ImageEncodingError(format, QStringLiteral("exiv2 produced no EXIF block"));
        return QByteArray(reinterpret_cast<const char *>(blob.data()), static_cast<qsizetype>(blob.size()));
    } catch (const ImageEncodingError &) {
        throw;
    } catch (const Exiv2::AnyError &error) {
        throw ImageEncodingError(format, QString::fromStdString(error.what()));
    } catch (const std::exception &error) {
        throw ImageEncodingError(format, QString::fromUtf8(error.what()));
    }
}

} // namespace Tessary::ExifBlock
