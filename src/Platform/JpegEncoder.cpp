/*
 * Turns a finished RGBA image into a JPEG file by gathering pixels, settings and markers into one
 * job and handing it to JpegBandEncoder. Writing builds the job, picks a band count from image
 * size and thread pool, then encodes into a sink over the file's stream. The job only borrows the
 * pixel rows, so the image must stay alive until encoding ends.
 */
#include "Platform/JpegEncoder.h"

#include "Platform/ExifBlock.h"
#include "Platform/ImageEncodingError.h"
#include "Platform/OutputFile.h"

#include <QThreadPool>

#include <algorithm>
#include <cstdio>

namespace Tessary {

namespace {

// Below this many pixels one band is faster than handing bands to threads.
constexpr qint64 s_parallelFromPixels = 1 << 20;
// From this libjpeg quality up, chroma is kept at full resolution.
constexpr int s_fullChromaQuality = 95;
// One APP1 marker holds at most 65533 bytes, "Exif\0\0" included.
constexpr qsizetype s_maximumExifBlock = 65533 - 6;

} // namespace

JpegEncodingJob JpegEncoder::jobFor(const QImage &image, const ColorProfile &profile,
                                    const ImageEncodingOptions &options)
{
    const QByteArray exifBlock = ExifBlock::build(options.metadata, ImageFileFormat::jpeg);
    if (exifBlock.size() > s_maximumExifBlock)
        throw ImageEncodingError(ImageFileFormat::jpeg,
                                 QStringLiteral("the EXIF block does not fit into one APP1 marker"));
    const int quality = options.codecQuality();
    JpegEncodingJob job;
    job.pixels = image.constBits();
    job.stride = image.bytesPerLine();
    job.width = image.width();
    job.height = image.height();
    job.quality = std::max(1, quality);
    job.fullChroma = quality >= s_fullChromaQuality;
    // The explicit length 6 keeps both NUL bytes; without it the literal would end after "Exif".
    job.app1 = QByteArray("Exif\0\0", 6) + exifBlock;
    job.icc = profile.icc();
    return job;
}

void JpegEncoder::write(const PixelImage &image, OutputFile &file, const ImageEncodingOptions &options)
{
    constexpr ImageFileFormat format = ImageFileFormat::jpeg;
    const JpegEncodingJob job = jobFor(image.image(), image.profileOrSRGB(), options);
    QByteArray message;
    if (!encode(job, bandCountFor(job), fileSink(file), &message))
        throw file.failure(format, QString::fromLocal8Bit(message));
    // Reached only after a successful encode, since a failure throws above.
    file.close(format);
}

JpegEncoder::Sink JpegEncoder::fileSink(OutputFile &file)
{
    FILE *stream = file.stream(ImageFileFormat::jpeg);
    // The sink holds the bare stream pointer, so it must not be called once the file is closed. A
    // short write counts as failure.
    return [stream](const char *data, qsizetype size) {
        return std::fwrite(data, 1, static_cast<size_t>(size), stream) == static_cast<size_t>(size);
    };
}

int JpegEncoder::bandCountFor(const JpegEncodingJob &job)
{
    // Widened before multiplying: 50000 x 50000 would overflow an int.
    if (qint64(job.width) * job.height < s_parallelFromPixels)
        return 1;
    const int cycle = JpegBandEncoder::restartCycleRows(job.fullChroma);
    const int cycles = (job.height + cycle - 1) / cycle;
    return std::clamp(QThreadPool::globalInstance()->maxThreadCount(), 1, std::max(1, cycles));
}

bool JpegEncoder::encode(const JpegEncodingJob &job, int bandCount, const Sink &sink, QByteArray *message)
{
    const int cycle = JpegBandEncoder::restartCycleRows(job.fullChroma);
    const int cycles = (job.height + cycle - 1) / cycle;
    // Rounds up, so there may be fewer bands than asked: 8 cycles over 5 bands gives 2 cycles
    // each, hence 4 bands.
    const int cyclesPerBand = (cycles + std::max(1, bandCount) - 1) / std::max(1, bandCount);
    JpegBandEncoder encoder(job, std::max(1, cyclesPerBand) * cycle, sink);
    encoder.rowsFinished(0, job.height);
    return encoder.finish(message);
}

} // namespace Tessary
