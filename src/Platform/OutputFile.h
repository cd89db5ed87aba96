#pragma once

#include "Platform/FileSystemCalls.h"
#include "Platform/ImageEncodingError.h"
#include "Platform/ImageFileFormat.h"

#include <QString>

#include <cstdio>

#include <sys/types.h>

namespace Tessary {

// The file an encoder writes, through FileSystemCalls::write so that faults can be injected. The
// descriptor stays the caller's: nothing here closes it. One encode at a time; not copyable.
class OutputFile
{
public:
    OutputFile(int descriptor, const FileSystemCalls &calls);
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    ~OutputFile();

    int descriptor() const { return m_descriptor; }

    // A buffered stream over the descriptor; closed by close() or the destructor. Throws
    // ImageEncodingError for `format` when it cannot be made.
    FILE *stream(ImageFileFormat format);

    // Flushes the stream, if any; a late write error (a full disk) throws ImageEncodingError here.
    void close(ImageFileFormat format);

    // All of `size` bytes, or false with writeError() set. Every megabyte or so written is handed
    // on to the device at once (FileSystemCalls::startWriteback).
    bool writeAll(const char *data, qint64 size);
    // The errno value of the write that failed, or 0.
    int writeError() const { return m_writeError; }

    // The error of an encode that failed: the failed write's errno value and text when one failed
    // (the codec's own message then only echoes it), else `otherwise` and no errno value.
    ImageEncodingError failure(ImageFileFormat format, const QString &otherwise) const;

private:
    static ssize_t writeStream(void *cookie, const char *data, size_t size);

    int m_descriptor = -1;
    const FileSystemCalls &m_calls;
    FILE *m_stream = nullptr;
    int m_writeError = 0;
    qint64 m_written = 0; // from the descriptor's position when this object was made
    qint64 m_writtenBack = 0; // handed to startWriteback up to here
};

} // namespace Tessary
