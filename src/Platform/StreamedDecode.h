#pragma once

#include "Platform/ColorProfile.h"

#include <QSize>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace Tessary {

// A full-size decode that writes its rows straight into a bitmap the caller owns (the canvas of
// the drawing), row after row from the top, so that the caller can work on the rows done while the
// rest decodes.
struct StreamedDecode
{
    // Called on the decoding thread each time more rows from the top are complete: how many are.
    using RowsDone = std::function<void(int rowCount)>;

    QSize size; // upright: the rows are written as the image is shown
    std::optional<ColorProfile> profile; // the embedded one; none means sRGB

    // Writes `size` of opaque RGBA8888 pixels into the rows `stride` bytes apart from `topLeft`.
    // False when the file turns out damaged or truncated, or memory runs out (some rows may be
    // written then). Any thread; `rowsDone` must not throw.
    std::function<bool(uchar *topLeft, qsizetype stride, const RowsDone &rowsDone)> decodeInto;
};

} // namespace Tessary
