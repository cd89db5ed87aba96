#pragma once

#include "Platform/ImageEncodingOptions.h"
#include "Platform/PixelImage.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace Tessary {

class OutputFile;

// The rows of a PNG image: premultiplied RGBA rows in, written as straight RGBA when `alpha`,
// else as RGB (the fourth byte dropped).
struct PngImageRows
{
    const uchar *pixels = nullptr;
    qsizetype stride = 0;
    int width = 0;
    int height = 0;
    bool alpha = false;
};

// The image data of a PNG (the content of its IDAT chunks), filtered and deflated in horizontal
// bands on the global thread pool and joined into one zlib stream: the zlib header before the
// first band, each band raw deflate ending on a byte boundary (a sync flush), the last finished,
// and the Adler-32 of all filtered bytes combined from the bands'. A band's first row is filtered
// against the row before it, so the stream is what one pass would filter; each band starts with an
// empty dictionary, which costs a few hundred bytes a band.
class PngEncoder
{
public:
    // Writes `image` as a PNG file (the part of ImageDestination::write for this format) with
    // libpng: zlib level 1 with the Sub and Paeth filters, several times faster than the default
    // level for files a few per cent larger; the profile in iCCP, the EXIF block in the standard
    // eXIf chunk. Straight RGBA, or RGB when every pixel is opaque. A large image is filtered and
    // deflated in bands (see compressedRows()). Throws ImageEncodingError.
    static void write(const PixelImage &image, OutputFile &file, const ImageEncodingOptions &options);

    // zlib level 1: several times faster than the default level for files a few per cent larger.
    static constexpr int zlibLevel = 1;

    // The zlib stream in order, one piece per band. Rows are filtered with Sub or Paeth, whichever
    // gives the smaller sum of absolute values (libpng's own heuristic). Empty with `message` set
    // when zlib fails or memory runs out. Any thread; never throws.
    static QList<QByteArray> compressedRows(const PngImageRows &rows, int bands, QByteArray *message);

    // One band per thread of the global pool, no band under 64 rows, one band for small images.
    static int bandCountFor(const PngImageRows &rows);
};

} // namespace Tessary
