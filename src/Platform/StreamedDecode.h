#pragma once

#include "Platform/ColorProfile.h"

#include <QSize>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace Tessary {

// A full-size decode that writes its rows straight into a bitmap the caller owns (the canvas of
// the drawing), so that the caller can work on the rows done while the rest decodes: row after row
// from the top, or, for a file with restart markers at the starts of rows, in bands at once on the
// global pool.
struct StreamedDecode
{
    // Rows `firstRow` to `endRow` are complete. Each row is reported once, in batches of some
    // dozens of rows; from any thread, several at once.
    using RowsDone = std::function<void(int firstRow, int endRow)>;

    QSize size; // upright: the rows are written as the image is shown
    std::optional<ColorProfile> profile; // the embedded one; none means sRGB
    // How many bands decodeInto() splits the rows into, each decoded as a file of its own and all
    // handed out at once to the global pool and the calling thread; 1 when it decodes from the top.
    int bands = 1;

    // Writes `size` of opaque RGBA8888 pixels into the rows `stride` bytes apart from `topLeft`.
    // False when the file turns out damaged or truncated, or memory runs out (some rows may be
    // written then). Any thread; `rowsDone` must not throw.
    std::function<bool(uchar *topLeft, qsizetype stride, const RowsDone &rowsDone)> decodeInto;
};

} // namespace Tessary
