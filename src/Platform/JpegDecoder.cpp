#include "Platform/JpegDecoder.h"

#include "Platform/ImageAllocator.h"
#include "Platform/ImageTransforms.h"

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>
#include <lcms2.h>

namespace Tessary::JpegDecoder {

namespace {

// A progressive file may hold any number of scans, each a full pass over the coefficients;
// real encoders write at most a few dozen.
constexpr int s_maximumScans = 500;

struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool truncated = false;
};

[[noreturn]] void exitOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

void noteWarning(j_common_ptr info, int level)
{
    // A file that ends early is padded by libjpeg with grey; we refuse it instead. Other warnings
    // (extraneous bytes, odd markers) are common in camera files and harmless.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<ErrorManager *>(info->err)->truncated = true;
}

void dropMessage(j_common_ptr) { }

// Called between rows of input. A progressive file is read whole into a coefficient buffer of the
// declared size before any output: one that has ended stops here, before libjpeg fills the rest
// of that buffer (some 600 MB for 200 megapixels) with padding.
void watchInput(j_common_ptr info)
{
    const auto *decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > s_maximumScans || reinterpret_cast<ErrorManager *>(info->err)->truncated)
        exitOnError(info);
}

struct Decompressor
{
    jpeg_decompress_struct info{};
    ErrorManager errors;
    jpeg_progress_mgr progress{};
    QByteArrayView bytes;
    JOCTET *icc = nullptr;
    unsigned int iccLength = 0;

    // Safe on a zeroed or partly created object.
    ~Decompressor()
    {
        jpeg_destroy_decompress(&info);
        std::free(icc);
    }
};

// The two stages that call into libjpeg keep no C++ objects of their own, so that a longjmp out
// of libjpeg skips no destructor.
bool readHeader(Decompressor &d)
{
    d.info.err = jpeg_std_error(&d.errors.base);
    d.errors.base.error_exit = exitOnError;
    d.errors.base.emit_message = noteWarning;
    d.errors.base.output_message = dropMessage;
    if (setjmp(d.errors.jump))
        return false;
    jpeg_create_decompress(&d.info);
    d.progress.progress_monitor = watchInput;
    d.info.progress = &d.progress;
    // The whole file in memory also keeps libjpeg-turbo on its fast Huffman path, which needs a
    // few kilobytes of input ahead of each MCU (a stdio source holds only 4 KB).
    jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char *>(d.bytes.data()),
                 static_cast<unsigned long>(d.bytes.size()));
    jpeg_save_markers(&d.info, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (!jpeg_read_icc_profile(&d.info, &d.icc, &d.iccLength)) {
        d.icc = nullptr;
        d.iccLength = 0;
    }
    return !d.errors.truncated;
}

// Rows `stride` bytes apart from `top`; `rowsDone`, when given, hears of every batch of rows.
bool readRows(Decompressor &d, uchar *top, qsizetype stride, QSize size, const StreamedDecode::RowsDone *rowsDone)
{
    if (setjmp(d.errors.jump))
        return false;
    jpeg_start_decompress(&d.info);
    if (int(d.info.output_width) != size.width() || int(d.info.output_height) != size.height()
        || d.info.output_components != 4)
        return false;
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW rows[16];
        const int count = qMin<int>(16, int(d.info.output_height - d.info.output_scanline));
        for (int i = 0; i < count; ++i)
            rows[i] = top + (qsizetype(d.info.output_scanline) + i) * stride;
        jpeg_read_scanlines(&d.info, rows, JDIMENSION(count));
        if (d.errors.truncated)
            return false;
        if (rowsDone)
            (*rowsDone)(int(d.info.output_scanline));
    }
    jpeg_finish_decompress(&d.info);
    return !d.errors.truncated;
}

bool readPixels(Decompressor &d, QImage &image)
{
    return readRows(d, image.bits(), image.bytesPerLine(), image.size(), nullptr);
}

std::optional<ColorProfile> embeddedProfile(const Decompressor &d)
{
    if (!d.icc || d.iccLength == 0)
        return std::nullopt;
    return ColorProfile::fromIcc(QByteArray(reinterpret_cast<const char *>(d.icc), qsizetype(d.iccLength)));
}

bool isCmyk(const Decompressor &d)
{
    return d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
}

// libjpeg's fast reduced inverse DCTs; 3/8 and the like have no SIMD path and cost more than
// decoding at the next larger of these and resampling.
int scaleDenominator(QSize stored, int maximumDimension)
{
    const qint64 longer = qMax(stored.width(), stored.height());
    for (int denominator : {8, 4, 2}) {
        if (longer >= qint64(maximumDimension) * denominator)
            return denominator;
    }
    return 1;
}

// CMYK in place: through the embedded profile into sRGB when there is a CMYK profile, else by
// the naive formula. Adobe's encoders store the inks inverted (255 = no ink).
std::optional<ColorProfile> convertCmyk(QImage &image, bool inverted, const std::optional<ColorProfile> &profile)
{
    if (profile && profile->model() == ColorProfile::Model::cmyk) {
        cmsHPROFILE input = cmsOpenProfileFromMem(profile->icc().constData(), cmsUInt32Number(profile->icc().size()));
        cmsHPROFILE output = cmsCreate_sRGBProfile();
        cmsHTRANSFORM transform = nullptr;
        if (input && output)
            transform = cmsCreateTransform(input, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, output, TYPE_RGBA_8,
                                           INTENT_PERCEPTUAL, 0);
        if (input)
            cmsCloseProfile(input);
        if (output)
            cmsCloseProfile(output);
        if (transform) {
            QByteArray row(qsizetype(image.width()) * 4, Qt::Uninitialized);
            for (int y = 0; y < image.height(); ++y) {
                uchar *line = image.scanLine(y);
                std::memcpy(row.data(), line, size_t(row.size()));
                cmsDoTransform(transform, row.constData(), line, cmsUInt32Number(image.width()));
                for (int x = 0; x < image.width(); ++x)
                    line[4 * x + 3] = 255;
            }
            cmsDeleteTransform(transform);
            return ColorProfile::sRGB();
        }
    }
    for (int y = 0; y < image.height(); ++y) {
        uchar *p = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, p += 4) {
            const int c = inverted ? p[0] : 255 - p[0];
            const int m = inverted ? p[1] : 255 - p[1];
            const int yellow = inverted ? p[2] : 255 - p[2];
            const int k = inverted ? p[3] : 255 - p[3];
            p[0] = uchar((c * k + 127) / 255);
            p[1] = uchar((m * k + 127) / 255);
            p[2] = uchar((yellow * k + 127) / 255);
            p[3] = 255;
        }
    }
    return std::nullopt;
}

std::optional<PixelImage> decodeBytes(QByteArrayView bytes, QSize expectedSize, int maximumDimension)
{
    Decompressor d;
    d.bytes = bytes;
    if (bytes.isEmpty() || !readHeader(d))
        return std::nullopt;
    const QSize stored(int(d.info.image_width), int(d.info.image_height));
    if (stored != expectedSize || stored.isEmpty())
        return std::nullopt;

    const bool cmyk = isCmyk(d);
    d.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    d.info.scale_num = 1;
    d.info.scale_denom = unsigned(scaleDenominator(stored, maximumDimension));
    jpeg_calc_output_dimensions(&d.info);

    QImage image = ImageAllocator::allocate(int(d.info.output_width), int(d.info.output_height),
                                            QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull() || !readPixels(d, image))
        return std::nullopt;

    std::optional<ColorProfile> profile = embeddedProfile(d);
    if (cmyk)
        profile = convertCmyk(image, d.info.saw_Adobe_marker, profile);

    image = ImageTransforms::resampled(image, ImageTransforms::boundedSize(stored, maximumDimension));
    if (image.isNull())
        return std::nullopt;
    return PixelImage(std::move(image), std::move(profile));
}

quint16 bigEndian16(const uchar *p)
{
    return quint16((p[0] << 8) | p[1]);
}

} // namespace

std::optional<QSize> storedSize(QByteArrayView bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    if (size < 2 || data[0] != 0xFF || data[1] != 0xD8)
        return std::nullopt;
    qsizetype at = 2;
    for (;;) {
        if (at >= size || data[at] != 0xFF)
            return std::nullopt;
        // A marker may be preceded by any number of fill bytes.
        while (at < size && data[at] == 0xFF)
            ++at;
        if (at >= size)
            return std::nullopt;
        const uchar marker = data[at++];
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue; // markers without a segment
        if (marker == 0xD9 || marker == 0xDA)
            return std::nullopt; // end of image or start of scan before any frame header
        if (size - at < 2)
            return std::nullopt;
        const quint16 length = bigEndian16(data + at);
        if (length < 2)
            return std::nullopt;
        const bool isFrameHeader
            = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (isFrameHeader) {
            if (length < 7 || size - at < 7)
                return std::nullopt;
            return QSize(bigEndian16(data + at + 5), bigEndian16(data + at + 3));
        }
        at += length;
    }
}

std::optional<PixelImage> decode(QByteArrayView bytes, QSize expectedSize, int maximumDimension)
{
    try {
        return decodeBytes(bytes, expectedSize, maximumDimension);
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}

std::optional<StreamedDecode> streamedDecode(const QByteArray &bytes, QSize expectedSize)
{
    try {
        Decompressor d;
        d.bytes = bytes;
        if (bytes.isEmpty() || !readHeader(d) || isCmyk(d))
            return std::nullopt;
        const QSize stored(int(d.info.image_width), int(d.info.image_height));
        if (stored != expectedSize || stored.isEmpty())
            return std::nullopt;
        StreamedDecode result;
        result.size = stored;
        result.profile = embeddedProfile(d);
        // The bytes are shared, not copied; the decode reads its own header again (microseconds).
        result.decodeInto
            = [bytes, stored](uchar *topLeft, qsizetype stride, const StreamedDecode::RowsDone &rowsDone) {
                  try {
                      Decompressor decoding;
                      decoding.bytes = bytes;
                      if (!readHeader(decoding))
                          return false;
                      decoding.info.out_color_space = JCS_EXT_RGBA;
                      return readRows(decoding, topLeft, stride, stored, rowsDone ? &rowsDone : nullptr);
                  } catch (const std::bad_alloc &) {
                      return false;
                  }
              };
        return result;
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}

} // namespace Tessary::JpegDecoder
