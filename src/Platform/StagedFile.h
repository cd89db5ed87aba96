#pragma once

#include "Platform/FileSystemCalls.h"

#include <QString>

namespace Tessary {

// Scope guard for a file written under a staged name: whatever path the scope leaves by (return,
// exception), the item at the staged path is removed, errors ignored. After a successful move
// nothing is there any more; after a hard-link placement the staged name goes and the file stays
// at its destination.
class StagedFile
{
public:
    explicit StagedFile(QString path, FileSystemCalls::PathCall remove = &FileSystemCalls::systemRemove);
    ~StagedFile();

    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    const QString &path() const { return m_path; }

private:
    QString m_path;
    FileSystemCalls::PathCall m_remove;
};

} // namespace Tessary
