#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <exception>

namespace Tessary {

// The preset file could not be decoded (not JSON, a member missing or of the wrong type, an
// unknown value, a date or UUID not in its form) or a document could not be encoded (a number
// that is not finite, an invalid date). Like the system's own coding errors it is not a
// LocalizedError: UserFacingError::message shows the generic sentence of what(); reason() names
// the offending member for diagnosis.
class PresetCodingError : public std::exception
{
    Q_DECLARE_TR_FUNCTIONS(PresetCodingError)

public:
    enum class Direction { decoding, encoding };

    PresetCodingError(Direction direction, QString reason);

    Direction direction() const noexcept { return m_direction; }
    const QString &reason() const noexcept { return m_reason; }

    // “The data couldn’t be read because it isn’t in the correct format.” (decoding) or
    // “The data couldn’t be written because it isn’t in the correct format.” (encoding).
    const char *what() const noexcept override;

private:
    Direction m_direction;
    QString m_reason;
    QByteArray m_what;
};

} // namespace Tessary
