/*
 * Steps through boxes one header at a time, and once the state leaves `reading` every later call
 * returns nothing.
 */
#include "Platform/IsoBoxReader.h"

#include "Platform/ByteReader.h"

namespace Tessary {

std::optional<IsoBoxReader::Box> IsoBoxReader::next()
{
    if (m_state != State::reading)
        return std::nullopt;
    const qint64 left = m_bytes.size() - m_position;
    if (left == 0) {
        m_state = State::end;
        return std::nullopt;
    }
    ByteReader header(m_bytes.sliced(m_position));
    quint64 size = header.u32();
    const quint32 type = header.fourcc();
    if (size == 1)
        size = header.u64();
    else if (size == 0)
        size = quint64(left);
    // Fewer than 8 bytes left, or fewer than 16 for a 64-bit size.
    if (header.failed()) {
        m_state = State::truncated; // not even a whole header left
        return std::nullopt;
    }
    const qint64 headerLength = header.position();
    // Keeps the payload length from going negative (size 5 less 8 is -3) and makes each box move
    // the position forward.
    if (size < quint64(headerLength)) {
        m_state = State::malformed;
        return std::nullopt;
    }
    Box box;
    box.type = type;
    // Compared unsigned, before any cast: a huge 64-bit size would turn negative as qint64.
    if (size > quint64(left)) {
        box.payload = m_bytes.sliced(m_position + headerLength);
        box.truncated = true;
        m_state = State::truncated;
        m_position = m_bytes.size();
        return box;
    }
    box.payload = m_bytes.sliced(m_position + headerLength, qint64(size) - headerLength);
    m_position += qint64(size);
    return box;
}

} // namespace Tessary
