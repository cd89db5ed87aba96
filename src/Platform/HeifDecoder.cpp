#include "Platform/HeifDecoder.h"

#include "Platform/HeifCodedSizeCheck.h"
#include "Platform/ImageTransforms.h"

#include <limits>
#include <memory>

#include <libheif/heif.h>

namespace Tessary::HeifDecoder {

namespace {

// libheif's own default refuses sides above 32,768 pixels; photos may be larger.
constexpr int s_maximumSide = 65'535;

struct ContextFree
{
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct HandleRelease
{
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};
struct NclxFree
{
    void operator()(heif_color_profile_nclx *nclx) const { heif_nclx_color_profile_free(nclx); }
};
struct OptionsFree
{
    void operator()(heif_decoding_options *options) const { heif_decoding_options_free(options); }
};

struct Opened
{
    // Members are destroyed in reverse order, so the handle is released before its context; keep
    // this order.
    std::unique_ptr<heif_context, ContextFree> context;
    std::unique_ptr<heif_image_handle, HandleRelease> primary;
};

// `overSize` is set when libheif refused the file for a side at or above `maximumSide`.
// The context reads `bytes` in place: they outlive it.
std::optional<Opened> open(QByteArrayView bytes, int maximumSide = s_maximumSide, bool *overSize = nullptr)
{
    Opened opened;
    opened.context.reset(heif_context_alloc());
    if (!opened.context)
        return std::nullopt;
    // Has to precede the read, which is where libheif applies the limit.
    heif_context_set_maximum_image_size_limit(opened.context.get(), maximumSide);
    const heif_error read
        = heif_context_read_from_memory_without_copy(opened.context.get(), bytes.data(), size_t(bytes.size()), nullptr);
    // Set before the early return, since a refused file is exactly the case the caller asks about.
    if (overSize)
        *overSize = read.subcode == heif_suberror_Security_limit_exceeded;
    if (read.code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle *primary = nullptr;
    if (heif_context_get_primary_image_handle(opened.context.get(), &primary).code != heif_error_Ok || !primary)
        return std::nullopt;
    opened.primary.reset(primary);
    return opened;
}

// An embedded ICC profile wins over the nclx colour numbers. If it is present but cannot be read,
// the result is no profile, without a fallback to nclx.
std::optional<ColorProfile> profileOf(const heif_image_handle *handle)
{
    const size_t length = heif_image_handle_get_raw_color_profile_size(handle);
    if (length > 0 && length <= size_t(std::numeric_limits<qsizetype>::max())) {
        QByteArray icc(qsizetype(length), Qt::Uninitialized);
        if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok)
            return ColorProfile::fromIcc(icc);
        return std::nullopt;
    }
    heif_color_profile_nclx *nclx = nullptr;
    if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok || !nclx)
        return std::nullopt;
    const std::unique_ptr<heif_color_profile_nclx, NclxFree> owned(nclx);
    // Only BT.709 and SMPTE EG 432-1 primaries, those of sRGB and Display P3, are mapped; others
    // leave the image without a profile.
    switch (nclx->color_primaries) {
    case heif_color_primaries_ITU_R_BT_709_5:
        return ColorProfile::sRGB();
    case heif_color_primaries_SMPTE_EG_432_1:
        return ColorProfile::displayP3();
    default:
        return std::nullopt;
    }
}

void releaseImage(void *image)
{
    heif_image_release(static_cast<heif_image *>(image));
}

std::optional<PixelImage> decodeBytes(QByteArrayView bytes, QSize expectedSize, int maximumDimension)
{
    // libheif checks its limits against the sizes the container declares, while the HEVC decoder
    // allocates what the streams code, and a decode cannot be stopped once started.
    if (HeifCodedSizeCheck::check(bytes, {s_maximumSide, qint64(s_maximumSide) * s_maximumSide})
        != HeifCodedSizeCheck::Outcome::fits)
        return std::nullopt;
    const std::optional<Opened> opened = open(bytes);
    if (!opened)
        return std::nullopt;
    const heif_image_handle *handle = opened->primary.get();
    if (QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle)) != expectedSize
        || expectedSize.isEmpty())
        return std::nullopt;

    const std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
    if (!options)
        return std::nullopt;
    options->convert_hdr_to_8bit = 1;
    heif_image *decoded = nullptr;
    if (heif_decode_image(handle, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, options.get()).code
            != heif_error_Ok
        || !decoded)
        return std::nullopt;

    // The QImage shares libheif's buffer and releases it when the last copy goes.
    int stride = 0;
    uint8_t *pixels = heif_image_get_plane(decoded, heif_channel_interleaved, &stride);
    const QSize size(heif_image_get_width(decoded, heif_channel_interleaved),
                     heif_image_get_height(decoded, heif_channel_interleaved));
    if (!pixels || size != expectedSize || stride < size.width() * 4 || stride % 4 != 0) {
        heif_image_release(decoded);
        return std::nullopt;
    }
    const bool straightAlpha
        = heif_image_handle_has_alpha_channel(handle) && !heif_image_handle_is_premultiplied_alpha(handle);
    QImage image(pixels, size.width(), size.height(), stride,
                 straightAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGBA8888_Premultiplied, releaseImage,
                 decoded);
    if (image.isNull()) {
        heif_image_release(decoded);
        return std::nullopt;
    }
    if (straightAlpha)
        image = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    image = ImageTransforms::resampled(image, ImageTransforms::boundedSize(expectedSize, maximumDimension));
    if (image.isNull())
        return std::nullopt;
    return PixelImage(std::move(image), profileOf(handle));
}

} // namespace

std::optional<Info> inspect(QByteArrayView bytes)
{
    try {
        bool overSize = false;
        std::optional<Opened> opened = open(bytes, s_maximumSide, &overSize);
        // A side beyond libheif's cap is refused while the file is read. Read it again without the
        // cap, for its sizes alone, so that the caller's limits name it as too large rather than
        // damaged; nothing is ever decoded from a file opened so.
        if (!opened && overSize)
            opened = open(bytes, std::numeric_limits<int>::max());
        if (!opened)
            return std::nullopt;
        const heif_image_handle *handle = opened->primary.get();
        Info info;
        info.imageCount = heif_context_get_number_of_top_level_images(opened->context.get());
        info.size = QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
        // The coded size is the one before rotation and cropping: a photo coded as 4000 x 3000 and
        // turned by 90 degrees has the size 3000 x 4000.
        info.codedSize = QSize(heif_image_handle_get_ispe_width(handle), heif_image_handle_get_ispe_height(handle));
        return info;
    } catch (const std::bad_alloc &) {
        return std::nullopt;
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

// Returns the EXIF data from its TIFF header on, or an empty array when there is none or it is
// malformed. std::bad_alloc is not caught here, unlike in `inspect` and `decode`;
// EmbeddedMetadata::read catches it.
QByteArray exifBlock(QByteArrayView bytes)
{
    const auto opened = open(bytes);
    if (!opened)
        return {};
    heif_item_id id = 0;
    // There is room for one ID, so only the first EXIF block is considered.
    if (heif_image_handle_get_list_of_metadata_block_IDs(opened->primary.get(), "Exif", &id, 1) < 1)
        return {};
    const size_t length = heif_image_handle_get_metadata_size(opened->primary.get(), id);
    // Far beyond any real EXIF block: a hostile length must not become a huge allocation.
    constexpr size_t s_largestBlock = 64 * 1024 * 1024;
    // The lower bound guarantees the 4 offset bytes and keeps `length - 4` below from wrapping
    // around.
    if (length < 4 || length > s_largestBlock)
        return {};
    QByteArray block(qsizetype(length), Qt::Uninitialized);
    if (heif_image_handle_get_metadata(opened->primary.get(), id, block.data()).code != heif_error_Ok)
        return {};
    // The block opens with the big-endian offset of the TIFF header from the end of these 4 bytes.
    const auto *raw = reinterpret_cast<const unsigned char *>(block.constData());
    // Bytes 00 00 00 06 give 6: the six bytes "Exif\0\0" are skipped and the TIFF header starts at
    // byte 10. The casts keep a first byte of 0x80 or more from shifting into the sign bit of an
    // int.
    const quint32 offset = (quint32(raw[0]) << 24) | (quint32(raw[1]) << 16) | (quint32(raw[2]) << 8) | raw[3];
    // Comparing with `length - 4` avoids adding 4 to an unchecked offset, which could overflow 32
    // bits.
    if (offset > length - 4)
        return {};
    return block.mid(qsizetype(4 + offset));
}

} // namespace Tessary::HeifDecoder
