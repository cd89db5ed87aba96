#pragma once

namespace Tessary {

// The four points at which a render checks for cancellation, in the order they come.
enum class RenderCheckpoint {
    afterScale,
    afterBitmap,
    beforeCaption, // only when the caption is on
    beforeImage,
};

} // namespace Tessary
