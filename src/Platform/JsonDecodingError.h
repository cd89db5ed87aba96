#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace Tessary {

// Thrown by every JSON reader of the system when a document does not have the expected form
// (a member missing, of the wrong JSON type, or holding a value outside its fixed set). The
// reason is a short English text for diagnosis, not for the user: the reader of the enclosing
// document wraps it in its own, user-facing error.
class JsonDecodingError : public std::exception
{
public:
    explicit JsonDecodingError(QString reason);

    const QString &reason() const noexcept { return m_reason; }

    // The reason as UTF-8.
    const char *what() const noexcept override;

private:
    QString m_reason;
    QByteArray m_what;
};

} // namespace Tessary
