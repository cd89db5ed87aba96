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
#include <sys/stat.h>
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

// The file being written, through FileSystemCalls::write so that faults can be injected. The
// descriptor stays the caller's: nothing here closes it.
class OutputFile
{
public:
    OutputFile(int descriptor, const FileSystemCalls &calls)
        : m_descriptor(descriptor)
        , m_calls(calls)
    { }
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    ~OutputFile()
    {
        if (m_stream)
            std::fclose(m_stream);
    }

    int descriptor() const { return m_descriptor; }
    const FileSystemCalls &calls() const { return m_calls; }

    // A buffered stream over the descriptor; closed by close() or the destructor.
    FILE *stream(ImageFileFormat format)
    {
        if (!m_stream) {
            const cookie_io_functions_t functions{nullptr, &OutputFile::writeStream, nullptr, nullptr};
            m_stream = ::fopencookie(this, "wb", functions);
            if (!m_stream)
                fail(format, systemErrorText(errno));
            std::setvbuf(m_stream, nullptr, _IOFBF, s_fileBufferBytes);
        }
        return m_stream;
    }

    // Flushes the stream, if any; a late write error (a full disk) fails here.
    void close(ImageFileFormat format)
    {
        if (!m_stream)
            return;
        FILE *stream = m_stream;
        m_stream = nullptr;
        const bool failed = std::ferror(stream) != 0;
        if (std::fclose(stream) != 0 || failed)
            fail(format, systemErrorText(m_writeError ? m_writeError : EIO));
    }

    // All of `size` bytes, or false with writeError() set.
    bool writeAll(const char *data, qint64 size)
    {
        m_writeError = m_calls.writeAll(m_descriptor, data, size);
        return m_writeError == 0;
    }
    int writeError() const { return m_writeError; }

private:
    static ssize_t writeStream(void *cookie, const char *data, size_t size)
    {
        auto *file = static_cast<OutputFile *>(cookie);
        if (!file->writeAll(data, static_cast<qint64>(size))) {
            errno = file->m_writeError;
            return 0; // the stream's error flag is set; fwrite reports the short write
        }
        return static_cast<ssize_t>(size);
    }

    int m_descriptor = -1;
    const FileSystemCalls &m_calls;
    FILE *m_stream = nullptr;
    int m_writeError = 0;
};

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

void writeJpeg(const PixelImage &image, OutputFile &file, const ImageEncodingOptions &options)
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

    FILE *stream = file.stream(format);
    const auto sink = [stream](const char *data, qsizetype size) {
        return std::fwrite(data, 1, static_cast<size_t>(size), stream) == static_cast<size_t>(size);
    };
    QByteArray message;
    if (!JpegEncoder::encode(job, JpegEncoder::bandCountFor(job), sink, &message))
        fail(format, file.writeError() ? systemErrorText(file.writeError()) : QString::fromLocal8Bit(message));
    file.close(format);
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

void writePng(const PixelImage &image, OutputFile &file, const ImageEncodingOptions &options)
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

    char message[256] = {};
    if (!compressPng(file.stream(format), job, message, sizeof message))
        fail(format, file.writeError() ? systemErrorText(file.writeError()) : QString::fromLocal8Bit(message));
    file.close(format);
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

// libtiff's file procedures over an OutputFile: writes go through its calls, and closing leaves
// the descriptor open (it is the caller's).
tmsize_t tiffRead(thandle_t handle, void *data, tmsize_t size)
{
    const int descriptor = static_cast<OutputFile *>(handle)->descriptor();
    while (true) {
        const ssize_t read = ::read(descriptor, data, static_cast<size_t>(size));
        if (read >= 0 || errno != EINTR)
            return read;
    }
}

tmsize_t tiffWrite(thandle_t handle, void *data, tmsize_t size)
{
    return static_cast<OutputFile *>(handle)->writeAll(static_cast<const char *>(data), size) ? size : -1;
}

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence)
{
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

void writeTiff(const PixelImage &image, OutputFile &file, const ImageEncodingOptions &options)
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

    // libtiff reads its directory back to add the EXIF link: the file is open for reading too.
    QString messages;
    TIFFOpenOptions *openOptions = TIFFOpenOptionsAlloc();
    if (!openOptions)
        fail(format, QStringLiteral("libtiff could not start"));
    TIFFOpenOptionsSetErrorHandlerExtR(openOptions, tiffError, &messages);
    TIFFOpenOptionsSetWarningHandlerExtR(openOptions, tiffWarning, nullptr);
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFClientOpenExt("export", "w", &file, tiffRead, tiffWrite, tiffSeek,
                                                             tiffClose, tiffSize, tiffMap, tiffUnmap, openOptions));
    TIFFOpenOptionsFree(openOptions);
    if (!tiff)
        fail(format, messages);
    const auto failure = [&](const QString &otherwise) {
        if (file.writeError())
            return systemErrorText(file.writeError());
        return messages.isEmpty() ? otherwise : messages;
    };
    const auto check = [&](int result) {
        if (result != 1)
            fail(format, failure(QStringLiteral("libtiff failed")));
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
            fail(format, failure(QStringLiteral("libtiff could not write a row")));
    }
    check(TIFFWriteDirectory(t));

    if (!dateText.isEmpty()) {
        if (TIFFCreateEXIFDirectory(t) != 0)
            fail(format, failure(QStringLiteral("libtiff failed")));
        check(TIFFSetField(t, EXIFTAG_DATETIMEORIGINAL, dateText.toLatin1().constData()));
        uint64_t exifOffset = 0;
        check(TIFFWriteCustomDirectory(t, &exifOffset));
        check(TIFFSetDirectory(t, 0));
        check(TIFFSetField(t, TIFFTAG_EXIFIFD, exifOffset));
        check(TIFFWriteDirectory(t));
    }
    TIFF *closing = tiff.release();
    TIFFClose(closing); // writes what libtiff still holds; the descriptor stays open
    if (file.writeError() || !messages.isEmpty())
        fail(format, failure(QString()));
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

heif_error writeToFile(heif_context *, const void *data, size_t size, void *userData)
{
    auto *file = static_cast<OutputFile *>(userData);
    if (!file->writeAll(static_cast<const char *>(data), static_cast<qint64>(size)))
        return {heif_error_Encoding_error, heif_suberror_Cannot_write_output_data, "write failed"};
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

int heicThreads(int requested)
{
    if (requested > 0)
        return requested;
    return std::max(1, QThread::idealThreadCount() / 2);
}

void writeHeic(const PixelImage &image, OutputFile &file, const ImageEncodingOptions &options)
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

    heif_writer writer;
    writer.writer_api_version = 1;
    writer.write = writeToFile;
    const heif_error written = heif_context_write(context.get(), &writer, &file);
    if (written.code != heif_error_Ok)
        fail(format, file.writeError() ? systemErrorText(file.writeError()) : QString::fromUtf8(written.message));
}

} // namespace

int ImageDestination::codecQuality(double quality)
{
    if (std::isnan(quality))
        return 100;
    return static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100.0));
}

void ImageDestination::write(const PixelImage &image, int descriptor, ImageFileFormat format,
                             const ImageEncodingOptions &options, const FileSystemCalls &calls)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        fail(format, QStringLiteral("the image is empty"));
    try {
        OutputFile file(descriptor, calls);
        switch (format) {
        case ImageFileFormat::jpeg:
            return writeJpeg(image, file, options);
        case ImageFileFormat::png:
            return writePng(image, file, options);
        case ImageFileFormat::tiff:
            return writeTiff(image, file, options);
        case ImageFileFormat::heic:
            return writeHeic(image, file, options);
        }
    } catch (const ImageEncodingError &) {
        throw;
    } catch (const std::bad_alloc &) {
        fail(format, QStringLiteral("out of memory"));
    }
    fail(format, QStringLiteral("unknown format"));
}

void ImageDestination::write(const PixelImage &image, const QString &path, ImageFileFormat format,
                             const ImageEncodingOptions &options, const FileSystemCalls &calls)
{
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        fail(format, QStringLiteral("the image is empty"));
    const int descriptor = calls.open(path, O_RDWR | O_CREAT | O_EXCL);
    if (descriptor < 0)
        fail(format, systemErrorText(-descriptor));
    try {
        write(image, descriptor, format, options, calls);
    } catch (...) {
        calls.close(descriptor);
        calls.remove(path);
        throw;
    }
    // A late write error (a network volume) shows only here.
    const int closed = calls.close(descriptor);
    if (closed != 0) {
        calls.remove(path);
        fail(format, systemErrorText(closed));
    }
}

} // namespace Tessary
