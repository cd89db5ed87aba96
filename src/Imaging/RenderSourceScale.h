#pragma once

namespace Tessary {

// How a render finds its scale.
enum class RenderSourceScale {
    // The smaller of source width ÷ full width and source height ÷ full height; the source's size
    // is not checked (the preview).
    preview,
    // The source must measure exactly the photo's full oriented size; scale 1 (every export).
    fullResolution,
};

} // namespace Tessary
