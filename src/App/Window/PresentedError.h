#pragma once

#include <QString>
#include <QUuid>

#include <exception>

namespace Tessary {

// One raise of the main window's error alert: a title, a message (both shown as plain text) and
// one "OK" button. Every value gets a new id, so raising the same texts twice shows two alerts.
struct PresentedError
{
    // A notice with a fixed message; reportsFailure gives the alert the warning look.
    PresentedError(QString title, QString message, bool reportsFailure = true);
    // A failed action: the message is UserFacingError::message of the error.
    PresentedError(QString title, const std::exception_ptr &error);

    QUuid id = QUuid::createUuid();
    QString title;
    QString message;
    // The alert tells of something that failed (nearly all do), not only of how things stand.
    bool reportsFailure = true;

    friend bool operator==(const PresentedError &, const PresentedError &) = default;
};

} // namespace Tessary
