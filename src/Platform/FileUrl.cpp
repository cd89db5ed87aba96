/*
 * Compares and cleans paths purely as text, without touching the disk: "/a/./b/../c" becomes
 * "/a/c".
 */
#include "Platform/FileUrl.h"

#include <QDir>

namespace Tessary::FileUrl {

QString standardizedPath(const QUrl &url)
{
    return QDir::cleanPath(url.toLocalFile());
}

QUrl standardized(const QUrl &url)
{
    if (!url.isLocalFile())
        return url;
    return QUrl::fromLocalFile(standardizedPath(url));
}

} // namespace Tessary::FileUrl
