#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace Tessary {

// What tells one version of a file from another without reading it: the device and inode (a file
// replaced by a rename has a new inode), its size and its modification time in nanoseconds.
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNanoseconds = 0;

    // The identity of the file at the path, symbolic links followed; none when nothing is there
    // (a dangling link included) or it cannot be asked for.
    static std::optional<FileIdentity> of(const QString &path);

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

} // namespace Tessary
