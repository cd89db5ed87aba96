/*
 * Builds PNG chunks by hand, whole or cut short, and splices given bytes into a real PNG that Qt
 * encodes in memory.
 */
#include "Support/PngChunks.h"

#include "Support/TestSupport.h"

#include <QBuffer>
#include <QImage>

namespace Tessary::Test {

namespace {

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    // The explicit size keeps zero bytes, which small values begin with.
    return QByteArray(bytes, 4);
}

} // namespace

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type) + data;
    // The length counts the data alone, while the CRC covers type and data.
    return bigEndian(quint32(data.size())) + typed + bigEndian(crc32(typed));
}

QByteArray pngWithAfterHeader(const QByteArray &inserted)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The header chunk is 4 bytes of length, 4 of type, 13 of data and 4 of CRC.
    makePhotographicImage(16, 16).save(&buffer, "PNG");
    // The signature (8 bytes) and the header chunk (25).
    return png.left(33) + inserted + png.mid(33);
}

QByteArray pngChunkStart(const char *type, quint32 length)
{
    // The 64 filler bytes stand in for the data whatever the length says, and no CRC follows.
    return bigEndian(length) + QByteArray(type) + QByteArray(64, 'x');
}

} // namespace Tessary::Test
