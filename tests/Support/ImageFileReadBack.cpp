/*
 * Decodes JPEG, PNG, TIFF and HEIC files with libjpeg, libpng, libtiff and libheif directly, and
 * returns RGBA pixels together with the colour profile and format details. A failure is reported
 * in the result's error text, and fields filled before it keep their values. The JPEG and PNG
 * decoders fill plain raw structs owned by their callers, because those libraries report errors by
 * a long jump. Where a reader returns EXIF, the container's prefix is gone and the bytes start at
 * the TIFF header, the form that the hand-written directory parser and the Exiv2 block decoder
 * both take.
 */
#include "Support/ImageFileReadBack.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <exiv2/exiv2.hpp>
#include <jpeglib.h>
#include <libheif/heif.h>
#include <png.h>
#include <tiffio.h>

namespace Tessary::Test {

namespace {

// Never sees null: unique_ptr calls its deleter only for a pointer it holds, so a failed open
// needs no special case.
struct FileCloser
{
    void operator()(FILE *file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

FileHandle openForReading(const QString &path)
{
    return FileHandle(std::fopen(QFile::encodeName(path).constData(), "rb"));
}

// ---- JPEG ----

struct JpegErrors
{
    // Must stay the first member: libjpeg knows only this part, and jpegExit casts the pointer to
    // it back to the whole struct.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that its error exit never returns. The text is formatted before the jump, while
// the failing state is still at hand, and decompressJpeg picks it up where the jump lands.
[[noreturn]] void jpegExit(j_common_ptr info)
{
    auto *errors = reinterpret_cast<JpegErrors *>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Replaces the default handler, which prints to stderr. Warnings are dropped and do not fail a
// decode.
void jpegQuiet(j_common_ptr) { }

// Lives in the caller of decompressJpeg, so a long jump out of libjpeg skips none of its
// destructors.
struct JpegRaw
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels; // RGBA
    std::vector<int> quantization;
    std::vector<std::pair<int, int>> sampling;
    // Allocated with malloc by libjpeg; the caller of decompressJpeg frees it, after a failure
    // too.
    unsigned char *icc = nullptr;
    unsigned iccSize = 0;
    int iccMarkers = 0;
    std::vector<unsigned char> exif;
};

// Keep locals with destructors out of this function, since a long jump would pass over them. On
// failure `message` receives the text and `raw` may be partly filled.
bool decompressJpeg(FILE *file, JpegRaw &raw, char *message)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    // Fills in every default handler, so the two replacements have to come after it.
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpegExit;
    errors.base.output_message = jpegQuiet;
    jpeg_create_decompress(&info);
    // Returns 0 when first called and 1 when jpegExit jumps back here. The message is copied out
    // because `errors` ends with this function.
    if (setjmp(errors.jump)) {
        std::memcpy(message, errors.message, JMSG_LENGTH_MAX);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_stdio_src(&info, file);
    // Markers are kept only if asked for before the header is read. The limit 0xffff is more than
    // one marker can hold, so none is cut short.
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xffff);
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xffff);
    jpeg_read_header(&info, TRUE);
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        // The six-byte prefix is dropped, and a marker with nothing behind it is passed over. If
        // several match, the last one wins.
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length > 6 && std::memcmp(marker->data, "Exif\0\0", 6) == 0)
            raw.exif.assign(marker->data + 6, marker->data + marker->data_length);
        // An ICC marker begins with a 12-byte signature, a sequence number and a count, 14 bytes
        // in all; only markers that carry profile data beyond these are counted.
        if (marker->marker == JPEG_APP0 + 2 && marker->data_length > 14
            && std::memcmp(marker->data, "ICC_PROFILE\0", 12) == 0)
            ++raw.iccMarkers;
    }
    // Joins the pieces from the saved APP2 markers into one profile, and leaves the pointer null
    // when there is none.
    jpeg_read_icc_profile(&info, &raw.icc, &raw.iccSize);
    // Luma uses table 0 by convention. The list stays empty if the file has not defined that table
    // by now.
    if (info.quant_tbl_ptrs[0]) {
        raw.quantization.resize(64);
        for (int i = 0; i < 64; ++i)
            raw.quantization[static_cast<size_t>(i)] = info.quant_tbl_ptrs[0]->quantval[i]; // natural order already
    }
    // One pair per component in file order: 2x2 for luma with 1x1 for both chroma components means
    // 4:2:0.
    for (int c = 0; c < info.num_components; ++c)
        raw.sampling.emplace_back(info.comp_info[c].h_samp_factor, info.comp_info[c].v_samp_factor);
    // A libjpeg-turbo extension that writes four bytes a pixel with opaque alpha. It has to be set
    // after the header is read, which chooses a default, and before decompression starts.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    raw.width = static_cast<int>(info.output_width);
    raw.height = static_cast<int>(info.output_height);
    raw.pixels.resize(static_cast<size_t>(raw.width) * static_cast<size_t>(raw.height) * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row
            = raw.pixels.data() + static_cast<size_t>(info.output_scanline) * static_cast<size_t>(raw.width) * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// ---- PNG ----

struct PngErrors
{
    char message[256];
};

// libpng, too, forbids its error handler to return. Text longer than 255 characters is cut to fit
// the buffer.
[[noreturn]] void pngFail(png_structp png, png_const_charp text)
{
    auto *errors = static_cast<PngErrors *>(png_get_error_ptr(png));
    std::snprintf(errors->message, sizeof errors->message, "%s", text);
    png_longjmp(png, 1);
}

void pngQuiet(png_structp, png_const_charp) { }

struct PngRaw
{
    int width = 0;
    int height = 0;
    bool alpha = false;
    std::vector<unsigned char> pixels; // RGBA
    std::vector<unsigned char> icc;
    std::vector<unsigned char> exif;
};

// Follows the same pattern as decompressJpeg: results go to the caller's `raw`, and no local here
// has a destructor that a long jump could skip.
bool decompressPng(FILE *file, PngRaw &raw, char *message, size_t messageSize)
{
    PngErrors errors;
    std::snprintf(errors.message, sizeof errors.message, "libpng failed");
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, pngFail, pngQuiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        std::snprintf(message, messageSize, "libpng could not start");
        return false;
    }
    // Errors in the libpng calls below land here; destroying the read struct also releases `info`
    // and what it owns.
    if (setjmp(png_jmpbuf(png))) {
        std::snprintf(message, messageSize, "%s", errors.message);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    raw.width = static_cast<int>(png_get_image_width(png, info));
    raw.height = static_cast<int>(png_get_image_height(png, info));
    // Asked before png_read_update_info, after which the type would describe the converted rows,
    // and those always have alpha.
    const int colorType = png_get_color_type(png, info);
    raw.alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileSize = 0;
    // The profile belongs to `info`, so it is copied before that is destroyed.
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profileSize))
        raw.icc.assign(profile, profile + profileSize);
    // Together these conversions turn any colour type into four 8-bit channels, which the buffer
    // size and row offsets below rely on. A 16-bit grey pixel, for example, loses its low byte, is
    // spread to three channels and gains alpha 255.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    if (!raw.alpha)
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    raw.pixels.resize(static_cast<size_t>(raw.width) * static_cast<size_t>(raw.height) * 4);
    for (int y = 0; y < raw.height; ++y)
        png_read_row(png, raw.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(raw.width) * 4, nullptr);
    // Also reads the chunks behind the pixels, so EXIF stored there is found; that is why EXIF is
    // fetched only after this call.
    png_read_end(png, info);
    png_uint_32 exifSize = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(png, info, &exifSize, &exif))
        raw.exif.assign(exif, exif + exifSize);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Lists chunk names in file order, duplicates included. Chunk data is not checked against the file
// size, so a last chunk that is cut short is still named.
QList<QByteArray> pngChunkNames(const QByteArray &bytes)
{
    QList<QByteArray> names;
    // Skips the PNG signature.
    qsizetype offset = 8;
    while (offset + 8 <= bytes.size()) {
        const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + offset);
        const quint32 length = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
        names.append(bytes.mid(offset + 4, 4));
        // Each chunk adds 12 bytes to its data: length, name and checksum, four each. IHDR has 13
        // bytes of data, so the second chunk starts at 8 + 12 + 13 = 33.
        offset += 12 + static_cast<qsizetype>(length);
    }
    return names;
}

// ---- TIFF structure ----

struct TiffReader
{
    // Only a reference: the array must outlive the reader.
    const QByteArray &bytes;
    bool little = true;

    // u16 and u32 do not check the range themselves, so callers must have established it, here or
    // otherwise. The 64-bit arithmetic keeps sums of 32-bit file values from wrapping.
    bool has(quint64 offset, quint64 size) const { return offset + size <= quint64(bytes.size()); }
    quint32 u16(quint64 offset) const
    {
        const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + offset);
        // The bytes 01 00 give 1 in little-endian order and 256 in big-endian order.
        return little ? (p[0] | (p[1] << 8)) : ((p[0] << 8) | p[1]);
    }
    quint32 u32(quint64 offset) const
    {
        const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + offset);
        return little ? (quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24))
                      : ((quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]));
    }
};

// Bytes per value of a TIFF field type. An unknown type gives 0, so readDirectory records it as
// "<0 bytes>" and never follows its offset.
int tiffTypeSize(int type)
{
    switch (type) {
    case 1: // BYTE
    case 2: // ASCII
    case 6: // SBYTE
    case 7: // UNDEFINED
        return 1;
    case 3: // SHORT
    case 8: // SSHORT
        return 2;
    case 4: // LONG
    case 9: // SLONG
    case 11: // FLOAT
    case 13: // IFD
        return 4;
    case 5: // RATIONAL
    case 10: // SRATIONAL
    case 12: // DOUBLE
        return 8;
    default:
        return 0;
    }
}

// Reads one directory; returns the offset of the next one (0 at the end), or -1 on a fault.
qint64 readDirectory(const TiffReader &reader, quint64 offset, QMap<int, QString> &fields)
{
    if (!reader.has(offset, 2))
        return -1;
    const quint32 count = reader.u16(offset);
    // Covers the 12-byte entries and the four-byte link behind them, so the reads of both need no
    // further check. Three entries take 2 + 36 + 4 = 42 bytes with the count.
    if (!reader.has(offset + 2, quint64(count) * 12 + 4))
        return -1;
    for (quint32 i = 0; i < count; ++i) {
        const quint64 entry = offset + 2 + quint64(i) * 12;
        const int tag = static_cast<int>(reader.u16(entry));
        const int type = static_cast<int>(reader.u16(entry + 2));
        const quint32 valueCount = reader.u32(entry + 4);
        const quint64 size = quint64(tiffTypeSize(type)) * valueCount;
        // TIFF stores a value of up to four bytes in the entry itself, otherwise its offset. Two
        // SHORTs fit in place; three need six bytes and lie elsewhere.
        const quint64 valueOffset = size <= 4 ? entry + 8 : reader.u32(entry + 8);
        // A bad value spoils only its own tag; the remaining entries are still read.
        if (!reader.has(valueOffset, size)) {
            fields.insert(tag, QStringLiteral("<out of range>"));
            continue;
        }
        QString text;
        if (type == 2) {
            QByteArray ascii = reader.bytes.mid(static_cast<qsizetype>(valueOffset), static_cast<qsizetype>(size));
            // The stored length includes the terminating NUL, which would otherwise end up in the
            // text.
            while (ascii.endsWith('\0'))
                ascii.chop(1);
            text = QString::fromUtf8(ascii);
        } else if ((type == 3 || type == 4 || type == 13) && valueCount <= 16) {
            // Up to 16 integers are written out, so three SHORTs of 8 become "8,8,8". Longer lists
            // and other types are recorded by size only.
            QStringList numbers;
            for (quint32 v = 0; v < valueCount; ++v) {
                numbers.append(
                    QString::number(type == 3 ? reader.u16(valueOffset + v * 2) : reader.u32(valueOffset + v * 4)));
            }
            text = numbers.join(QLatin1Char(','));
        } else {
            text = QStringLiteral("<%1 bytes>").arg(size);
        }
        fields.insert(tag, text);
    }
    return reader.u32(offset + 2 + quint64(count) * 12);
}

// Expects tightly packed rows of four bytes a pixel, and `format` must be a four-byte format too.
// The pixels are copied, so the image does not depend on the source buffer.
QImage imageFromRgba(int width, int height, const unsigned char *pixels, QImage::Format format)
{
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), pixels + static_cast<size_t>(y) * static_cast<size_t>(width) * 4,
                    static_cast<size_t>(width) * 4);
    return image;
}

// A nonzero result tells libtiff that the message is dealt with, which keeps it from the global
// handlers that print.
int tiffQuiet(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

} // namespace

ImageFileReadBack readJpegFile(const QString &path)
{
    ImageFileReadBack result;
    FileHandle file = openForReading(path);
    if (!file) {
        result.error = QStringLiteral("cannot open");
        return result;
    }
    JpegRaw raw;
    char message[JMSG_LENGTH_MAX] = {};
    if (!decompressJpeg(file.get(), raw, message)) {
        result.error = QString::fromLocal8Bit(message);
        // The error may come after the profile was read, so it is freed on this path as well; free
        // accepts null.
        std::free(raw.icc);
        return result;
    }
    result.image = imageFromRgba(raw.width, raw.height, raw.pixels.data(), QImage::Format_RGBA8888);
    if (raw.icc)
        result.iccProfile = QByteArray(reinterpret_cast<const char *>(raw.icc), static_cast<qsizetype>(raw.iccSize));
    std::free(raw.icc);
    result.jpegIccMarkerCount = raw.iccMarkers;
    result.exif = QByteArray(reinterpret_cast<const char *>(raw.exif.data()), static_cast<qsizetype>(raw.exif.size()));
    for (int value : raw.quantization)
        result.jpegLumaQuantization.append(value);
    for (const auto &[h, v] : raw.sampling)
        result.jpegSampling.append({h, v});
    return result;
}

ImageFileReadBack readPngFile(const QString &path)
{
    ImageFileReadBack result;
    FileHandle file = openForReading(path);
    if (!file) {
        result.error = QStringLiteral("cannot open");
        return result;
    }
    PngRaw raw;
    char message[256] = {};
    if (!decompressPng(file.get(), raw, message, sizeof message)) {
        result.error = QString::fromLocal8Bit(message);
        return result;
    }
    result.image = imageFromRgba(raw.width, raw.height, raw.pixels.data(), QImage::Format_RGBA8888);
    result.hasAlpha = raw.alpha;
    result.iccProfile
        = QByteArray(reinterpret_cast<const char *>(raw.icc.data()), static_cast<qsizetype>(raw.icc.size()));
    result.exif = QByteArray(reinterpret_cast<const char *>(raw.exif.data()), static_cast<qsizetype>(raw.exif.size()));
    // The chunk list needs the raw bytes, so the file is read a second time. If that fails, the
    // list stays empty and no error is set.
    QFile bytes(path);
    if (bytes.open(QIODevice::ReadOnly))
        result.pngChunks = pngChunkNames(bytes.readAll());
    return result;
}

ImageFileReadBack readTiffFile(const QString &path)
{
    ImageFileReadBack result;
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    // Set on the options rather than globally, so other users of libtiff in the process keep their
    // handlers, and errors during opening are already covered.
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffQuiet, nullptr);
    TIFF *tiff = TIFFOpenExt(QFile::encodeName(path).constData(), "r", options);
    TIFFOpenOptionsFree(options);
    if (!tiff) {
        result.error = QStringLiteral("cannot open");
        return result;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t samples = 0;
    uint16_t bits = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    // Both tags may be absent, in which case the Defaulted variant supplies the standard's value
    // of 1.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    uint16_t extraCount = 0;
    uint16_t *extra = nullptr;
    // Associated alpha means the colours are already multiplied by it; this picks the QImage
    // format at the end.
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount == 1)
        result.tiffAssociatedAlpha = extra[0] == EXTRASAMPLE_ASSOCALPHA;
    uint32_t iccSize = 0;
    void *icc = nullptr;
    // libtiff owns the profile memory, so the bytes are copied before TIFFClose.
    if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &iccSize, &icc))
        result.iccProfile = QByteArray(static_cast<const char *>(icc), static_cast<qsizetype>(iccSize));
    result.tiffSamplesPerPixel = samples;
    result.hasAlpha = samples == 4;
    // The row loop below handles 8-bit RGB and RGBA only. Profile, alpha and sample count are
    // already in the result when this gives up.
    if (bits != 8 || (samples != 3 && samples != 4)) {
        result.error = QStringLiteral("unexpected layout");
        TIFFClose(tiff);
        return result;
    }
    std::vector<unsigned char> row(static_cast<size_t>(TIFFScanlineSize(tiff)));
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tiff, row.data(), y, 0) != 1) {
            result.error = QStringLiteral("cannot read row");
            TIFFClose(tiff);
            return result;
        }
        unsigned char *target = pixels.data() + static_cast<size_t>(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x) {
            // With three samples, pixel 2 is copied from bytes 6 to 8 of the row to bytes 8 to 10
            // of the target, and its alpha goes to byte 11.
            std::memcpy(target + x * 4, row.data() + x * samples, 3);
            target[x * 4 + 3] = samples == 4 ? row[x * samples + 3] : 0xff;
        }
    }
    TIFFClose(tiff);
    result.image
        = imageFromRgba(static_cast<int>(width), static_cast<int>(height), pixels.data(),
                        result.tiffAssociatedAlpha ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888);
    return result;
}

ImageFileReadBack readHeicFile(const QString &path)
{
    ImageFileReadBack result;
    // Declared first so that it is released last, after the handle and the decoded image taken
    // from it.
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), heif_context_free);
    heif_error error = heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(), nullptr);
    if (error.code != heif_error_Ok) {
        result.error = QString::fromUtf8(error.message);
        return result;
    }
    heif_image_handle *rawHandle = nullptr;
    error = heif_context_get_primary_image_handle(context.get(), &rawHandle);
    if (error.code != heif_error_Ok) {
        result.error = QString::fromUtf8(error.message);
        return result;
    }
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(rawHandle,
                                                                                    heif_image_handle_release);
    result.hasAlpha = heif_image_handle_has_alpha_channel(handle.get());
    const size_t iccSize = heif_image_handle_get_raw_color_profile_size(handle.get());
    // Size 0 means there is no ICC profile, and the field stays empty.
    if (iccSize > 0) {
        result.iccProfile.resize(static_cast<qsizetype>(iccSize));
        heif_image_handle_get_raw_color_profile(handle.get(), result.iccProfile.data());
    }
    // Only the presence of an nclx profile is recorded, so the one libheif allocates is freed at
    // once.
    heif_color_profile_nclx *nclx = nullptr;
    if (heif_image_handle_get_nclx_color_profile(handle.get(), &nclx).code == heif_error_Ok) {
        result.heicHasNclx = true;
        heif_nclx_color_profile_free(nclx);
    }
    heif_item_id exifId = 0;
    // Room for one ID is offered, so the result is 1 whenever an Exif block exists, and the first
    // is used.
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle.get(), "Exif", &exifId, 1) == 1) {
        QByteArray block(static_cast<qsizetype>(heif_image_handle_get_metadata_size(handle.get(), exifId)), '\0');
        heif_image_handle_get_metadata(handle.get(), exifId, block.data());
        // The block starts with the offset of the TIFF header, big-endian.
        if (block.size() >= 4) {
            const auto *p = reinterpret_cast<const uchar *>(block.constData());
            const quint32 offset = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
            // The offset counts from behind its own four bytes. With 6, for a header that follows
            // "Exif" and two NULs, the EXIF starts at byte 10.
            result.exif = block.mid(4 + static_cast<qsizetype>(offset));
        }
    }
    heif_image *rawImage = nullptr;
    error = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
    if (error.code != heif_error_Ok) {
        result.error = QString::fromUtf8(error.message);
        return result;
    }
    std::unique_ptr<heif_image, decltype(&heif_image_release)> image(rawImage, heif_image_release);
    int stride = 0;
    // The decoder's rows may be padded, so they are copied one by one at `stride` distance, while
    // `image` still holds the plane.
    const uint8_t *plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    result.image = QImage(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y)
        std::memcpy(result.image.scanLine(y), plane + static_cast<qsizetype>(y) * stride,
                    static_cast<size_t>(width) * 4);
    return result;
}

TiffStructure parseTiffStructure(const QByteArray &bytes)
{
    TiffStructure result;
    // The length 4 is spelled out because the NUL inside the big-endian mark would otherwise end
    // the string after "MM".
    if (bytes.size() < 8 || !(bytes.startsWith("II*\0") || bytes.startsWith(QByteArray("MM\0*", 4)))) {
        result.error = QStringLiteral("no TIFF header");
        return result;
    }
    TiffReader reader{bytes, bytes.startsWith('I')};
    // Signed 64 bits hold every 32-bit offset and still leave -1 free for a fault.
    qint64 next = reader.u32(4);
    // An offset of 0 ends the chain. The cap of 100 ends one whose links form a loop.
    while (next > 0 && result.directoryCount < 100) {
        QMap<int, QString> fields;
        next = readDirectory(reader, static_cast<quint64>(next), fields);
        if (next < 0) {
            result.error = QStringLiteral("damaged directory");
            return result;
        }
        if (result.directoryCount == 0)
            result.firstDirectory = fields;
        ++result.directoryCount;
    }
    // Tag 34665 holds the offset of the EXIF directory. It was stored as text, so a placeholder
    // such as "<out of range>" fails the conversion and is reported as damage.
    if (result.firstDirectory.contains(34665)) {
        bool ok = false;
        const quint64 offset = result.firstDirectory.value(34665).toULongLong(&ok);
        if (!ok || readDirectory(reader, offset, result.exifDirectory) < 0)
            result.error = QStringLiteral("damaged EXIF directory");
    }
    return result;
}

namespace {

// Flattens the metadata into key and text. IPTC and XMP may be null and are then left out; if a
// key repeats, the last value stays.
QMap<QString, QString> keysOf(const Exiv2::ExifData &exif, const Exiv2::IptcData *iptc, const Exiv2::XmpData *xmp)
{
    QMap<QString, QString> result;
    for (const auto &datum : exif)
        result.insert(QString::fromStdString(datum.key()), QString::fromStdString(datum.toString()));
    if (iptc) {
        for (const auto &datum : *iptc)
            result.insert(QString::fromStdString(datum.key()), QString::fromStdString(datum.toString()));
    }
    if (xmp) {
        for (const auto &datum : *xmp)
            result.insert(QString::fromStdString(datum.key()), QString::fromStdString(datum.toString()));
    }
    return result;
}

} // namespace

QMap<QString, QString> readMetadataWithExiv2(const QString &path)
{
    try {
        // HEIC is a BMFF container, which Exiv2 reads only once this is switched on, so it comes
        // before the open.
        Exiv2::enableBMFF(true);
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        return keysOf(image->exifData(), &image->iptcData(), &image->xmpData());
    } catch (const std::exception &error) {
        // Exceptions end here: the caller gets a map with the single key "error" and the text as
        // its value.
        return {{QStringLiteral("error"), QString::fromUtf8(error.what())}};
    }
}

// Takes a bare EXIF block that starts at its TIFF header, and reports failure under "error" as
// readMetadataWithExiv2 does.
QMap<QString, QString> decodeExifBlock(const QByteArray &block)
{
    try {
        Exiv2::ExifData exif;
        Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte *>(block.constData()),
                                  static_cast<uint32_t>(block.size()));
        return keysOf(exif, nullptr, nullptr);
    } catch (const std::exception &error) {
        return {{QStringLiteral("error"), QString::fromUtf8(error.what())}};
    }
}

} // namespace Tessary::Test
