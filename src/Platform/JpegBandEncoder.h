#pragma once

#include "Platform/JpegEncodingJob.h"
#include "Platform/PoolTasks.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Tessary {

// One baseline JPEG encoded in horizontal bands, each as soon as its rows are final: the bands go
// to the global pool while the image is still being made, and each is handed to the sink, in
// order, as soon as it and every band above it are encoded.
//
// Every band has the same quantisation and the standard Huffman tables and a restart marker after
// every MCU row; interior bands hold whole MCU rows, each band's own RST0–RST7 numbering is shifted
// to continue the image's and the marker between two bands is added. The file is byte for byte the
// one a single libjpeg pass with a restart every MCU row writes (one band alone has restart
// markers only when the job asks for them).
class JpegBandEncoder
{
public:
    // Receives the file's bytes in order; returns false to stop (a write failed). Called on the
    // pool's threads and the finishing thread, one call at a time.
    using Sink = std::function<bool(const char *data, qsizetype size)>;

    // Interior bands of `bandRows` rows, rounded up to whole MCU rows (at most the image's
    // height). `job.pixels` must stay valid until finish() has returned or the encoder is
    // destroyed, and a row must not change once reported final.
    JpegBandEncoder(const JpegEncodingJob &job, int bandRows, Sink sink);
    // Waits for the bands still being encoded; writes nothing more.
    ~JpegBandEncoder();
    JpegBandEncoder(const JpegBandEncoder &) = delete;
    JpegBandEncoder &operator=(const JpegBandEncoder &) = delete;

    // Rows `firstRow` to `endRow` are final: every band whose rows all are starts encoding. Each row
    // is reported once. Any thread; never throws.
    void rowsFinished(int firstRow, int endRow);

    // Encodes the bands not started yet on the calling thread (whether their rows were reported or
    // not), waits for the others, and ends the file. False with `message` set when libjpeg failed
    // or the sink stopped. Called once.
    bool finish(QByteArray *message);

    int bandCount() const { return int(m_bands.size()); }

    // Rows of one MCU: 16 for 4:2:0, 8 for 4:4:4.
    static int mcuRows(bool fullChroma) { return fullChroma ? 8 : 16; }
    // Eight MCU rows: bands of a multiple of these need no renumbering.
    static int restartCycleRows(bool fullChroma) { return 8 * mcuRows(fullChroma); }
    // The rows of a band worth handing to a thread while an image of `width` is still being made:
    // some 256 K pixels of whole MCU rows, so that the last band after the image's last row is
    // encoded quickly.
    static int streamingBandRows(int width, bool fullChroma);

private:
    struct Band;

    void encodeIfUnclaimed(size_t index);
    void writeReadyBands();
    void fail(const char *text);

    JpegEncodingJob m_job;
    Sink m_sink;
    bool m_restarts = false;
    std::vector<std::unique_ptr<Band>> m_bands;
    std::mutex m_mutex; // final rows of each band
    std::mutex m_writeMutex; // the sink, the next band to write, the failure
    size_t m_nextToWrite = 0;
    bool m_failed = false;
    QByteArray m_message;
    PoolTasks m_tasks; // last: destroyed (waited for) first
};

} // namespace Tessary
