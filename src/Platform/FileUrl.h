#pragma once

#include <QString>
#include <QUrl>

namespace Tessary::FileUrl {

// The local path of `url` with ".", ".." and doubled separators removed as text; links are not
// resolved. Two URLs name the same place in a list of photos or folders when these agree.
QString standardizedPath(const QUrl &url);

// The same as a file URL; a URL that is not a local file comes back unchanged.
QUrl standardized(const QUrl &url);

} // namespace Tessary::FileUrl
