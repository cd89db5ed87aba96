/*
 * The constructor saves the old values before replacing them, so nested instances must end in
 * reverse order.
 */
#include "Support/ZoneAndLocale.h"

#include <QtGlobal>

#include <ctime>

namespace Tessary::Test {

ZoneAndLocale::ZoneAndLocale(const char *zone, const QLocale &locale)
    : m_oldZone(qgetenv("TZ"))
    , m_hadZone(qEnvironmentVariableIsSet("TZ"))
    , m_oldLocale(QLocale())
{
    qputenv("TZ", zone);
    tzset();
    QLocale::setDefault(locale);
}

ZoneAndLocale::~ZoneAndLocale()
{
    // qgetenv returns an empty array for both an unset and an empty TZ, which mean different
    // zones.
    if (m_hadZone)
        qputenv("TZ", m_oldZone);
    else
        qunsetenv("TZ");
    tzset();
    QLocale::setDefault(m_oldLocale);
}

} // namespace Tessary::Test
