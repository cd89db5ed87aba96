#include "Platform/FileSystemCalls.h"

#include <QFile>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tessary {

namespace {

int resultOf(int returned)
{
    return returned == 0 ? 0 : errno;
}

} // namespace

int FileSystemCalls::systemRenameNoReplace(const QString &from, const QString &to)
{
    return resultOf(::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                                QFile::encodeName(to).constData(), RENAME_NOREPLACE));
}

int FileSystemCalls::systemLink(const QString &from, const QString &to)
{
    return resultOf(::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()));
}

int FileSystemCalls::systemRename(const QString &from, const QString &to)
{
    return resultOf(::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()));
}

int FileSystemCalls::systemRemove(const QString &path)
{
    return resultOf(::unlink(QFile::encodeName(path).constData()));
}

bool FileSystemCalls::systemExists(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

} // namespace Tessary
