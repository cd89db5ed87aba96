#include "Export/BatchCollisionResolver.h"

#include "Platform/FileUrl.h"

using namespace Qt::StringLiterals;

namespace Tessary::BatchCollisionResolver {

namespace {

void reserve(Reservations &reserved, const QUrl &url, const std::optional<FileIdentity> &identity)
{
    reserved.urls.insert(url);
    if (identity)
        reserved.identities.insert(*identity);
}

Resolution numbered(const QUrl &url, Reservations &reserved, const FileExists &fileExists)
{
    const QString path = url.toLocalFile();
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    // No upper bound: a plan can hold only as many destinations as it has photos, so a free
    // number is found after at most that many reserved ones plus the numbered files on disk.
    for (qint64 number = 2;; ++number) {
        const QUrl candidate = QUrl::fromLocalFile(folder + stem + u' ' + QString::number(number) + extension);
        if (reserved.urls.contains(candidate) || fileExists(candidate))
            continue;
        // A candidate that is not on disk has no identity to reserve.
        reserved.urls.insert(candidate);
        return Resolution{candidate, false};
    }
}

} // namespace

size_t qHash(const FileIdentity &identity, size_t seed) noexcept
{
    return qHashMulti(seed, identity.device, identity.inode);
}

std::optional<Resolution> destination(const QUrl &proposed, CollisionRule rule, Reservations &reserved,
                                      const FileExists &fileExists, const FileIdentityOf &fileIdentity)
{
    const QUrl url = FileUrl::standardized(proposed);
    if (reserved.urls.contains(url))
        return numbered(url, reserved, fileExists);
    if (!fileExists(url)) {
        reserve(reserved, url, std::nullopt);
        return Resolution{url, false};
    }
    // The file exists. If it is the very file an earlier destination names under another spelling,
    // taking it again would let two jobs write one file.
    const std::optional<FileIdentity> identity = fileIdentity(url);
    if (identity && reserved.identities.contains(*identity))
        return numbered(url, reserved, fileExists);
    switch (rule) {
    case CollisionRule::appendNumber:
        return numbered(url, reserved, fileExists);
    case CollisionRule::skip:
        return std::nullopt;
    case CollisionRule::replace:
        reserve(reserved, url, identity);
        return Resolution{url, true};
    }
    return std::nullopt;
}

} // namespace Tessary::BatchCollisionResolver
