#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <exception>

namespace Tessary {

// A file-system operation of the storage that failed: reading or writing the preset file, making
// a folder, copying a logo, moving an unreadable preset file aside. Like the system's own file
// errors it is not a LocalizedError: UserFacingError::message shows what(), one sentence naming
// the item and the system's reason, e.g. “The file “presets.json” couldn’t be saved in the folder
// “Kelvra” (No space left on device).”
class FileOperationError : public std::exception
{
    Q_DECLARE_TR_FUNCTIONS(FileOperationError)

public:
    enum class Operation {
        // Reading a file or asking for its properties.
        read,
        // Writing a file into its folder.
        write,
        createFolder,
        // Copying `path` into the folder `target`.
        copy,
        // Moving `path` to `target`.
        move,
    };

    // `reason`: the system's wording of the cause ("Permission denied"); may be empty.
    FileOperationError(Operation operation, QString path, QString reason, QString target = QString());

    // The system's wording of an errno value, in the locale's language (systemErrorText); empty for 0.
    static QString reasonForErrno(int error);

    Operation operation() const noexcept { return m_operation; }
    const QString &path() const noexcept { return m_path; }
    const QString &target() const noexcept { return m_target; }
    const QString &reason() const noexcept { return m_reason; }

    // The sentence shown to the user.
    QString description() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    Operation m_operation;
    QString m_path;
    QString m_reason;
    QString m_target;
    QByteArray m_what;
};

} // namespace Tessary
