// The export under faults, with real files: a full volume, a folder that cannot be written, a
// folder removed in the middle of a run, and a process killed at random moments while its jobs
// run. Each run checks that no staged file is left and that no existing file changed, and prints
// its figures. Not a benchmark: scripts/bench.sh does not run it.
//
//   export_fault_run [--kills N]
//
// A full volume is a small tmpfs where the process may mount one (root, in a mount namespace of
// its own), and the file size limit (RLIMIT_FSIZE, EFBIG) everywhere. A read-only folder is that
// tmpfs mounted read-only, or a 0555 folder for a normal user. The program re-executes itself with
// --child for the process that is killed, which tells on descriptor 3 when its first job starts
// and when its jobs have ended; that mode is internal.
#include "Batch/BatchExportCoordinator.h"
#include "Export/ImageExporter.h"
#include "Imaging/ImageLoader.h"
#include "Models/BatchExportJob.h"
#include "Platform/QuietMessages.h"

#include "SyntheticPhoto.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Tessary;

extern char **environ;

namespace {

constexpr int photoWidth = 2400;
constexpr int photoHeight = 1600;
constexpr int photoCount = 6;
const char childFlag[] = "--child";

// The sources of a run, in name order, as the importer hands them on.
QList<ImportedPhoto> loadSources(const QString &folder)
{
    QList<ImportedPhoto> photos;
    const QStringList names = QDir(folder).entryList({QStringLiteral("IMG_*.jpg")}, QDir::Files, QDir::Name);
    for (const QString &name : names)
        photos.append(ImageLoader::loadBatchThumbnail(QUrl::fromLocalFile(QDir(folder).filePath(name))));
    return photos;
}

QString outputName(const ImportedPhoto &photo)
{
    return QFileInfo(photo.filename()).completeBaseName() + QStringLiteral("_framed.jpg");
}

QList<BatchExportJob> jobsInto(const QList<ImportedPhoto> &photos, const QString &folder, bool replaceExisting)
{
    QList<BatchExportJob> jobs;
    for (const ImportedPhoto &photo : photos) {
        BatchExportJob job;
        job.photo = photo;
        job.settings = ExportSettings{ExportFormat::jpeg, 0.9};
        job.destination = QUrl::fromLocalFile(QDir(folder).filePath(outputName(photo)));
        job.replaceExisting = replaceExisting;
        jobs.append(job);
    }
    return jobs;
}

struct RunFigures
{
    int exported = 0;
    int failed = 0;
    QString firstFailure; // the failures, counted by the first line of their message
    qint64 milliseconds = 0;
};

// `firstJobStarted`, when given, is called once, as the first job starts.
RunFigures runJobs(const QList<BatchExportJob> &jobs, const std::function<void()> &firstJobStarted = {})
{
    std::once_flag started;
    const BatchExportCoordinator::Operation operation = [&](const BatchExportJob &job, std::stop_token token) {
        if (firstJobStarted)
            std::call_once(started, firstJobStarted);
        ImageExporter::exportImage(job.photo, job.recipe, job.settings, job.destination, job.replaceExisting,
                                   std::move(token));
    };
    QElapsedTimer timer;
    timer.start();
    const QList<BatchExportOutcome> outcomes = BatchExportCoordinator::run(jobs, 2, operation, {});
    RunFigures figures;
    figures.milliseconds = timer.elapsed();
    QMap<QString, int> failures;
    for (const BatchExportOutcome &outcome : outcomes) {
        if (outcome.isExported()) {
            ++figures.exported;
        } else if (outcome.failure()) {
            ++figures.failed;
            ++failures[outcome.failure()->message.section(u'\n', 0, 0)];
        }
    }
    QStringList counted;
    for (auto it = failures.begin(); it != failures.end(); ++it)
        counted.append(QStringLiteral("%1 × %2").arg(it.value()).arg(it.key()));
    figures.firstFailure = counted.join(QStringLiteral("; "));
    return figures;
}

// Every item of a folder (hidden ones too) with its bytes; folders as empty entries.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> result;
    const QFileInfoList items
        = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &item : items) {
        QFile file(item.filePath());
        result.insert(item.fileName(), item.isFile() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return result;
}

int stagedLeft(const QString &folder)
{
    int count = 0;
    for (const QString &name : snapshot(folder).keys())
        count += name.startsWith(QLatin1String(".Kelvra-")) ? 1 : 0;
    return count;
}

// Files of `before` whose bytes are not the same afterwards (or that are gone).
int changedFiles(const QMap<QString, QByteArray> &before, const QString &folder)
{
    const QMap<QString, QByteArray> after = snapshot(folder);
    int changed = 0;
    for (auto it = before.begin(); it != before.end(); ++it)
        changed += after.value(it.key(), QByteArrayLiteral("<gone>")) == it.value() ? 0 : 1;
    return changed;
}

// A complete JPEG: starts with SOI, ends with EOI and decodes.
bool isCompleteJpeg(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xD8") && bytes.endsWith("\xFF\xD9") && !QImage::fromData(bytes, "JPEG").isNull();
}

// Files of `before` that changed: any change, or where replacing was allowed, anything but a
// complete export in their place.
int damagedFiles(const QMap<QString, QByteArray> &before, const QString &folder, bool replaceAllowed)
{
    const QMap<QString, QByteArray> after = snapshot(folder);
    int damaged = 0;
    for (auto it = before.begin(); it != before.end(); ++it) {
        const QByteArray now = after.value(it.key(), QByteArrayLiteral("<gone>"));
        if (now != it.value() && !(replaceAllowed && isCompleteJpeg(now)))
            ++damaged;
    }
    return damaged;
}

// Outputs (files not in `before`, not hidden) that are not complete JPEGs.
int incompleteOutputs(const QMap<QString, QByteArray> &before, const QString &folder)
{
    const QMap<QString, QByteArray> after = snapshot(folder);
    int incomplete = 0;
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (before.contains(it.key()) && before.value(it.key()) == it.value())
            continue;
        if (!it.key().startsWith(u'.') && !isCompleteJpeg(it.value()))
            ++incomplete;
    }
    return incomplete;
}

// Files of the user's already in the output folder: the names of half the outputs.
void writeExistingFiles(const QList<ImportedPhoto> &photos, const QString &folder)
{
    for (qsizetype i = 0; i < photos.size(); i += 2) {
        QFile file(QDir(folder).filePath(outputName(photos.at(i))));
        if (file.open(QIODevice::WriteOnly))
            file.write("the user's own file " + QByteArray::number(i));
    }
}

void report(const char *scenario, const QString &text)
{
    std::printf("%-28s %s\n", scenario, text.toLocal8Bit().constData());
    std::fflush(stdout);
}

// A tmpfs of `bytes` at `folder`, in this process's own mount namespace (made at start-up).
bool mountTmpfs(const QString &folder, qint64 bytes, bool readOnly)
{
    const QByteArray options = "size=" + QByteArray::number(bytes);
    return ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", readOnly ? MS_RDONLY : 0,
                   options.constData())
        == 0;
}

qint64 freeBytes(const QString &folder)
{
    struct statvfs status;
    if (::statvfs(QFile::encodeName(folder).constData(), &status) != 0)
        return -1;
    return qint64(status.f_bavail) * qint64(status.f_frsize);
}

// --- The runs ---------------------------------------------------------------------------------

void fullVolume(const QList<ImportedPhoto> &photos, const QString &base, bool canMount)
{
    for (const bool replaceExisting : {false, true}) {
        const QString folder = QDir(base).filePath(replaceExisting ? "full-replace" : "full");
        QDir().mkpath(folder);
        // Room for the user's files and a few exports.
        if (!canMount || !mountTmpfs(folder, 4 << 20, false)) {
            report("full volume (tmpfs)", QStringLiteral("skipped: no mount namespace here"));
            break;
        }
        writeExistingFiles(photos, folder);
        const QMap<QString, QByteArray> before = snapshot(folder);
        const qint64 freeBefore = freeBytes(folder);
        const RunFigures figures = runJobs(jobsInto(photos, folder, replaceExisting));
        report(replaceExisting ? "full volume (4 MB), replace" : "full volume (4 MB)",
               QStringLiteral("%1 jobs: %2 exported, %3 failed (%4); %5 staged files left, %6 existing files "
                              "changed, %7 incomplete outputs; free space %8 KB before, %9 KB after")
                   .arg(photos.size())
                   .arg(figures.exported)
                   .arg(figures.failed)
                   .arg(figures.firstFailure)
                   .arg(stagedLeft(folder))
                   .arg(damagedFiles(before, folder, replaceExisting))
                   .arg(incompleteOutputs(before, folder))
                   .arg(freeBefore / 1024)
                   .arg(freeBytes(folder) / 1024));
        ::umount(QFile::encodeName(folder).constData());
    }

    // The file size limit, on the real volume.
    const QString folder = QDir(base).filePath("limited");
    QDir().mkpath(folder);
    writeExistingFiles(photos, folder);
    const QMap<QString, QByteArray> before = snapshot(folder);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limited = previous;
    limited.rlim_cur = 256 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    const RunFigures figures = runJobs(jobsInto(photos, folder, true));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    report("file size limit (256 KB)",
           QStringLiteral("%1 jobs: %2 exported, %3 failed (%4); %5 staged files left, %6 existing files changed")
               .arg(photos.size())
               .arg(figures.exported)
               .arg(figures.failed)
               .arg(figures.firstFailure)
               .arg(stagedLeft(folder))
               .arg(changedFiles(before, folder)));
}

void readOnlyFolder(const QList<ImportedPhoto> &photos, const QString &base, bool canMount)
{
    const QString folder = QDir(base).filePath("read-only");
    QDir().mkpath(folder);
    QString how;
    if (canMount && mountTmpfs(folder, 1 << 20, true)) {
        how = QStringLiteral("read-only tmpfs");
    } else if (::geteuid() != 0) {
        writeExistingFiles(photos, folder);
        ::chmod(QFile::encodeName(folder).constData(), 0555);
        how = QStringLiteral("0555 folder");
    } else {
        report("read-only folder", QStringLiteral("skipped: root writes into a 0555 folder, and no mount here"));
        return;
    }
    const QMap<QString, QByteArray> before = snapshot(folder);
    const RunFigures figures = runJobs(jobsInto(photos, folder, false));
    report("read-only folder",
           QStringLiteral("(%1) %2 jobs: %3 exported, %4 failed (%5) in %6 ms; %7 staged files left, %8 existing "
                          "files changed")
               .arg(how)
               .arg(photos.size())
               .arg(figures.exported)
               .arg(figures.failed)
               .arg(figures.firstFailure)
               .arg(figures.milliseconds)
               .arg(stagedLeft(folder))
               .arg(changedFiles(before, folder)));
    ::umount(QFile::encodeName(folder).constData());
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

void folderRemovedMidRun(const QList<ImportedPhoto> &photos, const QString &base)
{
    const QString parent = QDir(base).filePath("removed");
    const QString folder = QDir(parent).filePath("Out");
    QDir().mkpath(folder);
    // The folder goes as soon as the first export is in it.
    std::atomic<bool> done = false;
    std::thread remover([&] {
        while (!done && QDir(folder).entryList(QDir::Files).isEmpty())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QDir(folder).removeRecursively();
    });
    QList<ImportedPhoto> many = photos + photos; // more jobs than run at once
    QList<BatchExportJob> jobs = jobsInto(many, folder, false);
    for (qsizetype i = 0; i < jobs.size(); ++i)
        jobs[i].destination = QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("%1.jpg").arg(i)));
    const RunFigures figures = runJobs(jobs);
    done = true;
    remover.join();
    report("folder removed mid-run",
           QStringLiteral("%1 jobs: %2 exported before it went, %3 failed (%4); folder %5; %6 staged files left "
                          "beside it")
               .arg(jobs.size())
               .arg(figures.exported)
               .arg(figures.failed)
               .arg(figures.firstFailure)
               .arg(QFileInfo::exists(folder) ? QStringLiteral("still there") : QStringLiteral("gone"))
               .arg(stagedLeft(parent)));
}

// The child tells its parent through this descriptor how far it got: one byte as its first job
// starts, another once every job has ended.
constexpr int childReportDescriptor = 3;
constexpr char firstJobStartedByte = 'S';
constexpr char jobsEndedByte = 'E';

void tellParent(char byte)
{
    while (::write(childReportDescriptor, &byte, 1) < 0 && errno == EINTR) { }
}

// The child: exports every photo of the source folder into the output folder.
int runChild(const QString &sourceFolder, const QString &outputFolder, bool replaceExisting)
{
    const RunFigures figures = runJobs(jobsInto(loadSources(sourceFolder), outputFolder, replaceExisting),
                                       [] { tellParent(firstJobStartedByte); });
    tellParent(jobsEndedByte);
    return figures.failed == 0 ? 0 : 1;
}

// A child exporting into a folder, and the read end of what it reports.
struct Child
{
    pid_t pid = -1;
    int reports = -1;
};

Child spawnChild(const QString &sourceFolder, const QString &outputFolder, bool replaceExisting)
{
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    const QByteArray source = QFile::encodeName(sourceFolder);
    const QByteArray output = QFile::encodeName(outputFolder);
    const char *mode = replaceExisting ? "replace" : "keep";
    char *arguments[] = {
        const_cast<char *>(self.constData()),   const_cast<char *>(childFlag), const_cast<char *>(source.constData()),
        const_cast<char *>(output.constData()), const_cast<char *>(mode),      nullptr};
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], childReportDescriptor);
    Child child;
    const bool spawned = ::posix_spawn(&child.pid, self.constData(), &actions, nullptr, arguments, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (!spawned) {
        ::close(pipe[0]);
        return {};
    }
    child.reports = pipe[0];
    return child;
}

// What the child reported next: its byte, none when `timeoutMilliseconds` passed first (negative:
// no limit), or ended when it can report nothing more (it exited or was killed).
constexpr int noReport = 0;
constexpr int ended = -1;

int nextReport(const Child &child, int timeoutMilliseconds)
{
    if (child.reports < 0)
        return ended;
    pollfd ready{child.reports, POLLIN, 0};
    int polled = 0;
    do {
        polled = ::poll(&ready, 1, timeoutMilliseconds);
    } while (polled < 0 && errno == EINTR);
    if (polled == 0)
        return noReport;
    char byte = 0;
    return ::read(child.reports, &byte, 1) == 1 ? byte : ended;
}

void killChild(const Child &child)
{
    // Never kill(-1): a child that was never spawned has nothing to end.
    if (child.pid <= 0)
        return;
    int status = 0;
    ::kill(child.pid, SIGKILL);
    ::waitpid(child.pid, &status, 0);
}

void endChild(Child &child)
{
    killChild(child);
    if (child.reports >= 0)
        ::close(child.reports);
    child = {};
}

// Undisturbed runs of a mode as the killed runs meet it (half the outputs already there): how
// long their jobs take from the first one's start to the end of the last, in milliseconds (the
// shortest of three runs, so that a slow one does not aim kills past the end).
qint64 jobsMilliseconds(const QList<ImportedPhoto> &photos, const QString &sourceFolder, const QString &base,
                        bool replaceExisting)
{
    qint64 shortest = -1;
    for (int run = 0; run < 3; ++run) {
        const QString folder = QDir(base).filePath(
            QStringLiteral("kill-probe-%1-%2").arg(replaceExisting ? "replace" : "keep").arg(run));
        QDir().mkpath(folder);
        writeExistingFiles(photos, folder);
        Child child = spawnChild(sourceFolder, folder, replaceExisting);
        if (nextReport(child, -1) == firstJobStartedByte) {
            QElapsedTimer timer;
            timer.start();
            if (nextReport(child, -1) == jobsEndedByte && (shortest < 0 || timer.elapsed() < shortest))
                shortest = timer.elapsed();
        }
        endChild(child);
    }
    return std::max<qint64>(shortest, 1);
}

void killedAtRandomMoments(const QList<ImportedPhoto> &photos, const QString &sourceFolder, const QString &base,
                           int kills)
{
    // Each mode on its own: where the outputs are kept, the jobs whose files are there end at once.
    qint64 modeMilliseconds[2]
        = {jobsMilliseconds(photos, sourceFolder, base, false), jobsMilliseconds(photos, sourceFolder, base, true)};

    int stagedAfterKill = 0;
    int stagedAfterNextExport = 0;
    int changed = 0;
    int incomplete = 0;
    int landedMidRun = 0;
    int jobsEndedFirst = 0;
    int neverStarted = 0;
    int exportedFiles = 0;
    QRandomGenerator random(20261219);
    for (int i = 0; i < kills; ++i) {
        const bool replaceExisting = i % 2 == 1;
        const QString folder = QDir(base).filePath(QStringLiteral("kill-%1").arg(i));
        QDir().mkpath(folder);
        writeExistingFiles(photos, folder);
        const QMap<QString, QByteArray> before = snapshot(folder);
        Child child = spawnChild(sourceFolder, folder, replaceExisting);
        // The kill falls at a random moment after the first job has started, within the time the
        // mode's jobs took undisturbed.
        if (nextReport(child, -1) != firstJobStartedByte) {
            ++neverStarted;
        } else {
            QElapsedTimer sinceFirstJob;
            sinceFirstJob.start();
            const int reported = nextReport(child, random.bounded(int(modeMilliseconds[replaceExisting])));
            if (reported == noReport) {
                killChild(child);
                // Whatever it said before it died is in the pipe now.
                if (nextReport(child, 0) == jobsEndedByte)
                    ++jobsEndedFirst;
                else
                    ++landedMidRun;
            } else {
                ++jobsEndedFirst;
                // A faster run than the probes met: later kills aim within its length.
                if (reported == jobsEndedByte)
                    modeMilliseconds[replaceExisting]
                        = std::clamp<qint64>(sinceFirstJob.elapsed(), 1, modeMilliseconds[replaceExisting]);
            }
        }
        endChild(child);

        stagedAfterKill += stagedLeft(folder);
        incomplete += incompleteOutputs(before, folder);
        // Kept files stay byte for byte; a replaced one is the user's or a complete export.
        changed += damagedFiles(before, folder, replaceExisting);
        const QMap<QString, QByteArray> after = snapshot(folder);
        for (auto it = after.begin(); it != after.end(); ++it)
            exportedFiles += !it.key().startsWith(u'.') && isCompleteJpeg(it.value()) ? 1 : 0;
        // The next export into the folder clears what a kill may have left.
        runJobs(jobsInto(photos.mid(0, 1), folder, false));
        stagedAfterNextExport += stagedLeft(folder);
    }
    report("SIGKILL at random moments",
           QStringLiteral("%1 kills, each at a random moment after the first of its %4 jobs started, within the "
                          "jobs' length (%2 ms keeping files, %3 ms replacing): %5 landed mid-run, %6 came after the "
                          "jobs ended, %7 runs ended before their first job; %8 complete exports found; %9 staged "
                          "files left after the kills, %10 after the next export; %11 existing files changed; %12 "
                          "incomplete outputs")
               .arg(kills)
               .arg(modeMilliseconds[false])
               .arg(modeMilliseconds[true])
               .arg(photos.size())
               .arg(landedMidRun)
               .arg(jobsEndedFirst)
               .arg(neverStarted)
               .arg(exportedFiles)
               .arg(stagedAfterKill)
               .arg(stagedAfterNextExport)
               .arg(changed)
               .arg(incomplete));
}

} // namespace

int main(int argc, char **argv)
{
    // A mount namespace of our own before any thread exists: the tmpfs volumes stay private.
    bool canMount = false;
    if (argc == 1 || std::strcmp(argv[1], childFlag) != 0) {
        canMount = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0
            && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    installQuietMessageHandler();

    const QStringList arguments = application.arguments();
    if (arguments.size() == 5 && arguments.at(1) == QLatin1String(childFlag))
        return runChild(arguments.at(2), arguments.at(3), arguments.at(4) == QLatin1String("replace"));
    int kills = 20;
    const qsizetype killsAt = arguments.indexOf(QStringLiteral("--kills"));
    if (killsAt > 0 && killsAt + 1 < arguments.size())
        kills = arguments.at(killsAt + 1).toInt();

    QTemporaryDir dir;
    const QString sourceFolder = dir.filePath(QStringLiteral("Sources"));
    QDir().mkpath(sourceFolder);
    for (int i = 0; i < photoCount; ++i) {
        const QString name = QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        if (!TessaryBench::writePhotographicJpeg(QDir(sourceFolder).filePath(name), photoWidth, photoHeight, 92,
                                                 quint32(i + 1)))
            return 1;
    }
    const QList<ImportedPhoto> photos = loadSources(sourceFolder);
    const QMap<QString, QByteArray> sourcesBefore = snapshot(sourceFolder);
    std::printf("Export under faults: %d photos of %d x %d, two jobs at once\n", photoCount, photoWidth, photoHeight);

    fullVolume(photos, dir.path(), canMount);
    readOnlyFolder(photos, dir.path(), canMount);
    folderRemovedMidRun(photos, dir.path());
    killedAtRandomMoments(photos, sourceFolder, dir.path(), kills);
    report("source photos", QStringLiteral("%1 changed").arg(changedFiles(sourcesBefore, sourceFolder)));
    return 0;
}
