#pragma once

// Sets the time zone (TZ) and Qt's default locale for its lifetime and puts both back after, for
// tests whose texts or dates must not depend on the machine's settings. GUI thread only: TZ and
// the default locale are process-wide.

#include <QByteArray>
#include <QLocale>

namespace Tessary::Test {

class ZoneAndLocale
{
public:
    ZoneAndLocale(const char *zone, const QLocale &locale);
    ~ZoneAndLocale();

    ZoneAndLocale(const ZoneAndLocale &) = delete;
    ZoneAndLocale &operator=(const ZoneAndLocale &) = delete;

private:
    QByteArray m_oldZone;
    bool m_hadZone;
    QLocale m_oldLocale;
};

} // namespace Tessary::Test
