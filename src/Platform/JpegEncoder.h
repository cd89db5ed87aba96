#pragma once

#include "Platform/ImageEncodingOptions.h"
#include "Platform/JpegBandEncoder.h"
#include "Platform/JpegEncodingJob.h"
#include "Platform/PixelImage.h"

#include <QByteArray>
#include <QtGlobal>

#include <functional>

namespace Tessary {

class OutputFile;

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

    // The job of writing `image` (RGBA rows that must outlive the job) in `profile` as write()
    // does. Throws ImageEncodingError when the EXIF block does not fit into its marker.
    static JpegEncodingJob jobFor(const QImage &image, const ColorProfile &profile,
                                  const ImageEncodingOptions &options);

    // Receives the file's bytes in order; returns false to stop (a write failed).
    using Sink = JpegBandEncoder::Sink;

    // A sink writing to `file`'s buffered stream. Throws ImageEncodingError when the stream cannot
    // be made.
    static Sink fileSink(OutputFile &file);

    // Encodes `job` in at most `bands` bands (1 encodes on the calling thread). Returns false
    // with `message` set when libjpeg fails or the sink stops. Any thread; never throws.
    static bool encode(const JpegEncodingJob &job, int bands, const Sink &sink, QByteArray *message);

    // The band count worth using for an image of this size: one band per thread of the global
    // pool, no band smaller than eight MCU rows, and one band for small images.
    static int bandCountFor(const JpegEncodingJob &job);

    // Rows of one MCU: 16 for 4:2:0, 8 for 4:4:4.
    static int mcuRows(bool fullChroma) { return JpegBandEncoder::mcuRows(fullChroma); }
};

} // namespace Tessary
