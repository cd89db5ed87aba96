/*
 * Turns an image into a file through the encoder in the format's table row. The path overload
 * creates the file, hands its descriptor to the descriptor overload and closes it afterwards; a
 * failure after creation also removes the file. Running out of memory while encoding becomes an
 * ImageEncodingError.
 */
#include "Platform/ImageDestination.h"

#include "Platform/ImageEncodingError.h"
#include "Platform/OutputFile.h"
#include "Platform/SystemErrorText.h"

#include <new>

#include <fcntl.h>

namespace Tessary {

int ImageDestination::codecQuality(double quality)
{
    ImageEncodingOptions options;
    options.quality = quality;
    return options.codecQuality();
}

void ImageDestination::write(const PixelImage &image, int descriptor, ImageFileFormat format,
                             const ImageEncodingOptions &options, const FileSystemCalls &calls)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        throw ImageEncodingError(format, QStringLiteral("the image is empty"));
    try {
        OutputFile file(descriptor, calls);
        // A value outside the table gets a row with a null encoder, so control falls through to
        // the last throw.
        if (const ImageFileEncoder encode = imageFileFormatInfo(format).encoder)
            return encode(image, file, options);
    } catch (const ImageEncodingError &) {
        throw;
    } catch (const std::bad_alloc &) {
        throw ImageEncodingError(format, QStringLiteral("out of memory"));
    }
    throw ImageEncodingError(format, QStringLiteral("unknown format"));
}

void ImageDestination::write(const PixelImage &image, const QString &path, ImageFileFormat format,
                             const ImageEncodingOptions &options, const FileSystemCalls &calls)
{
    // Tested before the open as well, so an empty image creates no file.
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        throw ImageEncodingError(format, QStringLiteral("the image is empty"));
    const int descriptor = calls.open(path, O_RDWR | O_CREAT | O_EXCL);
    // A failed open returns a negated error number: -28 is reported as 28. The close result below
    // is passed on unnegated.
    if (descriptor < 0)
        throw ImageEncodingError(format, systemErrorText(-descriptor), -descriptor);
    try {
        write(image, descriptor, format, options, calls);
    } catch (...) {
        // The exclusive open succeeded, so the file removed here is one this call created.
        calls.close(descriptor);
        calls.remove(path);
        throw;
    }
    // A late write error (a network volume) shows only here.
    const int closed = calls.close(descriptor);
    if (closed != 0) {
        calls.remove(path);
        throw ImageEncodingError(format, systemErrorText(closed), closed);
    }
}

} // namespace Tessary
