#include "Persistence/FileOperationError.h"

#include "Platform/SystemErrorText.h"

#include <QFileInfo>

namespace Tessary {

namespace {

QString nameOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

QString folderOf(const QString &path)
{
    return nameOf(QFileInfo(path).path());
}

} // namespace

FileOperationError::FileOperationError(Operation operation, QString path, QString reason, QString target)
    : m_operation(operation)
    , m_path(std::move(path))
    , m_reason(std::move(reason))
    , m_target(std::move(target))
    , m_what(description().toUtf8())
{ }

QString FileOperationError::reasonForErrno(int error)
{
    // No reason rather than "Success" when a call failed without setting errno.
    return systemErrorText(error);
}

QString FileOperationError::description() const
{
    // One whole sentence per case, with and without the system's reason, so that a translation can
    // order its parts; the names fill the placeholders in one pass, so a "%2" in a name stays as written.
    const QString name = nameOf(m_path);
    const QString reason = m_reason.trimmed();
    const bool hasReason = !reason.isEmpty();
    switch (m_operation) {
    case Operation::read:
        return hasReason ? tr("The file “%1” couldn’t be opened (%2).").arg(name, reason)
                         : tr("The file “%1” couldn’t be opened.").arg(name);
    case Operation::write:
        return hasReason
            ? tr("The file “%1” couldn’t be saved in the folder “%2” (%3).").arg(name, folderOf(m_path), reason)
            : tr("The file “%1” couldn’t be saved in the folder “%2”.").arg(name, folderOf(m_path));
    case Operation::createFolder:
        return hasReason ? tr("The folder “%1” couldn’t be created (%2).").arg(name, reason)
                         : tr("The folder “%1” couldn’t be created.").arg(name);
    case Operation::copy:
        return hasReason ? tr("“%1” couldn’t be copied to “%2” (%3).").arg(name, nameOf(m_target), reason)
                         : tr("“%1” couldn’t be copied to “%2”.").arg(name, nameOf(m_target));
    case Operation::move:
        return hasReason ? tr("“%1” couldn’t be moved to “%2” (%3).").arg(name, nameOf(m_target), reason)
                         : tr("“%1” couldn’t be moved to “%2”.").arg(name, nameOf(m_target));
    }
    return QString();
}

} // namespace Tessary
