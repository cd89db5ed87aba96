/*
 * Fixes the pixel format once, at construction, and falls back to sRGB when no valid profile is
 * held.
 */
#include "Platform/PixelImage.h"

namespace Tessary {

// A null image is kept as it is, unconverted.
PixelImage::PixelImage(QImage image, std::optional<ColorProfile> profile)
    : m_image(image.format() == QImage::Format_RGBA8888_Premultiplied || image.isNull()
                  ? std::move(image)
                  : image.convertToFormat(QImage::Format_RGBA8888_Premultiplied))
    , m_profile(std::move(profile))
{ }

const ColorProfile &PixelImage::profileOrSRGB() const
{
    return m_profile && m_profile->isValid() ? *m_profile : ColorProfile::sRGB();
}

} // namespace Tessary
