#include "Platform/StagedFile.h"

#include "Platform/StaleFileSweep.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>

namespace Tessary {

namespace {

const QString s_stagedPrefix = QStringLiteral(".Kelvra-");

bool isUpperHexDigit(QChar character)
{
    const char16_t code = character.unicode();
    return (code >= u'0' && code <= u'9') || (code >= u'A' && code <= u'F');
}

// A UUID in its 36-character form, upper case: 8-4-4-4-12 hexadecimal digits.
bool isUpperCaseUuid(QStringView text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text.at(i) != u'-' : !isUpperHexDigit(text.at(i)))
            return false;
    }
    return true;
}

} // namespace

StagedFile::StagedFile(const QString &destination, const QString &extension, FileSystemCalls calls)
    : m_calls(std::move(calls))
    , m_destination(destination)
    , m_extension(extension)
{
    int descriptor = m_calls.open(QFileInfo(destination).path(), O_TMPFILE | O_RDWR);
    if (descriptor >= 0) {
        // Marks the file as being written for removeStale; a volume without locks just cannot tell.
        ::flock(descriptor, LOCK_EX | LOCK_NB);
    } else if (descriptor == -EOPNOTSUPP || descriptor == -EISDIR) {
        // No unnamed files on this volume or kernel: a hidden name, exclusively created. A sweep
        // can only take it in the moment before it is marked; then another name.
        constexpr int attempts = 3;
        for (int attempt = 1; attempt <= attempts; ++attempt) {
            const QString staged = FilePlacement::stagedPath(destination, extension);
            descriptor = m_calls.open(staged, O_RDWR | O_CREAT | O_EXCL);
            if (descriptor < 0)
                break;
            if (StaleFileSweep::markBeingWritten(descriptor)) {
                m_path = staged;
                break;
            }
            m_calls.close(descriptor);
            descriptor = -ENOENT;
        }
    }
    if (descriptor < 0) {
        m_error = -descriptor;
        return;
    }
    m_descriptor = descriptor;
}

StagedFile::~StagedFile()
{
    // A destructor must not throw; a fake that throws changes nothing.
    try {
        // The name goes while the lock still says the file is in use.
        if (!m_path.isEmpty())
            m_calls.remove(m_path);
    } catch (...) { }
    try {
        if (m_descriptor >= 0)
            m_calls.close(m_descriptor);
    } catch (...) { }
}

FilePlacement::Result StagedFile::place(bool replaceExisting)
{
    if (m_descriptor < 0 || m_placed)
        return FilePlacement::Result::failed;
    m_placed = true;
    m_placeError = m_calls.syncData(m_descriptor);
    if (m_placeError != 0)
        return FilePlacement::Result::failed;
    const FilePlacement::Result result = m_path.isEmpty()
        ? placeUnnamed(replaceExisting)
        : FilePlacement::place(m_path, m_destination, replaceExisting, m_calls, &m_placeError);
    if (result != FilePlacement::Result::placed)
        return result;
    // EINVAL: a folder that cannot be flushed at all, which nothing can change.
    const int synced = m_calls.syncFolder(QFileInfo(m_destination).path());
    if (synced == 0 || synced == EINVAL)
        return FilePlacement::Result::placed;
    m_placeError = synced;
    return FilePlacement::Result::failed;
}

FilePlacement::Result StagedFile::placeUnnamed(bool replaceExisting)
{
    if (!replaceExisting) {
        switch (const int linked = m_calls.linkDescriptor(m_descriptor, m_destination)) {
        case 0:
            return FilePlacement::Result::placed;
        case EEXIST:
            return FilePlacement::Result::destinationExists;
        default:
            m_placeError = linked;
            return FilePlacement::Result::failed;
        }
    }
    // A link cannot replace: a named moment, then the atomic rename over the destination.
    const QString staged = FilePlacement::stagedPath(m_destination, m_extension);
    m_placeError = m_calls.linkDescriptor(m_descriptor, staged);
    if (m_placeError != 0)
        return FilePlacement::Result::failed;
    m_placeError = m_calls.rename(staged, m_destination);
    if (m_placeError != 0) {
        m_calls.remove(staged);
        return FilePlacement::Result::failed;
    }
    return FilePlacement::Result::placed;
}

bool StagedFile::isStagedName(const QString &name, const QStringList &extensions)
{
    if (!name.startsWith(s_stagedPrefix))
        return false;
    const QStringView rest = QStringView(name).mid(s_stagedPrefix.size());
    if (rest.size() < 38 || rest.at(36) != u'.' || !isUpperCaseUuid(rest.left(36)))
        return false;
    return extensions.contains(rest.mid(37).toString());
}

void StagedFile::removeStale(const QString &folder, const QStringList &extensions, const FileSystemCalls &calls)
{
    StaleFileSweep::removeUnlocked(
        folder, [&extensions](const QString &name) { return isStagedName(name, extensions); }, calls.remove);
}

} // namespace Tessary
