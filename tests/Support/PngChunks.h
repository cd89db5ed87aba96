#pragma once

#include <QByteArray>

namespace Tessary::Test {

// A whole PNG chunk: length, type, data and CRC.
QByteArray pngChunk(const char *type, const QByteArray &data);

// A 16 × 16 photographic PNG with `inserted` placed right after its header chunk.
QByteArray pngWithAfterHeader(const QByteArray &inserted);

// The start of a chunk that declares `length` bytes of data but holds only a few.
QByteArray pngChunkStart(const char *type, quint32 length);

} // namespace Tessary::Test
