#pragma once

#include <QList>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

namespace Tessary {

// The bookkeeper of folder and file access for one window: it starts access to the import roots
// and remembers which of them are folders (exports beside the sources may be written there),
// holds the access to the chosen export folder, asks the user through a caller-supplied prompt
// for source folders that no writable folder covers, and stops what it started.
//
// Items are compared by the path of their standardized file URL ("." and ".." resolved
// lexically, no trailing slash). Main thread only; not observable. Destroying the broker stops
// nothing: its owner calls stopAllAccess() first.
class SandboxAccessBroker
{
public:
    // The result of ensureSourceFolderAccess().
    class SourceAccessOutcome
    {
    public:
        enum class Kind {
            // The folder the user chose does not contain folder(), the source folder asked for.
            outsideScope,
            // Access to folder(), the folder the user chose (standardized), could not be started.
            accessDenied,
            // Every source folder lies inside a writable folder.
            granted,
            // The user cancelled a request.
            cancelled,
        };

        static SourceAccessOutcome outsideScope(QUrl sourceFolder) { return {Kind::outsideScope, sourceFolder}; }
        static SourceAccessOutcome accessDenied(QUrl folder) { return {Kind::accessDenied, folder}; }
        static SourceAccessOutcome granted() { return {Kind::granted, {}}; }
        static SourceAccessOutcome cancelled() { return {Kind::cancelled, {}}; }

        Kind kind() const { return m_kind; }
        // The folder named by outsideScope and accessDenied; empty for the other two.
        const QUrl &folder() const { return m_folder; }

        bool operator==(const SourceAccessOutcome &other) const = default;

    private:
        SourceAccessOutcome(Kind kind, QUrl folder)
            : m_kind(kind)
            , m_folder(std::move(folder))
        { }

        Kind m_kind;
        QUrl m_folder;
    };

    // Starts access to a granted item; true when access was started.
    using StartAccess = std::function<bool(const QUrl &)>;
    // Stops access started before.
    using StopAccess = std::function<void(const QUrl &)>;
    // True when the URL names an existing folder (links followed).
    using IsDirectory = std::function<bool(const QUrl &)>;
    // Asks the user to grant `sourceFolder`, at `position` (from 0) among `count` source folders;
    // returns the chosen folder, or nullopt when the user cancels. May run a modal dialog.
    using RequestGrant
        = std::function<std::optional<QUrl>(const QUrl &sourceFolder, qsizetype position, qsizetype count)>;

    // Defaults: SecurityScopedAccess::start and ::stop, and a folder test on the URL's path.
    explicit SandboxAccessBroker(StartAccess startAccess = defaultStartAccess(),
                                 StopAccess stopAccess = defaultStopAccess(),
                                 IsDirectory isDirectory = defaultIsDirectory());
    SandboxAccessBroker(const SandboxAccessBroker &) = delete;
    SandboxAccessBroker &operator=(const SandboxAccessBroker &) = delete;

    // Starts and records access to import roots, each once; a root whose start fails is used
    // without recorded access. Roots that are folders become writable source folders.
    void retainAccess(const QList<QUrl> &urls);

    // Holds the access to a newly chosen export folder, stopping the one held before (also when
    // it is the same folder). Stored as given; none when the start fails.
    void retainDestination(const QUrl &url);

    // Whether some writable source folder contains `folder`.
    bool hasWriteAccess(const QUrl &folder) const;

    // Makes sure every parent folder of the photos lies inside a writable folder, asking the user
    // through `requestGrant` for each one that does not, in natural path order. Grants made
    // before a non-granted result stay recorded.
    SourceAccessOutcome ensureSourceFolderAccess(const QList<QUrl> &photoURLs, const RequestGrant &requestGrant);

    // Stops the access to all import roots and granted folders; the export folder's is kept.
    void stopSourceAccess();

    // Stops all access, the export folder's included.
    void stopAllAccess();

    // The containment rule: `inner` is `outer` itself or lies below it. A folder whose name only
    // begins like `outer` is not contained. The file-system root contains everything.
    static bool folder(const QUrl &outer, const QUrl &inner);

    // The records, for the owner's checks: every started import root and granted folder in the
    // order started; the writable folders among them; the held export folder.
    const QList<QUrl> &accessedRoots() const { return m_accessedRoots; }
    const QList<QUrl> &writableSourceFolders() const { return m_writableSourceFolders; }
    const std::optional<QUrl> &accessedDestination() const { return m_accessedDestination; }

    static StartAccess defaultStartAccess();
    static StopAccess defaultStopAccess();
    static IsDirectory defaultIsDirectory();

private:
    bool isAccessedRoot(const QString &path) const;
    bool isWritableSourceFolder(const QString &path) const;

    const StartAccess m_startAccess;
    const StopAccess m_stopAccess;
    const IsDirectory m_isDirectory;
    QList<QUrl> m_accessedRoots;
    QList<QUrl> m_writableSourceFolders;
    std::optional<QUrl> m_accessedDestination;
};

} // namespace Tessary
