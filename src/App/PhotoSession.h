#pragma once

#include "App/ImportOutcome.h"
#include "Batch/BatchImportResult.h"
#include "Batch/BatchImportScan.h"
#include "Models/ImportedPhoto.h"
#include "Models/RecipeScope.h"
#include "Models/RenderRecipe.h"
#include "Platform/TaskResult.h"
#include "Platform/WorkerPool.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace Tessary {

struct PresetPayload;
class SandboxAccessBroker;

// The state behind a window's photo list: the imported photos, the selection, the photos left out
// of exports, the batch recipe and the photos' own recipes, the recipe scope, and whether an
// import runs. It also runs imports. It shows nothing and never fails: import problems come back
// as failure rows of the ImportOutcome.
//
// A photo's identity is its file URL: the selection, the exclusions and the keys of photoRecipes
// are URLs compared as they stand (only an import's duplicate test standardizes them).
//
// Observable: every field has a change signal carrying the new value. A write through a setter of
// a value equal to the current one emits nothing; a change made in place to a collection
// (appending, sorting, inserting, removing, emptying, writing one map entry) always emits, even
// when nothing changed; the photo list has no equality and emits on every write. The derived
// values (selectedPhoto, includedPhotos, activeRecipe) emit whenever one of their inputs emits.
//
// GUI thread only. Imports run their scan and load on the session's WorkerPool and hand plain
// values back; a session destroyed meanwhile drops them.
class PhotoSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Tessary::ImportedPhoto> photos READ photos NOTIFY photosChanged)
    Q_PROPERTY(
        std::optional<QUrl> selectedPhotoID READ selectedPhotoID WRITE setSelectedPhotoID NOTIFY selectedPhotoIDChanged)
    Q_PROPERTY(QSet<QUrl> excludedPhotoIDs READ excludedPhotoIDs NOTIFY excludedPhotoIDsChanged)
    Q_PROPERTY(Tessary::RenderRecipe batchRecipe READ batchRecipe NOTIFY batchRecipeChanged)
    Q_PROPERTY(QHash<QUrl, Tessary::RenderRecipe> photoRecipes READ photoRecipes NOTIFY photoRecipesChanged)
    Q_PROPERTY(Tessary::RecipeScope recipeScope READ recipeScope WRITE setScope NOTIFY recipeScopeChanged)
    Q_PROPERTY(bool isImporting READ isImporting NOTIFY isImportingChanged)
    Q_PROPERTY(std::optional<Tessary::ImportedPhoto> selectedPhoto READ selectedPhoto NOTIFY selectedPhotoChanged)
    Q_PROPERTY(QList<Tessary::ImportedPhoto> includedPhotos READ includedPhotos NOTIFY includedPhotosChanged)
    Q_PROPERTY(Tessary::RenderRecipe activeRecipe READ activeRecipe WRITE applyRecipe NOTIFY activeRecipeChanged)

public:
    // Finds the files under the import roots (BatchImportScan's contract). Runs off the GUI
    // thread; must not throw (what it throws counts as an empty scan). `stopToken` is asked to
    // stop when the session goes (its window closed, the application quitting): the scan should
    // then end soon; what it returns is dropped.
    using ScanOperation = std::function<BatchImportScan(const QList<QUrl> &roots, std::stop_token stopToken)>;
    // Loads the files into photos and failure rows; blocks its caller, which is off the GUI
    // thread. Must not throw (what it throws counts as an empty result). `stopToken` as for the
    // scan: the load should then start no further file.
    using LoadOperation = std::function<BatchImportResult(const QList<QUrl> &urls, std::stop_token stopToken)>;

    // The real operations: BatchImporter::scan, and BatchImporter::load with at most 4 loads at
    // once (the photos and the failures each in natural file-name order), both stopping early
    // when asked.
    static BatchImportScan defaultScan(const QList<QUrl> &roots, std::stop_token stopToken);
    static BatchImportResult defaultLoad(const QList<QUrl> &urls, std::stop_token stopToken);
    static constexpr int maximumConcurrentLoads = 4;

    // `accessBroker` must outlive the session; its owner (the window) stops all access itself.
    explicit PhotoSession(SandboxAccessBroker &accessBroker, ScanOperation scan = &defaultScan,
                          LoadOperation load = &defaultLoad, QObject *parent = nullptr);
    // Stops no access and waits for nothing: a running import is asked to stop (its scan and
    // load get a stop request) and its results are dropped.
    ~PhotoSession() override;

    PhotoSession(const PhotoSession &) = delete;
    PhotoSession &operator=(const PhotoSession &) = delete;

    // In natural file-name order after every import.
    const QList<ImportedPhoto> &photos() const { return m_photos; }
    const std::optional<QUrl> &selectedPhotoID() const { return m_selectedPhotoID; }
    const QSet<QUrl> &excludedPhotoIDs() const { return m_excludedPhotoIDs; }
    const RenderRecipe &batchRecipe() const { return m_batchRecipe; }
    const QHash<QUrl, RenderRecipe> &photoRecipes() const { return m_photoRecipes; }
    RecipeScope recipeScope() const { return m_recipeScope; }
    // True from the start of an accepted import to its end.
    bool isImporting() const { return m_isImporting; }
    // The window reaches the folder-access bookkeeping through the session.
    SandboxAccessBroker &accessBroker() const { return m_accessBroker; }

    // The first photo whose URL is the selected one; none when nothing is selected or no photo
    // has that URL.
    std::optional<ImportedPhoto> selectedPhoto() const;
    // The photos not excluded, in list order: what an export takes.
    QList<ImportedPhoto> includedPhotos() const;
    // RenderRecipe::resolve of the scope, the selection, the batch recipe and the photos' recipes.
    RenderRecipe activeRecipe() const;

    // The sidebar's selection, any URL or none; emits only on a change.
    void setSelectedPhotoID(const std::optional<QUrl> &photoID);

    // Stores an edit of the active recipe: as the selected photo's own recipe in the selected
    // scope with a photo selected (always emits), else as the batch recipe (emits on a change).
    void applyRecipe(const RenderRecipe &recipe);

    // Changes the scope. Switching to selected with a photo selected that has no recipe of its
    // own first gives it a copy of the batch recipe; switching to batch keeps the photos' recipes.
    void setScope(RecipeScope scope);

    // Excludes an included URL or includes an excluded one; any URL is recorded as given.
    void toggleIncluded(const QUrl &photoID);

    // Removes the selected photo, its recipe and its exclusion, and selects the photo that took
    // its place (the new last one when it was last; none when the list is empty). Does nothing
    // when nothing is selected or no photo has the selected URL.
    void removeSelected();

    // Empties the list, the photos' recipes and the exclusions, selects none, and ends the access
    // to the import roots and granted source folders. Keeps the batch recipe, the scope and the
    // export folder's access. A running import is not cancelled: its photos join the empty list.
    void clearAll();

    // Imports files and folders (as chosen in a dialog or dropped). The future finishes on the
    // GUI thread, once the photos are in the list, with the outcome; it finishes at once with
    // ImportOutcome::none() when `roots` is empty or an import is already running (which goes on
    // unaffected). Never fails; a session destroyed meanwhile cancels the future.
    //
    // Retains access to the roots, scans them off the GUI thread, drops candidates whose
    // standardized URL a photo of the list already has, loads the others off the GUI thread,
    // appends them and sorts the list (stable, natural order of file names), and selects the
    // first loaded photo (else the list's first) when nothing is selected. The failures are the
    // load's followed by one row per unsupported file, sorted (stable) by file name.
    QFuture<ImportOutcome> importPhotos(const QList<QUrl> &roots);

    // Applies a preset: its recipe becomes the batch recipe and the scope becomes batch; the
    // photos' own recipes stay.
    void apply(const PresetPayload &payload);

signals:
    void photosChanged(const QList<Tessary::ImportedPhoto> &photos);
    void selectedPhotoIDChanged(const std::optional<QUrl> &photoID);
    void excludedPhotoIDsChanged(const QSet<QUrl> &photoIDs);
    void batchRecipeChanged(const Tessary::RenderRecipe &recipe);
    void photoRecipesChanged(const QHash<QUrl, Tessary::RenderRecipe> &recipes);
    void recipeScopeChanged(Tessary::RecipeScope scope);
    void isImportingChanged(bool isImporting);
    void selectedPhotoChanged(const std::optional<Tessary::ImportedPhoto> &photo);
    void includedPhotosChanged(const QList<Tessary::ImportedPhoto> &photos);
    void activeRecipeChanged(const Tessary::RenderRecipe &recipe);

private:
    struct ImportRun;

    void scanFinished(const std::shared_ptr<ImportRun> &run, const BatchImportScan &scan);
    void loadFinished(const std::shared_ptr<ImportRun> &run, const BatchImportResult &result);

    void setBatchRecipe(const RenderRecipe &recipe);
    void setRecipeScope(RecipeScope scope);
    void setImporting(bool isImporting);
    void photosWritten();
    void excludedPhotoIDsWritten();
    void photoRecipesWritten();

    SandboxAccessBroker &m_accessBroker;
    const ScanOperation m_scan;
    const LoadOperation m_load;
    // The imports' scans and loads, one at a time. Its stop token, stopped when the session goes
    // (or at quit), is the one every scan and load watch.
    const WorkerPool m_pool{1};

    QList<ImportedPhoto> m_photos;
    std::optional<QUrl> m_selectedPhotoID;
    QSet<QUrl> m_excludedPhotoIDs;
    RenderRecipe m_batchRecipe = RenderRecipe::defaultRecipe();
    QHash<QUrl, RenderRecipe> m_photoRecipes;
    RecipeScope m_recipeScope = RecipeScope::batch;
    bool m_isImporting = false;
};

} // namespace Tessary
