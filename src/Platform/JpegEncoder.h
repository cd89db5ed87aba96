#pragma once

#include "Platform/ImageEncodingOptions.h"
#include "Platform/PixelImage.h"

#include <QByteArray>
#include <QtGlobal>

#include <functional>

namespace Tessary {

class OutputFile;

// What one baseline JPEG is made of: RGBA rows (the fourth byte is skipped) and the markers.
struct JpegEncodingJob
{
    const uchar *pixels = nullptr;
    qsizetype stride = 0;
    int width = 0;
    int height = 0;
    int quality = 90; // libjpeg's 1–100
    bool fullChroma = false; // 4:4:4 instead of 4:2:0
    // A restart marker after every MCU row even in one band (several bands always have them).
    bool restartEveryMcuRow = false;
    QByteArray app1; // written as one APP1 marker when not empty ("Exif\0\0" + block)
    QByteArray icc; // written as APP2 ICC markers when not empty
};

// Baseline JPEG encoding, spread over horizontal bands on the global thread pool.
//
// Every band is encoded with the same quantisation and the standard Huffman tables, with a
// restart marker after every row of MCUs, and the bands are joined under one header: interior
// bands hold a multiple of eight MCU rows, so each band's own RST0–RST7 numbering already
// continues the whole image's and only the marker between two bands is added. Restart markers
// change no coefficient: the file decodes to exactly the pixels of a one-band encode, and is
// byte for byte the file one libjpeg pass with a restart every MCU row writes.
class JpegEncoder
{
public:
    // Writes `image` as a JPEG file (the part of ImageDestination::write for this format), straight
    // from the RGBA rows: quality mapped onto 1–100; chroma 4:2:0 below quality 0.95, 4:4:4 from
    // there up (where colour detail is what the user pays for); the EXIF block in APP1, the ICC
    // profile in APP2, split into chunks when larger than one marker. A large image is encoded in
    // bands (see encode()). JPEG has no alpha: the colour channels are written as they are, which
    // for premultiplied pixels is the image over black. Framed canvases are opaque, so exports
    // never show this. Throws ImageEncodingError.
    static void write(const PixelImage &image, OutputFile &file, const ImageEncodingOptions &options);

    // Receives the file's bytes in order; returns false to stop (a write failed).
    using Sink = std::function<bool(const char *data, qsizetype size)>;

    // Encodes `job` in at most `bands` bands (1 encodes on the calling thread). Returns false
    // with `message` set when libjpeg fails or the sink stops. Any thread; never throws.
    static bool encode(const JpegEncodingJob &job, int bands, const Sink &sink, QByteArray *message);

    // The band count worth using for an image of this size: one band per thread of the global
    // pool, no band smaller than eight MCU rows, and one band for small images.
    static int bandCountFor(const JpegEncodingJob &job);

    // Rows of one MCU: 16 for 4:2:0, 8 for 4:4:4.
    static int mcuRows(bool fullChroma) { return fullChroma ? 8 : 16; }
};

} // namespace Tessary
