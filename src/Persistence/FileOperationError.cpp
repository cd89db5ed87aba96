#include "Persistence/FileOperationError.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

QString quoted(const QString &text)
{
    return u"“"_s + text + u"”"_s;
}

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
    return error == 0 ? QString() : qt_error_string(error);
}

QString FileOperationError::description() const
{
    QString sentence;
    switch (m_operation) {
    case Operation::read:
        sentence = u"The file "_s + quoted(nameOf(m_path)) + u" couldn’t be opened"_s;
        break;
    case Operation::write:
        sentence = u"The file "_s + quoted(nameOf(m_path)) + u" couldn’t be saved in the folder "_s
            + quoted(folderOf(m_path));
        break;
    case Operation::createFolder:
        sentence = u"The folder "_s + quoted(nameOf(m_path)) + u" couldn’t be created"_s;
        break;
    case Operation::copy:
        sentence = quoted(nameOf(m_path)) + u" couldn’t be copied to "_s + quoted(nameOf(m_target));
        break;
    case Operation::move:
        sentence = quoted(nameOf(m_path)) + u" couldn’t be moved to "_s + quoted(nameOf(m_target));
        break;
    }
    const QString reason = m_reason.trimmed();
    if (!reason.isEmpty())
        sentence += u" ("_s + reason + u')';
    return sentence + u'.';
}

} // namespace Tessary
