/*
 * Moves a finished file to its final name by trying calls in order of strength, going on to a
 * weaker one only when the errno says the stronger is unsupported. Both functions keep no state;
 * the move reaches the disk only through `calls`.
 */
#include "Platform/FilePlacement.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>

namespace Tessary {

FilePlacement::Result FilePlacement::place(const QString &staged, const QString &destination, bool replaceExisting,
                                           const FileSystemCalls &calls, int *error)
{
    // Only this lambda writes `error`, so after placed or destinationExists it still holds the
    // caller's earlier value.
    const auto failed = [error](int code) {
        if (error)
            *error = code;
        return Result::failed;
    };
    const auto renamed = [&] {
        const int code = calls.rename(staged, destination);
        return code == 0 ? Result::placed : failed(code);
    };
    if (replaceExisting)
        return renamed();

    switch (const int code = calls.renameNoReplace(staged, destination)) {
    case 0:
        return Result::placed;
    case EEXIST:
        return Result::destinationExists;
    case EINVAL:
    case EOPNOTSUPP: // also ENOTSUP: one number on Linux
    case ENOSYS:
        break; // this volume cannot rename exclusively
    default:
        return failed(code);
    }

    // On success both names share one inode, so removing the staged name later keeps the content.
    switch (const int code = calls.link(staged, destination)) {
    case 0:
        return Result::placed;
    case EEXIST:
        return Result::destinationExists;
    case EPERM:
    case EOPNOTSUPP:
        break; // no hard links here
    // ENOSPC, for example, stops here and never reaches the plain rename.
    default:
        return failed(code);
    }

    // Neither exclusive call exists on this volume: the check and the move are two steps.
    if (calls.exists(destination))
        return Result::destinationExists;
    return renamed();
}

QString FilePlacement::stagedPath(const QString &destination, const QString &extension)
{
    const QString name = QStringLiteral(".Kelvra-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
        + QLatin1Char('.') + extension;
    // Only the folder of `destination` is used: "/a/b.png" with "png" gives
    // "/a/.Kelvra-<UUID>.png".
    return QDir(QFileInfo(destination).path()).filePath(name);
}

} // namespace Tessary
