/*
 * Makes the image files that tests load, on disk or in memory, by calling the format libraries
 * directly and, for headers that promise pixels they don't hold, by laying out the bytes by hand.
 * The writers for ordinary images convert the source QImage to a plain 8-bit layout, let a
 * FixtureOptions switch format features on, and return false when the file could not be made. HEIC
 * goes through one in-memory encoder, whose result is written as it is or patched first. The
 * patches keep the byte count unchanged, because offsets stored elsewhere in the file must still
 * point at the same data. Test pictures have four differently coloured quadrants, and a companion
 * function turns an upright picture into the pixels a camera would store for a given EXIF
 * orientation.
 */
#include "Support/ImageFixtures.h"

#include <QFile>
#include <QPainter>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <exiv2/exiv2.hpp>
#include <jpeglib.h>
#include <lcms2.h>
#include <libheif/heif.h>
#include <png.h>
#include <tiffio.h>

namespace Tessary::Test {

namespace {

// Returns a bare little-endian TIFF structure with no "Exif\0\0" in front. PNG takes the block as
// it is, writeJpeg puts the prefix on itself, and libheif adds what its container needs.
QByteArray exifBlock(int orientation)
{
    Exiv2::ExifData exif;
    // The cast picks exiv2's unsigned short value type, which is the type EXIF defines for this
    // tag.
    exif["Exif.Image.Orientation"] = uint16_t(orientation);
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    return QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
}

struct FileCloser
{
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Creates the file or empties an existing one. The handle is null when that fails, so callers test
// it before handing it to a library; otherwise the file closes when the handle leaves scope.
FileHandle openForWriting(const QString &path)
{
    return FileHandle(std::fopen(QFile::encodeName(path).constData(), "wb"));
}

void putBigEndian16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xFF));
}

// High half first: 0x01020304 is appended as 01 02 03 04.
void putBigEndian32(QByteArray &bytes, quint32 value)
{
    putBigEndian16(bytes, quint16(value >> 16));
    putBigEndian16(bytes, quint16(value & 0xFFFF));
}

void putLittleEndian16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
}

// Low half first, and each half low byte first: 0x10000000 is appended as 00 00 00 10.
void putLittleEndian32(QByteArray &bytes, quint32 value)
{
    putLittleEndian16(bytes, quint16(value & 0xFFFF));
    putLittleEndian16(bytes, quint16(value >> 16));
}

// The CRC-32 that PNG uses, one bit at a time with the reflected polynomial. Both the initial
// value and the final inversion belong to the definition; without either, readers would reject the
// chunk. The four bytes "IEND" alone give 0xAE426082.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

// `type` must have at least four characters. The length field counts the data alone, while the CRC
// covers type and data but not the length, hence the joined `typed`.
void appendPngChunk(QByteArray &bytes, const char *type, const QByteArray &data)
{
    putBigEndian32(bytes, quint32(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    bytes.append(typed);
    putBigEndian32(bytes, crc32(typed));
}

struct HeifContextFree
{
    void operator()(heif_context *context) const { heif_context_free(context); }
};

} // namespace

// Returns the whole file as bytes, or an empty array when the image can't be created, no HEVC
// encoder is available, or encoding or writing fails. Callers take empty as the only sign of
// failure.
QByteArray encodeHeic(const QImage &source, const FixtureOptions &options)
{
    const QImage rgb = source.convertToFormat(options.heicAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int channels = options.heicAlpha ? 4 : 3;
    std::unique_ptr<heif_context, HeifContextFree> context(heif_context_alloc());
    heif_image *image = nullptr;
    if (heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB,
                          options.heicAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &image)
            .code
        != heif_error_Ok)
        return {};
    heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    // Rows are copied one by one because the two strides can differ. QImage pads rows to four
    // bytes, so an RGB row 65 pixels wide has 195 bytes of samples in 196 bytes of storage, and
    // libheif chooses its own padding.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + qsizetype(y) * stride, rgb.constScanLine(y), size_t(rgb.width()) * channels);
    if (!options.iccProfile.isEmpty())
        heif_image_set_raw_color_profile(image, "prof", options.iccProfile.constData(),
                                         size_t(options.iccProfile.size()));

    heif_encoder *encoder = nullptr;
    heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &encoder);
    // The pointer stays null when libheif was built without an HEVC encoder or can't load one.
    if (!encoder) {
        heif_image_release(image);
        return {};
    }
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_encoder_set_parameter(encoder, "preset", options.heicPreset);
    heif_encoding_options *encoding = heif_encoding_options_alloc();
    // The values of heif_orientation match the EXIF ones, so 1 to 8 can be cast. Any other value
    // leaves the default from heif_encoding_options_alloc. This orientation goes into the
    // container's own transform properties, not into EXIF.
    if (options.orientation >= 1 && options.orientation <= 8)
        encoding->image_orientation = heif_orientation(options.orientation);
    heif_image_handle *handle = nullptr;
    const heif_error encoded = heif_context_encode_image(context.get(), image, encoder, encoding, &handle);
    heif_encoding_options_free(encoding);
    heif_encoder_release(encoder);
    heif_image_release(image);
    if (encoded.code != heif_error_Ok)
        return {};
    // Separate from the container's orientation above, so a test can give the two different values
    // or set just one. The EXIF item is attached to the encoded image, so it needs `handle` and
    // has to be added before the context is written.
    if (options.heicExifOrientation > 0) {
        const QByteArray exif = exifBlock(options.heicExifOrientation);
        heif_context_add_exif_metadata(context.get(), handle, exif.constData(), int(exif.size()));
    }
    heif_image_handle_release(handle);

    QByteArray bytes;
    heif_writer writer;
    writer.writer_api_version = 1;
    // libheif passes back the last argument of heif_context_write as `userdata`, here the address
    // of `bytes`. A lambda without captures is needed to convert to the C function pointer.
    // Appending keeps the result right however many pieces the data comes in.
    writer.write = [](heif_context *, const void *data, size_t size, void *userdata) {
        static_cast<QByteArray *>(userdata)->append(static_cast<const char *>(data), qsizetype(size));
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
    };
    if (heif_context_write(context.get(), &writer, &bytes).code != heif_error_Ok)
        return {};
    return bytes;
}

// False means the file could not be opened.
bool writeJpeg(const QString &path, const QImage &image, const FixtureOptions &options, int quality)
{
    const QImage rgb = image.convertToFormat(options.jpegGrey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    FileHandle file = openForWriting(path);
    if (!file)
        return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file.get());
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = options.jpegGrey ? 1 : 3;
    info.in_color_space = options.jpegGrey ? JCS_GRAYSCALE : JCS_RGB;
    // Derives its defaults from in_color_space, so that must be set before. It also resets the
    // settings below, so quality, progression, restarts and sampling have to come after it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (options.jpegProgressive)
        jpeg_simple_progression(&info);
    // When restart_in_rows is above zero, libjpeg computes the interval from it and ignores the
    // MCU count. For example, a 64-pixel-wide 4:2:0 image has 4 MCUs of 16 pixels per row, so one
    // row gives an interval of 4. With both at zero no restart markers are written.
    info.restart_in_rows = options.jpegRestartRows;
    info.restart_interval = unsigned(options.jpegRestartMcus);
    // The colour defaults give luma 2×2 sampling against 1×1 for chroma, which halves the chroma.
    // Lowering luma to 1×1 makes all components equal, that is 4:4:4.
    if (options.jpegFullChroma) {
        info.comp_info[0].h_samp_factor = 1;
        info.comp_info[0].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    // Extra markers are accepted only between jpeg_start_compress and the first scanline. Any
    // positive value is written, so a test can also store an orientation outside 1 to 8.
    if (options.orientation > 0) {
        // The explicit length 6 keeps the two NULs, which a plain C string conversion would drop.
        const QByteArray app1 = QByteArray("Exif\0\0", 6) + exifBlock(options.orientation);
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET *>(app1.constData()),
                          unsigned(app1.size()));
    }
    if (!options.iccProfile.isEmpty())
        jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET *>(options.iccProfile.constData()),
                               unsigned(options.iccProfile.size()));
    // jpeg_write_scanlines advances next_scanline itself, so the loop has no counter of its own.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// Fills the whole image with one CMYK colour. `inks` runs from 0 for no ink to 255 for full ink,
// in the order C, M, Y, K.
bool writeCmykJpeg(const QString &path, int width, int height, const uchar inks[4], const QByteArray &iccProfile)
{
    FileHandle file = openForWriting(path);
    if (!file)
        return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file.get());
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    // Goes with the inverted samples below: readers commonly take CMYK in a JPEG with an Adobe
    // marker to be stored inverted.
    info.write_Adobe_marker = TRUE;
    jpeg_start_compress(&info, TRUE);
    if (!iccProfile.isEmpty())
        jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET *>(iccProfile.constData()),
                               unsigned(iccProfile.size()));
    // All rows are alike, so a single one is built and written `height` times. Samples are stored
    // as 255 minus the ink: no ink becomes 255, and an ink of 200 becomes 55.
    std::vector<JSAMPLE> row(size_t(width) * 4);
    for (int x = 0; x < width; ++x) {
        for (int c = 0; c < 4; ++c)
            row[size_t(x) * 4 + size_t(c)] = JSAMPLE(255 - inks[c]);
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// The image's format decides on alpha, not its pixels: a fully opaque ARGB32 image is still
// written as RGBA.
bool writePng(const QString &path, const QImage &image, const FixtureOptions &options)
{
    const bool alpha = image.hasAlphaChannel();
    const QImage pixels = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    FileHandle file = openForWriting(path);
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(pixels.width()), png_uint_32(pixels.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 options.pngInterlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Kept as a modifiable local because png_set_eXIf_1 takes a non-const pointer.
    QByteArray exif;
    if (options.orientation > 0) {
        exif = exifBlock(options.orientation);
        png_set_eXIf_1(png, info, png_uint_32(exif.size()), reinterpret_cast<png_bytep>(exif.data()));
    }
    if (!options.iccProfile.isEmpty())
        png_set_iCCP(png, info, "icc", PNG_COMPRESSION_TYPE_BASE,
                     reinterpret_cast<png_const_bytep>(options.iccProfile.constData()),
                     png_uint_32(options.iccProfile.size()));
    png_write_info(png, info);
    // png_write_image wants a pointer for each row, which also steps over QImage's row padding,
    // and it runs the seven Adam7 passes itself when interlacing is on.
    std::vector<png_bytep> rows;
    for (int y = 0; y < pixels.height(); ++y)
        rows.push_back(const_cast<png_bytep>(pixels.constScanLine(y)));
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// A `tileSide` of zero or less asks for strips and leaves the tile side at its default.
FixtureOptions uncompressedTiffOptions(int tileSide)
{
    FixtureOptions options;
    options.tiffUncompressed = true;
    options.tiffTiled = tileSide > 0;
    if (tileSide > 0)
        options.tiffTileSide = tileSide;
    return options;
}

bool writeTiff(const QString &path, const QImage &image, const FixtureOptions &options)
{
    // Grey images stay grey; images with alpha get an unassociated alpha sample.
    const bool grey = image.format() == QImage::Format_Grayscale8;
    const bool alpha = !grey && image.hasAlphaChannel();
    const int samples = grey ? 1 : alpha ? 4 : 3;
    const int bits = options.tiffSixteenBits ? 16 : 8;
    const QImage pixels = image.convertToFormat(grey        ? QImage::Format_Grayscale8
                                                    : alpha ? QImage::Format_RGBA8888
                                                            : QImage::Format_RGB888);
    const uint32_t width = uint32_t(pixels.width());
    const uint32_t height = uint32_t(pixels.height());
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB));
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, uint16_t(options.tiffUncompressed ? COMPRESSION_NONE : COMPRESSION_LZW));
    if (alpha) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        // TIFFSetField is variadic, so the compiler can't check or convert its arguments. This tag
        // takes a count and then a pointer; the casts here and on the other tags give the types
        // libtiff reads.
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
    }
    // The side has to be a multiple of 16, as TIFF requires of tiles.
    const uint32_t tile = uint32_t(options.tiffTileSide);
    if (options.tiffTiled) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, tile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, tile);
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
    }
    if (options.orientation > 0)
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, uint16_t(options.orientation));
    if (options.dngVersionTag) {
        static const uint8_t version[4] = {1, 4, 0, 0};
        // libtiff knows this tag as exactly four bytes, so a pointer is passed without a count.
        TIFFSetField(tiff, TIFFTAG_DNGVERSION, version);
    }
    if (!options.iccProfile.isEmpty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(options.iccProfile.size()), options.iccProfile.constData());

    // One row of samples at the file's depth.
    const size_t rowSamples = size_t(width) * size_t(samples);
    // Rows below the image come back as zeros, which pads the bottom tiles. At 16 bits,
    // multiplying by 257 repeats the byte in both halves and so spans the full range: 255 becomes
    // 65535 and 128 becomes 0x8080.
    const auto row = [&](uint32_t y) {
        std::vector<uint16_t> values(rowSamples, 0);
        if (y < height) {
            const uchar *line = pixels.constScanLine(int(y));
            for (size_t i = 0; i < rowSamples; ++i)
                values[i] = bits == 16 ? uint16_t(line[i] * 257) : line[i];
        }
        return values;
    };
    // Appends `count` samples from index `first` to `out` at the file's depth. Indexes past the
    // end of `values` give zero, so an empty vector produces padding.
    const auto pack = [&](const std::vector<uint16_t> &values, size_t first, size_t count, std::vector<uchar> &out) {
        for (size_t i = first; i < first + count; ++i) {
            const uint16_t value = i < values.size() ? values[i] : 0;
            if (bits == 16) {
                out.push_back(uchar(value & 0xFF)); // host order: libtiff writes native-endian data
                out.push_back(uchar(value >> 8));
            } else {
                out.push_back(uchar(value));
            }
        }
    };
    bool ok = true;
    if (options.tiffTiled) {
        // Tiles are always written whole, padded on the right and at the bottom. A 100×70 image
        // with a side of 64 takes four tiles, at x 0 and 64 and y 0 and 64, each holding 64×64
        // pixels. A failed write clears `ok`, which ends both loops.
        for (uint32_t ty = 0; ty < height && ok; ty += tile) {
            for (uint32_t tx = 0; tx < width && ok; tx += tile) {
                std::vector<uchar> buffer;
                for (uint32_t y = ty; y < ty + tile; ++y) {
                    const std::vector<uint16_t> values = row(y);
                    for (uint32_t x = tx; x < tx + tile; ++x) {
                        if (x < width)
                            pack(values, size_t(x) * size_t(samples), size_t(samples), buffer);
                        else
                            pack({}, 0, size_t(samples), buffer);
                    }
                }
                ok = TIFFWriteTile(tiff, buffer.data(), tx, ty, 0, 0) >= 0;
            }
        }
    } else {
        // Rows go in from top to bottom, since libtiff can't jump around inside a compressed
        // strip.
        for (uint32_t y = 0; y < height && ok; ++y) {
            std::vector<uchar> buffer;
            pack(row(y), 0, rowSamples, buffer);
            ok = TIFFWriteScanline(tiff, buffer.data(), y, 0) >= 0;
        }
    }
    // Runs after a failed write too. Closing also writes the tag directory, without which the file
    // could not be read.
    TIFFClose(tiff);
    return ok;
}

bool writeHeic(const QString &path, const QImage &image, const FixtureOptions &options)
{
    const QByteArray bytes = encodeHeic(image, options);
    // When encoding failed, the file is not touched at all.
    return !bytes.isEmpty() && writeBytes(path, bytes);
}

// Replaces each "heic" in the leading 'ftyp' box with "mif1". Both have four characters, so the
// box size and the file offsets stored later stay valid.
bool writeHeifWithoutHevcBrands(const QString &path, const QImage &image)
{
    QByteArray bytes = encodeHeic(image, {});
    if (bytes.size() < 8 || bytes.mid(4, 4) != "ftyp")
        return false;
    // A box starts with its size as four big-endian bytes. The low two are enough for a box this
    // short: 00 18 gives 24.
    const qsizetype ftypSize = (qsizetype(uchar(bytes[2])) << 8) | uchar(bytes[3]);
    QByteArray ftyp = bytes.left(ftypSize);
    ftyp.replace("heic", "mif1");
    bytes.replace(0, ftypSize, ftyp);
    return writeBytes(path, bytes);
}

bool writeGif(const QString &path)
{
    static const unsigned char gif[]
        = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
           0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
           0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    return writeBytes(path, QByteArray(reinterpret_cast<const char *>(gif), sizeof gif));
}

// Writes a frame header that declares the size, with no tables or scan data after it, so the
// dimensions can be read but there is nothing to decode.
bool writeJpegHeaderOnly(const QString &path, quint16 width, quint16 height)
{
    QByteArray bytes("\xFF\xD8\xFF\xC0", 4);
    // The segment length counts itself: 2 for the length, 1 for the precision, 2 each for height
    // and width, 1 for the component count and 3 for each of three components make 17. Height
    // comes before width.
    putBigEndian16(bytes, 17);
    bytes.append(char(8));
    putBigEndian16(bytes, height);
    putBigEndian16(bytes, width);
    bytes.append(char(3));
    for (char component = 1; component <= 3; ++component) {
        bytes.append(component);
        bytes.append(char(0x11));
        bytes.append(char(0));
    }
    bytes.append("\xFF\xD9", 2);
    return writeBytes(path, bytes);
}

// The header chunk has a correct CRC, so a reader accepts the declared size, but no image data
// follows it.
bool writePngHeaderOnly(const QString &path, quint32 width, quint32 height)
{
    QByteArray bytes("\x89PNG\r\n\x1A\n", 8);
    QByteArray header;
    putBigEndian32(header, width);
    putBigEndian32(header, height);
    // With the two four-byte sides this makes the 13 bytes of an IHDR. The length is explicit
    // because the literal contains NULs.
    header.append("\x08\x02\x00\x00\x00", 5);
    appendPngChunk(bytes, "IHDR", header);
    appendPngChunk(bytes, "IEND", {});
    return writeBytes(path, bytes);
}

bool writeTiffHeaderOnly(const QString &path, quint32 width, quint32 height)
{
    // One 8-bit grey strip, far beyond the end of the file.
    QByteArray bytes("II*\0", 4);
    // Offset of the tag directory, which follows directly after the 4-byte signature and this
    // 4-byte field.
    putLittleEndian32(bytes, 8);
    // Entries must stay in ascending tag order, as TIFF demands. Rows per strip equals the height,
    // which is what makes it a single strip. The file comes to 8 + 2 + 9 × 12 + 4 = 122 bytes.
    const struct
    {
        quint16 tag;
        quint16 type; // 3 SHORT, 4 LONG
        quint32 value;
    } entries[] = {{256, 4, width}, {257, 4, height}, {258, 3, 8},
                   {259, 3, 1},     {262, 3, 1},      {273, 4, 0x10000000u},
                   {277, 3, 1},     {278, 4, height}, {279, 4, width * height}};
    putLittleEndian16(bytes, quint16(std::size(entries)));
    for (const auto &entry : entries) {
        putLittleEndian16(bytes, entry.tag);
        putLittleEndian16(bytes, entry.type);
        putLittleEndian32(bytes, 1);
        // A SHORT occupies the first two bytes of the four-byte value field, so the padding comes
        // after it.
        if (entry.type == 3) {
            putLittleEndian16(bytes, quint16(entry.value));
            putLittleEndian16(bytes, 0);
        } else {
            putLittleEndian32(bytes, entry.value);
        }
    }
    // The offset of the next directory; zero ends the chain.
    putLittleEndian32(bytes, 0);
    return writeBytes(path, bytes);
}

// Encodes a real 64×64 picture and then overwrites the size its 'ispe' property declares, so the
// container and the coded picture disagree.
bool writeHeicDeclaringSize(const QString &path, quint32 width, quint32 height)
{
    QByteArray bytes = encodeHeic(quadrantImage(64, 64), {});
    const qsizetype ispe = bytes.indexOf("ispe");
    // Exactly one match is required: with none, which includes a failed encode, there is nothing
    // to patch, and with several it would be unclear which one to change.
    if (ispe < 0 || bytes.indexOf("ispe", ispe + 1) >= 0)
        return false;
    QByteArray size;
    putBigEndian32(size, width);
    putBigEndian32(size, height);
    bytes.replace(ispe + 8, 8, size); // after the type and the version/flags word
    return writeBytes(path, bytes);
}

// Adds metadata to an existing image file. The prefix of each key picks the block, and anything
// that is not "Exif." or "Iptc." is treated as an XMP key. An unknown key or an unreadable file
// makes exiv2 throw, which becomes false; since writing comes last, a bad key leaves the file as
// it was.
bool writeMetadata(const QString &path, const QList<std::pair<QString, QString>> &values)
{
    try {
        const auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        // Loads what the file already holds, because writeMetadata writes the complete set and
        // would otherwise drop it.
        image->readMetadata();
        for (const auto &[name, text] : values) {
            const std::string key = name.toStdString();
            const std::string value = text.toStdString();
            if (name.startsWith(QStringLiteral("Exif."))) {
                image->exifData()[key] = value;
            } else if (name.startsWith(QStringLiteral("Iptc."))) {
                // Added rather than assigned, so a repeatable dataset such as keywords keeps one
                // entry for each value in the list.
                Exiv2::Iptcdatum datum{Exiv2::IptcKey(key)};
                datum.setValue(value);
                image->iptcData().add(datum);
            } else {
                image->xmpData()[key] = value;
            }
        }
        image->writeMetadata();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

QByteArray iccProfileWithoutDescription()
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    // Writing a null tag makes lcms2 delete it. This must come before the size is measured.
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, nullptr);
    cmsUInt32Number size = 0;
    // With a null buffer lcms2 only reports the size needed; the second call fills the array.
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

// Replaces any existing content and succeeds only if the full count was accepted. An empty array
// gives an empty file and true.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Empty both for an empty file and for one that can't be opened.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// In the order top left, top right, bottom left, bottom right, which quadrantImage relies on by
// index. All four differ, so every rotation or mirroring gives a distinguishable picture.
QList<QColor> quadrantColors()
{
    return {QColor(220, 30, 30), QColor(30, 200, 40), QColor(30, 40, 210), QColor(230, 220, 30)};
}

// With odd sides the right and bottom quadrants get the extra pixel: a width of 5 splits into 2
// and 3. The four rectangles must cover everything, as a new QImage starts with undefined pixels.
QImage quadrantImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    const QList<QColor> colors = quadrantColors();
    QPainter painter(&image);
    const int halfWidth = width / 2;
    const int halfHeight = height / 2;
    painter.fillRect(0, 0, halfWidth, halfHeight, colors[0]);
    painter.fillRect(halfWidth, 0, width - halfWidth, halfHeight, colors[1]);
    painter.fillRect(0, halfHeight, halfWidth, height - halfHeight, colors[2]);
    painter.fillRect(halfWidth, halfHeight, width - halfWidth, height - halfHeight, colors[3]);
    return image;
}

// The inverse of what a viewer does: applying `orientation` to the result gives `upright` again.
// Values 5 to 8 swap the sides. For 6, an upright 3×2 picture is stored as 2×3, and stored pixel
// (0, 0) comes from (2, 0), the top right corner.
QImage storedForOrientation(const QImage &upright, int orientation)
{
    const bool swaps = orientation >= 5 && orientation <= 8;
    const int width = swaps ? upright.height() : upright.width(); // stored width
    const int height = swaps ? upright.width() : upright.height();
    const QImage source = upright.convertToFormat(QImage::Format_RGB32);
    QImage stored(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Where the stored pixel (x, y) is shown, per the EXIF definition of each value.
            QPoint shown(x, y);
            switch (orientation) {
            case 2:
                shown = {width - 1 - x, y};
                break;
            case 3:
                shown = {width - 1 - x, height - 1 - y};
                break;
            case 4:
                shown = {x, height - 1 - y};
                break;
            case 5:
                shown = {y, x};
                break;
            case 6:
                shown = {height - 1 - y, x};
                break;
            case 7:
                shown = {height - 1 - y, width - 1 - x};
                break;
            case 8:
                shown = {y, width - 1 - x};
                break;
            // Orientation 1 and values outside 1 to 8 copy the picture unchanged.
            default:
                break;
            }
            stored.setPixel(x, y, source.pixel(shown));
        }
    }
    return stored;
}

} // namespace Tessary::Test
