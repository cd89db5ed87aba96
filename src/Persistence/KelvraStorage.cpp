#include "Persistence/KelvraStorage.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace Tessary::KelvraStorage {

namespace {

std::optional<QString> genericDataLocation()
{
    const QString location = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (location.isEmpty())
        return std::nullopt;
    return location;
}

bool lstatExists(const QString &path)
{
    struct stat status
    { };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// A plain rename() silently replaces an empty folder at the target; RENAME_NOREPLACE refuses
// with EEXIST instead. A file system without the flag (EINVAL) also just fails: the legacy folder
// then stays in use, which loses nothing.
bool renameNoReplace(const QString &from, const QString &to)
{
    return ::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                       RENAME_NOREPLACE)
        == 0;
}

} // namespace

const FileManager &FileManager::standard()
{
    static const FileManager s_standard{genericDataLocation, lstatExists, renameNoReplace};
    return s_standard;
}

QUrl applicationSupportDirectory(const FileManager &fileManager)
{
    QString base;
    if (const std::optional<QString> reported = fileManager.userDataDirectory())
        base = *reported;
    else
        base = QDir::homePath() + u"/.local/share"_s;
    const QDir baseDir(base);

    const QString dataFolder = baseDir.filePath(u"Kelvra"_s);
    if (fileManager.itemExists(dataFolder))
        return QUrl::fromLocalFile(dataFolder);

    QString legacyFolder;
    for (const QString &name : {u"Ostrevan"_s, u"Tessary"_s}) {
        const QString candidate = baseDir.filePath(name);
        if (fileManager.itemExists(candidate)) {
            legacyFolder = candidate;
            break;
        }
    }
    if (legacyFolder.isEmpty())
        return QUrl::fromLocalFile(dataFolder);

    if (fileManager.moveItem(legacyFolder, dataFolder))
        return QUrl::fromLocalFile(dataFolder);
    // Another thread may have won the move; otherwise keep working in the legacy folder and try
    // the move again next time.
    if (fileManager.itemExists(dataFolder))
        return QUrl::fromLocalFile(dataFolder);
    return QUrl::fromLocalFile(legacyFolder);
}

} // namespace Tessary::KelvraStorage
