#pragma once

#include "Platform/ColorProfile.h"

#include <QImage>

#include <optional>

namespace Tessary {

// An immutable bitmap with its colour profile: the system's image handle. The pixels are 8-bit
// RGBA premultiplied (QImage::Format_RGBA8888_Premultiplied); QImage's implicit sharing makes
// copies cheap and, since nothing writes to a PixelImage after construction, safe to share
// between threads. A missing profile means sRGB wherever colours are matched.
class PixelImage
{
public:
    PixelImage() = default;
    // Converts `image` to RGBA8888 premultiplied when it is in another format.
    explicit PixelImage(QImage image, std::optional<ColorProfile> profile = std::nullopt);

    const QImage &image() const { return m_image; }
    const std::optional<ColorProfile> &profile() const { return m_profile; }
    // The profile the pixels are in: their own when it is valid, sRGB's otherwise.
    const ColorProfile &profileOrSRGB() const;
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    bool isNull() const { return m_image.isNull(); }

private:
    QImage m_image;
    std::optional<ColorProfile> m_profile;
};

} // namespace Tessary
