#include "Platform/StagedFile.h"

namespace Tessary {

StagedFile::StagedFile(QString path, FileSystemCalls::PathCall remove)
    : m_path(std::move(path))
    , m_remove(std::move(remove))
{ }

StagedFile::~StagedFile()
{
    try {
        if (m_remove)
            m_remove(m_path);
    } catch (...) {
        // A destructor must not throw; a fake that throws changes nothing.
    }
}

} // namespace Tessary
