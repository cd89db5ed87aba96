#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace Tessary::Test {

// Points XDG_DATA_HOME at a fresh temporary folder for the object's lifetime, so that the data
// folder ("Kelvra" inside it) is the test's own; restores the previous value afterwards.
class ScopedDataHome
{
public:
    ScopedDataHome();
    ~ScopedDataHome();
    ScopedDataHome(const ScopedDataHome &) = delete;
    ScopedDataHome &operator=(const ScopedDataHome &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    // A path inside the temporary data home.
    QString path(const QString &relative) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};

} // namespace Tessary::Test
