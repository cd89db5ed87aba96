/*
 * Turns a caught exception into text for the user. The exception_ptr overload rethrows to recover
 * the object and passes it to the reference overload, which prefers a LocalizedError's parts over
 * what(). Every path without usable text ends in the same generic sentence.
 */
#include "Shared/UserFacingError.h"

#include "Platform/LocalizedError.h"

#include <QCoreApplication>
#include <QStringList>

#include <optional>

namespace Tessary::UserFacingError {

using namespace Qt::StringLiterals;

namespace {

QString genericMessage()
{
    return QCoreApplication::translate("UserFacingError", "The operation couldn’t be completed.");
}

void take(const std::optional<QString> &part, QStringList &taken)
{
    if (!part)
        return;
    // Trimming comes before the comparison, so "Disk full" and "Disk full\n" count as one part.
    const QString trimmed = part->trimmed();
    if (trimmed.isEmpty() || taken.contains(trimmed))
        return;
    taken.append(trimmed);
}

QString localizedMessage(const LocalizedError &error)
{
    QStringList taken;
    take(error.errorDescription(), taken);
    take(error.failureReason(), taken);
    take(error.recoverySuggestion(), taken);
    if (taken.isEmpty())
        return genericMessage();
    return taken.join(u"\n\n"_s);
}

} // namespace

QString message(const std::exception &error)
{
    // An error type's own text functions may allocate; a failure there still yields a message.
    try {
        // Tested at run time, as the parameter's static type says nothing about localized parts.
        if (const auto *localized = dynamic_cast<const LocalizedError *>(&error))
            return localizedMessage(*localized);
        const char *what = error.what();
        const QString text = what ? QString::fromUtf8(what) : QString();
        return text.isEmpty() ? genericMessage() : text;
    } catch (...) {
        return genericMessage();
    }
}

QString message(std::exception_ptr error)
{
    if (!error)
        return genericMessage();
    try {
        // Rethrowing is the standard way to reach the object behind an exception_ptr; the message
        // is built inside the handler, while the reference is valid.
        std::rethrow_exception(error);
    } catch (const std::exception &caught) {
        return message(caught);
    } catch (...) {
        return genericMessage();
    }
}

} // namespace Tessary::UserFacingError
