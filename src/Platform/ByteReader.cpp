/*
 * Each read checks its bounds before it moves m_position, so a failing read leaves the position
 * where it was and sets m_failed, which makes later reads fail too.
 */
#include "Platform/ByteReader.h"

namespace Tessary {

quint64 ByteReader::unsignedOfSize(int bytes)
{
    if (bytes < 0 || bytes > 8 || m_failed || remaining() < bytes) {
        m_failed = true;
        return 0;
    }
    quint64 value = 0;
    // Most significant byte first: 0x01 0x02 gives 0x0102, or 258. The quint8 cast keeps bytes
    // from 0x80 up from being sign-extended.
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | quint8(m_bytes[m_position + i]);
    m_position += bytes;
    return value;
}

QByteArrayView ByteReader::take(qint64 count)
{
    if (count < 0 || m_failed || remaining() < count) {
        m_failed = true;
        return {};
    }
    const QByteArrayView taken = m_bytes.sliced(m_position, count);
    m_position += count;
    return taken;
}

QByteArrayView ByteReader::nulTerminated()
{
    if (m_failed)
        return {};
    const qsizetype nul = rest().indexOf('\0');
    if (nul < 0) {
        m_failed = true;
        return {};
    }
    // The index counts from m_position, so it is also the text's length.
    const QByteArrayView text = m_bytes.sliced(m_position, nul);
    m_position += nul + 1;
    return text;
}

} // namespace Tessary
