/*
 * Keeps one window's photo list, selection, exclusions and recipes in step with their signals, and
 * runs imports as two chained background steps. importPhotos() gives the scan to the pool; its
 * continuation scanFinished() filters the candidates and starts the load, and loadFinished()
 * merges the photos and completes the future. An ImportRun carries the promise and the scan's
 * findings along that chain. In-place changes to a collection are announced by the matching
 * ...Written() helper, while the plain setters return silently on an equal value.
 */
#include "App/PhotoSession.h"

#include "Batch/BatchImporter.h"
#include "Persistence/PresetPayload.h"
#include "Persistence/SandboxAccessBroker.h"
#include "Platform/FileUrl.h"
#include "Platform/NaturalOrder.h"
#include "Shared/UserFacingError.h"

#include <QPromise>

#include <algorithm>
#include <utility>

namespace Tessary {

namespace {

void sortByFilename(QList<ImportedPhoto> &photos)
{
    // Stable, so photos with equal names keep their order: those already listed stay ahead of the
    // ones loadFinished() has just appended.
    std::stable_sort(photos.begin(), photos.end(), [](const ImportedPhoto &a, const ImportedPhoto &b) {
        return naturalLess(a.filename(), b.filename());
    });
}

void sortByFilename(QList<BatchExportFailure> &failures)
{
    std::stable_sort(failures.begin(), failures.end(), [](const BatchExportFailure &a, const BatchExportFailure &b) {
        return naturalLess(a.filename, b.filename);
    });
}

} // namespace

// One accepted import, kept by the GUI thread's continuations of its background steps: it goes
// with them when the session goes first, which cancels the import's future.
struct PhotoSession::ImportRun
{
    QPromise<ImportOutcome> promise;
    QList<QUrl> unsupported;
    // Kept for loadFinished(), since an empty load result does not tell whether there was anything
    // to load.
    bool foundNew = false;
};

BatchImportScan PhotoSession::defaultScan(const QList<QUrl> &roots, std::stop_token stopToken)
{
    return BatchImporter::scan(roots, std::move(stopToken));
}

BatchImportResult PhotoSession::defaultLoad(const QList<QUrl> &urls, std::stop_token stopToken)
{
    return BatchImporter::load(urls, maximumConcurrentLoads, &ImageLoader::loadBatchThumbnail, std::move(stopToken));
}

PhotoSession::PhotoSession(SandboxAccessBroker &accessBroker, ScanOperation scan, LoadOperation load, QObject *parent)
    : QObject(parent)
    , m_accessBroker(accessBroker)
    , m_scan(std::move(scan))
    , m_load(std::move(load))
{ }

// A quit or a closed window must not leave an import running on for minutes unseen: the pool,
// going with the session, stops the scan and the load.
PhotoSession::~PhotoSession() = default;

std::optional<ImportedPhoto> PhotoSession::selectedPhoto() const
{
    if (!m_selectedPhotoID)
        return std::nullopt;
    for (const ImportedPhoto &photo : m_photos) {
        if (photo.url == *m_selectedPhotoID)
            return photo;
    }
    return std::nullopt;
}

QList<ImportedPhoto> PhotoSession::includedPhotos() const
{
    QList<ImportedPhoto> included;
    included.reserve(m_photos.size());
    for (const ImportedPhoto &photo : m_photos) {
        if (!m_excludedPhotoIDs.contains(photo.url))
            included.append(photo);
    }
    return included;
}

RenderRecipe PhotoSession::activeRecipe() const
{
    return RenderRecipe::resolve(m_recipeScope, m_selectedPhotoID, m_batchRecipe, m_photoRecipes);
}

void PhotoSession::setSelectedPhotoID(const std::optional<QUrl> &photoID)
{
    if (m_selectedPhotoID == photoID)
        return;
    // Written before the three signals, so a slot that reads the session back sees the new
    // selection.
    m_selectedPhotoID = photoID;
    emit selectedPhotoIDChanged(m_selectedPhotoID);
    emit selectedPhotoChanged(selectedPhoto());
    emit activeRecipeChanged(activeRecipe());
}

void PhotoSession::applyRecipe(const RenderRecipe &recipe)
{
    if (m_recipeScope == RecipeScope::selected && m_selectedPhotoID) {
        m_photoRecipes.insert(*m_selectedPhotoID, recipe);
        photoRecipesWritten();
    } else {
        setBatchRecipe(recipe);
    }
}

void PhotoSession::setScope(RecipeScope scope)
{
    // Also matters when the scope is already selected: after another photo is picked, this call
    // still gives that photo its copy, though setRecipeScope() then returns without a signal. The
    // copy goes in before the scope changes, so slots on recipeScopeChanged find it in place.
    if (scope == RecipeScope::selected && m_selectedPhotoID && !m_photoRecipes.contains(*m_selectedPhotoID)) {
        m_photoRecipes.insert(*m_selectedPhotoID, m_batchRecipe);
        photoRecipesWritten();
    }
    setRecipeScope(scope);
}

void PhotoSession::toggleIncluded(const QUrl &photoID)
{
    // remove() returns true only when the URL was in the set, so it is both the test and the
    // inclusion.
    if (!m_excludedPhotoIDs.remove(photoID))
        m_excludedPhotoIDs.insert(photoID);
    excludedPhotoIDsWritten();
}

void PhotoSession::removeSelected()
{
    if (!m_selectedPhotoID)
        return;
    // A copy, because slots run by the signals below may change the selection before the recipe
    // and the exclusion are removed.
    const QUrl removed = *m_selectedPhotoID;
    const auto found = std::find_if(m_photos.cbegin(), m_photos.cend(),
                                    [&](const ImportedPhoto &photo) { return photo.url == removed; });
    if (found == m_photos.cend())
        return;
    const qsizetype index = found - m_photos.cbegin();

    m_photos.removeAt(index);
    photosWritten();
    m_photoRecipes.remove(removed);
    photoRecipesWritten();
    m_excludedPhotoIDs.remove(removed);
    excludedPhotoIDsWritten();

    // `index` now points at the photo that followed the removed one. Removing index 2 of three
    // photos leaves two, and min(2, 1) selects index 1; removing index 0 selects the new index 0.
    // An empty list is handled apart because size() - 1 would give -1.
    if (m_photos.isEmpty())
        setSelectedPhotoID(std::nullopt);
    else
        setSelectedPhotoID(m_photos.at(std::min(index, m_photos.size() - 1)).url);
}

void PhotoSession::clearAll()
{
    m_photos.clear();
    photosWritten();
    m_photoRecipes.clear();
    photoRecipesWritten();
    m_excludedPhotoIDs.clear();
    excludedPhotoIDsWritten();
    setSelectedPhotoID(std::nullopt);
    m_accessBroker.stopSourceAccess();
}

QFuture<ImportOutcome> PhotoSession::importPhotos(const QList<QUrl> &roots)
{
    if (roots.isEmpty() || m_isImporting)
        return QtFuture::makeReadyFuture(ImportOutcome::none());

    // Comes before the pool starts, so that access is already retained when the scan reads the
    // roots.
    m_accessBroker.retainAccess(roots);
    setImporting(true);

    const auto run = std::make_shared<ImportRun>();
    run->promise.start();
    QFuture<ImportOutcome> future = run->promise.future();
    // The scan operation and the roots are captured by value, so the background step never reads
    // the session's members.
    m_pool.start(
        this, [scan = m_scan, roots](std::stop_token stopToken) { return scan(roots, std::move(stopToken)); },
        [this, run](TaskResult<BatchImportScan> found) {
            // An operation that breaks its promise not to throw has found nothing.
            scanFinished(run, std::move(found.value).value_or(BatchImportScan{}));
        });
    return future;
}

void PhotoSession::scanFinished(const std::shared_ptr<ImportRun> &run, const BatchImportScan &scan)
{
    // The list as it stands now: it may have changed while the scan ran.
    QSet<QUrl> known;
    known.reserve(m_photos.size());
    for (const ImportedPhoto &photo : m_photos)
        known.insert(photo.url);
    QList<QUrl> newURLs;
    for (const QUrl &candidate : scan.candidates) {
        // Only the candidate is standardized; the test relies on the listed photos' URLs already
        // having that form.
        if (!known.contains(FileUrl::standardized(candidate)))
            newURLs.append(candidate);
    }
    run->unsupported = scan.unsupported;
    run->foundNew = !newURLs.isEmpty();

    // Started even when `newURLs` is empty, because only loadFinished() clears m_isImporting and
    // completes the promise. The duplicate test need not be repeated after the load: photos are
    // added only there, and one import runs at a time, so meanwhile the list can only shrink.
    m_pool.start(
        this, [load = m_load, newURLs](std::stop_token stopToken) { return load(newURLs, std::move(stopToken)); },
        [this, run](TaskResult<BatchImportResult> result) {
            // As for the scan: nothing loaded.
            loadFinished(run, std::move(result.value).value_or(BatchImportResult{}));
        });
}

void PhotoSession::loadFinished(const std::shared_ptr<ImportRun> &run, const BatchImportResult &result)
{
    // Appended to the list as it is now, even when it was cleared meanwhile.
    m_photos.append(result.photos);
    sortByFilename(m_photos);
    photosWritten();

    // Runs after the append, so that selectedPhoto() finds the new selection in the list.
    if (!m_selectedPhotoID) {
        if (!result.photos.isEmpty())
            setSelectedPhotoID(result.photos.constFirst().url);
        else if (!m_photos.isEmpty())
            setSelectedPhotoID(m_photos.constFirst().url);
    }

    QList<BatchExportFailure> failures = result.failures;
    for (const QUrl &url : std::as_const(run->unsupported))
        failures.append(
            BatchExportFailure(url.fileName(), UserFacingError::message(BatchImporter::unsupportedTypeError(url))));
    sortByFilename(failures);

    ImportOutcome outcome;
    outcome.added = result.photos.size();
    // Three candidates that are all listed already give true; one unsupported file among them
    // gives false. Read before `failures` is moved from below.
    outcome.hadNothingNew = failures.isEmpty() && !run->foundNew;
    outcome.failures = std::move(failures);

    // Cleared before the future finishes, so whoever reacts to the outcome can start the next
    // import at once instead of being refused.
    setImporting(false);
    run->promise.addResult(std::move(outcome));
    run->promise.finish();
}

void PhotoSession::apply(const PresetPayload &payload)
{
    // The recipe is stored first, so the switch to the batch scope never announces the previous
    // batch recipe as the active one.
    setBatchRecipe(payload.recipe());
    setRecipeScope(RecipeScope::batch);
}

void PhotoSession::setBatchRecipe(const RenderRecipe &recipe)
{
    if (m_batchRecipe == recipe)
        return;
    m_batchRecipe = recipe;
    emit batchRecipeChanged(m_batchRecipe);
    emit activeRecipeChanged(activeRecipe());
}

void PhotoSession::setRecipeScope(RecipeScope scope)
{
    if (m_recipeScope == scope)
        return;
    m_recipeScope = scope;
    emit recipeScopeChanged(m_recipeScope);
    emit activeRecipeChanged(activeRecipe());
}

void PhotoSession::setImporting(bool isImporting)
{
    if (m_isImporting == isImporting)
        return;
    m_isImporting = isImporting;
    emit isImportingChanged(m_isImporting);
}

// Call after the list is fully changed: the derived values are computed here, at the time of
// emitting.
void PhotoSession::photosWritten()
{
    emit photosChanged(m_photos);
    emit selectedPhotoChanged(selectedPhoto());
    emit includedPhotosChanged(includedPhotos());
}

void PhotoSession::excludedPhotoIDsWritten()
{
    emit excludedPhotoIDsChanged(m_excludedPhotoIDs);
    emit includedPhotosChanged(includedPhotos());
}

void PhotoSession::photoRecipesWritten()
{
    emit photoRecipesChanged(m_photoRecipes);
    emit activeRecipeChanged(activeRecipe());
}

} // namespace Tessary
