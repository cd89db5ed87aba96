#include "Platform/DurableFileWrite.h"

#include "Platform/StaleFileSweep.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Tessary::DurableFileWrite {

namespace {

// The system call has to be made right in the argument, so that nothing can change errno before it
// is read.
int resultOf(int returned)
{
    return returned == 0 ? 0 : errno;
}

constexpr qsizetype s_randomLength = 12;

QString hiddenNameBeside(const QString &path)
{
    const QFileInfo target(path);
    const QString random = QUuid::createUuid().toString(QUuid::Id128).left(s_randomLength);
    return target.dir().filePath(u"."_s + target.fileName() + u'-' + random + u".tmp"_s);
}

// Marks the just-made file at `descriptor` as being written, for as long as the returned
// descriptor (another one of the same open file, so the lock outlives the closing of the first)
// stays open; -1 when it cannot be marked. `swept` tells that a sweep removed the file first.
int markBeingWritten(int descriptor, bool *swept)
{
    *swept = false;
    const int mark = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (mark >= 0)
        *swept = !StaleFileSweep::markBeingWritten(mark);
    return mark;
}

void releaseMark(int mark)
{
    if (mark >= 0)
        ::close(mark);
}

// Writes everything, piece after piece; a write that takes no byte counts as a full volume.
int writeAll(const Calls &calls, int descriptor, const char *data, qint64 size)
{
    // A write may take only part: of 10 bytes with 4 written, the loop goes on with the last 6.
    // Size 0 writes nothing and succeeds.
    while (size > 0) {
        qint64 written = 0;
        const int error = calls.write(descriptor, data, size, &written);
        if (error == EINTR)
            continue;
        if (error != 0)
            return error;
        if (written <= 0)
            return ENOSPC;
        data += written;
        size -= written;
    }
    return 0;
}

// The hidden file made, filled by `fill`, flushed, closed and named; removed on any failure.
template<typename Fill>
Outcome writeStaged(const QString &path, Placement placement, const Calls &calls, Fill fill)
{
    QString staged;
    int descriptor = -1;
    int mark = -1;
    // A sweep can only take a new file in the moment before it is marked; then another name.
    constexpr int attempts = 3;
    for (int attempt = 1;; ++attempt) {
        staged = hiddenNameBeside(path);
        if (const int error = calls.create(staged, &descriptor); error != 0)
            return {Step::create, error};
        bool swept = false;
        mark = markBeingWritten(descriptor, &swept);
        if (!swept)
            break;
        releaseMark(mark);
        calls.close(descriptor);
        if (attempt == attempts)
            return {Step::create, ENOENT};
    }

    const auto abandon = [&](Outcome outcome, bool open) {
        if (open)
            calls.close(descriptor);
        // The name goes while the mark still says the file is being written.
        ::unlink(QFile::encodeName(staged).constData());
        releaseMark(mark);
        return outcome;
    };

    if (placement == Placement::replace) {
        // Keep the permissions of the file being replaced, as an in-place edit would.
        struct stat status
        { };
        if (::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode))
            ::fchmod(descriptor, status.st_mode & 07777);
    }

    if (const Outcome filled = fill(descriptor); !filled.succeeded())
        return abandon(filled, true);
    if (const int error = calls.syncData(descriptor); error != 0)
        return abandon({Step::syncData, error}, true);
    // Some volumes (network ones) report a failed write only when the file is closed.
    if (const int error = calls.close(descriptor); error != 0)
        return abandon({Step::close, error}, false);
    if (const int error = calls.place(staged, path, placement); error != 0)
        return abandon({Step::place, error}, false);
    releaseMark(mark);
    if (const int error = calls.syncFolder(QFileInfo(path).path()); error != 0)
        return {Step::syncFolder, error};
    return {};
}

} // namespace

int Calls::systemCreate(const QString &path, int *descriptor)
{
    int opened = -1;
    do {
        // O_EXCL makes an existing file an error instead of opening it, so a name clash cannot
        // overwrite anything.
        opened = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0)
        return errno;
    *descriptor = opened;
    return 0;
}

int Calls::systemWrite(int descriptor, const char *data, qint64 size, qint64 *written)
{
    const ssize_t result = ::write(descriptor, data, size_t(size));
    if (result < 0)
        return errno;
    *written = qint64(result);
    return 0;
}

int Calls::systemSyncData(int descriptor)
{
    return resultOf(::fdatasync(descriptor));
}

int Calls::systemClose(int descriptor)
{
    // Linux releases the descriptor even when close fails, so it is never retried.
    return resultOf(::close(descriptor));
}

int Calls::systemPlace(const QString &from, const QString &to, Placement placement)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (placement == Placement::replace)
        return resultOf(::rename(source.constData(), target.constData()));
    // The kernel checks for an existing target and renames in one step, so no other process can
    // slip a file in between.
    return resultOf(::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE));
}

int Calls::systemSyncFolder(const QString &folder)
{
    int descriptor = -1;
    do {
        descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return errno;
    const int error = resultOf(::fsync(descriptor));
    ::close(descriptor);
    return error == EINVAL ? 0 : error;
}

Outcome writeFile(const QString &path, const QByteArray &bytes, Placement placement, const Calls &calls)
{
    return writeStaged(path, placement, calls, [&](int descriptor) -> Outcome {
        if (const int error = writeAll(calls, descriptor, bytes.constData(), bytes.size()); error != 0)
            return {Step::write, error};
        return {};
    });
}

Outcome copyFile(const QString &sourcePath, const QString &path, Placement placement, const Calls &calls)
{
    // The source is opened first, so an unreadable one fails before any hidden file exists.
    int source = -1;
    do {
        source = ::open(QFile::encodeName(sourcePath).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (source < 0 && errno == EINTR);
    if (source < 0)
        return {Step::readSource, errno};

    const Outcome outcome = writeStaged(path, placement, calls, [&](int descriptor) -> Outcome {
        std::vector<char> buffer(1 << 20);
        for (;;) {
            const ssize_t got = ::read(source, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            // Keeps its own step through writeStaged, which lets callers tell a bad source from a
            // failing target.
            if (got < 0)
                return {Step::readSource, errno};
            // Zero bytes read means the end of the source. Shorter reads than the 1 MiB buffer are
            // normal, and just `got` bytes are passed on.
            if (got == 0)
                return {};
            if (const int error = writeAll(calls, descriptor, buffer.data(), qint64(got)); error != 0)
                return {Step::write, error};
        }
    });
    ::close(source);
    return outcome;
}

std::optional<QString> targetOfHiddenName(const QString &name)
{
    const QString suffix = u".tmp"_s;
    // "." + target + "-" + the random digits + ".tmp"
    const qsizetype targetLength = name.size() - 1 - 1 - s_randomLength - suffix.size();
    if (targetLength < 1 || !name.startsWith(u'.') || !name.endsWith(suffix) || name.at(1 + targetLength) != u'-')
        return std::nullopt;
    const QStringView random = QStringView(name).mid(1 + targetLength + 1, s_randomLength);
    for (const QChar character : random) {
        const char16_t code = character.unicode();
        if (!((code >= u'0' && code <= u'9') || (code >= u'a' && code <= u'f')))
            return std::nullopt;
    }
    return name.mid(1, targetLength);
}

void removeStale(const QString &folder, const std::function<bool(const QString &targetName)> &isTarget)
{
    StaleFileSweep::removeUnlocked(
        folder,
        [&isTarget](const QString &name) {
            const std::optional<QString> target = targetOfHiddenName(name);
            return target && isTarget(*target);
        },
        [](const QString &path) { return resultOf(::unlink(QFile::encodeName(path).constData())); });
}

} // namespace Tessary::DurableFileWrite
