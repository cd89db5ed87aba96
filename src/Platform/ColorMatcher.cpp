/*
 * Converts premultiplied 8-bit images and single sRGB colours from one ICC profile to another
 * through lcms2. Both paths take a transform from a process-wide cache keyed by the two profiles'
 * bytes and the kind of pixels. Image rows are then handed out in bands; each row is brought to
 * straight alpha where needed, transformed and premultiplied again. The bands share one read-only
 * job description and write only to their own rows, so the only lock is the one around the cache.
 */
#include "Platform/ColorMatcher.h"

#include "Platform/RowBands.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include <lcms2.h>

namespace Tessary {

namespace {

// Fixes the pixel formats, intent and flags of a transform: 8-bit RGBA to RGBA, 8-bit grey with
// alpha to RGBA, or three doubles to three doubles.
enum class TransformKind { rgbaImage, grayAlphaImage, rgbColor };

// The kind is part of the key because the same two profiles need different transforms for an image
// and for a solid colour.
struct TransformKey
{
    QByteArray from;
    QByteArray to;
    TransformKind kind = TransformKind::rgbaImage;

    bool operator==(const TransformKey &other) const = default;
};

// Has to draw on the same fields as operator==, so that equal keys get equal hashes.
size_t qHash(const TransformKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.from, key.to, static_cast<int>(key.kind));
}

// unique_ptr calls this only for a non-null handle, so a profile that failed to open needs no
// special care.
struct ProfileCloser
{
    void operator()(void *profile) const { cmsCloseProfile(profile); }
};
using ProfileHandle = std::unique_ptr<void, ProfileCloser>;

// One lcms2 transform, shared by every thread that converts between the same two profiles:
// cmsDoTransform only reads the transform.
using Transform = std::shared_ptr<void>;

ProfileHandle openProfile(const QByteArray &icc)
{
    // lcms2 takes a 32-bit length, so anything longer would be cut short by the cast below.
    if (icc.isEmpty() || icc.size() > std::numeric_limits<cmsUInt32Number>::max())
        return {};
    return ProfileHandle(cmsOpenProfileFromMem(icc.constData(), static_cast<cmsUInt32Number>(icc.size())));
}

// Returns an empty Transform when either profile cannot be opened or its colour space does not
// suit the kind. The colour space is read from the ICC bytes themselves, not from
// ColorProfile::model().
Transform makeTransform(const TransformKey &key)
{
    const ProfileHandle from = openProfile(key.from);
    const ProfileHandle to = openProfile(key.to);
    // Every output format below has three colour channels, so only an RGB destination fits.
    if (!from || !to || cmsGetColorSpace(to.get()) != cmsSigRgbData)
        return {};

    const cmsColorSpaceSignature fromSpace = cmsGetColorSpace(from.get());
    cmsUInt32Number inFormat = TYPE_RGBA_8;
    cmsUInt32Number outFormat = TYPE_RGBA_8;
    cmsUInt32Number intent = INTENT_PERCEPTUAL;
    // Without this flag lcms2 leaves the extra channel of the output untouched, and
    // convertRowsOrThrow reads the alpha back from there to premultiply.
    cmsUInt32Number flags = cmsFLAGS_COPY_ALPHA;
    switch (key.kind) {
    case TransformKind::rgbaImage:
        if (fromSpace != cmsSigRgbData)
            return {};
        break;
    case TransformKind::grayAlphaImage:
        if (fromSpace != cmsSigGrayData)
            return {};
        inFormat = TYPE_GRAYA_8;
        break;
    case TransformKind::rgbColor:
        if (fromSpace != cmsSigRgbData)
            return {};
        inFormat = TYPE_RGB_DBL;
        outFormat = TYPE_RGB_DBL;
        intent = INTENT_RELATIVE_COLORIMETRIC;
        flags = cmsFLAGS_NOCACHE;
        break;
    }
    // The transform does not need the profiles once it is made, so both handles may close on
    // return.
    cmsHTRANSFORM transform = cmsCreateTransform(from.get(), inFormat, to.get(), outFormat, intent, flags);
    if (!transform)
        return {};
    return Transform(transform, [](void *handle) { cmsDeleteTransform(handle); });
}

// Transforms live for the process; the set stays small (a few output profiles times the source
// profiles of one session), and is emptied should it ever grow large.
class TransformCache
{
public:
    Transform get(const TransformKey &key)
    {
        const std::lock_guard lock(m_mutex);
        if (const auto found = m_transforms.constFind(key); found != m_transforms.constEnd())
            return found.value();
        // Built with the lock held: threads asking for the same key wait and share one transform,
        // but so do threads asking for any other key.
        Transform transform = makeTransform(key);
        // Clearing drops only the cache's own references; a conversion still running keeps its
        // transform through its shared_ptr. With 32 entries present, a new key empties the table
        // and is then its single entry.
        if (m_transforms.size() >= s_capacity)
            m_transforms.clear();
        m_transforms.insert(key, transform); // failures are cached too: they will fail again
        return transform;
    }

private:
    static constexpr qsizetype s_capacity = 32;
    std::mutex m_mutex;
    QHash<TransformKey, Transform> m_transforms;
};

TransformCache &transformCache()
{
    static TransformCache cache;
    return cache;
}

// A profile without bytes counts as missing. The reference may point into `profile`, so it must
// not outlive the argument.
const QByteArray &iccOrSRGB(const std::optional<ColorProfile> &profile)
{
    if (profile && profile->isValid())
        return profile->icc();
    return ColorProfile::sRGB().icc();
}

bool isGray(const std::optional<ColorProfile> &profile)
{
    return profile && profile->isValid() && profile->model() == ColorProfile::Model::gray;
}

// Rounded division that undoes premultiplying. `alpha` must not be 0. With component 64 and alpha
// 128 it gives (16320 + 64) / 128 = 128. The minimum catches components larger than their alpha,
// which would not fit in a byte.
inline uchar unpremultiplied(uchar component, uchar alpha)
{
    return static_cast<uchar>(std::min(255, (component * 255 + alpha / 2) / alpha));
}

// component * alpha / 255, rounded, without a division. With 128 and 128 the value is 16384, and
// (16384 + 64 + 128) >> 8 = 64, which is where the example of unpremultiplied() began.
inline uchar premultiplied(uchar component, uchar alpha)
{
    const int value = component * alpha;
    return static_cast<uchar>((value + (value >> 8) + 0x80) >> 8);
}

// Shared by all bands of one conversion. It owns nothing: the transform and both images must
// outlive the run.
struct RowJob
{
    cmsHTRANSFORM transform = nullptr;
    bool gray = false;
    const uchar *source = nullptr;
    qsizetype sourceStride = 0;
    uchar *destination = nullptr; // first pixel of the target rectangle
    qsizetype destinationStride = 0;
    int width = 0;
};

void convertRowsOrThrow(const RowJob &job, int firstRow, int endRow)
{
    const auto width = static_cast<size_t>(job.width);
    // Each call has its own buffer, so bands on different threads never share scratch memory. Four
    // bytes a pixel is enough for either layout; grey uses only two.
    std::vector<uchar> buffer(width * 4);
    for (int y = firstRow; y < endRow; ++y) {
        const uchar *in = job.source + y * job.sourceStride;
        uchar *out = job.destination + y * job.destinationStride;

        // ANDing all alphas gives 255 only if every one is 255, since any smaller value has a zero
        // bit that stays zero.
        uchar alphas = 255;
        for (size_t x = 0; x < width; ++x)
            alphas &= in[x * 4 + 3];
        const bool opaque = alphas == 255;

        const uchar *transformInput = in;
        if (job.gray) {
            for (size_t x = 0; x < width; ++x) {
                const uchar alpha = in[x * 4 + 3];
                // Grey is taken from the red byte and packed with alpha into two bytes, so grey
                // rows go through the buffer even when opaque. Alpha 0 is handled apart because it
                // cannot be divided by.
                buffer[x * 2] = alpha == 255 ? in[x * 4] : alpha == 0 ? 0 : unpremultiplied(in[x * 4], alpha);
                buffer[x * 2 + 1] = alpha;
            }
            transformInput = buffer.data();
        } else if (!opaque) {
            for (size_t x = 0; x < width; ++x) {
                const uchar alpha = in[x * 4 + 3];
                for (size_t c = 0; c < 3; ++c) {
                    const uchar value = in[x * 4 + c];
                    buffer[x * 4 + c] = alpha == 255 ? value : alpha == 0 ? 0 : unpremultiplied(value, alpha);
                }
                buffer[x * 4 + 3] = alpha;
            }
            transformInput = buffer.data();
        }

        // An opaque RGB row is read straight from the source, with no copy in between.
        cmsDoTransform(job.transform, transformInput, out, static_cast<cmsUInt32Number>(width));

        // The alpha in `out` is the source's, copied by the transform. At alpha 0 the colour bytes
        // become 0 too, whatever the transform made of them.
        if (!opaque) {
            for (size_t x = 0; x < width; ++x) {
                const uchar alpha = out[x * 4 + 3];
                if (alpha == 255)
                    continue;
                for (size_t c = 0; c < 3; ++c)
                    out[x * 4 + c] = premultiplied(out[x * 4 + c], alpha);
            }
        }
    }
}

// Returns false, having written some rows or none, when its row buffer cannot be had. Never
// throws: it runs on pool threads, whose exceptions QtConcurrent would rewrap.
bool convertRows(const RowJob &job, int firstRow, int endRow) noexcept
{
    try {
        convertRowsOrThrow(job, firstRow, endRow);
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

double clampedComponent(double value)
{
    // Needs its own test: comparisons with NaN are false, so std::clamp would hand it back
    // unchanged.
    if (std::isnan(value))
        return 0.0;
    return std::clamp(value, 0.0, 1.0);
}

} // namespace

bool ColorMatcher::canHoldRgba(const ColorProfile &profile)
{
    if (!profile.isValid() || profile.model() != ColorProfile::Model::rgb)
        return false;
    // The model is only what the ColorProfile was constructed with, so the bytes are checked as
    // well, along with the intent that image transforms use.
    const ProfileHandle handle = openProfile(profile.icc());
    return handle && cmsGetColorSpace(handle.get()) == cmsSigRgbData
        && cmsIsIntentSupported(handle.get(), INTENT_PERCEPTUAL, LCMS_USED_AS_OUTPUT);
}

bool ColorMatcher::needsConversion(const std::optional<ColorProfile> &from, const ColorProfile &to)
{
    // Compares bytes, not meaning: two profiles that describe the same colours but differ in a
    // single byte count as different.
    return iccOrSRGB(from) != to.icc();
}

std::optional<PixelImage> ColorMatcher::convert(const PixelImage &image, const ColorProfile &output)
{
    // The pixels stay as they are but the tag is still set, so an untagged image comes back marked
    // with `output`.
    if (image.isNull() || !needsConversion(image.profile(), output))
        return PixelImage(image.image(), output);
    QImage converted(image.width(), image.height(), QImage::Format_RGBA8888_Premultiplied);
    if (converted.isNull())
        return std::nullopt;
    if (!convertInto(image.image(), image.profile(), converted, QPoint(0, 0), output))
        return std::nullopt;
    return PixelImage(std::move(converted), output);
}

// Runs the transform even if both profiles are the same; convert() rules that case out beforehand.
bool ColorMatcher::convertInto(const QImage &source, const std::optional<ColorProfile> &from, QImage &destination,
                               QPoint at, const ColorProfile &to)
{
    if (source.format() != QImage::Format_RGBA8888_Premultiplied
        || destination.format() != QImage::Format_RGBA8888_Premultiplied)
        return false;
    if (!QRect(QPoint(0, 0), destination.size()).contains(QRect(at, source.size())))
        return false;
    if (source.isNull())
        return true;

    const bool gray = isGray(from);
    const Transform transform = transformCache().get(
        {iccOrSRGB(from), to.icc(), gray ? TransformKind::grayAlphaImage : TransformKind::rgbaImage});
    if (!transform)
        return false;

    // Row pointers come from one bits() call here: scanLine() on another thread would race on
    // QImage's detach bookkeeping.
    RowJob job;
    job.transform = transform.get();
    job.gray = gray;
    job.source = source.constBits();
    job.sourceStride = source.bytesPerLine();
    job.destinationStride = destination.bytesPerLine();
    // Byte offset of the rectangle's first pixel: at (3, 2) with a stride of 400 it is 2 * 400 + 3
    // * 4 = 812.
    job.destination = destination.bits() + at.y() * job.destinationStride + qsizetype(at.x()) * 4;
    job.width = source.width();

    constexpr int rowsPerBand = 32;
    return RowBands::run(source.width(), source.height(), rowsPerBand,
                         [&job](int firstRow, int endRow) { return convertRows(job, firstRow, endRow); });
}

// Alpha never enters the transform; it is only clamped and put back on the result.
std::optional<QColor> ColorMatcher::convertColor(double red, double green, double blue, double alpha,
                                                 const ColorProfile &output)
{
    const double in[3] = {clampedComponent(red), clampedComponent(green), clampedComponent(blue)};
    const float a = static_cast<float>(clampedComponent(alpha));
    if (!needsConversion(std::nullopt, output))
        return QColor::fromRgbF(static_cast<float>(in[0]), static_cast<float>(in[1]), static_cast<float>(in[2]), a);
    const Transform transform
        = transformCache().get({ColorProfile::sRGB().icc(), output.icc(), TransformKind::rgbColor});
    if (!transform)
        return std::nullopt;
    double out[3] = {0, 0, 0};
    cmsDoTransform(transform.get(), in, out, 1);
    // Transforms on doubles are not confined to 0...1, so the result is clamped before QColor gets
    // it.
    return QColor::fromRgbF(static_cast<float>(clampedComponent(out[0])), static_cast<float>(clampedComponent(out[1])),
                            static_cast<float>(clampedComponent(out[2])), a);
}

} // namespace Tessary
