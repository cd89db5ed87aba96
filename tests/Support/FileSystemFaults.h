#pragma once

#include "Platform/FileSystemCalls.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

#include <fcntl.h>

namespace Tessary::Test {

// An open call that refuses unnamed files (O_TMPFILE) with `error`, as a FAT card does
// (EOPNOTSUPP) or a kernel without them (EISDIR), and opens everything else for real.
inline FileSystemCalls::OpenCall refusingUnnamedFiles(int error)
{
    return [error](const QString &path, int flags) {
        if ((flags & O_TMPFILE) == O_TMPFILE)
            return -error;
        return FileSystemCalls::systemOpen(path, flags);
    };
}

// A write call that writes for real until `bytes` have been written in all, then fails with
// `error` (ENOSPC: the volume is full). Shared by copies, so one budget for every file.
inline FileSystemCalls::WriteCall failingWritesAfter(qint64 bytes, int error)
{
    auto written = std::make_shared<std::atomic<qint64>>(0);
    return [written, bytes, error](int descriptor, const char *data, qint64 size) -> qint64 {
        const qint64 left = bytes - written->load();
        if (left <= 0)
            return -error;
        const qint64 result = FileSystemCalls::systemWrite(descriptor, data, std::min(size, left));
        if (result > 0)
            *written += result;
        return result;
    };
}

// Names in `folder` that begin as staged names do, hidden files included.
inline QStringList stagedNames(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".Kelvra-*")},
                                  QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace Tessary::Test
