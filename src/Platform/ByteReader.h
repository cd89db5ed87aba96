#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace Tessary {

// Big-endian fields read one after another from bytes in memory, every read bounds-checked: a read
// past the end yields zeros (or an empty view), reads nothing and leaves the reader failed for good,
// so that a parser may read a whole structure and check failed() once. Views point into the bytes
// given, which must outlive them. Any thread.
class ByteReader
{
public:
    explicit ByteReader(QByteArrayView bytes)
        : m_bytes(bytes)
    { }

    quint8 u8() { return quint8(unsignedOfSize(1)); }
    quint16 u16() { return quint16(unsignedOfSize(2)); }
    quint32 u32() { return quint32(unsignedOfSize(4)); }
    quint64 u64() { return unsignedOfSize(8); }
    // An unsigned field of 0 to 8 bytes (0 bytes read nothing and give 0).
    quint64 unsignedOfSize(int bytes);
    // A four-character code as the 32-bit number of its bytes.
    quint32 fourcc() { return u32(); }

    QByteArrayView take(qint64 count);
    void skip(qint64 count) { take(count); }
    // Text up to a NUL, the NUL consumed but not part of the view; fails when no NUL is left.
    QByteArrayView nulTerminated();

    qint64 position() const { return m_position; }
    qint64 remaining() const { return m_bytes.size() - m_position; }
    QByteArrayView rest() const { return m_bytes.sliced(m_position); }
    bool atEnd() const { return remaining() == 0; }
    bool failed() const { return m_failed; }

private:
    QByteArrayView m_bytes;
    qint64 m_position = 0;
    bool m_failed = false;
};

} // namespace Tessary
