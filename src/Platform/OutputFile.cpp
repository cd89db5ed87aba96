#include "Platform/OutputFile.h"

#include "Platform/SystemErrorText.h"

#include <cerrno>

namespace Tessary {

namespace {

constexpr size_t s_fileBufferBytes = 1 << 20;
// Written data is sent on to the device in parts of at least this much while the rest is still
// being encoded, so that the flush before the file is named waits only for the last part.
constexpr qint64 s_writeBehindBytes = 1 << 20;

} // namespace

OutputFile::OutputFile(int descriptor, const FileSystemCalls &calls)
    : m_descriptor(descriptor)
    , m_calls(calls)
{ }

OutputFile::~OutputFile()
{
    if (m_stream)
        std::fclose(m_stream);
}

FILE *OutputFile::stream(ImageFileFormat format)
{
    if (!m_stream) {
        const cookie_io_functions_t functions{nullptr, &OutputFile::writeStream, nullptr, nullptr};
        m_stream = ::fopencookie(this, "wb", functions);
        if (!m_stream) {
            const int error = errno;
            throw ImageEncodingError(format, systemErrorText(error), error);
        }
        std::setvbuf(m_stream, nullptr, _IOFBF, s_fileBufferBytes);
    }
    return m_stream;
}

void OutputFile::close(ImageFileFormat format)
{
    if (!m_stream)
        return;
    FILE *stream = m_stream;
    m_stream = nullptr;
    const bool failed = std::ferror(stream) != 0;
    if (std::fclose(stream) != 0 || failed) {
        const int error = m_writeError ? m_writeError : EIO;
        throw ImageEncodingError(format, systemErrorText(error), error);
    }
}

bool OutputFile::writeAll(const char *data, qint64 size)
{
    m_writeError = m_calls.writeAll(m_descriptor, data, size);
    if (m_writeError != 0)
        return false;
    m_written += size;
    if (m_written - m_writtenBack >= s_writeBehindBytes && m_calls.startWriteback) {
        m_calls.startWriteback(m_descriptor, m_writtenBack, m_written - m_writtenBack);
        m_writtenBack = m_written;
    }
    return true;
}

ImageEncodingError OutputFile::failure(ImageFileFormat format, const QString &otherwise) const
{
    if (m_writeError)
        return ImageEncodingError(format, systemErrorText(m_writeError), m_writeError);
    return ImageEncodingError(format, otherwise);
}

ssize_t OutputFile::writeStream(void *cookie, const char *data, size_t size)
{
    auto *file = static_cast<OutputFile *>(cookie);
    if (!file->writeAll(data, static_cast<qint64>(size))) {
        errno = file->m_writeError;
        return 0; // the stream's error flag is set; fwrite reports the short write
    }
    return static_cast<ssize_t>(size);
}

} // namespace Tessary
