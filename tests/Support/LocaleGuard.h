#pragma once

#include <QLocale>

namespace Tessary::Test {

// Sets Qt's default locale for its lifetime and puts the previous one back after, for tests whose
// texts follow the locale. GUI thread only: the default locale is process-wide.
class LocaleGuard
{
public:
    explicit LocaleGuard(const QLocale &locale)
        : m_previous(QLocale())
    {
        QLocale::setDefault(locale);
    }
    ~LocaleGuard() { QLocale::setDefault(m_previous); }
    LocaleGuard(const LocaleGuard &) = delete;
    LocaleGuard &operator=(const LocaleGuard &) = delete;

private:
    QLocale m_previous;
};

} // namespace Tessary::Test
