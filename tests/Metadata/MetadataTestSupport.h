/*
 * Gives the metadata tests printers that GoogleTest picks up for failed comparisons, and guards
 * that change process-wide state for one scope. A guard saves the old value before it sets the new
 * one and restores it in its destructor, so nested guards must end in reverse order, as local
 * variables do.
 */
#pragma once

// Locale and time-zone guards for tests whose texts depend on them (each sets its value for the
// lifetime of the guard and puts the previous one back), and readable failure output.

#include "Models/PhotoMetadata.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QtGlobal>

#include <ctime>
#include <optional>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QDateTime &date, std::ostream *os)
{
    *os << date.toString(Qt::ISODateWithMs).toStdString();
}

namespace Tessary {

inline void PrintTo(const PhotoMetadata &metadata, std::ostream *os)
{
    // An absent field is left out while an empty one prints as name="", so the two can be told
    // apart.
    const auto field = [os](const char *name, const std::optional<QString> &value) {
        if (value)
            *os << ' ' << name << "=\"" << value->toStdString() << '"';
    };
    *os << "{filename=\"" << metadata.filename.toStdString() << '"';
    if (metadata.captureDate)
        *os << " captureDate=" << metadata.captureDate->toString(Qt::ISODateWithMs).toStdString();
    field("cameraMake", metadata.cameraMake);
    field("cameraModel", metadata.cameraModel);
    field("lens", metadata.lens);
    field("focalLength", metadata.focalLength);
    field("aperture", metadata.aperture);
    field("shutterSpeed", metadata.shutterSpeed);
    field("iso", metadata.iso);
    field("exposureCompensation", metadata.exposureCompensation);
    field("artist", metadata.artist);
    field("copyright", metadata.copyright);
    field("title", metadata.title);
    field("caption", metadata.caption);
    *os << '}';
}

} // namespace Tessary

namespace Tessary::Testing {

class ScopedDefaultLocale
{
public:
    explicit ScopedDefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~ScopedDefaultLocale() { QLocale::setDefault(m_previous); }
    ScopedDefaultLocale(const ScopedDefaultLocale &) = delete;
    ScopedDefaultLocale &operator=(const ScopedDefaultLocale &) = delete;

private:
    // A default-constructed QLocale takes the current default, and members are built before the
    // constructor body runs, so this holds the old locale.
    QLocale m_previous;
};

class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *zoneId)
        : m_hadZone(qEnvironmentVariableIsSet("TZ"))
        , m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zoneId);
        // The C library keeps its own parsed copy of TZ, which this call refreshes.
        tzset();
    }
    ~ScopedTimeZone()
    {
        // An unset TZ and an empty one can mean different zones, so a variable that was not there
        // before is removed again.
        if (m_hadZone)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    bool m_hadZone;
    QByteArray m_previous;
};

} // namespace Tessary::Testing
