/*
 * Runs a preset library against real files in a temporary folder and checks what it reads, writes,
 * refuses and leaves behind when a step fails. Most tests put a presets.json in place, build a
 * library through the fixture and then change it; RecordingFiles sits between the library and the
 * disk to count writes and moves and to make them fail on demand. Results are compared on two
 * sides, the list in memory and the names parsed back from the file, because after a failed change
 * the two differ until a later save succeeds. The library reads its file on construction, so a
 * file must be seeded before that unless the test is about a change made meanwhile. The later
 * tests add a second writer: another library, a child process, a held lock or a file replaced
 * directly.
 */
#include "Persistence/PresetLibrary.h"

#include "Persistence/FileOperationError.h"
#include "Persistence/PresetCodingError.h"
#include "Persistence/PresetDocument.h"
#include "Persistence/PresetPersistenceError.h"
#include "Platform/AdvisoryFileLock.h"
#include "Support/FileSizeLimit.h"
#include "Support/ScopedDataHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Tessary;

namespace {

// Returns a marker instead of an empty array when the file can't be opened, so a missing file
// can't pass for an empty one in a comparison.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A failed ASSERT_TRUE leaves only this helper: the calling test is marked as failed but runs on.
// Opening for writing truncates an existing file and keeps its inode, which the test of a file
// rewritten in place depends on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives the path new content the way a writer does: a new file renamed over the old one.
void replaceFile(const QString &path, const QByteArray &bytes)
{
    // The bytes must be flushed before the rename, which happens when the QFile in writeFile goes
    // out of scope. After the rename the path names another inode, unlike after writeFile alone.
    writeFile(path + ".new", bytes);
    ASSERT_EQ(::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()), 0);
}

QStringList namesOf(const QList<PhotoPreset> &presets)
{
    QStringList names;
    for (const PhotoPreset &preset : presets)
        names.append(preset.name);
    return names;
}

// Keeps the order of the parsed presets, and QStringList compares element by element, so the
// checks that use this cover the order as well as the names.
QStringList namesInFile(const QString &path)
{
    return namesOf(PresetDocument::fromJson(readFile(path)).presets);
}

PresetPayload payloadWithBorder(double width)
{
    PresetPayload payload;
    payload.borderWidth = width;
    return payload;
}

// The real file operations with a count of writes and failures that tests can switch on.
struct RecordingFiles
{
    // Counts attempts: the number goes up before a failure is raised, so a write or move that
    // fails is included.
    int writes = 0;
    int moves = 0;
    bool failWrites = false;
    int moveError = 0; // returned instead of moving when not 0

    // The lambdas capture this, so the object must outlive the libraries built from the result and
    // must stay at its address. In return, a flag switched after a library was constructed takes
    // effect at its next write or move. Operations not replaced here, such as reading, remain the
    // standard ones.
    PresetLibrary::FileOperations operations()
    {
        PresetLibrary::FileOperations ops = PresetLibrary::FileOperations::standard();
        ops.writeFile = [this](const QString &path, const QByteArray &bytes) {
            ++writes;
            if (failWrites)
                throw FileOperationError(FileOperationError::Operation::write, path, "No space left on device");
            PresetLibrary::FileOperations::standard().writeFile(path, bytes);
        };
        ops.moveItem = [this](const QString &from, const QString &to) {
            ++moves;
            // Moves report failure by returning an errno value, with 0 for success, while writes
            // report it by throwing. The two switches imitate these two conventions.
            if (moveError != 0)
                return moveError;
            return PresetLibrary::FileOperations::standard().moveItem(from, to);
        };
        return ops;
    }
};

class PresetLibraryTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Gives the path only. The folder is made by writePresetFile or by the library's first change,
    // which lets a test check that constructing a library creates nothing.
    QString folder() const { return m_dir.filePath("Kelvra"); }
    QString filePath() const { return m_dir.filePath("Kelvra/presets.json"); }
    QUrl fileUrl() const { return QUrl::fromLocalFile(filePath()); }

    // Each call gives an independent library on the same file, sharing nothing but the disk and
    // the counters in m_files. A second one can therefore play the next start of the program or a
    // competing writer.
    std::unique_ptr<PresetLibrary> makeLibrary()
    {
        return std::make_unique<PresetLibrary>(fileUrl(), m_files.operations());
    }

    void writePresetFile(const QByteArray &bytes)
    {
        ASSERT_TRUE(QDir().mkpath(folder()));
        writeFile(filePath(), bytes);
    }

    // Presets go into the document in the order given, each with a new id. The fixed creation time
    // in 2023 makes a time stamped during the test strictly later, without waiting for the clock.
    // Version 2 is a format the library accepts, while the tests pass 3 for a file that is too
    // new.
    QByteArray fileWithPresets(const QStringList &names, qint64 version = 2)
    {
        QList<PhotoPreset> presets;
        const QDateTime created(QDate(2023, 1, 2), QTime(3, 4, 5), Qt::UTC);
        for (const QString &name : names)
            presets.append(PhotoPreset{QUuid::createUuid(), name, PresetPayload(), created, created});
        PresetDocument document(presets);
        document.schemaVersion = version;
        return document.toJson();
    }

    // Every item in the data folder, hidden ones included.
    QStringList folderEntries() const
    {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                        QDir::Name);
    }

    QTemporaryDir m_dir;
    // The libraries are locals of the test bodies and are destroyed before this member, so the
    // pointer captured by their file operations stays valid.
    RecordingFiles m_files;
};

TEST_F(PresetLibraryTest, WithoutAFileTheListIsEmptyAndNothingIsCreatedUntilTheFirstChange)
{
    auto library = makeLibrary();
    EXPECT_TRUE(library->presets().isEmpty());
    EXPECT_FALSE(library->loadErrorMessage().has_value());
    // Checks the folder and not just the file: reading must not create even the directory, so the
    // save below has to make both.
    EXPECT_FALSE(QFileInfo::exists(folder()));

    library->save("First", PresetPayload());
    EXPECT_EQ(namesInFile(filePath()), QStringList{"First"});
}

TEST_F(PresetLibraryTest, SavedPresetsAreReadBackByTheNextLibrary)
{
    // Declared outside the block so that it survives the first library, which is gone before the
    // second one reads the file. What comes back can then only have come from the disk.
    PhotoPreset saved;
    {
        auto library = makeLibrary();
        saved = library->save("  Summer \n", payloadWithBorder(80));
    }
    EXPECT_EQ(saved.name, "Summer");
    EXPECT_EQ(saved.createdAt, saved.modifiedAt);

    auto reread = makeLibrary();
    ASSERT_EQ(reread->presets().size(), 1);
    const PhotoPreset &back = reread->presets().front();
    EXPECT_EQ(back.id, saved.id);
    EXPECT_EQ(back.name, "Summer");
    EXPECT_EQ(back.payload, saved.payload);
    // The file keeps whole seconds.
    EXPECT_EQ(back.createdAt.toSecsSinceEpoch(), saved.createdAt.toSecsSinceEpoch());
    EXPECT_EQ(back.createdAt.time().msec(), 0);
}

class PresetLibraryBlankNameTest
    : public PresetLibraryTest
    , public ::testing::WithParamInterface<const char *>
{ };

// A refusal must come before anything is touched, so the list, the signal count, the write count
// and the bytes of the file are all compared. The rename needs the id of an existing preset,
// because with an unknown id the name isn't looked at.
TEST_P(PresetLibraryBlankNameTest, BlankNamesAreRefusedAndChangeNothing)
{
    writePresetFile(fileWithPresets({"Kept"}));
    const QByteArray before = readFile(filePath());
    auto library = makeLibrary();
    QSignalSpy changes(library.get(), &PresetLibrary::presetsChanged);
    const QString blank = QString::fromUtf8(GetParam());

    try {
        library->save(blank, PresetPayload());
        // Reached only if save returned normally. The try block replaces EXPECT_THROW here because
        // the value of the error is compared, not just its type.
        ADD_FAILURE() << "saved";
    } catch (const PresetPersistenceError &error) {
        EXPECT_EQ(error, PresetPersistenceError::invalidName());
    }
    EXPECT_THROW(library->rename(library->presets().front().id, blank), PresetPersistenceError);
    EXPECT_EQ(namesOf(library->presets()), QStringList{"Kept"});
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(m_files.writes, 0);
    EXPECT_EQ(readFile(filePath()), before);
}

// Besides ASCII blanks the values hold an em space, a no-break space and a line separator, so
// trimming has to recognise Unicode white space. They are UTF-8 and are decoded with fromUtf8 in
// the test.
INSTANTIATE_TEST_SUITE_P(Names, PresetLibraryBlankNameTest,
                         ::testing::Values("", "   ", "\t\n", "\u2003\u00A0", "\r\n \u2028"));

TEST_F(PresetLibraryTest, NamesAreTrimmedButNotMadeUnique)
{
    auto library = makeLibrary();
    const PhotoPreset older = library->save(" Summer", payloadWithBorder(10));
    const PhotoPreset newer = library->save("Summer ", payloadWithBorder(20));
    library->save("Inner  Spaces", PresetPayload());
    ASSERT_EQ(library->presets().size(), 3);
    EXPECT_EQ(namesOf(library->presets()), QStringList({"Inner  Spaces", "Summer", "Summer"}));
    // Both presets are called Summer after trimming, so only the ids can show that the one saved
    // first comes first.
    EXPECT_EQ(library->presets()[1].id, older.id);
    EXPECT_EQ(library->presets()[2].id, newer.id);
}

TEST_F(PresetLibraryTest, PresetsAreInNaturalOrderAfterReadingSavingAndRenaming)
{
    writePresetFile(fileWithPresets({"Preset 10", "preset 9", "Preset 2"}));
    auto library = makeLibrary();
    // Digits compare as numbers and case doesn't separate names: 2, 9, 10. A plain comparison by
    // character would give "Preset 10", "Preset 2", "preset 9".
    EXPECT_EQ(namesOf(library->presets()), QStringList({"Preset 2", "preset 9", "Preset 10"}));

    library->save("Preset 1", PresetPayload());
    EXPECT_EQ(namesOf(library->presets()), QStringList({"Preset 1", "Preset 2", "preset 9", "Preset 10"}));
    // The front preset is "Preset 1"; as "Preset 11" it must travel from the first place to the
    // last, so a rename has to sort again.
    library->rename(library->presets().front().id, "Preset 11");
    EXPECT_EQ(namesOf(library->presets()), QStringList({"Preset 2", "preset 9", "Preset 10", "Preset 11"}));
    EXPECT_EQ(namesInFile(filePath()), namesOf(library->presets()));
}

struct CopyNameCase
{
    // Becomes part of the test's name, so GoogleTest accepts only letters, digits and underscores
    // here.
    std::string name;
    QStringList existing;
    QString source;
    QString copy;
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// its type. Without it a failing parameter would be printed as raw bytes. The same holds for the
// other PrintTo functions below.
void PrintTo(const CopyNameCase &c, std::ostream *os)
{
    *os << c.name;
}

class PresetLibraryCopyNameTest
    : public PresetLibraryTest
    , public ::testing::WithParamInterface<CopyNameCase>
{ };

TEST_P(PresetLibraryCopyNameTest, DuplicatesTakeTheFirstFreeCopyName)
{
    const CopyNameCase &c = GetParam();
    writePresetFile(fileWithPresets(c.existing));
    auto library = makeLibrary();
    const auto source = std::find_if(library->presets().cbegin(), library->presets().cend(),
                                     [&](const PhotoPreset &preset) { return preset.name == c.source; });
    ASSERT_NE(source, library->presets().cend());
    // Copied out of the list, because duplicate() adds to that list and the iterator may not
    // survive it.
    const PhotoPreset original = *source;

    const std::optional<PhotoPreset> copy = library->duplicate(original.id);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->name, c.copy);
    EXPECT_NE(copy->id, original.id);
    EXPECT_EQ(copy->payload, original.payload);
    EXPECT_GT(copy->createdAt, original.createdAt);
    EXPECT_EQ(copy->createdAt, copy->modifiedAt);
    EXPECT_EQ(library->presets().size(), c.existing.size() + 1);
}

// The expected name is the first free one of "X Copy", "X Copy 2", "X Copy 3" and so on: with Copy
// and Copy 3 taken, the result is Copy 2. Case matters, so "summer copy" doesn't block "Summer
// Copy", and a copy of "Summer Copy" gets a second suffix. In the last case e plus U+0301 and the
// single U+00E9 are canonically equivalent, so the name counts as taken, yet the result keeps the
// spelling of its source.
INSTANTIATE_TEST_SUITE_P(
    Names, PresetLibraryCopyNameTest,
    ::testing::Values(CopyNameCase{"First", {"Summer"}, "Summer", "Summer Copy"},
                      CopyNameCase{"SecondCopy", {"Summer", "Summer Copy"}, "Summer", "Summer Copy 2"},
                      CopyNameCase{"ThirdCopy", {"Summer", "Summer Copy", "Summer Copy 2"}, "Summer", "Summer Copy 3"},
                      CopyNameCase{
                          "GapIsFilled", {"Summer", "Summer Copy", "Summer Copy 3"}, "Summer", "Summer Copy 2"},
                      CopyNameCase{"CaseCounts", {"Summer", "summer copy"}, "Summer", "Summer Copy"},
                      CopyNameCase{"CopyOfACopy", {"Summer", "Summer Copy"}, "Summer Copy", "Summer Copy Copy"},
                      CopyNameCase{"CanonicallyEquivalentIsTaken",
                                   {QString::fromUtf8("Cafe\u0301"), QString::fromUtf8("Caf\u00e9 Copy")},
                                   QString::fromUtf8("Cafe\u0301"),
                                   QString::fromUtf8("Cafe\u0301 Copy 2")}),
    [](const ::testing::TestParamInfo<CopyNameCase> &param) { return param.param.name; });

TEST_F(PresetLibraryTest, UnknownIdentifiers)
{
    writePresetFile(fileWithPresets({"A", "B"}));
    const QByteArray before = readFile(filePath());
    auto library = makeLibrary();
    QSignalSpy changes(library.get(), &PresetLibrary::presetsChanged);
    const QUuid unknown = QUuid::createUuid();

    library->rename(unknown, "   "); // not even the name is checked
    EXPECT_FALSE(library->duplicate(unknown).has_value());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(m_files.writes, 0);
    EXPECT_EQ(readFile(filePath()), before);

    // Deleting differs from the two calls above: it signals and writes once even though no preset
    // matches, and the names stay the same.
    library->deletePreset(unknown);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(m_files.writes, 1);
    EXPECT_EQ(namesInFile(filePath()), QStringList({"A", "B"}));
}

TEST_F(PresetLibraryTest, RenameKeepsTheCreationDateAndDeleteKeepsTheOrder)
{
    writePresetFile(fileWithPresets({"A", "B", "C"}));
    auto library = makeLibrary();
    const PhotoPreset b = library->presets()[1];

    // Giving a preset the name it already has still counts as a change, with one write and a new
    // modification time. Its place in the list stays the same, so index 1 finds it again.
    library->rename(b.id, "B");
    const PhotoPreset renamed = library->presets()[1];
    EXPECT_EQ(renamed.createdAt, b.createdAt);
    EXPECT_GT(renamed.modifiedAt, b.modifiedAt);
    EXPECT_EQ(m_files.writes, 1);

    library->deletePreset(b.id);
    EXPECT_EQ(namesOf(library->presets()), QStringList({"A", "C"}));
    EXPECT_EQ(namesInFile(filePath()), QStringList({"A", "C"}));
}

TEST_F(PresetLibraryTest, ANewerFileIsNeverWritten)
{
    writePresetFile(fileWithPresets({"From the future"}, 3));
    const QByteArray before = readFile(filePath());
    auto library = makeLibrary();
    const QString expected = "These presets were saved by a newer Kelvra format (version 3).\n\n"
                             "Update Kelvra before changing this preset library.";
    EXPECT_TRUE(library->presets().isEmpty());
    EXPECT_EQ(library->loadErrorMessage(), expected);

    for (const QString &name : {QString("New"), QString("")}) {
        try {
            library->save(name, PresetPayload());
            ADD_FAILURE() << "saved";
        } catch (const PresetPersistenceError &error) {
            EXPECT_EQ(error, PresetPersistenceError::unsupportedVersion(3)); // before the name check
        }
    }
    EXPECT_THROW(library->deletePreset(QUuid::createUuid()), PresetPersistenceError);
    EXPECT_THROW(library->persist(), PresetPersistenceError);
    // An unknown id leaves these two with nothing to write, so they return quietly, while the
    // calls above throw because they would have to write. The list of a refused file is empty, so
    // no id can match.
    library->rename(QUuid::createUuid(), "x");
    EXPECT_FALSE(library->duplicate(QUuid::createUuid()).has_value());

    EXPECT_TRUE(library->presets().isEmpty());
    EXPECT_EQ(library->loadErrorMessage(), expected);
    EXPECT_EQ(m_files.writes, 0);
    EXPECT_EQ(m_files.moves, 0);
    EXPECT_EQ(readFile(filePath()), before);
    // A lock file beside presets.json has no leading dot and would be listed here, so this also
    // shows that not even the lock was created.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{"presets.json"});
}

TEST_F(PresetLibraryTest, AFailedWriteKeepsTheChangeInTheListAndTheOldFileWhole)
{
    writePresetFile(fileWithPresets({"Old"}));
    const QByteArray before = readFile(filePath());
    auto library = makeLibrary();
    QSignalSpy changes(library.get(), &PresetLibrary::presetsChanged);

    m_files.failWrites = true;
    EXPECT_THROW(library->save("New", PresetPayload()), FileOperationError);
    // The exception doesn't undo the change: the new preset stays in the list and was signalled
    // once, while the file keeps its old bytes.
    EXPECT_EQ(namesOf(library->presets()), QStringList({"New", "Old"}));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(readFile(filePath()), before);

    m_files.failWrites = false;
    // A save stores the whole list, so this one also carries the earlier change to the file: New
    // arrives together with Newer.
    library->save("Newer", PresetPayload());
    EXPECT_EQ(namesInFile(filePath()), QStringList({"New", "Newer", "Old"}));
}

TEST_F(PresetLibraryTest, AFolderThatCannotBeMadeFailsTheChange)
{
    // A plain file in the way stops the folder from being made even for a user whom permissions
    // wouldn't stop.
    writeFile(m_dir.filePath("Kelvra"), "a plain file where the folder should be");
    auto library = makeLibrary();
    try {
        library->save("New", PresetPayload());
        ADD_FAILURE() << "saved";
    } catch (const FileOperationError &error) {
        EXPECT_EQ(error.operation(), FileOperationError::Operation::createFolder);
    }
    EXPECT_EQ(library->presets().size(), 1);
}

TEST_F(PresetLibraryTest, AnUnwritableNumberFailsTheChangeBeforeAnythingIsWritten)
{
    writePresetFile(fileWithPresets({"Old"}));
    auto library = makeLibrary();
    PresetPayload payload;
    // JSON has no way to write infinity, so encoding throws. This must happen before the write
    // operation is called, which is why the count stays at 0 and the old file is still whole.
    payload.captionColor.red = std::numeric_limits<double>::infinity();
    EXPECT_THROW(library->save("Broken", payload), PresetCodingError);
    EXPECT_EQ(m_files.writes, 0);
    EXPECT_EQ(namesInFile(filePath()), QStringList{"Old"});
}

TEST_F(PresetLibraryTest, AnUnreadableFileIsMovedAsideBeforeTheFirstWrite)
{
    const QByteArray damaged = "{\"presets\": [ {\"name\": \"half a preset\"";
    writePresetFile(damaged);
    // Occupies the first name the library would choose. The move to "presets (unreadable).json"
    // fails, and the one to "presets (unreadable) 2.json" succeeds, so one damaged file accounts
    // for two counted moves and the earlier file keeps its content.
    writeFile(m_dir.filePath("Kelvra/presets (unreadable).json"), "an earlier one");
    auto library = makeLibrary();
    EXPECT_TRUE(library->presets().isEmpty());
    EXPECT_EQ(library->loadErrorMessage(), "The data couldn’t be read because it isn’t in the correct format.");

    library->save("Fresh", PresetPayload());
    EXPECT_EQ(readFile(m_dir.filePath("Kelvra/presets (unreadable).json")), "an earlier one");
    EXPECT_EQ(readFile(m_dir.filePath("Kelvra/presets (unreadable) 2.json")), damaged);
    EXPECT_EQ(namesInFile(filePath()), QStringList{"Fresh"});

    // Only once: the next write replaces the library's own file.
    library->save("Second", PresetPayload());
    EXPECT_EQ(m_files.moves, 2); // one name taken, one claimed
    EXPECT_EQ(namesInFile(filePath()), QStringList({"Fresh", "Second"}));
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("Kelvra/presets (unreadable) 3.json")));
    // The state does not change for the library's lifetime.
    EXPECT_TRUE(library->loadErrorMessage().has_value());
}

TEST_F(PresetLibraryTest, IfTheUnreadableFileCannotBeMovedNothingIsWrittenOverIt)
{
    writePresetFile("not json at all");
    auto library = makeLibrary();
    // Can be set after construction because an unreadable file is moved only at the first change,
    // not when it is read. EACCES doesn't mean that the name is taken, so the library gives up
    // instead of trying the next number.
    m_files.moveError = EACCES;

    try {
        library->save("Fresh", PresetPayload());
        ADD_FAILURE() << "saved";
    } catch (const FileOperationError &error) {
        EXPECT_EQ(error.operation(), FileOperationError::Operation::move);
        // The error names the destination of the move, not the file being moved.
        EXPECT_EQ(error.target(), m_dir.filePath("Kelvra/presets (unreadable).json"));
    }
    EXPECT_EQ(namesOf(library->presets()), QStringList{"Fresh"});
    EXPECT_EQ(m_files.writes, 0);
    EXPECT_EQ(readFile(filePath()), "not json at all");

    // Once the move works, the next change is written with the earlier one.
    m_files.moveError = 0;
    library->save("Later", PresetPayload());
    EXPECT_EQ(readFile(m_dir.filePath("Kelvra/presets (unreadable).json")), "not json at all");
    EXPECT_EQ(namesInFile(filePath()), QStringList({"Fresh", "Later"}));
}

TEST_F(PresetLibraryTest, AFileThatCannotBeReadIsReportedWithItsError)
{
    writePresetFile(fileWithPresets({"A"}));
    PresetLibrary::FileOperations ops = m_files.operations();
    // Replaces only reading, on top of the recording operations. The library is then built
    // directly, since makeLibrary() always uses the fixture's own set.
    ops.readFile = [](const QString &path) -> QByteArray {
        throw FileOperationError(FileOperationError::Operation::read, path, "Permission denied");
    };
    PresetLibrary library(fileUrl(), ops);
    EXPECT_TRUE(library.presets().isEmpty());
    EXPECT_EQ(library.loadErrorMessage(), "The file “presets.json” couldn’t be opened (Permission denied).");
}

TEST_F(PresetLibraryTest, HoldersOfTheOneLibrarySeeEachOthersChanges)
{
    // Every main window holds the process's one library.
    auto shared = std::shared_ptr<PresetLibrary>(makeLibrary());
    const std::shared_ptr<PresetLibrary> firstWindow = shared;
    const std::shared_ptr<PresetLibrary> secondWindow = shared;
    QSignalSpy seenBySecond(secondWindow.get(), &PresetLibrary::presetsChanged);
    QSignalSpy seenByFirst(firstWindow.get(), &PresetLibrary::presetsChanged);

    firstWindow->save("From the first window", PresetPayload());
    secondWindow->save("From the second window", PresetPayload());

    EXPECT_EQ(seenBySecond.count(), 2);
    EXPECT_EQ(seenByFirst.count(), 2);
    // The signal's first argument is the complete list, so its last emission must show both names
    // and not just the newest preset.
    EXPECT_EQ(namesOf(seenBySecond.last().at(0).value<QList<PhotoPreset>>()),
              QStringList({"From the first window", "From the second window"}));
    EXPECT_EQ(namesInFile(filePath()), QStringList({"From the first window", "From the second window"}));
}

// A volume that fills up: the process may write no file past a size limit, so the new file cannot
// be written whole. Small files stay in the file layer's buffer until the file is committed.
struct FullVolumeCase
{
    std::string name;
    // Decides how large the file is, and with it whether the limit is met while bytes are written
    // or only when the buffer is flushed. Both must end in the same error and leave the same
    // files.
    int presetsBefore;
};

void PrintTo(const FullVolumeCase &c, std::ostream *os)
{
    *os << c.name;
}

class PresetLibraryFullVolumeTest
    : public PresetLibraryTest
    , public ::testing::WithParamInterface<FullVolumeCase>
{ };

TEST_P(PresetLibraryFullVolumeTest, ASaveThatDoesNotFitFailsAndKeepsTheOldFileByteForByte)
{
    QStringList names;
    // Counting up yields the names in the library's natural order, "Preset 2" before "Preset 10",
    // so this list can be compared with a loaded one without sorting.
    for (int i = 1; i <= GetParam().presetsBefore; ++i)
        names.append(QString("Preset %1").arg(i));
    writePresetFile(fileWithPresets(names));
    const QByteArray before = readFile(filePath());
    auto library = makeLibrary();

    {
        // Room for the old content and 64 bytes more. Another preset needs more than that, since
        // its id alone takes about 36 characters before dates, name and payload. The block ends
        // the limit before the later save, which has to succeed.
        const Tessary::Test::ScopedFileSizeLimit limit(before.size() + 64);
        ASSERT_TRUE(limit.isActive());
        try {
            library->save("Does not fit", PresetPayload());
            ADD_FAILURE() << "saved";
        } catch (const FileOperationError &error) {
            EXPECT_EQ(error.operation(), FileOperationError::Operation::write);
            EXPECT_EQ(error.reason(), FileOperationError::reasonForErrno(EFBIG));
        }
    }
    EXPECT_EQ(readFile(filePath()), before);
    // The lock file may stay after a save, but a partly written copy may not. Such a copy would be
    // hidden, and folderEntries() lists hidden items too.
    EXPECT_EQ(folderEntries(), QStringList({"presets.json", "presets.json.lock"}));
    EXPECT_TRUE(namesOf(library->presets()).contains("Does not fit"));
    // A fresh library knows only the disk, so it shows the old names, while the first one still
    // holds the change that wasn't stored.
    EXPECT_EQ(namesOf(makeLibrary()->presets()), names);

    // With room again the next save stores the earlier change too.
    library->save("Fits", PresetPayload());
    const QStringList stored = namesInFile(filePath());
    EXPECT_EQ(stored, namesOf(library->presets()));
    // The two extra names are "Does not fit" and "Fits": 20 presets before give 22 now.
    EXPECT_EQ(stored.size(), names.size() + 2);
    EXPECT_TRUE(stored.contains("Does not fit"));
}

INSTANTIATE_TEST_SUITE_P(Files, PresetLibraryFullVolumeTest,
                         ::testing::Values(FullVolumeCase{"SmallerThanTheWriteBuffer", 1},
                                           FullVolumeCase{"LargerThanTheWriteBuffer", 20}),
                         [](const ::testing::TestParamInfo<FullVolumeCase> &param) { return param.param.name; });

// Something other than a file in the preset file's place.
struct NonFileCase
{
    std::string name;
    // Puts the item at the path and returns whether that worked, so a failed setup stops the test
    // before the library is built.
    std::function<bool(const QString &path)> make;
    int error; // the reason named in the message
    // Asked of the item after it was moved aside, to show that the item itself was moved and not
    // what it leads to. QFileInfo::exists also has a static overload, and the type of this field
    // selects the const member.
    bool (QFileInfo::*kind)() const;
};

void PrintTo(const NonFileCase &c, std::ostream *os)
{
    *os << c.name;
}

class PresetLibraryNonFileTest
    : public PresetLibraryTest
    , public ::testing::WithParamInterface<NonFileCase>
{ };

TEST_P(PresetLibraryNonFileTest, IsUnreadableAndMovedAsideBeforeTheFirstWrite)
{
    const NonFileCase &c = GetParam();
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(c.make(filePath()));

    auto library = makeLibrary();
    EXPECT_TRUE(library->presets().isEmpty());
    EXPECT_EQ(library->loadErrorMessage(),
              "The file “presets.json” couldn’t be opened (" + FileOperationError::reasonForErrno(c.error) + ").");

    library->save("Fresh", PresetPayload());
    EXPECT_EQ(namesInFile(filePath()), QStringList{"Fresh"});
    EXPECT_TRUE((QFileInfo(m_dir.filePath("Kelvra/presets (unreadable).json")).*c.kind)());
}

// The folder has content, so it must be moved whole and can't simply be removed. The dangling link
// has to be recognised as a link, since its target doesn't exist. For the pipe, a plain blocking
// open for reading would wait for a writer and hang the test, so the library has to report it
// without waiting.
INSTANTIATE_TEST_SUITE_P(
    Items, PresetLibraryNonFileTest,
    ::testing::Values(NonFileCase{"Folder", [](const QString &path) { return QDir().mkpath(path + "/inside"); }, EISDIR,
                                  &QFileInfo::isDir},
                      NonFileCase{"DanglingLink", [](const QString &path) { return QFile::link(path + ".gone", path); },
                                  ENOENT, &QFileInfo::isSymLink},
                      NonFileCase{
                          "NamedPipe",
                          [](const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
                          EINVAL, &QFileInfo::exists}),
    [](const ::testing::TestParamInfo<NonFileCase> &param) { return param.param.name; });

TEST_F(PresetLibraryTest, ALinkToAPresetFileIsReadAndStaysALink)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    writeFile(m_dir.filePath("elsewhere.json"), fileWithPresets({"Linked"}));
    ASSERT_TRUE(QFile::link(m_dir.filePath("elsewhere.json"), filePath()));

    auto library = makeLibrary();
    EXPECT_EQ(namesOf(library->presets()), QStringList{"Linked"});
    library->save("Added", PresetPayload());
    // Renaming a new file over this path would replace the link and leave elsewhere.json with its
    // old content. The write has to go to the file the link names.
    EXPECT_TRUE(QFileInfo(filePath()).isSymLink());
    EXPECT_EQ(namesInFile(m_dir.filePath("elsewhere.json")), QStringList({"Added", "Linked"}));
}

TEST_F(PresetLibraryTest, AWriteRemovesTheHiddenCopiesThatKilledWritesLeftAndNothingElse)
{
    writePresetFile(fileWithPresets({"Kept"}));
    // Names a save may clean up: a dot, the file's name, a dash, twelve lowercase hexadecimal
    // digits and ".tmp".
    const QStringList stale{".presets.json-0123456789ab.tmp", ".presets.json-9f9f9f9f9f9f.tmp"};
    // Matches the same pattern as the stale names; only the lock taken on it below keeps it from
    // being removed.
    const QString held = ".presets.json-cccccccccccc.tmp";
    // Near misses that must stay: without the digits, without the leading dot, with capital
    // digits, with a further suffix, and with the lock file's name in place of the preset file's.
    // The last two are the lock file itself and an unrelated file.
    const QStringList kept{
        ".presets.json.tmp",
        "presets.json-0123456789ab.tmp",
        ".presets.json-0123456789AB.tmp",
        ".presets.json-0123456789ab.tmp.part",
        ".presets.json.lock-0123456789ab.tmp",
        "presets.json.lock",
        "My presets.json",
    };
    for (const QString &name : stale + kept)
        writeFile(QDir(folder()).filePath(name), "x");
    // Another process still writing the file holds its hidden copy's lock.
    const int holder = ::open(QFile::encodeName(QDir(folder()).filePath(held)).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    ASSERT_GE(holder, 0);
    // A flock lock belongs to the open file description, so it conflicts with one taken through
    // another open of the file even in the same process. That lets this test play the other
    // process without a fork.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    auto library = makeLibrary();
    // The 2 stands for the held copy and presets.json: 2 stale, 7 kept and 2 more make 11 entries.
    EXPECT_EQ(folderEntries().size(), stale.size() + kept.size() + 2) << "reading removes nothing";
    // The descriptor must stay open until this save is over, since closing it releases the lock
    // and the held copy would then look as stale as the others.
    library->save("Added", PresetPayload());
    ::close(holder);

    // The lock file is already among the kept names, so only two are added. folderEntries()
    // returns its names sorted, so the expected list has to be sorted too.
    QStringList expected = kept + QStringList{held, "presets.json"};
    expected.sort();
    EXPECT_EQ(folderEntries(), expected);
    EXPECT_EQ(namesInFile(filePath()), QStringList({"Added", "Kept"}));
    EXPECT_EQ(readFile(QDir(folder()).filePath("My presets.json")), "x");
}

TEST_F(PresetLibraryTest, HiddenCopiesAreRemovedBesideTheFileALinkNames)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString elsewhere = m_dir.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    writeFile(QDir(elsewhere).filePath("mine.json"), fileWithPresets({"Linked"}));
    ASSERT_TRUE(QFile::link(QDir(elsewhere).filePath("mine.json"), filePath()));
    // Hidden copies are named after the file that is really written, here mine.json. The one on
    // the next line carries the link's name and doesn't belong to that file, so it must stay.
    writeFile(QDir(elsewhere).filePath(".mine.json-0123456789ab.tmp"), "x");
    writeFile(QDir(elsewhere).filePath(".presets.json-0123456789ab.tmp"), "x");

    makeLibrary()->save("Added", PresetPayload());
    // The exact list also shows that no lock file is made in the folder of the link's target.
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden),
              QStringList({".presets.json-0123456789ab.tmp", "mine.json"}));
}

TEST_F(PresetLibraryTest, TwoLibrariesOnOneFileApplyEachChangeToWhatIsOnDisk)
{
    writePresetFile(fileWithPresets({"Shared"}));
    auto first = makeLibrary();
    auto second = makeLibrary();
    const PhotoPreset shared = first->presets().front();

    const PhotoPreset fromFirst = first->save("From the first", PresetPayload());
    // This library was built before the first one saved, so its list lacks that preset. It has to
    // read the file again and apply its change to that; writing its own list would drop "From the
    // first".
    const PhotoPreset fromSecond = second->save("From the second", PresetPayload());
    const QStringList all{"From the first", "From the second", "Shared"};
    EXPECT_EQ(namesInFile(filePath()), all);
    EXPECT_EQ(namesOf(second->presets()), all);

    first->deletePreset(shared.id);
    EXPECT_EQ(namesInFile(filePath()), QStringList({"From the first", "From the second"}));
    EXPECT_EQ(namesOf(first->presets()), QStringList({"From the first", "From the second"}));

    // Renaming what the other one deleted renames nothing.
    second->rename(shared.id, "Renamed");
    EXPECT_EQ(namesInFile(filePath()), QStringList({"From the first", "From the second"}));
    EXPECT_EQ(namesOf(second->presets()), QStringList({"From the first", "From the second"}));

    second->duplicate(fromSecond.id);
    // The copy just made by the second library isn't in this one's list yet. The rename has to
    // bring it in while it changes the other preset.
    first->rename(fromSecond.id, "Renamed by the first");
    const QStringList last{"From the first", "From the second Copy", "Renamed by the first"};
    EXPECT_EQ(namesInFile(filePath()), last);
    EXPECT_EQ(namesOf(first->presets()), last);
    EXPECT_EQ(namesOf(makeLibrary()->presets()), last);
    EXPECT_EQ(first->presets().front().id, fromFirst.id);
}

TEST_F(PresetLibraryTest, APresetSavedByAnotherProcessSurvivesTheNextSave)
{
    auto library = makeLibrary();
    library->save("From this process", PresetPayload());

    // The child inherits a copy of this process's memory, so it builds its own library from the
    // file. The parent's library learns of the child's preset only through the disk.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The exit code tells the parent what happened: 0 if the child saved and sees both
        // presets, 2 if it saved but sees another number, 1 if an exception was thrown. The child
        // leaves through _exit(), because returning would run the fixture's cleanup, delete the
        // folder under the parent and continue with the remaining tests.
        int status = 1;
        try {
            PresetLibrary other(fileUrl());
            other.save("From the other process", PresetPayload());
            status = other.presets().size() == 2 ? 0 : 2;
        } catch (...) { }
        ::_exit(status);
    }
    int status = 0;
    // Waits for the child to end, so its preset is certainly in the file before the next save
    // here.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    library->save("Again from this process", PresetPayload());
    const QStringList all{"Again from this process", "From the other process", "From this process"};
    EXPECT_EQ(namesInFile(filePath()), all);
    EXPECT_EQ(namesOf(library->presets()), all);
}

TEST_F(PresetLibraryTest, AnObserverMayChangeTheLibraryWhenAMergeIsShown)
{
    auto library = makeLibrary();
    auto other = makeLibrary();
    library->save("Mine", PresetPayload());
    other->save("Theirs", PresetPayload());

    // The merged list is shown once the lock is free again, so a window reacting to it can save.
    bool reacted = false;
    QString failure;
    // Runs directly inside the save that emits the signal, so the save in here is nested in the
    // outer one. It would fail if the lock were still held at that point.
    QObject::connect(library.get(), &PresetLibrary::presetsChanged, [&](const QList<PhotoPreset> &presets) {
        // Passes over lists that don't yet show the merge. The flag is set before the nested save,
        // because that save signals again and would otherwise call itself without end.
        if (reacted || !namesOf(presets).contains("Theirs"))
            return;
        reacted = true;
        try {
            library->save("Reaction", PresetPayload());
        } catch (const std::exception &error) {
            // An exception must not pass through Qt's signal delivery, so its text is kept and
            // checked after the outer save has returned.
            failure = QString::fromUtf8(error.what());
        }
    });
    library->save("Mine too", PresetPayload());
    EXPECT_TRUE(reacted);
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(namesInFile(filePath()), QStringList({"Mine", "Mine too", "Reaction", "Theirs"}));
}

TEST_F(PresetLibraryTest, WhileAnotherWriterHoldsTheLockAChangeFailsAndReachesTheFileLater)
{
    writePresetFile(fileWithPresets({"Old"}));
    const QByteArray before = readFile(filePath());
    auto library = makeLibrary();
    {
        // Takes the library's lock from outside, with no retries and no wait. The end of the block
        // releases it, which the save after it needs.
        const AdvisoryFileLock other(filePath() + ".lock", AdvisoryFileLock::Retry{0, std::chrono::milliseconds(0)});
        ASSERT_TRUE(other.isLocked());
        try {
            library->save("Waiting", PresetPayload());
            ADD_FAILURE() << "saved";
        } catch (const FileOperationError &error) {
            EXPECT_EQ(error.operation(), FileOperationError::Operation::write);
            EXPECT_EQ(error.reason(), FileOperationError::reasonForErrno(EWOULDBLOCK));
        }
        EXPECT_EQ(m_files.writes, 0);
        EXPECT_EQ(readFile(filePath()), before);
        // A busy lock is treated like a failed write: the change stays in the list and reaches the
        // file with the next save that gets the lock.
        EXPECT_EQ(namesOf(library->presets()), QStringList({"Old", "Waiting"}));
    }
    library->save("After", PresetPayload());
    EXPECT_EQ(namesInFile(filePath()), QStringList({"After", "Old", "Waiting"}));
}

TEST_F(PresetLibraryTest, AFileOfANewerVersionWrittenMeanwhileIsNeverReplaced)
{
    writePresetFile(fileWithPresets({"Old"}));
    auto library = makeLibrary();
    QSignalSpy messages(library.get(), &PresetLibrary::loadErrorMessageChanged);
    // Rewritten in place: the same inode, another size and modification time.
    const QByteArray newer = fileWithPresets({"From the future", "And more"}, 3);
    writeFile(filePath(), newer);

    try {
        library->save("New", PresetPayload());
        ADD_FAILURE() << "saved";
    } catch (const PresetPersistenceError &error) {
        EXPECT_EQ(error, PresetPersistenceError::unsupportedVersion(3));
    }
    // Even the preset read earlier is dropped from the list, along with the new one, so the
    // library ends up as if it had met the newer file at the start.
    EXPECT_TRUE(library->presets().isEmpty());
    const QString expected = "These presets were saved by a newer Kelvra format (version 3).\n\n"
                             "Update Kelvra before changing this preset library.";
    EXPECT_EQ(library->loadErrorMessage(), expected);
    // The message changed once, from none to the version text. The refusal lasts, as the two calls
    // below show.
    EXPECT_EQ(messages.count(), 1);
    EXPECT_THROW(library->deletePreset(QUuid::createUuid()), PresetPersistenceError);
    EXPECT_THROW(library->save("Again", PresetPayload()), PresetPersistenceError);
    EXPECT_EQ(m_files.writes, 0);
    EXPECT_EQ(readFile(filePath()), newer);
}

TEST_F(PresetLibraryTest, AFileThatBecameUnreadableMeanwhileIsMovedAsideAndTheChangeGoesToTheListLastRead)
{
    writePresetFile(fileWithPresets({"Old"}));
    auto library = makeLibrary();
    replaceFile(filePath(), "{\"presets\": [");

    library->save("New", PresetPayload());
    EXPECT_EQ(readFile(m_dir.filePath("Kelvra/presets (unreadable).json")), "{\"presets\": [");
    // Old comes from the list read before the damage, so it is written back with the new preset. A
    // library that meets a damaged file at the start has no such list and begins empty.
    EXPECT_EQ(namesInFile(filePath()), QStringList({"New", "Old"}));
    EXPECT_EQ(namesOf(library->presets()), QStringList({"New", "Old"}));
    // The damage was met during a change and is already dealt with, so no load error is set,
    // unlike when the file is unreadable at construction.
    EXPECT_FALSE(library->loadErrorMessage().has_value());
}

TEST_F(PresetLibraryTest, AFileThatDoesNotChangeIsNotReadAgain)
{
    writePresetFile(fileWithPresets({"Old"}));
    int reads = 0;
    PresetLibrary::FileOperations ops = m_files.operations();
    ops.readFile = [&reads](const QString &path) {
        ++reads;
        return PresetLibrary::FileOperations::standard().readFile(path);
    };
    PresetLibrary library(fileUrl(), ops);
    library.save("One", PresetPayload());
    library.save("Two", PresetPayload());
    // The one read took place at construction. Neither save read the file again, although the
    // first one had changed it, so the library recognises its own writes.
    EXPECT_EQ(reads, 1);

    // The rename gives the path a different file, which the next save must notice and read.
    replaceFile(filePath(), fileWithPresets({"Written elsewhere"}));
    library.save("Three", PresetPayload());
    EXPECT_EQ(reads, 2);
    // One and Two are gone because they had been stored in the file that was replaced. The change
    // is added to what is on disk now, and presets that were already saved aren't merged back in.
    EXPECT_EQ(namesOf(library.presets()), QStringList({"Three", "Written elsewhere"}));
}

TEST(PresetLibraryDefaultFileTest, TheDefaultFileIsInTheDataFolderAndALegacyFolderCarriesOver)
{
    // Must exist before the library, whose default constructor looks up the data folder, and must
    // outlive it so that the lookup stays inside the temporary place.
    Tessary::Test::ScopedDataHome home;
    ASSERT_TRUE(QDir().mkpath(home.path("Tessary")));
    const PhotoPreset preset{QUuid::createUuid(), "Carried over", PresetPayload(),
                             QDateTime(QDate(2022, 6, 1), QTime(9, 0), Qt::UTC),
                             QDateTime(QDate(2022, 6, 1), QTime(9, 0), Qt::UTC)};
    writeFile(home.path("Tessary/presets.json"), PresetDocument({preset}).toJson());

    PresetLibrary library;
    EXPECT_EQ(library.fileURL(), QUrl::fromLocalFile(home.path("Kelvra/presets.json")));
    // Compares whole presets, times included. This works because the times are whole seconds in
    // UTC, which the file can hold without loss.
    EXPECT_EQ(library.presets(), QList<PhotoPreset>{preset});
    // The old folder must be gone, so its content was moved and not copied.
    EXPECT_FALSE(QFileInfo::exists(home.path("Tessary")));
}

} // namespace
