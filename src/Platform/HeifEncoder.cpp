/*
 * Encodes one picture as HEIC in memory with libheif, then streams the finished file into an
 * OutputFile. The pixels go from premultiplied rows into a libheif image, through the encoder into
 * the context, and from there out through a write callback. The order matters: the colour profile
 * is attached to the image before encoding, while the EXIF block needs the handle that encoding
 * returns. Failed libheif calls become exceptions, and the owning pointers release whatever was
 * acquired by then.
 */
#include "Platform/HeifEncoder.h"

#include "Platform/ExifBlock.h"
#include "Platform/ImageEncodingError.h"
#include "Platform/OutputFile.h"
#include "Platform/PixelRows.h"

#include <QThread>

#include <algorithm>
#include <memory>

#include <libheif/heif.h>

namespace Tessary {

namespace {

constexpr const char *s_x265Preset = "ultrafast";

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

// Throws on failure, so calls can follow one another without branches. The fallback text covers a
// null message.
void checkHeif(const heif_error &error)
{
    if (error.code != heif_error_Ok)
        throw ImageEncodingError(ImageFileFormat::heic,
                                 QString::fromUtf8(error.message ? error.message : "libheif error"));
}

// Called by libheif while it writes the file; `userData` is the OutputFile given to
// heif_context_write. A failed write is reported through the returned error, which ends up as the
// result of that call.
heif_error writeToFile(heif_context *, const void *data, size_t size, void *userData)
{
    auto *file = static_cast<OutputFile *>(userData);
    if (!file->writeAll(static_cast<const char *>(data), static_cast<qint64>(size)))
        return {heif_error_Encoding_error, heif_suberror_Cannot_write_output_data, "write failed"};
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// A positive request is taken as it is; zero or less means half the ideal thread count. With 8
// that gives 4; with 1 the division gives 0, which the maximum raises to 1.
int heicThreads(int requested)
{
    if (requested > 0)
        return requested;
    return std::max(1, QThread::idealThreadCount() / 2);
}

} // namespace

void HeifEncoder::write(const PixelImage &image, OutputFile &file, const ImageEncodingOptions &options)
{
    constexpr ImageFileFormat format = ImageFileFormat::heic;
    const QByteArray exifBlock = ExifBlock::build(options.metadata, format);
    const QByteArray &icc = image.profileOrSRGB().icc();
    const QImage &pixels = image.image();
    // Decides the chroma format, the row conversion and the alpha option below. The three must
    // agree: interleaved RGBA takes 4 bytes a pixel, RGB only 3.
    const bool alpha = !isOpaque(pixels);
    const int width = image.width();
    const int height = image.height();

    std::unique_ptr<heif_context, HeifContextFree> context(heif_context_alloc());
    if (!context)
        throw ImageEncodingError(format, QStringLiteral("libheif could not start"));
    heif_encoder *rawEncoder = nullptr;
    checkHeif(heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder));
    std::unique_ptr<heif_encoder, HeifEncoderRelease> encoder(rawEncoder);
    checkHeif(heif_encoder_set_lossy_quality(encoder.get(), options.codecQuality()));
    checkHeif(heif_encoder_set_parameter_string(encoder.get(), "preset", s_x265Preset));
    const QByteArray threads = QByteArray::number(heicThreads(options.heicEncoderThreads));
    checkHeif(heif_encoder_set_parameter_string(encoder.get(), "x265:pools", threads.constData()));
    // A still picture is a single frame, so encoding several frames at once would gain nothing.
    checkHeif(heif_encoder_set_parameter_string(encoder.get(), "x265:frame-threads", "1"));

    heif_image *rawImage = nullptr;
    checkHeif(heif_image_create(width, height, heif_colorspace_RGB,
                                alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &rawImage));
    std::unique_ptr<heif_image, HeifImageRelease> heifImage(rawImage);
    checkHeif(heif_image_add_plane(heifImage.get(), heif_channel_interleaved, width, height, 8));
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(heifImage.get(), heif_channel_interleaved, &stride);
    if (!plane)
        throw ImageEncodingError(format, QStringLiteral("libheif gave no pixel plane"));
    for (int y = 0; y < height; ++y) {
        // Rows are `stride` bytes apart, which may be more than the pixels fill. The product is
        // widened first because it can exceed an int: 160,000 bytes times 20,000 rows is 3.2
        // billion.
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
        throw ImageEncodingError(format, QStringLiteral("libheif could not start"));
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
    // The result is not passed to checkHeif: the OutputFile builds the exception here, since the
    // failure may come from its own writing.
    const heif_error written = heif_context_write(context.get(), &writer, &file);
    if (written.code != heif_error_Ok)
        throw file.failure(format, QString::fromUtf8(written.message));
}

} // namespace Tessary
