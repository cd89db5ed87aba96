#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

namespace Tessary {

// The boxes of an ISO base media file (the container of HEIF) laid end to end in `bytes`: a file's
// top level, or the payload of a container box. Each box is a 32-bit size and a four-character type,
// a 64-bit size when the size is 1, and runs to the end of `bytes` when the size is 0. Nothing is
// copied: payloads point into `bytes`, which must outlive them. Any thread.
class IsoBoxReader
{
public:
    struct Box
    {
        quint32 type = 0;
        QByteArrayView payload; // after the header; only what `bytes` hold when truncated
        bool truncated = false; // its size runs past the end of `bytes`
    };

    explicit IsoBoxReader(QByteArrayView bytes)
        : m_bytes(bytes)
    { }

    // The next box; nullopt at the end of `bytes`, after a truncated box, before bytes too few
    // for a header, or at a header whose size is below its own length (see endedCleanly()).
    std::optional<Box> next();

    // Whether every box so far was whole and the last ended exactly at the end of `bytes`.
    bool endedCleanly() const { return m_state == State::end; }
    // Whether reading stopped at a header whose size is below its own length: a damaged file,
    // not merely a cut one.
    bool malformed() const { return m_state == State::malformed; }

    static constexpr quint32 fourcc(const char (&code)[5])
    {
        return (quint32(quint8(code[0])) << 24) | (quint32(quint8(code[1])) << 16) | (quint32(quint8(code[2])) << 8)
            | quint32(quint8(code[3]));
    }

private:
    enum class State { reading, end, truncated, malformed };

    QByteArrayView m_bytes;
    qint64 m_position = 0;
    State m_state = State::reading;
};

} // namespace Tessary
