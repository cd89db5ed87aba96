/*
 * Keeps a list of started items and a list of the folders among them that count as writable, so
 * that each recorded start is matched by one stop. Import roots enter through retainAccess(), user
 * grants through ensureSourceFolderAccess(), and both lists are emptied together by
 * stopSourceAccess(). The export folder is held apart and gives no write access to sources. Every
 * containment question goes through folder(), which compares cleaned paths as text.
 */
#include "Persistence/SandboxAccessBroker.h"

#include "Platform/FileUrl.h"
#include "Platform/NaturalOrder.h"
#include "Platform/SecurityScopedAccess.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace Tessary {

SandboxAccessBroker::SandboxAccessBroker(StartAccess startAccess, StopAccess stopAccess, IsDirectory isDirectory)
    : m_startAccess(std::move(startAccess))
    , m_stopAccess(std::move(stopAccess))
    , m_isDirectory(std::move(isDirectory))
{ }

SandboxAccessBroker::StartAccess SandboxAccessBroker::defaultStartAccess()
{
    return SecurityScopedAccess::start;
}

SandboxAccessBroker::StopAccess SandboxAccessBroker::defaultStopAccess()
{
    return SecurityScopedAccess::stop;
}

SandboxAccessBroker::IsDirectory SandboxAccessBroker::defaultIsDirectory()
{
    return [](const QUrl &url) { return QFileInfo(url.toLocalFile()).isDir(); };
}

bool SandboxAccessBroker::isAccessedRoot(const QString &path) const
{
    return std::any_of(m_accessedRoots.cbegin(), m_accessedRoots.cend(),
                       [&path](const QUrl &url) { return url.toLocalFile() == path; });
}

bool SandboxAccessBroker::isWritableSourceFolder(const QString &path) const
{
    return std::any_of(m_writableSourceFolders.cbegin(), m_writableSourceFolders.cend(),
                       [&path](const QUrl &url) { return url.toLocalFile() == path; });
}

void SandboxAccessBroker::retainAccess(const QList<QUrl> &urls)
{
    for (const QUrl &given : urls) {
        // Cleaned before the lookup, so that one folder spelled in two ways is started and
        // recorded once.
        const QUrl url = FileUrl::standardized(given);
        if (isAccessedRoot(url.toLocalFile()))
            continue;
        // An item that did not start stays out of both lists: it is never stopped later, and a
        // folder among such items does not count as writable.
        if (!m_startAccess(url))
            continue;
        m_accessedRoots.append(url);
        if (m_isDirectory(url))
            m_writableSourceFolders.append(url);
    }
}

void SandboxAccessBroker::retainDestination(const QUrl &url)
{
    if (m_accessedDestination) {
        // Cleared before the call, so that a throwing stop cannot leave a record stopped twice.
        const QUrl previous = *std::exchange(m_accessedDestination, std::nullopt);
        m_stopAccess(previous);
    }
    // The old access is already gone here, so a failed start leaves no destination held.
    if (m_startAccess(url))
        m_accessedDestination = url;
}

bool SandboxAccessBroker::hasWriteAccess(const QUrl &folderURL) const
{
    return std::any_of(m_writableSourceFolders.cbegin(), m_writableSourceFolders.cend(),
                       [&folderURL](const QUrl &writable) { return folder(writable, folderURL); });
}

SandboxAccessBroker::SourceAccessOutcome SandboxAccessBroker::ensureSourceFolderAccess(const QList<QUrl> &photoURLs,
                                                                                       const RequestGrant &requestGrant)
{
    QList<QUrl> sourceFolders;
    for (const QUrl &photo : photoURLs) {
        // The photo's path is cleaned before its last part is cut off: /a/b/../c.jpg becomes
        // /a/c.jpg and gives the folder /a.
        const QUrl parent
            = FileUrl::standardized(QUrl::fromLocalFile(QFileInfo(FileUrl::standardizedPath(photo)).path()));
        if (!sourceFolders.contains(parent))
            sourceFolders.append(parent);
    }
    std::stable_sort(sourceFolders.begin(), sourceFolders.end(), naturalLessByPath);

    const qsizetype count = sourceFolders.size();
    for (qsizetype position = 0; position < count; ++position) {
        const QUrl &sourceFolder = sourceFolders.at(position);
        // Tested anew on each pass, because a grant made earlier in this loop may cover later
        // folders: choosing /p when asked for /p/a also settles /p/b. Such folders are skipped
        // without a request, so the positions passed to requestGrant can have gaps while count
        // stays the same.
        if (hasWriteAccess(sourceFolder))
            continue;
        const std::optional<QUrl> chosen = requestGrant(sourceFolder, position, count);
        if (!chosen)
            return SourceAccessOutcome::cancelled();
        const QUrl grant = FileUrl::standardized(*chosen);
        // Checked before access is started, so a folder that does not help is neither started nor
        // recorded.
        if (!folder(grant, sourceFolder))
            return SourceAccessOutcome::outsideScope(sourceFolder);
        const QString grantPath = grant.toLocalFile();
        // The grant may already be a started root that was not a folder when it was retained. It
        // is then only added to the writable list; a second start would have no matching stop.
        if (!isAccessedRoot(grantPath)) {
            if (!m_startAccess(grant))
                return SourceAccessOutcome::accessDenied(grant);
            m_accessedRoots.append(grant);
        }
        if (!isWritableSourceFolder(grantPath))
            m_writableSourceFolders.append(grant);
    }
    return SourceAccessOutcome::granted();
}

void SandboxAccessBroker::stopSourceAccess()
{
    // Taken out first: every record is stopped once, even if a stop re-enters the broker.
    const QList<QUrl> roots = std::exchange(m_accessedRoots, {});
    // Emptied before the stops run, so hasWriteAccess() no longer counts a folder whose access is
    // about to end.
    m_writableSourceFolders.clear();
    for (const QUrl &url : roots)
        m_stopAccess(url);
}

void SandboxAccessBroker::stopAllAccess()
{
    stopSourceAccess();
    if (m_accessedDestination) {
        const QUrl destination = *std::exchange(m_accessedDestination, std::nullopt);
        m_stopAccess(destination);
    }
}

bool SandboxAccessBroker::folder(const QUrl &outer, const QUrl &inner)
{
    const QString outerPath = FileUrl::standardizedPath(outer);
    const QString innerPath = FileUrl::standardizedPath(inner);
    if (outerPath.isEmpty() || innerPath.isEmpty())
        return false;
    if (innerPath == outerPath)
        return true;
    // Only the root ends with a separator after cleaning; it contains every absolute path.
    if (outerPath.endsWith(u'/'))
        return innerPath.startsWith(outerPath);
    // The character after the prefix must be a separator: /a/b contains /a/b/c but not /a/bc.
    // Equal paths have returned above, so a matching inner path is longer and the index is in
    // range.
    return innerPath.startsWith(outerPath) && innerPath.at(outerPath.size()) == u'/';
}

} // namespace Tessary
