#include "Platform/FilePlacement.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>

namespace Tessary {

FilePlacement::Result FilePlacement::place(const QString &staged, const QString &destination, bool replaceExisting,
                                           const FileSystemCalls &calls)
{
    if (replaceExisting)
        return calls.rename(staged, destination) == 0 ? Result::placed : Result::failed;

    switch (calls.renameNoReplace(staged, destination)) {
    case 0:
        return Result::placed;
    case EEXIST:
        return Result::destinationExists;
    case EINVAL:
    case EOPNOTSUPP: // also ENOTSUP: one number on Linux
    case ENOSYS:
        break; // this volume cannot rename exclusively
    default:
        return Result::failed;
    }

    switch (calls.link(staged, destination)) {
    case 0:
        return Result::placed;
    case EEXIST:
        return Result::destinationExists;
    case EPERM:
    case EOPNOTSUPP:
        break; // no hard links here
    default:
        return Result::failed;
    }

    // Neither exclusive call exists on this volume: the check and the move are two steps.
    if (calls.exists(destination))
        return Result::destinationExists;
    return calls.rename(staged, destination) == 0 ? Result::placed : Result::failed;
}

QString FilePlacement::stagedPath(const QString &destination, const QString &extension)
{
    const QString name = QStringLiteral(".Kelvra-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
        + QLatin1Char('.') + extension;
    return QDir(QFileInfo(destination).path()).filePath(name);
}

} // namespace Tessary
