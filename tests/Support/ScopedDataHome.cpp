/*
 * Swaps an environment variable that the whole process shares, so guards that overlap must end in
 * reverse order.
 */
#include "Support/ScopedDataHome.h"

#include <QDir>
#include <QFile>

namespace Tessary::Test {

ScopedDataHome::ScopedDataHome()
    : m_previous(qgetenv("XDG_DATA_HOME"))
    , m_hadPrevious(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path()));
}

ScopedDataHome::~ScopedDataHome()
{
    // A variable that was set but empty is restored as empty, and one that was unset is removed
    // again.
    if (m_hadPrevious)
        qputenv("XDG_DATA_HOME", m_previous);
    else
        qunsetenv("XDG_DATA_HOME");
}

QString ScopedDataHome::path(const QString &relative) const
{
    return QDir(m_dir.path()).filePath(relative);
}

} // namespace Tessary::Test
