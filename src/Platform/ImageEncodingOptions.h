#pragma once

#include "Platform/ImageFileMetadata.h"

namespace Tessary {

// What one write carries besides the pixels.
struct ImageEncodingOptions
{
    // 0...1; values outside are clamped and NaN counts as 1. Used by JPEG and HEIC only.
    double quality = 0.9;
    ImageFileMetadata metadata;
    // Worker threads of the HEVC encoder; 0 chooses half the machine's threads (two exports run
    // at once by default), never fewer than 1. JPEG spreads over the global pool by itself.
    int heicEncoderThreads = 0;

    // The codecs' 0–100 scale for `quality` (clamped, NaN as 1), rounded to the nearest.
    int codecQuality() const;
};

} // namespace Tessary
