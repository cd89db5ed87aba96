#pragma once

#include "Export/BatchCollisionResolver.h"
#include "Models/BatchExportConfiguration.h"
#include "Models/BatchExportPlan.h"
#include "Models/ExportSettings.h"
#include "Models/ImportedPhoto.h"
#include "Models/RecipeScope.h"
#include "Models/RenderRecipe.h"

#include <QHash>
#include <QList>
#include <QUrl>

#include <functional>
#include <optional>

namespace Tessary {

// Turns one export request into a BatchExportPlan before any image is decoded: the destination
// folder and file name of every photo, what to do when the name is taken, and its recipe. Creates
// the subfolders beside the sources. Touches the file system only through its replaceable
// operations; a planner made with no arguments acts on the real file system. Called on the main
// thread, synchronously, once per run; holds no state between calls.
struct ExportPlanner
{
    // Creates the folder at the (local file) URL with any missing parents; does nothing when the
    // folder exists; otherwise throws an error that UserFacingError can word (the default throws
    // FileOperationError: a file in the way, a read-only volume, ...).
    std::function<void(const QUrl &)> createDirectory = defaultCreateDirectory;
    // Whether any item exists at the URL's path; a final symbolic link is followed, so a link whose
    // target is missing counts as absent.
    BatchCollisionResolver::FileExists fileExists = defaultFileExists;
    // Device and inode of the item at the URL's path (links followed); none when nothing is there.
    // Lets the plan see that two spellings name one file.
    BatchCollisionResolver::FileIdentityOf fileIdentity = defaultFileIdentity;

    // Never fails. For each photo in order, with i its position among all photos given: a photo
    // whose folder cannot be determined or created becomes a failure row; a photo whose existing
    // file is kept by "Skip Existing" is counted as skipped; every other photo becomes a job with
    // FilenameTemplate's name for i, a destination unique within the run and the recipe that
    // RenderRecipe::resolve picks. Under "Replace Existing" a destination that is the source file
    // of another photo of the run, or of any photo of `listPhotos`, becomes a failure row instead
    // (the run may still have to read it, and no photo of the list is ever written over; paths
    // and device+inode both count). outputFolders holds every distinct folder in natural path
    // order, also one whose photos were all skipped; jobs and failures keep photo order.
    // `listPhotos` is the whole list the photos come from, excluded photos included (the photos
    // themselves may or may not be among them).
    BatchExportPlan plan(const QList<ImportedPhoto> &photos, const BatchExportConfiguration &configuration,
                         const ExportSettings &settings, RecipeScope recipeScope, const RenderRecipe &batchRecipe,
                         const QHash<QUrl, RenderRecipe> &perPhotoRecipes,
                         const QList<ImportedPhoto> &listPhotos) const;

    static void defaultCreateDirectory(const QUrl &folder);
    static bool defaultFileExists(const QUrl &url);
    static std::optional<BatchCollisionResolver::FileIdentity> defaultFileIdentity(const QUrl &url);
};

} // namespace Tessary
