#pragma once

#include "Models/CaptionAlignment.h"

namespace Tessary {

// The paragraph settings of a caption: how lines sit in the caption box, and the extra space in
// pixels added between two lines.
struct CaptionParagraphStyle
{
    CaptionAlignment alignment = CaptionAlignment::left;
    double lineSpacing = 0;

    friend bool operator==(const CaptionParagraphStyle &, const CaptionParagraphStyle &) = default;
};

} // namespace Tessary
