#include "Platform/ImageDestination.h"

#include "Platform/ExifBlock.h"
#include "Platform/ImageEncodingError.h"
#include "Platform/JpegEncoder.h"
#include "Platform/PixelRows.h"
#include "Platform/PngEncoder.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <libheif/heif.h>
#include <png.h>
#include <tiffio.h>

namespace Tessary {

namespace {

// From this libjpeg quality up, chroma is kept at full resolution.
constexpr int s_jpegFullChromaQuality = 95;
// One APP1 marker holds at most 65533 bytes, "Exif\0\0" included.
constexpr qsizetype s_maximumJpegExifBlock = 65533 - 6;
// IDAT chunks of at most this many bytes each.
constexpr qsizetype s_pngChunkBytes = 1 << 20;
constexpr qsizetype s_tiffStripBytes = 1 << 20;
constexpr const char *s_x265Preset = "ultrafast";
constexpr size_t s_fileBufferBytes = 1 << 20;

[[noreturn]] void fail(ImageFileFormat format, const QString &detail)
{
    throw ImageEncodingError(format, detail);
}

QString systemErrorText(int error)
{
    return qt_error_string(error);
}

// The file being written: created exclusively, removed again unless the write completed.
class OutputFile
{
public:
    OutputFile(const QString &path, ImageFileFormat format, bool readable)
        : m_path(QFile::encodeName(path))
    {
        const int access = readable ? O_RDWR : O_WRONLY;
        m_descriptor = ::open(m_path.constData(), access | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_descriptor < 0)
            fail(format, systemErrorText(errno));
    }
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    ~OutputFile()
    {
        if (m_stream)
            std::fclose(m_stream);
        else if (m_descriptor >= 0)
            ::close(m_descriptor);
        if (!m_complete)
            ::unlink(m_path.constData());
    }

    const QByteArray &path() const { return m_path; }

    // The descriptor, for a library that takes it over (and closes it).
    int releaseDescriptor()
    {
        const int descriptor = m_descriptor;
        m_descriptor = -1;
        return descriptor;
    }

    // A buffered stream over the descriptor; closed by close() or the destructor.
    FILE *stream(ImageFileFormat format)
    {
        if (!m_stream) {
            m_stream = ::fdopen(m_descriptor, "wb");
            if (!m_stream)
                fail(format, systemErrorText(errno));
            m_descriptor = -1;
            std::setvbuf(m_stream, nullptr, _IOFBF, s_fileBufferBytes);
        }
        return m_stream;
    }

    // Flushes and closes whatever is open; a late write error (a full disk) fails here.
    void close(ImageFileFormat format)
    {
        if (m_stream) {
            FILE *stream = m_stream;
            m_stream = nullptr;
            const bool failed = std::ferror(stream) != 0;
            if (std::fclose(stream) != 0 || failed)
                fail(format, systemErrorText(errno ? errno : EIO));
        } else if (m_descriptor >= 0) {
            const int descriptor = m_descriptor;
            m_descriptor = -1;
            if (::close(descriptor) != 0)
                fail(format, systemErrorText(errno));
        }
    }

    void markComplete() { m_complete = true; }

private:
    QByteArray m_path;
    int m_descriptor = -1;
    FILE *m_stream = nullptr;
    bool m_complete = false;
};

bool isOpaque(const QImage &image)
{
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const uchar *row = image.constScanLine(y);
        uchar alpha = 0xff;
        for (int x = 0; x < width; ++x)
            alpha &= row[4 * x + 3];
        if (alpha != 0xff)
            return false;
    }
    return true;
}

QByteArray iccProfileOf(const PixelImage &image)
{
    if (image.profile() && image.profile()->isValid())
        return image.profile()->icc();
    return ColorProfile::sRGB().icc();
}

QString iccNameOf(const PixelImage &image)
{
    if (image.profile() && image.profile()->isValid() && !image.profile()->name().isEmpty())
        return image.profile()->name();
    if (!image.profile() || !image.profile()->isValid())
        return ColorProfile::sRGB().name();
    return {};
}

// ---- JPEG ----------------------------------------------------------------------------------

void writeJpeg(const PixelImage &image, const QString &path, const ImageEncodingOptions &options)
{
    constexpr ImageFileFormat format = ImageFileFormat::jpeg;
    const QByteArray exifBlock = ExifBlock::build(options.metadata, format);
    if (exifBlock.size() > s_maximumJpegExifBlock)
        fail(format, QStringLiteral("the EXIF block does not fit into one APP1 marker"));
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + exifBlock;
    const QByteArray icc = iccProfileOf(image);

    const int quality = ImageDestination::codecQuality(options.quality);
    JpegEncodingJob job;
    job.pixels = image.image().constBits();
    job.stride = image.image().bytesPerLine();
    job.width = image.width();
    job.height = image.height();
    job.quality = std::max(1, quality);
    job.fullChroma = quality >= s_jpegFullChromaQuality;
    job.app1 = app1;
    job.icc = icc;

    OutputFile file(path, format, false);
    FILE *stream = file.stream(format);
    const auto sink = [stream](const char *data, qsizetype size) {
        return std::fwrite(data, 1, static_cast<size_t>(size), stream) == static_cast<size_t>(size);
    };
    QByteArray message;
    if (!JpegEncoder::encode(job, JpegEncoder::bandCountFor(job), sink, &message))
        fail(format, QString::fromLocal8Bit(message));
    file.close(format);
    file.markComplete();
}

// ---- PNG -----------------------------------------------------------------------------------

struct PngJob
{
    PngImageRows rows;
    const uchar *icc = nullptr;
    unsigned iccSize = 0;
    const char *iccName = nullptr;
    const uchar *exif = nullptr;
    unsigned exifSize = 0;
    const QByteArray *imageData = nullptr; // the zlib stream, in pieces
    qsizetype imageDataPieces = 0;
};

struct PngErrorState
{
    char message[256];
};

[[noreturn]] void pngError(png_structp png, png_const_charp text)
{
    auto *state = static_cast<PngErrorState *>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", text ? text : "libpng error");
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) { }

// libpng writes the signature and the chunks before the image; the image data, compressed
// already (PngEncoder), goes in as IDAT chunks of its own, then IEND. png_write_end would refuse a
// file whose IDATs it did not write itself.
bool compressPng(FILE *file, const PngJob &job, char *message, size_t messageSize)
{
    PngErrorState state;
    std::snprintf(state.message, sizeof state.message, "libpng could not start");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, pngError, pngWarning);
    if (!png) {
        std::snprintf(message, messageSize, "%s", state.message);
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(message, messageSize, "libpng could not start");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        std::snprintf(message, messageSize, "%s", state.message);
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_benign_errors(png, 1);
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(job.rows.width), static_cast<png_uint_32>(job.rows.height), 8,
                 job.rows.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_iCCP(png, info, job.iccName, PNG_COMPRESSION_TYPE_BASE, job.icc, job.iccSize);
    if (!png_get_valid(png, info, PNG_INFO_iCCP)) {
        std::snprintf(message, messageSize, "libpng refused the colour profile");
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_eXIf_1(png, info, job.exifSize, const_cast<png_bytep>(job.exif));
    png_write_info(png, info);
    static constexpr png_byte idat[5] = "IDAT";
    static constexpr png_byte iend[5] = "IEND";
    for (qsizetype i = 0; i < job.imageDataPieces; ++i) {
        const QByteArray &piece = job.imageData[i];
        for (qsizetype at = 0; at < piece.size(); at += s_pngChunkBytes)
            png_write_chunk(png, idat, reinterpret_cast<png_const_bytep>(piece.constData()) + at,
                            static_cast<size_t>(std::min(s_pngChunkBytes, piece.size() - at)));
    }
    png_write_chunk(png, iend, nullptr, 0);
    png_destroy_write_struct(&png, &info);
    return true;
}

// An iCCP name: 1 to 79 printable Latin-1 characters.
QByteArray pngProfileName(const QString &name)
{
    QByteArray result;
    for (const QChar character : name) {
        const char16_t code = character.unicode();
        if (result.size() == 79)
            break;
        if ((code >= 0x20 && code <= 0x7e) || (code >= 0xa1 && code <= 0xff))
            result.append(static_cast<char>(code));
    }
    result = result.simplified();
    return result.isEmpty() ? QByteArrayLiteral("ICC profile") : result;
}

void writePng(const PixelImage &image, const QString &path, const ImageEncodingOptions &options)
{
    constexpr ImageFileFormat format = ImageFileFormat::png;
    const QByteArray exifBlock = ExifBlock::build(options.metadata, format);
    const QByteArray icc = iccProfileOf(image);
    const QByteArray iccName = pngProfileName(iccNameOf(image));

    PngJob job;
    job.rows.pixels = image.image().constBits();
    job.rows.stride = image.image().bytesPerLine();
    job.rows.width = image.width();
    job.rows.height = image.height();
    job.rows.alpha = !isOpaque(image.image());
    job.icc = reinterpret_cast<const uchar *>(icc.constData());
    job.iccSize = static_cast<unsigned>(icc.size());
    job.iccName = iccName.constData();
    job.exif = reinterpret_cast<const uchar *>(exifBlock.constData());
    job.exifSize = static_cast<unsigned>(exifBlock.size());
    QByteArray compressMessage;
    const QList<QByteArray> imageData
        = PngEncoder::compressedRows(job.rows, PngEncoder::bandCountFor(job.rows), &compressMessage);
    if (imageData.isEmpty())
        fail(format, QString::fromLocal8Bit(compressMessage));
    job.imageData = imageData.constData();
    job.imageDataPieces = imageData.size();

    OutputFile file(path, format, false);
    char message[256] = {};
    if (!compressPng(file.stream(format), job, message, sizeof message))
        fail(format, QString::fromLocal8Bit(message));
    file.close(format);
    file.markComplete();
}

// ---- TIFF ----------------------------------------------------------------------------------

// libtiff hands its own printf formats, so the format is checked there, not here.
__attribute__((format(printf, 4, 0))) int tiffError(TIFF *, void *userData, const char *module, const char *format,
                                                    va_list arguments)
{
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
    return 1;
}

struct TiffCloser
{
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};

void setTiffText(TIFF *tiff, uint32_t tag, const std::optional<QString> &text)
{
    if (text && !text->isEmpty())
        TIFFSetField(tiff, tag, text->toUtf8().constData());
}

void writeTiff(const PixelImage &image, const QString &path, const ImageEncodingOptions &options)
{
    constexpr ImageFileFormat format = ImageFileFormat::tiff;
    const ImageFileMetadata &metadata = options.metadata;
    const QByteArray icc = iccProfileOf(image);
    const QString dateText = metadata.captureDate ? ExifBlock::dateTimeText(*metadata.captureDate) : QString();
    const QImage &pixels = image.image();
    const bool alpha = !isOpaque(pixels);
    const int width = image.width();
    const int height = image.height();
    const int channels = alpha ? 4 : 3;
    const qsizetype rowBytes = static_cast<qsizetype>(width) * channels;

    OutputFile file(path, format, true); // libtiff reads its directory back to add the EXIF link
    QString messages;
    TIFFOpenOptions *openOptions = TIFFOpenOptionsAlloc();
    if (!openOptions)
        fail(format, QStringLiteral("libtiff could not start"));
    TIFFOpenOptionsSetErrorHandlerExtR(openOptions, tiffError, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(openOptions, tiffWarning, nullptr);
    const int descriptor = file.releaseDescriptor();
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFFdOpenExt(descriptor, file.path().constData(), "w", openOptions));
    TIFFOpenOptionsFree(openOptions);
    if (!tiff) {
        ::close(descriptor);
        fail(format, messages);
    }
    const auto check = [&](int result) {
        if (result != 1)
            fail(format, messages.isEmpty() ? QStringLiteral("libtiff failed") : messages);
    };

    TIFF *t = tiff.get();
    check(TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width)));
    check(TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height)));
    check(TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8));
    check(TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, channels));
    check(TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB));
    check(TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG));
    check(TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE));
    check(TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT));
    if (alpha) {
        const uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
        check(TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra));
    }
    const auto rowsPerStrip = static_cast<uint32_t>(std::max<qsizetype>(1, s_tiffStripBytes / rowBytes));
    check(TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip));
    check(TIFFSetField(t, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(icc.size()), icc.constData()));
    setTiffText(t, TIFFTAG_MAKE, metadata.cameraMake);
    setTiffText(t, TIFFTAG_MODEL, metadata.cameraModel);
    setTiffText(t, TIFFTAG_ARTIST, metadata.artist);
    setTiffText(t, TIFFTAG_COPYRIGHT, metadata.copyright);
    if (!dateText.isEmpty())
        check(TIFFSetField(t, TIFFTAG_EXIFIFD, uint64_t(0))); // reserves the link, set below

    std::vector<uchar> row(alpha ? 0 : static_cast<size_t>(rowBytes));
    for (int y = 0; y < height; ++y) {
        const uchar *source = pixels.constScanLine(y);
        if (!alpha) {
            stripAlphaRow(source, row.data(), width);
            source = row.data();
        }
        // Uncompressed 8-bit rows are copied, never changed in place.
        if (TIFFWriteScanline(t, const_cast<uchar *>(source), static_cast<uint32_t>(y), 0) != 1)
            fail(format, messages.isEmpty() ? QStringLiteral("libtiff could not write a row") : messages);
    }
    check(TIFFWriteDirectory(t));

    if (!dateText.isEmpty()) {
        if (TIFFCreateEXIFDirectory(t) != 0)
            fail(format, messages);
        check(TIFFSetField(t, EXIFTAG_DATETIMEORIGINAL, dateText.toLatin1().constData()));
        uint64_t exifOffset = 0;
        check(TIFFWriteCustomDirectory(t, &exifOffset));
        check(TIFFSetDirectory(t, 0));
        check(TIFFSetField(t, TIFFTAG_EXIFIFD, exifOffset));
        check(TIFFWriteDirectory(t));
    }
    TIFF *closing = tiff.release();
    TIFFClose(closing); // also closes the descriptor
    if (!messages.isEmpty())
        fail(format, messages);
    file.markComplete();
}

// ---- HEIC ----------------------------------------------------------------------------------

struct HeifContextFree
{
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct HeifEncoderRelease
{
    void operator()(heif_encoder *encoder) const { heif_encoder_release(encoder); }
};
struct HeifImageRelease
{
    void operator()(heif_image *image) const { heif_image_release(image); }
};
struct HeifHandleRelease
{
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};
struct HeifOptionsFree
{
    void operator()(heif_encoding_options *options) const { heif_encoding_options_free(options); }
};

void checkHeif(const heif_error &error)
{
    if (error.code != heif_error_Ok)
        fail(ImageFileFormat::heic, QString::fromUtf8(error.message ? error.message : "libheif error"));
}

struct HeifFileWriter
{
    int descriptor = -1;
    int error = 0;
};

heif_error writeToDescriptor(heif_context *, const void *data, size_t size, void *userData)
{
    auto *writer = static_cast<HeifFileWriter *>(userData);
    auto *bytes = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t written = ::write(writer->descriptor, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            writer->error = errno;
            return {heif_error_Encoding_error, heif_suberror_Cannot_write_output_data, "write failed"};
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

int heicThreads(int requested)
{
    if (requested > 0)
        return requested;
    return std::max(1, QThread::idealThreadCount() / 2);
}

void writeHeic(const PixelImage &image, const QString &path, const ImageEncodingOptions &options)
{
    constexpr ImageFileFormat format = ImageFileFormat::heic;
    const QByteArray exifBlock = ExifBlock::build(options.metadata, format);
    const QByteArray icc = iccProfileOf(image);
    const QImage &pixels = image.image();
    const bool alpha = !isOpaque(pixels);
    const int width = image.width();
    const int height = image.height();

    std::unique_ptr<heif_context, HeifContextFree> context(heif_context_alloc());
    if (!context)
        fail(format, QStringLiteral("libheif could not start"));
    heif_encoder *rawEncoder = nullptr;
    checkHeif(heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder));
    std::unique_ptr<heif_encoder, HeifEncoderRelease> encoder(rawEncoder);
    checkHeif(heif_encoder_set_lossy_quality(encoder.get(), ImageDestination::codecQuality(options.quality)));
    checkHeif(heif_encoder_set_parameter_string(encoder.get(), "preset", s_x265Preset));
    const QByteArray threads = QByteArray::number(heicThreads(options.heicEncoderThreads));
    checkHeif(heif_encoder_set_parameter_string(encoder.get(), "x265:pools", threads.constData()));
    checkHeif(heif_encoder_set_parameter_string(encoder.get(), "x265:frame-threads", "1"));

    heif_image *rawImage = nullptr;
    checkHeif(heif_image_create(width, height, heif_colorspace_RGB,
                                alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &rawImage));
    std::unique_ptr<heif_image, HeifImageRelease> heifImage(rawImage);
    checkHeif(heif_image_add_plane(heifImage.get(), heif_channel_interleaved, width, height, 8));
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(heifImage.get(), heif_channel_interleaved, &stride);
    if (!plane)
        fail(format, QStringLiteral("libheif gave no pixel plane"));
    for (int y = 0; y < height; ++y) {
        uint8_t *target = plane + static_cast<qsizetype>(y) * stride;
        if (alpha)
            unpremultiplyRow(pixels.constScanLine(y), target, width);
        else
            stripAlphaRow(pixels.constScanLine(y), target, width);
    }
    checkHeif(
        heif_image_set_raw_color_profile(heifImage.get(), "prof", icc.constData(), static_cast<size_t>(icc.size())));

    std::unique_ptr<heif_encoding_options, HeifOptionsFree> encoding(heif_encoding_options_alloc());
    if (!encoding)
        fail(format, QStringLiteral("libheif could not start"));
    encoding->save_alpha_channel = alpha ? 1 : 0;
    heif_image_handle *rawHandle = nullptr;
    checkHeif(heif_context_encode_image(context.get(), heifImage.get(), encoder.get(), encoding.get(), &rawHandle));
    std::unique_ptr<heif_image_handle, HeifHandleRelease> handle(rawHandle);
    heifImage.reset(); // the pixels are encoded: free them before the file is assembled
    checkHeif(heif_context_add_exif_metadata(context.get(), handle.get(), exifBlock.constData(),
                                             static_cast<int>(exifBlock.size())));

    OutputFile file(path, format, false);
    HeifFileWriter fileWriter;
    fileWriter.descriptor = file.releaseDescriptor();
    heif_writer writer;
    writer.writer_api_version = 1;
    writer.write = writeToDescriptor;
    const heif_error written = heif_context_write(context.get(), &writer, &fileWriter);
    const bool closed = ::close(fileWriter.descriptor) == 0;
    if (written.code != heif_error_Ok)
        fail(format, fileWriter.error ? systemErrorText(fileWriter.error) : QString::fromUtf8(written.message));
    if (!closed)
        fail(format, systemErrorText(errno));
    file.markComplete();
}

} // namespace

int ImageDestination::codecQuality(double quality)
{
    if (std::isnan(quality))
        return 100;
    return static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100.0));
}

void ImageDestination::write(const PixelImage &image, const QString &path, ImageFileFormat format,
                             const ImageEncodingOptions &options)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        fail(format, QStringLiteral("the image is empty"));
    try {
        switch (format) {
        case ImageFileFormat::jpeg:
            return writeJpeg(image, path, options);
        case ImageFileFormat::png:
            return writePng(image, path, options);
        case ImageFileFormat::tiff:
            return writeTiff(image, path, options);
        case ImageFileFormat::heic:
            return writeHeic(image, path, options);
        }
    } catch (const ImageEncodingError &) {
        throw;
    } catch (const std::bad_alloc &) {
        fail(format, QStringLiteral("out of memory"));
    }
    fail(format, QStringLiteral("unknown format"));
}

} // namespace Tessary
