/*
 * Writes one image as an uncompressed RGB or RGBA TIFF by driving libtiff over a file that the
 * caller opened and still owns. The callbacks in the unnamed namespace carry libtiff's reads,
 * writes and seeks to that file's descriptor, and its error text lands in a string local to the
 * writing method. The order of calls matters: tags first, then rows, then the main directory, and
 * last the EXIF directory, whose offset is known only once it has been written. Failures are
 * thrown, either at the failing call or after the final close.
 */
#include "Platform/TiffEncoder.h"

#include "Platform/ExifBlock.h"
#include "Platform/ImageEncodingError.h"
#include "Platform/OutputFile.h"
#include "Platform/PixelRows.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <tiffio.h>

namespace Tessary {

namespace {

// Target size of one strip, 1 MiB; a strip holds as many whole rows as fit.
constexpr qsizetype s_stripBytes = 1 << 20;

// libtiff hands its own printf formats, so the format is checked there, not here.
__attribute__((format(printf, 4, 0))) int tiffError(TIFF *, void *userData, const char *module, const char *format,
                                                    va_list arguments)
{
    // Only the first error is kept, as later ones are often its consequences. Text beyond 511
    // characters is cut by vsnprintf.
    auto *messages = static_cast<QString *>(userData);
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    if (messages->isEmpty())
        *messages
            = QString::fromLocal8Bit(module ? module : "libtiff") + QStringLiteral(": ") + QString::fromLocal8Bit(text);
    return 1; // handled: libtiff's own handler (stderr) is not called
}

int tiffWarning(TIFF *, void *, const char *, const char *, va_list)
{
    // Returning 1 marks the warning as handled. It isn't recorded, because any text in the message
    // string makes write() throw.
    return 1;
}

// Closes the handle when write() leaves by an exception; the normal path releases it and closes by
// hand.
struct TiffCloser
{
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};

// An absent or empty text leaves the tag out. The result isn't checked here, but an error libtiff
// reports still makes write() throw at its end. The UTF-8 temporary may go after the call, since
// libtiff copies the string.
void setTiffText(TIFF *tiff, uint32_t tag, const std::optional<QString> &text)
{
    if (text && !text->isEmpty())
        TIFFSetField(tiff, tag, text->toUtf8().constData());
}

// libtiff's file procedures over an OutputFile: writes go through its calls, and closing leaves
// the descriptor open (it is the caller's).
tmsize_t tiffRead(thandle_t handle, void *data, tmsize_t size)
{
    const int descriptor = static_cast<OutputFile *>(handle)->descriptor();
    while (true) {
        const ssize_t read = ::read(descriptor, data, static_cast<size_t>(size));
        // Only an interrupted read is repeated; end of file (0) and real errors (-1) go back to
        // libtiff.
        if (read >= 0 || errno != EINTR)
            return read;
    }
}

tmsize_t tiffWrite(thandle_t handle, void *data, tmsize_t size)
{
    // All or nothing: a partial write is reported as -1, never as a shorter count.
    return static_cast<OutputFile *>(handle)->writeAll(static_cast<const char *>(data), size) ? size : -1;
}

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence)
{
    // The cast to the signed off_t turns a wrapped negative offset back into a backward seek.
    const off_t position = ::lseek(static_cast<OutputFile *>(handle)->descriptor(), static_cast<off_t>(offset), whence);
    return position < 0 ? static_cast<toff_t>(-1) : static_cast<toff_t>(position);
}

int tiffClose(thandle_t)
{
    return 0;
}

toff_t tiffSize(thandle_t handle)
{
    struct stat status;
    if (::fstat(static_cast<OutputFile *>(handle)->descriptor(), &status) != 0)
        return 0;
    return static_cast<toff_t>(status.st_size);
}

int tiffMap(thandle_t, void **, toff_t *)
{
    return 0; // no mapping: reads go through tiffRead
}

void tiffUnmap(thandle_t, void *, toff_t) { }

} // namespace

void TiffEncoder::write(const PixelImage &image, OutputFile &file, const ImageEncodingOptions &options)
{
    constexpr ImageFileFormat format = ImageFileFormat::tiff;
    const ImageFileMetadata &metadata = options.metadata;
    const QByteArray &icc = image.profileOrSRGB().icc();
    const QString dateText = metadata.captureDate ? ExifBlock::dateTimeText(*metadata.captureDate) : QString();
    const QImage &pixels = image.image();
    const bool alpha = !isOpaque(pixels);
    const int width = image.width();
    const int height = image.height();
    const int channels = alpha ? 4 : 3;
    const qsizetype rowBytes = static_cast<qsizetype>(width) * channels;

    // libtiff reads its directory back to add the EXIF link: the file is open for reading too.
    QString messages;
    TIFFOpenOptions *openOptions = TIFFOpenOptionsAlloc();
    if (!openOptions)
        throw ImageEncodingError(format, QStringLiteral("libtiff could not start"));
    TIFFOpenOptionsSetErrorHandlerExtR(openOptions, tiffError, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(openOptions, tiffWarning, nullptr);
    // Declared after the message string, so it is destroyed first: closing during an exception may
    // still report into that string.
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFClientOpenExt("export", "w", &file, tiffRead, tiffWrite, tiffSeek,
                                                             tiffClose, tiffSize, tiffMap, tiffUnmap, openOptions));
    TIFFOpenOptionsFree(openOptions);
    if (!tiff)
        throw file.failure(format, messages);
    // Prefers libtiff's own message; the given text serves only when none was reported.
    const auto failure
        = [&](const QString &otherwise) { return file.failure(format, messages.isEmpty() ? otherwise : messages); };
    const auto check = [&](int result) {
        if (result != 1)
            throw failure(QStringLiteral("libtiff failed"));
    };

    TIFF *t = tiff.get();
    // TIFFSetField is variadic, so each value must have the very type libtiff reads for its tag;
    // hence the casts here and below.
    check(TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width)));
    check(TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height)));
    check(TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8));
    check(TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, channels));
    check(TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB));
    check(TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG));
    check(TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE));
    check(TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT));
    if (alpha) {
        // Tells readers that the colours are already multiplied by alpha; otherwise the meaning of
        // the fourth sample would be left open.
        const uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
        check(TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra));
    }
    // For example, 1000 RGB pixels make 3000-byte rows, so 349 rows per strip. A row longer than
    // the target gives 0, raised to 1.
    const auto rowsPerStrip = static_cast<uint32_t>(std::max<qsizetype>(1, s_stripBytes / rowBytes));
    check(TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip));
    check(TIFFSetField(t, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(icc.size()), icc.constData()));
    setTiffText(t, TIFFTAG_MAKE, metadata.cameraMake);
    setTiffText(t, TIFFTAG_MODEL, metadata.cameraModel);
    setTiffText(t, TIFFTAG_ARTIST, metadata.artist);
    setTiffText(t, TIFFTAG_COPYRIGHT, metadata.copyright);
    if (!dateText.isEmpty())
        check(TIFFSetField(t, TIFFTAG_EXIFIFD, uint64_t(0))); // reserves the link, set below

    // Scratch for one row without its alpha bytes; unused with alpha, where the image's rows are
    // passed on directly.
    std::vector<uchar> row(alpha ? 0 : static_cast<size_t>(rowBytes));
    for (int y = 0; y < height; ++y) {
        const uchar *source = pixels.constScanLine(y);
        if (!alpha) {
            stripAlphaRow(source, row.data(), width);
            source = row.data();
        }
        // Uncompressed 8-bit rows are copied, never changed in place.
        if (TIFFWriteScanline(t, const_cast<uchar *>(source), static_cast<uint32_t>(y), 0) != 1)
            throw failure(QStringLiteral("libtiff could not write a row"));
    }
    // Puts the main directory in the file, so that it can be loaded again below.
    check(TIFFWriteDirectory(t));

    if (!dateText.isEmpty()) {
        // Unlike the calls that go through check(), this one returns 0 on success.
        if (TIFFCreateEXIFDirectory(t) != 0)
            throw failure(QStringLiteral("libtiff failed"));
        check(TIFFSetField(t, EXIFTAG_DATETIMEORIGINAL, dateText.toLatin1().constData()));
        uint64_t exifOffset = 0;
        check(TIFFWriteCustomDirectory(t, &exifOffset));
        // Makes the main directory current again; the EXIF directory was current until here, and
        // the link belongs in the main one.
        check(TIFFSetDirectory(t, 0));
        check(TIFFSetField(t, TIFFTAG_EXIFIFD, exifOffset));
        check(TIFFWriteDirectory(t));
    }
    // Released first so that the handle isn't closed twice. The close must come before the last
    // test: TIFFClose returns nothing, so a failed final write shows only in the file's error
    // state or the message string.
    TIFF *closing = tiff.release();
    TIFFClose(closing); // writes what libtiff still holds; the descriptor stays open
    if (file.writeError() || !messages.isEmpty())
        throw failure(QString());
}

} // namespace Tessary
